// The pull reader over JSON text: tokens, strings, numbers, separators, generic values and
// the skipping of values nobody reads, and the reads of whole documents from text.

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>


#include "core/text.hpp"
#include "json/codec_internal.hpp"

namespace json::detail {

namespace {

// Whether a decimal number whose conversion left the float range is too large (rather than
// too small): compares the position of its first significant digit with zero.
bool decimal_overflows(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  long long lead = 0;  // decimal exponent of the first significant digit, before the exponent
  bool seen = false;
  long long int_digits = 0;
  for (; i < text.size() && is_digit(text[i]); ++i) {
    if (seen || text[i] != '0') {
      seen = true;
      ++int_digits;
    }
  }
  if (seen) {
    lead = int_digits - 1;
  } else if (i < text.size() && text[i] == '.') {
    ++i;
    long long zeros = 0;
    for (; i < text.size() && text[i] == '0'; ++i) ++zeros;
    if (i >= text.size() || !is_digit(text[i])) return false;  // the value is zero
    lead = -zeros - 1;
  } else {
    return false;
  }
  while (i < text.size() && text[i] != 'e' && text[i] != 'E') ++i;
  long long exp = 0;
  if (i < text.size()) {
    ++i;
    bool neg = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) neg = text[i++] == '-';
    for (; i < text.size(); ++i) {
      if (exp < 1'000'000'000) exp = exp * 10 + (text[i] - '0');
    }
    if (neg) exp = -exp;
  }
  return lead + exp > 0;
}

}  // namespace

bool TextIn::more() {
  if (!stream_ || io_failed_) return false;
  auto byte = stream_->next_byte();
  if (!byte) {
    // The stream's own failure, unchanged.
    io_failed_ = true;
    failed_ = true;
    positioned_ = true;
    error_ = Error{std::move(byte.error())};
    return false;
  }
  if (!*byte) return false;
  stream_buf_ += static_cast<char>(**byte);
  data_ = reinterpret_cast<const unsigned char*>(stream_buf_.data());
  len_ = stream_buf_.size();
  return true;
}

bool TextIn::hex4(std::uint16_t& out) {
  while (len_ - pos_ < 4 && more()) {
  }
  if (len_ - pos_ < 4) {
    pos_ = len_;
    return error("EOF while parsing a string");
  }
  std::uint16_t v = 0;
  bool ok = true;
  for (int k = 0; k < 4; ++k) {
    const unsigned char c = data_[pos_ + static_cast<std::size_t>(k)];
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else {
      ok = false;
      d = 0;
    }
    v = static_cast<std::uint16_t>(v * 16 + d);
  }
  pos_ += 4;
  if (!ok) return error("invalid escape");
  out = v;
  return true;
}

bool TextIn::parse_escape(std::string& out) {
  const int c = next();
  if (c < 0) return error("EOF while parsing a string");
  switch (c) {
    case '"':
    case '\\':
    case '/':
      out += static_cast<char>(c);
      return true;
    case 'b':
      out += '\b';
      return true;
    case 'f':
      out += '\f';
      return true;
    case 'n':
      out += '\n';
      return true;
    case 'r':
      out += '\r';
      return true;
    case 't':
      out += '\t';
      return true;
    case 'u':
      break;
    default:
      return error("invalid escape");
  }
  std::uint32_t code;
  if (!unicode_escape(code)) return false;
  core::append_utf8(out, code);
  return true;
}

// After "\u": four hex digits, and for a leading surrogate the escape of its trailing half.
bool TextIn::unicode_escape(std::uint32_t& code) {
  std::uint16_t n1;
  if (!hex4(n1)) return false;
  if (n1 >= 0xDC00 && n1 <= 0xDFFF) return error("lone trailing surrogate in hex escape");
  if (n1 < 0xD800 || n1 > 0xDBFF) {
    code = n1;
    return true;
  }
  int c2 = peek();
  if (c2 < 0) return error("EOF while parsing a string");
  eat();
  if (c2 != '\\') return error("unexpected end of hex escape");
  c2 = peek();
  if (c2 < 0) return error("EOF while parsing a string");
  eat();
  if (c2 != 'u') return error("unexpected end of hex escape");
  std::uint16_t n2;
  if (!hex4(n2)) return false;
  if (n2 < 0xDC00 || n2 > 0xDFFF) return error("lone leading surrogate in hex escape");
  code = ((static_cast<std::uint32_t>(n1) - 0xD800) << 10 |
          (static_cast<std::uint32_t>(n2) - 0xDC00)) +
         0x10000;
  return true;
}

bool TextIn::parse_string_slow(std::string_view& out) {
  bool escaped = false;
  std::uint32_t high = 0;
  std::size_t start = pos_;
  for (;;) {
    pos_ += plain_run(data_ + pos_, data_ + len_, high);
    if (pos_ >= len_) {
      if (more()) continue;
      return error("EOF while parsing a string");
    }
    const unsigned char c = data_[pos_];
    if (c == '"') {
      std::string_view s;
      if (escaped) {
        scratch_.append(reinterpret_cast<const char*>(data_) + start, pos_ - start);
        s = scratch_;
      } else {
        s = std::string_view(reinterpret_cast<const char*>(data_) + start, pos_ - start);
      }
      ++pos_;
      if (high != 0 && !core::is_valid_utf8(s)) return error("invalid unicode code point");
      out = s;
      return true;
    }
    if (c == '\\') {
      if (!escaped) {
        scratch_.clear();
        escaped = true;
      }
      scratch_.append(reinterpret_cast<const char*>(data_) + start, pos_ - start);
      ++pos_;
      if (!parse_escape(scratch_)) return false;
      start = pos_;
      continue;
    }
    ++pos_;
    return error("control character (\\u0000-\\u001F) found while parsing a string");
  }
}

// Checks what it passes over as parse_string does (escapes, surrogates, UTF-8), without
// decoding: an escape is ASCII and ends no multi-byte sequence, so the raw bytes are valid
// UTF-8 exactly when the decoded text is.
bool TextIn::skip_string() {
  std::uint32_t high = 0;
  const std::size_t start = pos_;
  for (;;) {
    pos_ += plain_run(data_ + pos_, data_ + len_, high);
    if (pos_ >= len_) {
      if (more()) continue;
      return error("EOF while parsing a string");
    }
    const unsigned char c = data_[pos_];
    if (c == '"') {
      ++pos_;
      if (high != 0 &&
          !core::is_valid_utf8(std::string_view(reinterpret_cast<const char*>(data_) + start,
                                                pos_ - 1 - start))) {
        return error("invalid unicode code point");
      }
      return true;
    }
    if (c == '\\') {
      ++pos_;
      const int e = next();
      if (e < 0) return error("EOF while parsing a string");
      switch (e) {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
          break;
        case 'u': {
          std::uint32_t ignored;
          if (!unicode_escape(ignored)) return false;
          break;
        }
        default:
          return error("invalid escape");
      }
      continue;
    }
    return error("control character (\\u0000-\\u001F) found while parsing a string");
  }
}

namespace {

// Powers of ten that a double holds exactly.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

// The common numbers in one pass over the buffer: well-formed, ending before the end of what has
// arrived, an integer that fits 64 bits or a decimal of at most 19 digits whose digits fit a
// double's mantissa and whose scale a double holds exactly (one rounding, so the result is the
// correctly rounded value); any other decimal of at most 19 digits is converted from the text
// this pass found well-formed. Everything else, failures included, takes the byte-wise reader.
bool TextIn::parse_number(Number& out) {
  const unsigned char* p = data_ + pos_;
  const unsigned char* const end = data_ + len_;
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  const unsigned char* const digits = p;
  std::uint64_t mantissa = 0;
  if (p < end && *p == '0') {
    ++p;
  } else {
    while (p < end && is_digit(*p)) mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
  }
  std::ptrdiff_t count = p - digits;
  if (count == 0 || count > 19) return parse_number_slow(out);
  int exponent = 0;
  bool is_float = false;
  if (p < end && *p == '.') {
    const unsigned char* const fraction = ++p;
    while (p < end && is_digit(*p)) mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
    const std::ptrdiff_t n = p - fraction;
    count += n;
    if (n == 0 || count > 19) return parse_number_slow(out);
    exponent = -static_cast<int>(n);
    is_float = true;
  }
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    bool minus = false;
    if (p < end && (*p == '+' || *p == '-')) minus = *p++ == '-';
    const unsigned char* const exp_digits = p;
    int e = 0;
    while (p < end && is_digit(*p) && p - exp_digits < 4) e = e * 10 + (*p++ - '0');
    if (p == exp_digits || (p < end && is_digit(*p))) return parse_number_slow(out);
    exponent += minus ? -e : e;
    is_float = true;
  }
  // A number that runs to the end of what has arrived may go on in the stream; one that is
  // followed by a digit here is malformed ("01").
  if (p == end ? stream_ != nullptr : is_digit(*p)) return parse_number_slow(out);
  if (!is_float) {
    if (!negative) {
      out.kind = Number::Kind::Unsigned;
      out.u = mantissa;
    } else if (mantissa == 0) {
      // Minus zero is no integer.
      out.kind = Number::Kind::Float;
      out.f = -0.0;
    } else if (mantissa <= (std::uint64_t{1} << 63)) {
      out.kind = Number::Kind::Signed;
      out.i = static_cast<std::int64_t>(0 - mantissa);
    } else {
      return parse_number_slow(out);
    }
  } else {
    if (mantissa > (std::uint64_t{1} << 53) || exponent < -22 || exponent > 22) {
      // Well-formed and ended: converted from its text without reading it again.
      const auto* const text = reinterpret_cast<const char*>(data_ + pos_);
      pos_ = static_cast<std::size_t>(p - data_);
      return decimal_of(text, static_cast<std::size_t>(reinterpret_cast<const char*>(p) - text),
                        negative, out);
    }
    double value = static_cast<double>(mantissa);
    value = exponent < 0 ? value / kExactPowers[-exponent] : value * kExactPowers[exponent];
    out.kind = Number::Kind::Float;
    out.f = negative ? -value : value;
  }
  pos_ = static_cast<std::size_t>(p - data_);
  return true;
}

bool TextIn::parse_number_slow(Number& out) {
  const std::size_t start = pos_;
  bool negative = false;
  if (peek() == '-') {
    eat();
    negative = true;
  }
  const int first = next();
  if (first < 0) return error("EOF while parsing a value");
  std::uint64_t magnitude = 0;
  bool overflow = false;
  if (first == '0') {
    if (is_digit(peek())) return peek_error("invalid number");
  } else if (is_digit(first)) {
    magnitude = static_cast<std::uint64_t>(first - '0');
    for (int c = peek(); is_digit(c); c = peek()) {
      const auto d = static_cast<std::uint64_t>(c - '0');
      if (magnitude > (std::numeric_limits<std::uint64_t>::max() - d) / 10) overflow = true;
      magnitude = magnitude * 10 + d;
      eat();
    }
  } else {
    return error("invalid number");
  }
  bool is_float = false;
  if (peek() == '.') {
    eat();
    const int c = peek();
    if (!is_digit(c)) {
      return c < 0 ? peek_error("EOF while parsing a value") : peek_error("invalid number");
    }
    while (is_digit(peek())) eat();
    is_float = true;
  }
  if (const int c = peek(); c == 'e' || c == 'E') {
    eat();
    if (const int s = peek(); s == '+' || s == '-') eat();
    const int d = next();
    if (d < 0) return error("EOF while parsing a value");
    if (!is_digit(d)) return error("invalid number");
    while (is_digit(peek())) eat();
    is_float = true;
  }
  const char* text = reinterpret_cast<const char*>(data_) + start;
  if (!is_float) {
    if (!overflow) {
      if (!negative) {
        out.kind = Number::Kind::Unsigned;
        out.u = magnitude;
        return true;
      }
      if (magnitude != 0 && magnitude <= (std::uint64_t{1} << 63)) {
        out.kind = Number::Kind::Signed;
        out.i = static_cast<std::int64_t>(0 - magnitude);
        return true;
      }
      if (magnitude == 0) {
        // Minus zero is no integer.
        out.kind = Number::Kind::Float;
        out.f = -0.0;
        return true;
      }
    }
  }
  return decimal_of(text, pos_ - start, negative, out);
}

bool TextIn::decimal_of(const char* text, std::size_t n, bool negative, Number& out) {
  double value = 0;
  auto res = std::from_chars(text, text + n, value);
  if (res.ec == std::errc::result_out_of_range) {
    if (decimal_overflows(std::string_view(text, n))) return error("number out of range");
    value = negative ? -0.0 : 0.0;
  } else if (!std::isfinite(value)) {
    return error("number out of range");
  }
  out.kind = Number::Kind::Float;
  out.f = value;
  return true;
}

bool TextIn::skip_number() {
  if (peek() == '-') eat();
  const int first = next();
  if (first < 0) return error("EOF while parsing a value");
  if (first == '0') {
    if (is_digit(peek())) return peek_error("invalid number");
  } else if (is_digit(first)) {
    while (is_digit(peek())) eat();
  } else {
    return error("invalid number");
  }
  if (peek() == '.') {
    eat();
    const int c = peek();
    if (!is_digit(c)) {
      return c < 0 ? peek_error("EOF while parsing a value") : peek_error("invalid number");
    }
    while (is_digit(peek())) eat();
  }
  if (const int c = peek(); c == 'e' || c == 'E') {
    eat();
    if (const int s = peek(); s == '+' || s == '-') eat();
    const int d = next();
    if (d < 0) return error("EOF while parsing a value");
    if (!is_digit(d)) return error("invalid number");
    while (is_digit(peek())) eat();
  }
  return true;
}

int TextIn::next_element_slow(bool& first) {
  int c = skip_ws();
  if (c == ']') return 0;
  if (c == ',' && !first) {
    eat();
    c = skip_ws();
  } else if (c >= 0) {
    if (!first) return peek_error("expected `,` or `]`") ? 1 : -1;
    first = false;
  } else {
    return peek_error("EOF while parsing a list") ? 1 : -1;
  }
  if (c == ']') return peek_error("trailing comma") ? 1 : -1;
  if (c < 0) return peek_error("EOF while parsing a value") ? 1 : -1;
  return 1;
}

int TextIn::next_key_slow(bool& first) {
  int c = skip_ws();
  if (c == '}') return 0;
  if (c == ',' && !first) {
    eat();
    c = skip_ws();
  } else if (c >= 0) {
    if (!first) return peek_error("expected `,` or `}`") ? 1 : -1;
    first = false;
  } else {
    return peek_error("EOF while parsing an object") ? 1 : -1;
  }
  if (c == '"') {
    eat();
    return 1;
  }
  if (c == '}') return peek_error("trailing comma") ? 1 : -1;
  if (c < 0) return peek_error("EOF while parsing a value") ? 1 : -1;
  return peek_error("key must be a string") ? 1 : -1;
}

bool TextIn::object_colon_slow() {
  const int c = skip_ws();
  if (c == ':') {
    eat();
    return true;
  }
  if (c < 0) return peek_error("EOF while parsing an object");
  return peek_error("expected `:`");
}

bool TextIn::end_seq_slow() {
  const int c = skip_ws();
  if (c == ']') {
    eat();
    return true;
  }
  if (c == ',') {
    eat();
    if (skip_ws() == ']') return peek_error("trailing comma");
    return peek_error("trailing characters");
  }
  if (c < 0) return peek_error("EOF while parsing a list");
  return peek_error("trailing characters");
}

bool TextIn::end_map_slow() {
  const int c = skip_ws();
  if (c == '}') {
    eat();
    return true;
  }
  if (c == ',') return peek_error("trailing comma");
  if (c < 0) return peek_error("EOF while parsing an object");
  return peek_error("trailing characters");
}

bool TextIn::peek_invalid_type(std::string_view expected) {
  const int c = peek();
  std::string found;
  switch (c) {
    case 'n':
      eat();
      if (!parse_ident("ull")) return false;
      found = "null";
      break;
    case 't':
      eat();
      if (!parse_ident("rue")) return false;
      found = "boolean `true`";
      break;
    case 'f':
      eat();
      if (!parse_ident("alse")) return false;
      found = "boolean `false`";
      break;
    case '[':
      found = "sequence";
      break;
    case '{':
      found = "map";
      break;
    case '"': {
      eat();
      std::string_view s;
      if (!parse_string(s)) return false;
      found = string_found(s);
      break;
    }
    default:
      if (c == '-' || is_digit(c)) {
        Number n;
        if (!parse_number(n)) return false;
        found = number_found(n);
        break;
      }
      return peek_error("expected value");
  }
  fail(invalid_type(found, expected));
  fix();
  return false;
}

namespace {

// Finds an earlier member of the object being read under the same key. Small objects are
// searched in place; from kIndexFrom members on, an index keeps the search from growing with
// the object.
class RepeatFinder {
 public:
  RepeatFinder(BlockStack<Member>& members, std::size_t base) : members_(members), base_(base) {}

