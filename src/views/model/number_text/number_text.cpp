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
