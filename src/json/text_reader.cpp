// The pull reader over JSON text: tokens, strings, numbers, separators, generic values and
// the skipping of values nobody reads.

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/text.hpp"
#include "json/codec_internal.hpp"

namespace json::detail {

namespace {

// Bytes that a string scan passes over: everything but '"', '\\' and control bytes.
constexpr auto kPlain = [] {
  std::array<bool, 256> t{};
  for (int c = 0x20; c < 256; ++c) t[static_cast<std::size_t>(c)] = true;
  t['"'] = false;
  t['\\'] = false;
  return t;
}();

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
  std::uint16_t n1;
  if (!hex4(n1)) return false;
  if (n1 >= 0xDC00 && n1 <= 0xDFFF) return error("lone leading surrogate in hex escape");
  if (n1 < 0xD800 || n1 > 0xDBFF) {
    core::append_utf8(out, n1);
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
  core::append_utf8(out, ((static_cast<std::uint32_t>(n1) - 0xD800) << 10 |
                    (static_cast<std::uint32_t>(n2) - 0xDC00)) +
                       0x10000);
  return true;
}

namespace {

// Scans eight bytes at a time for the end of a plain run of string bytes: gives the offset of
// the first '"', '\\' or control byte in the word, or 8; ORs the word's high bits into `high`.
inline std::size_t plain_run8(const unsigned char* p, std::uint64_t& high) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  high |= w & kHighs;
  const std::uint64_t quote = w ^ (kOnes * '"');
  const std::uint64_t backslash = w ^ (kOnes * '\\');
  const std::uint64_t special = ((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash) |
                                ((w - kOnes * 0x20) & ~w);
  const std::uint64_t found = special & kHighs;
  if (found == 0) return 8;
  return static_cast<std::size_t>(__builtin_ctzll(found)) / 8;
}

}  // namespace

bool TextIn::parse_string(std::string_view& out) {
  bool escaped = false;
  std::uint64_t high = 0;
  std::size_t start = pos_;
  for (;;) {
    while (pos_ + 8 <= len_) {
      const std::size_t n = plain_run8(data_ + pos_, high);
      pos_ += n;
      if (n < 8) break;
    }
    while (pos_ < len_ && kPlain[data_[pos_]]) {
      high |= data_[pos_] & 0x80;
      ++pos_;
    }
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

bool TextIn::skip_string() {
  std::uint64_t high = 0;
  for (;;) {
    while (pos_ + 8 <= len_) {
      const std::size_t n = plain_run8(data_ + pos_, high);
      pos_ += n;
      if (n < 8) break;
    }
    while (pos_ < len_ && kPlain[data_[pos_]]) ++pos_;
    if (pos_ >= len_) {
      if (more()) continue;
      return error("EOF while parsing a string");
    }
    const unsigned char c = data_[pos_];
    if (c == '"') {
      ++pos_;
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
          std::uint16_t ignored;
          if (!hex4(ignored)) return false;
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

bool TextIn::parse_number(Number& out) {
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
  const std::size_t n = pos_ - start;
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

int TextIn::next_element(bool& first) {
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

int TextIn::next_key(bool& first) {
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

bool TextIn::object_colon() {
  const int c = skip_ws();
  if (c == ':') {
    eat();
    return true;
  }
  if (c < 0) return peek_error("EOF while parsing an object");
  return peek_error("expected `:`");
}

bool TextIn::end_seq() {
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

bool TextIn::end_map() {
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
      out = Value(true);
      return true;
    case 'f':
      eat();
      if (!parse_ident("alse")) return false;
      out = Value(false);
      return true;
    case '"': {
      eat();
      std::string_view s;
      if (!parse_string(s)) return false;
      out = Value(std::string(s));
      return true;
    }
    case '[': {
      if (!enter()) return false;
      eat();
      Array items;
      bool first = true;
      bool ok = true;
      for (;;) {
        const int step = next_element(first);
        if (step < 0) {
          ok = false;
          break;
        }
        if (step == 0) break;
        if (!read_any(items.emplace_back(), keep_repeats)) {
          ok = false;
          break;
        }
      }
      leave();
      const bool closed = end_seq();
      if (!ok || !closed) {
        fix();
        return false;
      }
      out = Value(std::move(items));
      return true;
    }
    case '{': {
      if (!enter()) return false;
      eat();
      Object object;
      auto& members = object.members();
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
        if (!parse_string(k) ) {
          ok = false;
          break;
        }
        std::string key(k);
        if (!object_colon()) {
          ok = false;
          break;
        }
        Value value;
        if (!read_any(value, keep_repeats)) {
          ok = false;
          break;
        }
        if (keep_repeats) {
          members.push_back(Member{std::move(key), std::move(value)});
        } else {
          object.insert(std::move(key), std::move(value));
        }
      }
      leave();
      const bool closed = end_map();
      if (!ok || !closed) {
        fix();
        return false;
      }
      out = Value(std::move(object));
      return true;
    }
    default:
      if (c == '-' || is_digit(c)) {
        Number n;
        if (!parse_number(n)) return false;
        out = number_value(n);
        return true;
      }
      return peek_error("expected value");
  }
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

}  // namespace json::detail
