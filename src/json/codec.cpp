// The one reader and writer behind every record: the pull reader over JSON text (TextIn), the
// readers over parsed and buffered values (ValueIn), and the record, tagged-record,
// enumeration and container loops that the typed templates of describe.hpp call into.
//
// Failure texts and positions follow the contract the stored files and the host rely on:
// a syntax error points at the offending byte; a type, value, length, duplicate or missing
// error raised by a record points at the last byte read when it surfaced.

#include "json/codec.hpp"

#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include <fmt/format.h>

#include "json/describe.hpp"
#include "json/writer.hpp"

namespace json::detail {

namespace {

constexpr std::uint8_t kDepthBudget = 128;

// Bytes that a string scan passes over: everything but '"', '\\' and control bytes.
constexpr auto kPlain = [] {
  std::array<bool, 256> t{};
  for (int c = 0x20; c < 256; ++c) t[static_cast<std::size_t>(c)] = true;
  t['"'] = false;
  t['\\'] = false;
  return t;
}();

bool is_digit(int c) { return c >= '0' && c <= '9'; }

bool valid_utf8(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* end = p + s.size();
  while (p < end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    std::size_t n;
    std::uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
      n = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (static_cast<std::size_t>(end - p) <= n) return false;
    for (std::size_t i = 1; i <= n; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i] & 0x3F);
    }
    if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    p += n + 1;
  }
  return true;
}

void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// "string \"...\"" with the escapes a reader of logs expects.
std::string string_found(std::string_view s) {
  std::string out = "string \"";
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case 0:
        out += "\\0";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += fmt::format("\\u{{{:x}}}", c);
        } else {
          out += ch;
        }
    }
  }
  out += '"';
  return out;
}

std::string found_of(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null:
      return "null";
    case Value::Kind::Bool:
      return v.as_bool() ? "boolean `true`" : "boolean `false`";
    case Value::Kind::Unsigned:
      return fmt::format("integer `{}`", v.as_unsigned());
    case Value::Kind::Signed:
      return fmt::format("integer `{}`", v.as_signed());
    case Value::Kind::Float:
      return fmt::format("floating point `{}`", float_found_text(v.as_float()));
    case Value::Kind::String:
      return string_found(v.as_string());
    case Value::Kind::Array:
      return "sequence";
    case Value::Kind::Object:
      return "map";
  }
  return "value";
}

std::string invalid_type(std::string_view found, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", found, expected);
}

std::string invalid_value(std::string_view found, std::string_view expected) {
  return fmt::format("invalid value: {}, expected {}", found, expected);
}

std::string record_expectation(const RecordInfo& info, std::string_view variant_of) {
  if (variant_of.empty()) return fmt::format("struct {}", info.name);
  return fmt::format("struct variant {}::{}", variant_of, info.name);
}

std::string too_short(std::size_t index, const RecordInfo& info, std::string_view variant_of) {
  return fmt::format("invalid length {}, expected {} with {} element{}", index,
                     record_expectation(info, variant_of), info.count,
                     info.count == 1 ? "" : "s");
}

std::string unknown_variant(std::string_view word, const std::string_view* words,
                            std::size_t count) {
  return fmt::format("unknown variant `{}`, expected {}", word, expected_words(words, count));
}

// A number as read: its class decides which members take it.
struct Number {
  enum class Kind : std::uint8_t { Unsigned, Signed, Float } kind = Kind::Unsigned;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double f = 0;
};

std::string number_found(const Number& n) {
  switch (n.kind) {
    case Number::Kind::Unsigned:
      return fmt::format("integer `{}`", n.u);
    case Number::Kind::Signed:
      return fmt::format("integer `{}`", n.i);
    case Number::Kind::Float:
      break;
  }
  return fmt::format("floating point `{}`", float_found_text(n.f));
}

Value number_value(const Number& n) {
  switch (n.kind) {
    case Number::Kind::Unsigned:
      return Value(n.u);
    case Number::Kind::Signed:
      return Value(n.i);
    case Number::Kind::Float:
      break;
  }
  return Value(n.f);
}

Number number_of(const Value& v) {
  Number n;
  if (v.kind() == Value::Kind::Unsigned) {
    n.u = v.as_unsigned();
  } else if (v.kind() == Value::Kind::Signed) {
    n.kind = Number::Kind::Signed;
    n.i = v.as_signed();
  } else {
    n.kind = Number::Kind::Float;
    n.f = v.as_float();
  }
  return n;
}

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

// ---- The pull reader over JSON text ---------------------------------------------------------

class TextIn {
 public:
  explicit TextIn(std::string_view text)
      : data_(reinterpret_cast<const unsigned char*>(text.data())), len_(text.size()) {}
  explicit TextIn(ByteStream& stream) : stream_(&stream) {}

  bool failed() const { return failed_; }
  Error take_error() { return std::move(error_); }

