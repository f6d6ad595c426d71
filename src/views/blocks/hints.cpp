#include "views/blocks/hints.hpp"

#include <algorithm>
#include <cmath>

#include "views/blocks/look.hpp"

namespace views::blocks {
namespace {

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

ui::AnyElement launch_hint::render_detail_row(ui::App& app, const HintDetailRow& row) {
  const Look look(app);
  const auto& c = look.c();
  return ui::div()
      .flex_row()
      .items_baseline()
      .justify_between()
      .gap(look.px(12))
      .child(ui::div().flex_none().text_color(hsla(c.fg_subtle())).child(ui::text(std::string(row.label))))
      .child(ui::div().min_w(ui::px(0)).truncate().text_color(hsla(c.fg())).child(ui::text(row.value)));
}

ui::Div launch_hint::render_hint_section(ui::App& app, std::string_view title, const std::vector<HintDetailRow>& rows) {
  const Look look(app);
  auto col = ui::div().flex_col().gap(look.px(4)).child(
      ui::div().text_size(look.px(11)).text_color(hsla(look.c().fg_faint())).child(ui::text(std::string(title))));
  for (const auto& r : rows) col = std::move(col).child(launch_hint::render_detail_row(app, r));
  return col;
}

UsageLevel usage_level(double percent) {
  if (percent >= 90) return UsageLevel::High;
  if (percent >= 75) return UsageLevel::Raised;
  return UsageLevel::Normal;
}

std::string usage_percent_text(double percent) {
  if (std::isnan(percent)) return "0%";
  const double clamped = std::clamp(percent, 0.0, 100.0);
  return std::to_string(static_cast<int>(std::round(clamped))) + "%";
}

ui::AnyElement context_hint::render_usage_row(ui::App& app, const HintUsageRow& row) {
  const Look look(app);
  const auto& c = look.c();
  const UsageLevel level = usage_level(row.percent);
  const ui::Hsla text = level == UsageLevel::High ? hsla(c.danger())
                        : level == UsageLevel::Raised ? hsla(c.status_in_progress())
                                                      : hsla(c.fg());
  const ui::Hsla bar = level == UsageLevel::High ? hsla(c.danger())
                       : level == UsageLevel::Raised ? hsla(c.status_in_progress())
                                                     : hsla(c.fg_subtle());
  auto top = ui::div()
                 .flex_row()
                 .items_baseline()
                 .gap(look.px(6))
                 .child(ui::div().w(look.px(52)).flex_none().text_color(hsla(c.fg_subtle())).child(ui::text(std::string(row.label))))
                 .child(ui::div().font_weight(500).text_color(text).child(ui::text(usage_percent_text(row.percent))));
  if (row.detail) {
    top = std::move(top).child(
        ui::div().ml_auto().text_size(look.px(11)).text_color(hsla(c.fg_faint())).child(ui::text(*row.detail)));
  }
  const float fill = std::isnan(row.percent) ? 0.0f : static_cast<float>(row.percent / 100.0);
  auto track = ui::div()
                   .w_full()
                   .h(look.px(4))
                   .rounded_full()
                   .bg(hsla(c.line()))
                   .overflow_hidden()
                   .child(ui::div().h_full().w(ui::relative(std::max(0.0f, fill))).flex_none().rounded_full().bg(bar));
  return ui::div().flex_col().gap(look.px(3)).child(std::move(top)).child(std::move(track));
}

}  // namespace views::blocks
