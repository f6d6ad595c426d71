/*
 * Formats numbers as short display text by editing their printed decimal digits.
 */
#include "views/model/number_text/number_text.hpp"

#include <fmt/format.h>

namespace state::number_text {

std::string format_with_suffix(double value, std::string_view suffix) {
  std::string text = fmt::format("{:.1f}", value);
  if (text.size() >= 2 && text.ends_with(".0")) text.resize(text.size() - 2);
  text += suffix;
  return text;
}

}  // namespace state::number_text

namespace text {

std::string group_thousands(std::uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before a digit when the digits left, itself included, are a multiple of three:
    // "1234567" gets its first at i = 1, with six left.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace text
