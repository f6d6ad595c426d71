// The failure texts every part of the reader shares. They use nothing of the readers, so the pull
// reader over text (text_reader.cpp) and the reads from values (value_reader.cpp) both stand on
// them and neither is stood on here.

#include <fmt/format.h>

#include "json/codec_internal.hpp"

namespace json::detail {

// Quotes and escapes the text so that control characters cannot break up the message. Bytes from
// 0x80 up are copied, leaving UTF-8 characters readable.
std::string string_found(std::string_view s) {
  std::string out = "string \"";
  for (char ch : s) {
    // As a signed char, a byte from 0x80 up would be negative and pass the `< 0x20` test below.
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

// Gives the "found" half of the messages built by invalid_type and invalid_value. Scalars show
// their value, while arrays and objects give only their kind, however large they are.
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
  // Reached only if the kind is none of those listed.
  return "value";
}

std::string invalid_type(std::string_view found, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", found, expected);
}

std::string invalid_value(std::string_view found, std::string_view expected) {
  return fmt::format("invalid value: {}, expected {}", found, expected);
}

// `words` must point to at least `count` entries; `word` is inserted without escaping.
std::string unknown_variant(std::string_view word, const std::string_view* words,
                            std::size_t count) {
  return fmt::format("unknown variant `{}`, expected {}", word, expected_words(words, count));
}

// Words numbers the same way as found_of, so both give the same text for the same number.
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

// Call it only for number kinds, since whatever is not an integer is read with as_float. The
// unsigned branch sets no kind and relies on the one a new Number starts with.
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

}  // namespace json::detail
