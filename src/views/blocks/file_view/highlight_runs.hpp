#pragma once

#include <cstdint>
#include <vector>

#include "ui/text.hpp"
#include "views/blocks/code_view.hpp"

// Span lists from the code highlighter turned into what the text layout takes: highlight colours
// over byte ranges, for the code that a diff and the command block show.
namespace views::file_view {

// A byte range of highlighted code and its 24-bit RGB colour (red in bits 16 to 23).
using HighlightSpan = code_view::ColorRun;
// The same range with only its text colour set.
struct HighlightStyle {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  ui::Hsla color;
  bool operator==(const HighlightStyle&) const = default;
};

// Hue, saturation and lightness in 0 to 1 of an RGB colour; alpha 1 (the framework's conversion).
ui::Hsla hsla_of_rgb(std::uint32_t rgb);
// Appends one style per span, in order.
void make_highlight_runs(const std::vector<HighlightSpan>& spans, std::vector<HighlightStyle>& out);

}  // namespace views::file_view
