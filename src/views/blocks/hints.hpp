#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

// The contents of hover cards: a hint card with an optional title, a wrapping text in two widths,
// and the rows of the workbench's launch and context hints.
namespace views::ui {

struct HintCard {
  std::string primary;
  std::string secondary;
  std::optional<std::string> title;
};
// A column at most 320 × zoom wide, text 12 × zoom on 18 × zoom lines: the title (`fg`, 500),
// then `primary` in `fg` and `secondary` in `fg-muted`, each wrapping.
ui::Div render_hint_card(ui::App& app, const HintCard& card);
// The text of a plain hint, captured when the tooltip was attached.
struct HintText {
  std::string text;
};
// The text wrapping inside 416 × zoom (wide) or 288 × zoom (narrow), 12 on 16 × zoom.
ui::Div render_hint_text_wide(ui::App& app, const HintText& text);
ui::Div render_hint_text_narrow(ui::App& app, const HintText& text);

// A label and its value, as a launch hint's section lists them (the hint cards of the workbench
// draw both kinds of row).
struct HintDetailRow {
  std::string value;
  std::string_view label;
  bool operator==(const HintDetailRow&) const = default;
};
// A usage meter: what is measured, how much of it is used, and an optional detail.
struct HintUsageRow {
  std::optional<std::string> detail;
  std::string_view label;
  double percent = 0;
  bool operator==(const HintUsageRow&) const = default;
};
enum class UsageLevel : std::uint8_t { Normal, Raised, High };
// High from 90 %, raised from 75 %, normal below (and for NaN), on the unrounded value.
UsageLevel usage_level(double percent);
// The percentage clamped to 0..100 and rounded: "75%"; NaN gives "0%".
std::string usage_percent_text(double percent);

}  // namespace views::ui