  // An earlier member under the key of the member at the top of the stack, whose text gave
  // `bit` (see KeyShare::give).
  Member* find_top(std::uint64_t bit) {
    const std::size_t top = members_.size() - 1;
    if (!index_) {
      // No earlier key gave this bit: none holds this text.
      const bool maybe = (bits_ & bit) != 0;
      bits_ |= bit;
      if (!maybe) return nullptr;
      const Key& key = members_[top].key;
      return members_.find(base_, top, [&key](const Member& m) { return m.key.same_text(key); });
    }
    const Key& key = members_[top].key;
    const auto it = index_->find(key.view());
    return it == index_->end() ? nullptr : &members_[it->second];
  }

  // After the member at the top of the stack was added.
  void added() {
    const std::size_t count = members_.size() - base_;
    if (count < kIndexFrom) return;
    if (count == kIndexFrom) {
      index_ = std::make_unique<std::unordered_map<std::string_view, std::size_t>>();
      index_->reserve(2 * kIndexFrom);
      for (std::size_t i = base_; i < members_.size(); ++i) index_->emplace(members_[i].key, i);
      return;
    }
    index_->emplace(members_[members_.size() - 1].key, members_.size() - 1);
  }

 private:
  static constexpr std::size_t kIndexFrom = 32;
  BlockStack<Member>& members_;
  std::size_t base_;
  // The bits of the keys added so far.
  std::uint64_t bits_ = 0;
  // Views of the keys where they wait on the stack, which never moves them; made only for a
  // large object, so that the many small ones build and end no map.
  std::unique_ptr<std::unordered_map<std::string_view, std::size_t>> index_;
};

}  // namespace

// The elements of the array being read that follow the one just read: its commas up to its
// closing bracket, nested values and strings passed over. A comma right after a blank or
// another comma is not counted, so the count never exceeds what the bytes could hold; blanks
// before a comma make it short, which only costs the array a later growth.
std::size_t TextIn::count_elements_ahead() const {
  const unsigned char* p = data_ + pos_;
  const unsigned char* const end = data_ + len_;
  std::size_t count = 0;
  std::size_t depth = 0;
  bool after_gap = false;  // the byte before was a blank or a comma
  for (;;) {
#if defined(__SSE2__)
    // Runs without strings or brackets, sixteen bytes at a time.
    while (depth == 0 && end - p >= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const auto eq = [&](char c) {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
      };
      if ((eq('"') | eq('\\') | eq('[') | eq(']') | eq('{') | eq('}')) != 0) break;
      const std::uint32_t commas = eq(',');
      const std::uint32_t gaps = commas | eq(' ') | eq('\n') | eq('\t') | eq('\r');
      const std::uint32_t counted = commas & ~((gaps << 1) | (after_gap ? 1u : 0u));
      count += static_cast<std::size_t>(__builtin_popcount(counted));
      after_gap = (gaps >> 15) & 1u;
      p += 16;
    }
#endif
    if (p >= end) return count;
    const unsigned char c = *p++;
    switch (c) {
      case '"':
        while (p < end && *p != '"') p += *p == '\\' ? 2 : 1;
        ++p;
        break;
      case '[':
      case '{':
        ++depth;
        break;
      case ']':
      case '}':
        if (depth == 0) return count;
        --depth;
        break;
      case ',':
        if (depth == 0 && !after_gap) ++count;
        break;
      default:
        break;
    }
    after_gap = c == ',' || c == ' ' || c == '\n' || c == '\t' || c == '\r';
  }
}

namespace {

// Builds the value read where it goes: `out` is ended first (it is null but where a caller reads
// into a value that holds something).
template <typename A>
void emplace(Value& out, A&& content) {
  if (!out.is_null()) out = Value();
  new (&out) Value(std::forward<A>(content));
}

}  // namespace

bool TextIn::read_any(Value& out, bool keep_repeats) {
  const int c = skip_ws();
  switch (c) {
    case -1:
      return peek_error("EOF while parsing a value");
    case 'n':
      eat();
      if (!parse_ident("ull")) return false;
      out = Value();
      return true;
    case 't':
      eat();
      if (!parse_ident("rue")) return false;
      emplace(out, true);
      return true;
    case 'f':
      eat();
      if (!parse_ident("alse")) return false;
      emplace(out, false);
      return true;
    case '"': {
      eat();
      std::string_view s;
      if (!parse_string(s)) return false;
      emplace(out, s);
      return true;
    }
    case '[': {
      if (!enter()) return false;
      eat();
      // The elements wait on the shared stack until the closing bracket gives their number. A
      // long array counts the elements still to come instead and takes the rest straight in.
      const std::size_t base = values_.size();
      Array items;
      bool in_place = false;
      bool first = true;
      bool ok = true;
      for (;;) {
        const int step = next_element(first);
        if (step < 0) {
          ok = false;
          break;
        }
        if (step == 0) break;
        if (!in_place && values_.size() - base == kLongArray && stream_ == nullptr) {
          // This element and one after each comma to come.
          items.reserve(kLongArray + 1 + count_elements_ahead());
          values_.move_to(base, items);
          in_place = true;
        }
        if (!read_any(in_place ? items.emplace_back() : values_.push(), keep_repeats)) {
          ok = false;
          break;
        }
      }
      leave();
      const bool closed = end_seq();
      if (!ok || !closed) {
        if (!in_place) values_.truncate(base);
        fix();
        return false;
      }
      if (!in_place) values_.move_to(base, items);
      emplace(out, std::move(items));
      return true;
    }
    case '{': {
      if (!enter()) return false;
      eat();
      const std::size_t base = members_.size();
      RepeatFinder repeats(members_, base);
      bool first = true;
      bool ok = true;
      for (;;) {
        const int step = next_key(first);
        if (step < 0) {
          ok = false;
          break;
        }
        if (step == 0) break;
        std::string_view k;
        if (!parse_string(k)) {
          ok = false;
          break;
        }
        // A repeated key keeps its first place and takes the last value.
        Member& m = members_.push();
        const std::uint64_t bit = keys_.give(m.key, k);
        Member* const earlier = keep_repeats ? nullptr : repeats.find_top(bit);
        Value* target;
        if (earlier != nullptr) {
          members_.truncate(members_.size() - 1);
          target = &earlier->value;
        } else {
          repeats.added();
          target = &m.value;
        }
        if (!object_colon()) {
          ok = false;
          break;
        }
        Value value;
        if (!read_any(earlier != nullptr ? value : *target, keep_repeats)) {
          ok = false;
          break;
        }
        if (earlier != nullptr) *target = std::move(value);
      }
      leave();
      const bool closed = end_map();
      if (!ok || !closed) {
        members_.truncate(base);
        fix();
        return false;
      }
      if (members_.size() == base) {
        emplace(out, Object());
        return true;
      }
      auto object = std::make_unique<Object>();
      members_.move_to(base, object->members());
      if (!out.is_null()) out = Value();
      out.adopt(object.release());
      return true;
    }
    default:
      if (c == '-' || is_digit(c)) {
        Number n;
        if (!parse_number(n)) return false;
        put_number(out, n);
        return true;
      }
      return peek_error("expected value");
  }
}

bool reusing(const TextIn& in) { return in.reusing(); }

bool TextIn::read_any_over(Value& out) {
  // Only a value of the same kind with something in it is worth keeping; anything else is
  // read as new (which also gives a fresh array its exact size).
  const int c = skip_ws();
  if (c == '"' && out.is_string()) {
    eat();
    std::string_view s;
    if (!parse_string(s)) return false;
    out.set_string(s);
    return true;
  }
  if (c == '-' || is_digit(c)) {
    Number n;
    if (!parse_number(n)) return false;
    put_number(out, n);
    return true;
  }
  if (c == '[' && out.is_array() && !out.as_array().empty()) return read_array_over(out.as_array());
  if (c == '{' && out.is_object() && !out.as_object().empty()) {
    return read_object_over(out.as_object());
  }
  return read_any(out, false);
}

bool TextIn::read_array_over(Array& items) {
  if (!enter()) return false;
  eat();
  std::size_t used = 0;
  bool first = true;
  bool ok = true;
  for (;;) {
    const int step = next_element(first);
    if (step < 0) {
      ok = false;
      break;
    }
    if (step == 0) break;
    Value& slot = used < items.size() ? items[used] : items.emplace_back();
    ++used;
    if (!read_any_over(slot)) {
      ok = false;
      break;
    }
  }
  leave();
  const bool closed = end_seq();
  if (used < items.size()) items.erase(items.begin() + static_cast<std::ptrdiff_t>(used), items.end());
  if (!ok || !closed) {
    fix();
    return false;
  }
  return true;
}

bool TextIn::read_object_over(Object& object) {
  if (!enter()) return false;
  eat();
  auto& members = object.members();
  // The members read so far are members[0, used); a repeated key keeps its first place and takes
  // the last value. Large objects look keys up in an index of views of the kept keys, made
  // anew whenever the members move.
  constexpr std::size_t kIndexFrom = 32;
  std::unordered_map<std::string_view, std::size_t> index;
  const Member* indexed_at = nullptr;
  std::size_t used = 0;
  const auto find_earlier = [&](std::string_view key) -> Member* {
    if (used < kIndexFrom) {
      for (std::size_t i = 0; i < used; ++i) {
        if (same_text(members[i].key, key)) return &members[i];
      }
      return nullptr;
    }
    if (indexed_at != members.data() || index.size() != used) {
      if (indexed_at != members.data()) index.clear();
      for (std::size_t i = indexed_at != members.data() ? 0 : index.size(); i < used; ++i) {
        index.emplace(members[i].key, i);
      }
      indexed_at = members.data();
    }
    const auto it = index.find(key);
    return it == index.end() ? nullptr : &members[it->second];
  };
  bool first = true;
  bool ok = true;
  for (;;) {
    const int step = next_key(first);
    if (step < 0) {
      ok = false;
      break;
    }
    if (step == 0) break;
    std::string_view k;
    if (!parse_string(k)) {
      ok = false;
      break;
    }
    Member* const repeated = find_earlier(k);
    Value* target;
    if (repeated != nullptr) {
      target = &repeated->value;
    } else {
      Member& m = used < members.size() ? members[used] : members.emplace_back();
      ++used;
      // Mostly the key the slot held before.
      if (!same_text(m.key, k)) {
        Key fresh;
        keys_.give(fresh, k);
        m.key = std::move(fresh);
      }
      target = &m.value;
    }
    if (!object_colon()) {
      ok = false;
      break;
    }
    if (repeated != nullptr) {
      Value value;
      if (!read_any(value, false)) {
        ok = false;
        break;
      }
      *target = std::move(value);
    } else if (!read_any_over(*target)) {
      ok = false;
      break;
    }
  }
  leave();
  const bool closed = end_map();
  if (used < members.size()) {
    members.erase(members.begin() + static_cast<std::ptrdiff_t>(used), members.end());
  }
  if (!ok || !closed) {
    fix();
    return false;
  }
  return true;
}

// Scans one value to its end without building it and without the nesting budget: an
// undeclared member may nest as deep as it likes.
bool TextIn::skip_value() {
  if (strict_ > 0) {
    Value ignored;
    return read_any(ignored, true);
  }
  std::string& stack = scratch_;
  stack.clear();
  bool has_enclosing = false;
  char enclosing = 0;
  for (;;) {
    const int peek_c = skip_ws();
    char frame = 0;
    switch (peek_c) {
      case -1:
        return peek_error("EOF while parsing a value");
      case 'n':
        eat();
        if (!parse_ident("ull")) return false;
        break;
      case 't':
        eat();
        if (!parse_ident("rue")) return false;
        break;
      case 'f':
        eat();
        if (!parse_ident("alse")) return false;
        break;
      case '"':
        eat();
        if (!skip_string()) return false;
        break;
      case '[':
      case '{':
        if (has_enclosing) stack += enclosing;
        has_enclosing = false;
        eat();
        frame = static_cast<char>(peek_c);
        break;
      default:
        if (peek_c == '-' || is_digit(peek_c)) {
          if (!skip_number()) return false;
          break;
        }
        return peek_error("expected value");
    }
    bool accept_comma;
    if (frame != 0) {
      accept_comma = false;
    } else if (has_enclosing) {
      frame = enclosing;
      has_enclosing = false;
      accept_comma = true;
    } else if (!stack.empty()) {
      frame = stack.back();
      stack.pop_back();
      accept_comma = true;
    } else {
      return true;
    }
    for (;;) {
      const int c = skip_ws();
      if (c == ',' && accept_comma) {
        eat();
        break;
      }
      if ((c == ']' && frame == '[') || (c == '}' && frame == '{')) {
        eat();
        if (stack.empty()) return true;
        frame = stack.back();
        stack.pop_back();
        accept_comma = true;
        continue;
      }
      if (c >= 0) {
        if (accept_comma) {
          return peek_error(frame == '[' ? "expected `,` or `]`" : "expected `,` or `}`");
        }
        break;
      }
      return peek_error(frame == '[' ? "EOF while parsing a list" : "EOF while parsing an object");
    }
    if (frame == '{') {
      const int c = skip_ws();
      if (c == '"') {
        eat();
      } else if (c < 0) {
        return peek_error("EOF while parsing an object");
      } else {
        return peek_error("key must be a string");
      }
      if (!skip_string()) return false;
      if (!object_colon()) return false;
    }
    enclosing = frame;
    has_enclosing = true;
  }
}

// ---- Whole documents from text ---------------------------------------------------------------

namespace {

bool finish_document(TextIn& in, bool ok, Error& error) {
  if (ok && in.at_document_end()) return true;
  in.fix();
  error = in.take_error();
  return false;
}

}  // namespace

bool read_document_text(std::string_view text, const TypeOps* ops, void* out, Error& error) {
  TextIn in(text);
  const bool ok = ops->read_text(in, out);
  return finish_document(in, ok, error);
}

bool read_document_text_into(std::string_view text, const TypeOps* ops, void* out, Error& error) {
  TextIn in(text);
  in.set_reusing();
  const bool ok = ops->read_text(in, out);
  return finish_document(in, ok, error);
}

bool read_stream_document(ByteStream& stream, const TypeOps* ops, void* out, Error& error) {
  TextIn in(stream);
  const bool ok = ops->read_text(in, out);
  return finish_document(in, ok, error);
}

}  // namespace json::detail

bool json_reader::buffer_value(TextIn& in, Value& out) { return in.read_any(out, true); }
