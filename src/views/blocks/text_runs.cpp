/*
 * Turns spans of highlighted and formatted text into the styles and runs that the UI draws, with
 * packed 0xRRGGBB colours converted to hue, saturation and lightness on the way; both builders
 * append to the caller's vector and keep what it already holds.
 */
#include "views/blocks/text_runs.hpp"

#include <algorithm>
#include <cmath>

namespace views::file_view {

ui::Hsla hsla_of_rgb(std::uint32_t rgb) {
  const float r = static_cast<float>((rgb >> 16) & 0xFF) / 255.0f;
  const float g = static_cast<float>((rgb >> 8) & 0xFF) / 255.0f;
  const float b = static_cast<float>(rgb & 0xFF) / 255.0f;
  const float max = std::max({r, g, b});
  const float min = std::min({r, g, b});
  const float l = (max + min) / 2;
  const float d = max - min;
  float s = 0;
  // Black and white keep saturation 0: at l = 0 or l = 1 the divisor would be 0.
  if (l != 0 && l != 1) s = l < 0.5f ? d / (2 * l) : d / (2 - 2 * l);
  float h = 0;
  if (d != 0) {
    if (r == max) {
      // Hue is a fraction of a full turn. With red largest it can come out negative: 0xFF0080
      // gives about -0.5, which becomes 5.5 and then 0.92. Pure blue gives 4 / 6 = 0.67.
      h = std::fmod((g - b) / d, 6.0f);
      if (h < 0) h += 6;
      h /= 6;
    } else if (g == max) {
      h = ((b - r) / d + 2) / 6;
    } else {
      h = ((r - g) / d + 4) / 6;
    }
  }
  return {h, s, l, 1.0f};
}

void make_highlight_runs(const std::vector<HighlightSpan>& spans, std::vector<HighlightStyle>& out) {
  out.reserve(out.size() + spans.size());
  for (const auto& span : spans) out.push_back({span.start, span.end, hsla_of_rgb(span.rgb)});
}

}  // namespace views::file_view

namespace views::rich_text {

void make_format_runs(const std::vector<FormatSpan>& spans, const ui::Font& base, float zoom,
                      std::vector<ui::TextRun>& out) {
  out.reserve(out.size() + spans.size());
  for (const auto& span : spans) {
    ui::TextRun run;
    run.len = span.len;
    run.font = base;
    if (span.bold) run.font.weight = ui::FontWeight{ui::FontWeight::kBold};
    if (span.italic) run.font.style = ui::FontStyle::Italic;
    run.color = span.color;
    const ui::Decoration line{zoom, span.color, false};
    if (span.underline) run.underline = line;
    if (span.strikethrough) run.strikethrough = line;
    out.push_back(std::move(run));
  }
}

}  // namespace views::rich_text
