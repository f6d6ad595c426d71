/*
 * Lays out the contents of hover cards and turns a usage percentage into a level and a label. The
 * level is judged on the raw value and the label on the rounded one, so 89.6 reads "90%" yet is
 * still `Raised`.
 */
#include "views/blocks/hints.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include <algorithm>
#include <cmath>

#include "views/blocks/look.hpp"

namespace views::ui {
namespace {

// The width is an upper limit, so a short text gives a narrower hint. No text colour is set here.
ui::Div hint_text(ui::App& app, std::string_view text, float max_width) {
  const Look look(app);
  return ui::div()
      .max_w(look.px(max_width))
      .py(look.px(4))
      .text_size(look.px(12))
      .line_height(look.px(16))
      .child(ui::text(std::string(text)));
}

}  // namespace

ui::Div render_hint_card(ui::App& app, const HintCard& card) {
  const Look look(app);
  const auto& c = look.c();
  auto col = ui::div().flex_col().max_w(look.px(320)).text_size(look.px(12)).line_height(look.px(18));
  if (card.title) col = std::move(col).child(ui::div().text_color(hsla(c.fg())).font_weight(500).child(ui::text(*card.title)));
  return std::move(col)
      .child(ui::div().text_color(hsla(c.fg())).child(ui::text(card.primary)))
      .child(ui::div().text_color(hsla(c.fg_muted())).child(ui::text(card.secondary)));
}

ui::Div render_hint_text_wide(ui::App& app, const HintText& text) { return hint_text(app, text.text, 416); }
ui::Div render_hint_text_narrow(ui::App& app, const HintText& text) { return hint_text(app, text.text, 288); }

UsageLevel usage_level(double percent) {
  // The higher threshold has to be tested first, or 95 would come out as `Raised`. NaN fails both
  // comparisons and so falls through to `Normal`.
  if (percent >= 90) return UsageLevel::High;
  if (percent >= 75) return UsageLevel::Raised;
  return UsageLevel::Normal;
}

std::string usage_percent_text(double percent) {
  // Has to come before the clamp, which would let NaN through to the integer conversion, where the
  // result is undefined. Infinities need no such test, as they clamp to 0 or 100.
  if (std::isnan(percent)) return "0%";
  const double clamped = std::clamp(percent, 0.0, 100.0);
  return std::to_string(static_cast<int>(std::round(clamped))) + "%";
}

}  // namespace views::ui
