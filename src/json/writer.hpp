#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.hpp"

namespace json {

// Writes JSON text into memory; it cannot fail.
//
// Compact: no blank and no line break anywhere. Indented (the local files): every member or
// element on its own line, two blanks per level, ": " after a key; an empty object or array is
// "{}" or "[]" on the line of its key. Floats are written in their shortest form ("240.0",
// "1e+13"), a float that is not finite as null; strings escape '"', '\\' and control bytes only.
class Writer {
 public:
  enum class Style : std::uint8_t { Compact, Indented };

  explicit Writer(Style style = Style::Compact);

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  // Starts a member of the open object; the member's value is written next.
  void key(std::string_view key);

  // Values: as an array element (the separator comes first), after key(), or as the document.
  void null();
  void boolean(bool b);
  void number(std::uint64_t n);
  void number(std::int64_t n);
  void number(double d);
  void number_f32(float f);
  void string(std::string_view s);
  void value(const Value& v);

  Style style() const { return style_; }
  const std::string& text() const { return out_; }
  std::string take() { return std::move(out_); }

  // Internal: writes what must stand before a value (the element separator in an array).
  void before_value();

 private:
  void open(char c);
  void close(char c);
  void newline_indent();

  std::string out_;
  Style style_;
  bool after_key_ = false;
  // One entry per open container: whether anything was written into it yet.
  std::vector<bool> has_value_;
};

// The building blocks, also used on their own by writers of hand-built documents.
void write_f64(std::string& out, double d);
void write_f32(std::string& out, float f);

std::string write_compact(const Value& v);
std::string write_indented(const Value& v);

}  // namespace json

namespace json_writer {
// A text as a quoted JSON string with the escapes JSON needs.
void write_quoted_string(std::string& out, std::string_view s);
}  // namespace json_writer
