#pragma once

#include <cstddef>
#include <vector>

#include "ui/text.hpp"

// Formatted spans turned into what the text layout takes: text runs on a base font.
namespace views::rich_text {

struct FormatSpan {
  ui::Hsla color;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;
  std::size_t len = 0;
};

// Appends one run per span: the base font made bold (700) or italic as the span says, its colour,
// and 1 × zoom lines under or through it in that colour.
void make_format_runs(const std::vector<FormatSpan>& spans, const ui::Font& base, float zoom,
                      std::vector<ui::TextRun>& out);

}  // namespace views::rich_text
