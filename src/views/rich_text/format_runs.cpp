/*
 * Maps each formatted span to one text run in the same order, appending to the caller's list.
 */
#include "views/rich_text/format_runs.hpp"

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
    // Underline and strikethrough share this line, so a span with both gets two lines of equal
    // thickness and colour.
    const ui::Decoration line{zoom, span.color, false};
    if (span.underline) run.underline = line;
    if (span.strikethrough) run.strikethrough = line;
    out.push_back(std::move(run));
  }
}

}  // namespace views::rich_text
