/*
 * Folds line breaks out of a one-line text in a single pass that also maps the cursor from input
 * offsets to output offsets.
 */
#include "views/model/text/line_breaks.hpp"

namespace views::text {

namespace {

bool is_break(char c) { return c == '\r' || c == '\n'; }

}  // namespace

std::optional<FoldedLine> fold_line_breaks(std::string_view text, std::size_t cursor) {
  if (text.find_first_of("\r\n") == std::string_view::npos) return std::nullopt;
  FoldedLine out;
  out.text.reserve(text.size());
  std::optional<std::size_t> placed;
  std::size_t i = 0;
  while (i < text.size()) {
    // Tested before each character or run is handled: for "a\r\nb" a cursor at 3 becomes 2 in "a
    // b", and one at 1 stays before the new space.
    if (!placed && i >= cursor) placed = out.text.size();
    if (!is_break(text[i])) {
      out.text.push_back(text[i++]);
      continue;
    }
    const std::size_t start = i;
    while (i < text.size() && is_break(text[i])) ++i;
    const bool at_start = start == 0, at_end = i == text.size();
    const bool after_space = start > 0 && text[start - 1] == ' ';
    const bool before_space = !at_end && text[i] == ' ';
    if (!at_start && !at_end && !after_space && !before_space) out.text.push_back(' ');
    // A cursor inside the run stands after what the run became.
    if (!placed && cursor > start && cursor < i) placed = out.text.size();
  }
  // A cursor at or past the end of the input lands at the end of the output.
  out.cursor = placed.value_or(out.text.size());
  return out;
}

}  // namespace views::text