  // The next byte, or -1 at the end of the input.
  int peek() {
    if (pos_ < len_) return data_[pos_];
    return more() ? data_[pos_] : -1;
  }
  void eat() { ++pos_; }
  int next() {
    const int c = peek();
    if (c >= 0) ++pos_;
    return c;
  }
  int skip_ws() {
    for (;;) {
      const int c = peek();
      if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
        ++pos_;
        continue;
      }
      return c;
    }
  }

  // Failures. `error` points at what was read, `peek_error` at the next byte, `fail` leaves the
  // position to be fixed when the failure leaves the value being read (see fix()).
  bool error(std::string message) { return fail_at(std::move(message), pos_); }
  bool peek_error(std::string message) {
    return fail_at(std::move(message), pos_ < len_ ? pos_ + 1 : len_);
  }
  bool fail(std::string message) {
    if (!failed_) {
      failed_ = true;
      positioned_ = false;
      error_ = Error{std::move(message)};
    }
    return false;
  }
  void fix() {
    if (failed_ && !positioned_) {
      positioned_ = true;
      set_position(pos_);
    }
  }

  bool enter() {
    if (--depth_ == 0) return peek_error("recursion limit exceeded");
    return true;
  }
  void leave() { ++depth_; }

  bool parse_ident(const char* rest) {
    for (; *rest; ++rest) {
      const int c = next();
      if (c < 0) return error("EOF while parsing a value");
      if (c != static_cast<unsigned char>(*rest)) return error("expected ident");
    }
    return true;
  }

  // A string whose opening quote was consumed; the view lives until the next string is read.
  bool parse_string(std::string_view& out);
  bool skip_string();
  // A number at its first byte ('-' or a digit).
  bool parse_number(Number& out);
  bool skip_number();

  // Any value into the generic value; `keep_repeats` keeps a repeated key twice (buffering).
  bool read_any(Value& out, bool keep_repeats);
  bool skip_value();
  // The invalid-type failure for the token at hand (the token is read to describe it).
  bool peek_invalid_type(std::string_view expected);

  // Separators of arrays and objects. Each gives 1 when an element / key follows (the reader
  // then stands at it), 0 at the closing bracket (not consumed), and -1 on failure.
  int next_element(bool& first);
  int next_key(bool& first);
  bool object_colon();
  // After a container's visit: consumes the closing bracket (also after a failure, so that the
  // failure's position is taken after it).
  bool end_seq();
  bool end_map();

  // A point to come back to: a tagged record read directly is read again, buffered, when the
  // direct attempt fails, so that every failure is the buffered one.
  struct Mark {
    std::size_t pos;
    std::uint8_t depth;
  };
  Mark mark() const { return {pos_, depth_}; }
  void rewind(const Mark& m) {
    pos_ = m.pos;
    depth_ = m.depth;
    failed_ = false;
    positioned_ = false;
    error_ = Error{};
  }
  bool io_failed() const { return io_failed_; }
  // While set, skipped values are read in full (within the budget) as buffering would.
  void begin_strict() { ++strict_; }
  void end_strict() { --strict_; }

  bool at_document_end() {
    if (failed_) return false;
    if (skip_ws() >= 0) return peek_error("trailing characters");
    return !failed_;
  }

 private:
  bool more();
  bool fail_at(std::string message, std::size_t index) {
    if (!failed_) {
      failed_ = true;
      positioned_ = true;
      error_ = Error{std::move(message)};
      set_position(index);
    }
    return false;
  }
  void set_position(std::size_t index) {
    if (index > len_) index = len_;
    std::size_t start_of_line = 0;
    std::uint32_t line = 1;
    for (std::size_t i = 0; i < index; ++i) {
      if (data_[i] == '\n') {
        ++line;
        start_of_line = i + 1;
      }
    }
    error_.line = line;
    error_.column = static_cast<std::uint32_t>(index - start_of_line);
  }
  bool parse_escape(std::string& out);
  bool hex4(std::uint16_t& out);

  const unsigned char* data_ = nullptr;
  std::size_t len_ = 0;
  std::size_t pos_ = 0;
  ByteStream* stream_ = nullptr;
  std::string stream_buf_;
  std::string scratch_;
  Error error_;
  bool failed_ = false;
  bool positioned_ = false;
  bool io_failed_ = false;
  int strict_ = 0;
  std::uint8_t depth_ = kDepthBudget;
};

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
    append_utf8(out, n1);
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
  append_utf8(out, ((static_cast<std::uint32_t>(n1) - 0xD800) << 10 |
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
      if (high != 0 && !valid_utf8(s)) return error("invalid unicode code point");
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

// ---- Reading from parsed and buffered values -----------------------------------------------

class ValueIn {
 public:
  // Parsed: a value the JSON reader built (a repeated key already merged). Buffered: the kept
  // members of a tagged record, where a repeated key is still there and a tag may be an index.
  enum class Mode : std::uint8_t { Parsed, Buffered };

  explicit ValueIn(Mode mode) : mode(mode) {}

  bool fail(std::string message) {
    if (!failed) {
      failed = true;
      error = Error{std::move(message)};
    }
    return false;
  }

  Mode mode;
  bool failed = false;
  Error error;
};

namespace {

// ---- Numbers ----

template <typename I>
bool take_integer(const Number& n, std::string_view word, std::string& problem, I& out) {
  using Lim = std::numeric_limits<I>;
  switch (n.kind) {
    case Number::Kind::Unsigned:
      if (n.u <= static_cast<std::uint64_t>(Lim::max())) {
        out = static_cast<I>(n.u);
        return true;
      }
      problem = invalid_value(number_found(n), word);
      return false;
    case Number::Kind::Signed:
      if constexpr (std::is_signed_v<I>) {
        if (n.i >= static_cast<std::int64_t>(Lim::min())) {
          out = static_cast<I>(n.i);
          return true;
        }
      }
      problem = invalid_value(number_found(n), word);
      return false;
    case Number::Kind::Float:
      break;
  }
  problem = invalid_type(number_found(n), word);
  return false;
}

template <typename I>
bool read_integer_text(TextIn& in, void* out, std::string_view word) {
  const int c = in.skip_ws();
  if (c < 0) return in.peek_error("EOF while parsing a value");
  if (c != '-' && !is_digit(c)) return in.peek_invalid_type(word);
  Number n;
  if (!in.parse_number(n)) return false;
  std::string problem;
  if (!take_integer(n, word, problem, *static_cast<I*>(out))) {
    in.fail(std::move(problem));
    in.fix();
    return false;
  }
  return true;
}

template <typename I>
bool read_integer_value(ValueIn& in, Value& v, void* out, std::string_view word) {
  if (!v.is_number()) return in.fail(invalid_type(found_of(v), word));
  std::string problem;
  if (!take_integer(number_of(v), word, problem, *static_cast<I*>(out))) {
    return in.fail(std::move(problem));
  }
  return true;
}

template <typename F>
F float_of(const Number& n) {
  switch (n.kind) {
    case Number::Kind::Unsigned:
      return static_cast<F>(n.u);
    case Number::Kind::Signed:
      return static_cast<F>(n.i);
    case Number::Kind::Float:
      break;
  }
  return static_cast<F>(n.f);
}

template <typename F>
bool read_float_text(TextIn& in, void* out, std::string_view word) {
  const int c = in.skip_ws();
  if (c < 0) return in.peek_error("EOF while parsing a value");
  if (c != '-' && !is_digit(c)) return in.peek_invalid_type(word);
  Number n;
  if (!in.parse_number(n)) return false;
  *static_cast<F*>(out) = float_of<F>(n);
  return true;
}

template <typename F>
bool read_float_value(ValueIn& in, Value& v, void* out, std::string_view word) {
  if (!v.is_number()) return in.fail(invalid_type(found_of(v), word));
  *static_cast<F*>(out) = float_of<F>(number_of(v));
  return true;
}

template <typename I, const char* Word>
struct IntegerOps {
  static bool read_text(TextIn& in, void* out) { return read_integer_text<I>(in, out, Word); }
  static bool read_value(ValueIn& in, Value& v, void* out) {
    return read_integer_value<I>(in, v, out, Word);
  }
  static void write(Writer& w, const void* in) {
    if constexpr (std::is_signed_v<I>) {
      w.number(static_cast<std::int64_t>(*static_cast<const I*>(in)));
    } else {
      w.number(static_cast<std::uint64_t>(*static_cast<const I*>(in)));
    }
  }
};

bool never(const void*) { return false; }

constexpr char kU8[] = "u8";
constexpr char kU16[] = "u16";
constexpr char kU32[] = "u32";
constexpr char kU64[] = "u64";
constexpr char kI32[] = "i32";
constexpr char kI64[] = "i64";

template <typename I, const char* Word>
constexpr TypeOps integer_ops() {
  return TypeOps{&IntegerOps<I, Word>::read_text, &IntegerOps<I, Word>::read_value,
                 &IntegerOps<I, Word>::write, &never, &never};
}

// ---- Texts ----

bool read_text_string(TextIn& in, std::string& out, std::string_view word) {
  const int c = in.skip_ws();
  if (c < 0) return in.peek_error("EOF while parsing a value");
  if (c != '"') return in.peek_invalid_type(word);
  in.eat();
  std::string_view s;
  if (!in.parse_string(s)) return false;
  out.assign(s);
  return true;
}

bool string_read_text(TextIn& in, void* out) {
  return read_text_string(in, *static_cast<std::string*>(out), "a string");
}
bool string_read_value(ValueIn& in, Value& v, void* out) {
  if (!v.is_string()) return in.fail(invalid_type(found_of(v), "a string"));
  *static_cast<std::string*>(out) = std::move(v.as_string());
  return true;
}
void string_write(Writer& w, const void* in) { w.string(*static_cast<const std::string*>(in)); }
bool string_empty(const void* in) { return static_cast<const std::string*>(in)->empty(); }

bool path_read_text(TextIn& in, void* out) {
  std::string s;
  if (!read_text_string(in, s, "path string")) return false;
  *static_cast<std::filesystem::path*>(out) = std::filesystem::path(std::move(s));
  return true;
}
bool path_read_value(ValueIn& in, Value& v, void* out) {
  if (!v.is_string()) return in.fail(invalid_type(found_of(v), "path string"));
  *static_cast<std::filesystem::path*>(out) = std::filesystem::path(std::move(v.as_string()));
  return true;
}
void path_write(Writer& w, const void* in) {
  w.string(static_cast<const std::filesystem::path*>(in)->string());
}
bool path_empty(const void* in) { return static_cast<const std::filesystem::path*>(in)->empty(); }

bool bool_read_text(TextIn& in, void* out) {
  const int c = in.skip_ws();
  if (c < 0) return in.peek_error("EOF while parsing a value");
  if (c == 't') {
    in.eat();
    if (!in.parse_ident("rue")) return false;
    *static_cast<bool*>(out) = true;
    return true;
  }
  if (c == 'f') {
    in.eat();
    if (!in.parse_ident("alse")) return false;
    *static_cast<bool*>(out) = false;
    return true;
  }
  return in.peek_invalid_type("a boolean");
}
bool bool_read_value(ValueIn& in, Value& v, void* out) {
  if (!v.is_bool()) return in.fail(invalid_type(found_of(v), "a boolean"));
  *static_cast<bool*>(out) = v.as_bool();
  return true;
}
void bool_write(Writer& w, const void* in) { w.boolean(*static_cast<const bool*>(in)); }

bool f32_read_text(TextIn& in, void* out) { return read_float_text<float>(in, out, "f32"); }
bool f32_read_value(ValueIn& in, Value& v, void* out) {
  return read_float_value<float>(in, v, out, "f32");
}
void f32_write(Writer& w, const void* in) { w.number_f32(*static_cast<const float*>(in)); }
bool f64_read_text(TextIn& in, void* out) { return read_float_text<double>(in, out, "f64"); }
bool f64_read_value(ValueIn& in, Value& v, void* out) {
  return read_float_value<double>(in, v, out, "f64");
}
void f64_write(Writer& w, const void* in) { w.number(*static_cast<const double*>(in)); }

// A buffered value becomes a free value: a repeated key keeps its first place and last value.
Value unbuffer(Value&& v) {
  if (v.is_array()) {
    for (auto& e : v.as_array()) e = unbuffer(std::move(e));
    return std::move(v);
  }
  if (v.is_object()) {
    Object merged;
    for (auto& m : v.as_object().members()) {
      merged.insert(std::move(m.key), unbuffer(std::move(m.value)));
    }
    return Value(std::move(merged));
  }
  if (v.kind() == Value::Kind::Float && !std::isfinite(v.as_float())) return Value();
  return std::move(v);
}

bool value_read_text(TextIn& in, void* out) {
  return in.read_any(*static_cast<Value*>(out), false);
}
bool value_read_value(ValueIn& in, Value& v, void* out) {
  if (in.mode == ValueIn::Mode::Buffered) {
    *static_cast<Value*>(out) = unbuffer(std::move(v));
  } else {
    *static_cast<Value*>(out) = std::move(v);
  }
  return true;
}
void value_write(Writer& w, const void* in) { w.value(*static_cast<const Value*>(in)); }
bool value_none(const void* in) { return static_cast<const Value*>(in)->is_null(); }
bool value_empty(const void* in) {
  const auto& v = *static_cast<const Value*>(in);
  return v.is_null() || (v.is_array() && v.as_array().empty()) ||
         (v.is_object() && v.as_object().empty()) || (v.is_string() && v.as_string().empty());
}

}  // namespace

const TypeOps kStringOps{&string_read_text, &string_read_value, &string_write, &never,
                         &string_empty};
const TypeOps kPathOps{&path_read_text, &path_read_value, &path_write, &never, &path_empty};
const TypeOps kBoolOps{&bool_read_text, &bool_read_value, &bool_write, &never, &never};
const TypeOps kU8Ops = integer_ops<std::uint8_t, kU8>();
const TypeOps kU16Ops = integer_ops<std::uint16_t, kU16>();
const TypeOps kU32Ops = integer_ops<std::uint32_t, kU32>();
const TypeOps kU64Ops = integer_ops<std::uint64_t, kU64>();
const TypeOps kI32Ops = integer_ops<std::int32_t, kI32>();
const TypeOps kI64Ops = integer_ops<std::int64_t, kI64>();
const TypeOps kF32Ops{&f32_read_text, &f32_read_value, &f32_write, &never, &never};
const TypeOps kF64Ops{&f64_read_text, &f64_read_value, &f64_write, &never, &never};
const TypeOps kValueOps{&value_read_text, &value_read_value, &value_write, &value_none,
                        &value_empty};

// ---- Records ---------------------------------------------------------------------------------

namespace {

void* field_ptr(void* record, const FieldEntry& f) {
  return static_cast<unsigned char*>(record) + f.offset;
}
const void* field_ptr(const void* record, const FieldEntry& f) {
  return static_cast<const unsigned char*>(record) + f.offset;
}

bool same_key(std::string_view a, std::string_view b) {
  return a.size() == b.size() && (a.empty() || (a[0] == b[0] && std::memcmp(a.data(), b.data(), a.size()) == 0));
}

// Which declared member a key names: the whole key, byte for byte. Members mostly arrive in
// declaration order, so the one after the last match is tried first.
int match_field(const RecordInfo& info, std::string_view key, std::uint32_t hint = 0) {
  if (hint < info.count && static_cast<std::int32_t>(hint) != info.flatten &&
      same_key(info.fields[hint].key, key)) {
    return static_cast<int>(hint);
  }
  for (std::uint32_t i = 0; i < info.count; ++i) {
    if (static_cast<std::int32_t>(i) == info.flatten) continue;
    if (same_key(info.fields[i].key, key)) return static_cast<int>(i);
  }
  return -1;
}

// Settles the members that did not occur; gives the missing-field text of the first required.
bool settle_missing(const RecordInfo& info, const std::uint64_t* seen, std::string& problem) {
  for (std::uint32_t i = 0; i < info.count; ++i) {
    if (seen[i / 64] & (std::uint64_t{1} << (i % 64))) continue;
    if (static_cast<std::int32_t>(i) == info.flatten) continue;
    const auto& f = info.fields[i];
    if (f.presence == Presence::Required) {
      problem = fmt::format("missing field `{}`", f.key);
      return false;
    }
  }
  return true;
}

constexpr std::size_t kMaxWords = 4;  // records of up to 256 members

bool read_record_value_impl(ValueIn& in, Value& v, const RecordInfo& info,
                            std::string_view variant_of, void* out);

// The embedded record of a flattened member, from the members its holder did not know.
bool read_flattened(ValueIn& in, const RecordInfo& info, Value& kept, void* out) {
  const auto& f = info.fields[info.flatten];
  return read_record_value_impl(in, kept, *f.flattened(), {}, field_ptr(out, f));
}

// The fields of the array form, from the next element on; stops before the closing bracket.
bool read_array_fields(TextIn& in, const RecordInfo& info, std::string_view variant_of,
                       void* out, bool& first) {
  for (std::uint32_t i = 0; i < info.count; ++i) {
    const auto& f = info.fields[i];
    const int step = in.next_element(first);
    if (step < 0) return false;
    if (step == 0) {
      if (f.presence == Presence::Defaulted) continue;
      return in.fail(too_short(i, info, variant_of));
    }
    if (!f.ops->read_text(in, field_ptr(out, f))) return false;
  }
  return true;
}

// The members of the object form, from the next key on; stops before the closing brace.
// `tag` (when not empty) is a key that must not occur: the tag of a record read directly.
bool read_object_fields(TextIn& in, const RecordInfo& info, void* out, bool& first,
                        std::string_view tag) {
  std::uint64_t seen[kMaxWords] = {};
  Object kept;  // the other members, for a flattened record
  std::uint32_t hint = 0;
  for (;;) {
    const int step = in.next_key(first);
    if (step < 0) return false;
    if (step == 0) break;
    std::string_view key;
    if (!in.parse_string(key)) return false;
    if (!tag.empty() && key == tag) return in.fail(fmt::format("duplicate field `{}`", tag));
    const int index = match_field(info, key, hint);
    if (index >= 0) {
      hint = static_cast<std::uint32_t>(index) + 1;
      auto& word = seen[static_cast<unsigned>(index) / 64];
      const auto bit = std::uint64_t{1} << (static_cast<unsigned>(index) % 64);
      if (word & bit) return in.fail(fmt::format("duplicate field `{}`", info.fields[index].key));
      word |= bit;
    } else if (info.flatten >= 0) {
      std::string kept_key(key);
      Value value;
      if (!in.object_colon() || !in.read_any(value, true)) return false;
      kept.members().push_back(Member{std::move(kept_key), std::move(value)});
      continue;
    }
    if (!in.object_colon()) return false;
    const bool read = index >= 0 ? info.fields[index].ops->read_text(
                                       in, field_ptr(out, info.fields[index]))
                                 : in.skip_value();
    if (!read) return false;
  }
  std::string problem;
  if (!settle_missing(info, seen, problem)) return in.fail(std::move(problem));
  if (info.flatten >= 0) {
    Value rest(std::move(kept));
    ValueIn buffered(ValueIn::Mode::Buffered);
    if (!read_flattened(buffered, info, rest, out)) return in.fail(std::move(buffered.error.message));
  }
  return true;
}

bool read_record_text_impl(TextIn& in, const RecordInfo& info, std::string_view variant_of,
                           void* out) {
  const int c = in.skip_ws();
  if (c < 0) return in.peek_error("EOF while parsing a value");
  const bool array = c == '[' && info.flatten < 0;
  if (!array && c != '{') return in.peek_invalid_type(record_expectation(info, variant_of));
  if (!in.enter()) return false;
  in.eat();
  bool first = true;
  const bool ok = array ? read_array_fields(in, info, variant_of, out, first)
                        : read_object_fields(in, info, out, first, {});
  in.leave();
  const bool closed = array ? in.end_seq() : in.end_map();
  if (!ok || !closed) {
    in.fix();
    return false;
  }
  return true;
}

bool read_record_value_impl(ValueIn& in, Value& v, const RecordInfo& info,
                            std::string_view variant_of, void* out) {
  if (v.is_array() && info.flatten < 0) {
    auto& items = v.as_array();
    for (std::uint32_t i = 0; i < info.count; ++i) {
      const auto& f = info.fields[i];
      if (i >= items.size()) {
        if (f.presence == Presence::Defaulted) continue;
        return in.fail(too_short(i, info, variant_of));
      }
      if (!f.ops->read_value(in, items[i], field_ptr(out, f))) return false;
    }
    if (items.size() > info.count) {
      if (in.mode == ValueIn::Mode::Parsed) {
        return in.fail(
            fmt::format("invalid length {}, expected fewer elements in array", items.size()));
      }
      return in.fail(fmt::format("invalid length {}, expected {} element{} in sequence",
                                 items.size(), info.count, info.count == 1 ? "" : "s"));
    }
    return true;
  }
  if (!v.is_object()) {
    return in.fail(invalid_type(found_of(v), record_expectation(info, variant_of)));
  }
  std::uint64_t seen[kMaxWords] = {};
  Object kept;
  for (auto& m : v.as_object().members()) {
    const int index = match_field(info, m.key);
    if (index < 0) {
      if (info.flatten >= 0) kept.members().push_back(std::move(m));
      continue;
    }
    auto& word = seen[static_cast<unsigned>(index) / 64];
    const auto bit = std::uint64_t{1} << (static_cast<unsigned>(index) % 64);
    if (word & bit) return in.fail(fmt::format("duplicate field `{}`", info.fields[index].key));
    word |= bit;
    const auto& f = info.fields[index];
    if (!f.ops->read_value(in, m.value, field_ptr(out, f))) return false;
  }
  std::string problem;
  if (!settle_missing(info, seen, problem)) return in.fail(std::move(problem));
  if (info.flatten >= 0) {
    Value rest(std::move(kept));
    const auto mode = in.mode;
    in.mode = ValueIn::Mode::Buffered;
    const bool ok = read_flattened(in, info, rest, out);
    in.mode = mode;
    return ok;
  }
  return true;
}

}  // namespace

bool read_record_text(TextIn& in, const RecordInfo& info, void* out) {
  return read_record_text_impl(in, info, {}, out);
}

bool read_record_value(ValueIn& in, Value& value, const RecordInfo& info, void* out) {
  return read_record_value_impl(in, value, info, {}, out);
}

void write_record_members(Writer& w, const RecordInfo& info, const void* in) {
  for (std::uint32_t i = 0; i < info.count; ++i) {
    const auto& f = info.fields[i];
    const void* p = field_ptr(in, f);
    if (f.presence == Presence::Flatten) {
      write_record_members(w, *f.flattened(), p);
      continue;
    }
    if (f.omit == Omit::IfNone && f.ops->is_none(p)) continue;
    if (f.omit == Omit::IfEmpty && (f.ops->is_none(p) || f.ops->is_empty(p))) continue;
    w.key(f.key);
    f.ops->write(w, p);
  }
}

void write_record(Writer& w, const RecordInfo& info, const void* in) {
  w.begin_object();
  write_record_members(w, info, in);
  w.end_object();
}

// ---- Tagged records --------------------------------------------------------------------------

namespace {

// The tag word to an alternative: exact match, else the fallback, else the unknown-variant text.
bool match_tag(const TaggedInfo& info, std::string_view word, std::uint32_t& index,
               std::string& problem) {
  for (std::uint32_t i = 0; i < info.count; ++i) {
    if (static_cast<std::int32_t>(i) == info.fallback) continue;
    if (info.words[i] == word) {
      index = i;
      return true;
    }
  }
  if (info.fallback >= 0) {
    index = static_cast<std::uint32_t>(info.fallback);
    return true;
  }
  problem = unknown_variant(word, info.words, info.count);
  return false;
}

bool read_tag_text(TextIn& in, const TaggedInfo& info, std::uint32_t& index) {
  const int c = in.skip_ws();
  if (c < 0) return in.peek_error("EOF while parsing a value");
  if (c != '"') return in.peek_invalid_type("variant identifier");
  in.eat();
  std::string_view word;
  if (!in.parse_string(word)) return false;
  std::string problem;
  if (!match_tag(info, word, index, problem)) {
    in.fail(std::move(problem));
    in.fix();
    return false;
  }
  return true;
}

bool read_tag_value(ValueIn& in, Value& v, const TaggedInfo& info, std::uint32_t& index) {
  if (v.is_string()) {
    std::string problem;
    if (!match_tag(info, v.as_string(), index, problem)) return in.fail(std::move(problem));
    return true;
  }
  if (in.mode == ValueIn::Mode::Buffered && v.kind() == Value::Kind::Unsigned) {
    if (v.as_unsigned() >= info.count) {
      return in.fail(invalid_value(fmt::format("integer `{}`", v.as_unsigned()),
                                   fmt::format("variant index 0 <= i < {}", info.count)));
    }
    index = static_cast<std::uint32_t>(v.as_unsigned());
    return true;
  }
  return in.fail(invalid_type(found_of(v), "variant identifier"));
}

std::string tagged_expectation(const TaggedInfo& info) {
  return fmt::format("internally tagged enum {}", info.name);
}

// Reads the chosen alternative from what was kept beside the tag.
bool read_alternative(ValueIn& in, const TaggedInfo& info, std::uint32_t index, Value& rest,
                      void* out) {
  void* alt = info.emplace(out, index);
  const RecordInfo* record = info.records()[index];
  return read_record_value_impl(in, rest, *record, info.name, alt);
}

// The common case without buffering: the tag first (first member or first element), the
// variant's members read straight from the text with every skipped value read in full. Any
// failure makes the caller read the record again, buffered, for the exact failure; whatever
// reads here reads the same there.
bool read_tagged_direct(TextIn& in, const TaggedInfo& info, void* out, int c) {
  if (!in.enter()) return false;
  in.eat();
  in.begin_strict();
  bool first = true;
  std::uint32_t index = 0;
  bool ok;
  if (c == '{') {
    std::string_view key;
    ok = in.next_key(first) == 1 && in.parse_string(key) && key == info.tag &&
         in.object_colon() && read_tag_text(in, info, index);
    if (ok) {
      void* alt = info.emplace(out, index);
      ok = read_object_fields(in, *info.records()[index], alt, first, info.tag);
    }
  } else {
    ok = in.next_element(first) == 1 && read_tag_text(in, info, index);
    if (ok) {
      void* alt = info.emplace(out, index);
      ok = read_array_fields(in, *info.records()[index], info.name, alt, first);
    }
  }
  in.end_strict();
  in.leave();
  if (!ok || in.failed()) return false;
  if (c == '{') return in.end_map();
  if (in.skip_ws() != ']') return false;
  in.eat();
  return true;
}

}  // namespace

namespace {
std::atomic<bool> g_direct_tagged{true};
}  // namespace

void set_direct_tagged(bool on) { g_direct_tagged.store(on, std::memory_order_relaxed); }

bool read_tagged_text(TextIn& in, const TaggedInfo& info, void* out) {
  const int c = in.skip_ws();
  if (c < 0) return in.peek_error("EOF while parsing a value");
  if ((c == '{' || c == '[') && g_direct_tagged.load(std::memory_order_relaxed)) {
    const auto mark = in.mark();
    if (read_tagged_direct(in, info, out, c)) return true;
    if (in.io_failed()) {
      in.fix();
      return false;
    }
    in.rewind(mark);
  }
  std::uint32_t index = 0;
  Value rest;
  if (c == '{') {
    if (!in.enter()) return false;
    in.eat();
    Object kept;
    bool have_tag = false;
    bool first = true;
    bool ok = true;
    for (;;) {
      const int step = in.next_key(first);
      if (step < 0) {
        ok = false;
        break;
      }
      if (step == 0) break;
      std::string_view k;
      if (!in.parse_string(k)) {
        ok = false;
        break;
      }
      if (k == info.tag) {
        if (have_tag) {
          in.fail(fmt::format("duplicate field `{}`", info.tag));
          ok = false;
          break;
        }
        if (!in.object_colon() || !read_tag_text(in, info, index)) {
          ok = false;
          break;
        }
        have_tag = true;
        continue;
      }
      std::string key(k);
      if (!in.object_colon()) {
        ok = false;
        break;
      }
      Value value;
      if (!in.read_any(value, true)) {
        ok = false;
        break;
      }
      kept.members().push_back(Member{std::move(key), std::move(value)});
    }
    if (ok && !have_tag) {
      in.fail(fmt::format("missing field `{}`", info.tag));
      ok = false;
    }
    in.leave();
    const bool closed = in.end_map();
    if (!ok || !closed) {
      in.fix();
      return false;
    }
    rest = Value(std::move(kept));
  } else if (c == '[') {
    if (!in.enter()) return false;
    in.eat();
    Array kept;
    bool first = true;
    bool ok = true;
    const int step = in.next_element(first);
    if (step < 0) {
      ok = false;
    } else if (step == 0) {
      in.fail(fmt::format("missing field `{}`", info.tag));
      ok = false;
    } else if (!read_tag_text(in, info, index)) {
      ok = false;
    }
    while (ok) {
      const int s = in.next_element(first);
      if (s < 0) {
        ok = false;
        break;
      }
      if (s == 0) break;
      if (!in.read_any(kept.emplace_back(), true)) ok = false;
    }
    in.leave();
    const bool closed = in.end_seq();
    if (!ok || !closed) {
      in.fix();
      return false;
    }
    rest = Value(std::move(kept));
  } else {
    return in.peek_invalid_type(tagged_expectation(info));
  }
  ValueIn buffered(ValueIn::Mode::Buffered);
  if (!read_alternative(buffered, info, index, rest, out)) {
    in.fail(std::move(buffered.error.message));
    in.fix();
    return false;
  }
  return true;
}

bool read_tagged_value(ValueIn& in, Value& v, const TaggedInfo& info, void* out) {
  std::uint32_t index = 0;
  Value rest;
  if (v.is_object()) {
    Object kept;
    bool have_tag = false;
    for (auto& m : v.as_object().members()) {
      if (m.key == info.tag) {
        if (have_tag) return in.fail(fmt::format("duplicate field `{}`", info.tag));
        if (!read_tag_value(in, m.value, info, index)) return false;
        have_tag = true;
        continue;
      }
      kept.members().push_back(std::move(m));
    }
    if (!have_tag) return in.fail(fmt::format("missing field `{}`", info.tag));
    rest = Value(std::move(kept));
  } else if (v.is_array()) {
    auto& items = v.as_array();
    if (items.empty()) return in.fail(fmt::format("missing field `{}`", info.tag));
    if (!read_tag_value(in, items.front(), info, index)) return false;
    items.erase(items.begin());
    rest = std::move(v);
  } else {
    return in.fail(invalid_type(found_of(v), tagged_expectation(info)));
  }
  // The variant's members are read as kept members, whatever the input was.
  const auto mode = in.mode;
  in.mode = ValueIn::Mode::Buffered;
  const bool ok = read_alternative(in, info, index, rest, out);
  in.mode = mode;
  return ok;
}

void write_tagged(Writer& w, const TaggedInfo& info, const void* in) {
  const std::uint32_t index = info.index(in);
  w.begin_object();
  w.key(info.tag);
  w.string(info.words[index]);
  write_record_members(w, *info.records()[index], info.get(in));
  w.end_object();
}

// ---- Untagged choices --------------------------------------------------------------------------

namespace {

// Tries each alternative on its own copy of the buffered value; the first that reads wins.
bool try_alternatives(const UntaggedInfo& info, const Value& v, void* out) {
  const TypeOps* const* alts = info.alternatives();
  for (std::uint32_t i = 0; i < info.count; ++i) {
    Value copy = v;
    ValueIn attempt(ValueIn::Mode::Buffered);
    if (alts[i]->read_value(attempt, copy, info.emplace(out, i))) return true;
  }
  return false;
}

std::string untagged_mismatch(const UntaggedInfo& info) {
  return fmt::format("data did not match any variant of untagged enum {}", info.name);
}

}  // namespace

bool read_untagged_text(TextIn& in, const UntaggedInfo& info, void* out) {
  Value v;
  if (!in.read_any(v, true)) return false;
  if (try_alternatives(info, v, out)) return true;
  in.fail(untagged_mismatch(info));
  in.fix();
  return false;
}

bool read_untagged_value(ValueIn& in, Value& value, const UntaggedInfo& info, void* out) {
  if (try_alternatives(info, value, out)) return true;
  return in.fail(untagged_mismatch(info));
}

void write_untagged(Writer& w, const UntaggedInfo& info, const void* in) {
  info.alternatives()[info.index(in)]->write(w, info.get(in));
}

// ---- Types with readers of their own ----------------------------------------------------------

bool read_custom_text(TextIn& in, CustomRead read, void* out) {
  Value v;
  if (!in.read_any(v, false)) return false;
  std::string problem;
  if (read(std::move(v), out, problem)) return true;
  in.fail(std::move(problem));
  in.fix();
  return false;
}

bool read_custom_value(ValueIn& in, Value& value, CustomRead read, void* out) {
  Value v = in.mode == ValueIn::Mode::Buffered ? unbuffer(std::move(value)) : std::move(value);
  std::string problem;
  if (read(std::move(v), out, problem)) return true;
  return in.fail(std::move(problem));
}

// ---- Enumerations ------------------------------------------------------------------------------

namespace {

bool match_word(const EnumInfo& info, std::string_view word, void* out, std::string& problem) {
  for (std::uint32_t i = 0; i < info.count; ++i) {
    if (info.words[i] == word) {
      info.set(out, i);
      return true;
    }
  }
  if (info.fallback >= 0) {
    info.set(out, static_cast<std::uint32_t>(info.fallback));
    return true;
  }
  problem = unknown_variant(word, info.words, info.count);
  return false;
}

}  // namespace

bool read_enum_text(TextIn& in, const EnumInfo& info, void* out) {
  const int c = in.skip_ws();
  if (c < 0) return in.peek_error("EOF while parsing a value");
  if (c == '"') {
    in.eat();
    std::string_view word;
    if (!in.parse_string(word)) return false;
    std::string problem;
    if (!match_word(info, word, out, problem)) {
      in.fail(std::move(problem));
      in.fix();
      return false;
    }
    return true;
  }
  if (c != '{') return in.peek_error("expected value");
  // The one-member object form: {"word": null}.
  if (!in.enter()) return false;
  in.eat();
  const int k = in.skip_ws();
  if (k == '}') return in.peek_error("expected value");
  if (k < 0) return in.peek_error("EOF while parsing a value");
  if (k != '"') return in.peek_error("key must be a string");
  in.eat();
  std::string_view word;
  if (!in.parse_string(word)) return false;
  std::string problem;
  if (!match_word(info, word, out, problem)) {
    in.fail(std::move(problem));
    in.fix();
    return false;
  }
  if (!in.object_colon()) return false;
  const int u = in.skip_ws();
  if (u < 0) return in.peek_error("EOF while parsing a value");
  if (u != 'n') return in.peek_invalid_type("unit");
  in.eat();
  if (!in.parse_ident("ull")) return false;
  in.leave();
  const int e = in.skip_ws();
  if (e == '}') {
    in.eat();
    return true;
  }
  if (e < 0) return in.error("EOF while parsing an object");
  return in.error("expected value");
}

bool read_enum_value(ValueIn& in, Value& v, const EnumInfo& info, void* out) {
  std::string problem;
  if (v.is_string()) {
    if (!match_word(info, v.as_string(), out, problem)) return in.fail(std::move(problem));
    return true;
  }
  if (!v.is_object()) return in.fail(invalid_type(found_of(v), "string or map"));
  auto& members = v.as_object().members();
  if (members.size() != 1) return in.fail(invalid_value("map", "map with a single key"));
  if (!match_word(info, members.front().key, out, problem)) return in.fail(std::move(problem));
  const Value& unit = members.front().value;
  if (unit.is_null()) return true;
  if (in.mode == ValueIn::Mode::Buffered && unit.is_object() && unit.as_object().empty()) {
    return true;
  }
  return in.fail(invalid_type(found_of(unit), "unit"));
}

void write_enum(Writer& w, const EnumInfo& info, const void* in) {
  std::uint32_t i = info.get(in);
  if (i >= info.count && info.fallback >= 0) i = static_cast<std::uint32_t>(info.fallback);
  if (i >= info.count) {
    w.null();
    return;
  }
  w.string(info.words[i]);
}

// ---- Containers --------------------------------------------------------------------------------

bool read_seq_text(TextIn& in, void* container, ElementText element) {
  const int c = in.skip_ws();
  if (c < 0) return in.peek_error("EOF while parsing a value");
  if (c != '[') return in.peek_invalid_type("a sequence");
  if (!in.enter()) return false;
  in.eat();
  bool first = true;
  bool ok = true;
  for (;;) {
    const int step = in.next_element(first);
    if (step < 0) {
      ok = false;
      break;
    }
    if (step == 0) break;
    if (!element(in, container)) {
      ok = false;
      break;
    }
  }
  in.leave();
  const bool closed = in.end_seq();
  if (!ok || !closed) {
    in.fix();
    return false;
  }
  return true;
}

bool read_seq_value(ValueIn& in, Value& value, void* container, Reserve reserve,
                    ElementValue element) {
  if (!value.is_array()) return in.fail(invalid_type(found_of(value), "a sequence"));
  auto& items = value.as_array();
  if (!items.empty()) reserve(container, items.size());
  for (auto& e : items) {
    if (!element(in, e, container)) return false;
  }
  return true;
}

bool read_map_text(TextIn& in, void* container, EntryText entry) {
  const int c = in.skip_ws();
  if (c < 0) return in.peek_error("EOF while parsing a value");
  if (c != '{') return in.peek_invalid_type("a map");
  if (!in.enter()) return false;
  in.eat();
  bool first = true;
  bool ok = true;
  for (;;) {
    const int step = in.next_key(first);
    if (step < 0) {
      ok = false;
      break;
    }
    if (step == 0) break;
    std::string_view k;
    if (!in.parse_string(k)) {
      ok = false;
      break;
    }
    std::string key(k);
    if (!in.object_colon() || !entry(in, std::move(key), container)) {
      ok = false;
      break;
    }
  }
  in.leave();
  const bool closed = in.end_map();
  if (!ok || !closed) {
    in.fix();
    return false;
  }
  return true;
}

bool read_map_value(ValueIn& in, Value& value, void* container, EntryValue entry) {
  if (!value.is_object()) return in.fail(invalid_type(found_of(value), "a map"));
  for (auto& m : value.as_object().members()) {
    if (!entry(in, std::move(m.key), m.value, container)) return false;
  }
  return true;
}

bool read_pair_text(TextIn& in, void* pair, ElementText first_element,
                    ElementText second_element) {
  const int c = in.skip_ws();
  if (c < 0) return in.peek_error("EOF while parsing a value");
  if (c != '[') return in.peek_invalid_type("a tuple of size 2");
  if (!in.enter()) return false;
  in.eat();
  bool first = true;
  bool ok = true;
  ElementText elements[2] = {first_element, second_element};
  for (int i = 0; i < 2 && ok; ++i) {
    const int step = in.next_element(first);
    if (step < 0) {
      ok = false;
    } else if (step == 0) {
      in.fail(fmt::format("invalid length {}, expected a tuple of size 2", i));
      ok = false;
    } else if (!elements[i](in, pair)) {
      ok = false;
    }
  }
  in.leave();
  const bool closed = in.end_seq();
  if (!ok || !closed) {
    in.fix();
    return false;
  }
  return true;
}

bool read_pair_value(ValueIn& in, Value& value, void* pair, ElementValue first,
                     ElementValue second) {
  if (!value.is_array()) return in.fail(invalid_type(found_of(value), "a tuple of size 2"));
  auto& items = value.as_array();
  if (items.size() < 2) {
    return in.fail(fmt::format("invalid length {}, expected a tuple of size 2", items.size()));
  }
  if (!first(in, items[0], pair) || !second(in, items[1], pair)) return false;
  if (items.size() > 2) {
    if (in.mode == ValueIn::Mode::Parsed) {
      return in.fail(
          fmt::format("invalid length {}, expected fewer elements in array", items.size()));
    }
    return in.fail(fmt::format("invalid length {}, expected 2 elements in sequence", items.size()));
  }
  return true;
}

bool take_null_text(TextIn& in, bool& failed) {
  if (in.skip_ws() != 'n') return false;
  in.eat();
  if (!in.parse_ident("ull")) {
    failed = true;
    return false;
  }
  return true;
}


void write_begin_array(Writer& w) { w.begin_array(); }
void write_element(Writer&) {}
void write_end_array(Writer& w) { w.end_array(); }
void write_begin_object(Writer& w) { w.begin_object(); }
void write_key(Writer& w, std::string_view key) { w.key(key); }
void write_end_object(Writer& w) { w.end_object(); }
void write_null(Writer& w) { w.null(); }

// ---- Documents -------------------------------------------------------------------------------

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

bool read_stream_document(ByteStream& stream, const TypeOps* ops, void* out, Error& error) {
  TextIn in(stream);
  const bool ok = ops->read_text(in, out);
  return finish_document(in, ok, error);
}

bool read_document_value(Value& value, const TypeOps* ops, void* out, Error& error) {
  ValueIn in(ValueIn::Mode::Parsed);
  if (ops->read_value(in, value, out)) return true;
  error = std::move(in.error);
  return false;
}

}  // namespace json::detail
