/*
 * Turns highlighter spans into layout styles one for one; byte ranges pass through unchanged and
 * only the packed colour is converted.
 */
#include "views/blocks/file_view/highlight_runs.hpp"

#include <algorithm>
#include <cmath>

namespace views::file_view {

ui::Hsla hsla_of_rgb(std::uint32_t rgb) { return ui::rgb(rgb); }

void make_highlight_runs(const std::vector<HighlightSpan>& spans, std::vector<HighlightStyle>& out) {
  // Counts what `out` already holds, because the styles are appended to it.
  out.reserve(out.size() + spans.size());
  for (const auto& span : spans) out.push_back({span.start, span.end, hsla_of_rgb(span.rgb)});
}

}  // namespace views::file_view
