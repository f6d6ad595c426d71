#include "views/blocks/settings_rows.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include <cmath>
#include <limits>

#include "views/model/number_text/number_text.hpp"
#include "views/model/relative_time/relative_time.hpp"
#include "views/blocks/look.hpp"

namespace views::ui {
namespace {

// Whole milliseconds of a float time: the fraction dropped, NaN as 0, saturating at the ends.
std::int64_t whole_ms(double at) {
  if (std::isnan(at)) return 0;
  if (at >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (at <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(at);
}

}  // namespace

ui::AnyElement render_capacity_tile(ui::App& app, const CapacityTile& tile) {
  const Look look(app);
  const auto& c = look.c();
  return ui::div()
      .flex_col()
      .gap(look.px(2))
      .rounded(look.px(6))
      .py(look.px(6))
      .px(look.px(10))
      .bg(hsla(c.panel()))
      .border_1()
      .border_color(hsla(tile.lit ? c.line() : c.panel()))
      .child(ui::div()
                 .text_size(look.px(11))
                 .line_height(look.px(14))
                 .text_color(hsla(c.fg_subtle()))
                 .child(ui::text(std::string(tile.label))))
      .child(ui::div()
                 .text_size(look.px(12))
                 .line_height(look.px(15))
                 .font_weight(500)
                 .text_color(hsla(c.fg()))
                 .child(ui::text(tile.value)));
}

std::string writing_cost_text(const records::WritingUsageEntry& entry) {
  using state::relative_time::CostKind;
  switch (entry.provider) {
    case records::WritingProvider::Agent: return state::relative_time::format_cost(CostKind::Subscription, entry.cost_usd);
    case records::WritingProvider::Ollama: return state::relative_time::format_cost(CostKind::Local, entry.cost_usd);
    case records::WritingProvider::Anthropic:
    case records::WritingProvider::Openai: break;
  }
  return state::relative_time::format_cost(CostKind::Paid, entry.cost_usd);
}

ui::AnyElement render_usage_row(ui::App& app, const records::WritingUsageEntry& entry, std::int64_t now_ms) {
  const Look look(app);
  const auto& c = look.c();
  const std::string tokens =
      state::text::group_thousands(entry.input_tokens) + " in \u00b7 " + state::text::group_thousands(entry.output_tokens) + " out";
  return ui::div()
      .flex_row()
      .items_center()
      .gap(ui::rems(0.75f))
      .py(look.px(6))
      .text_size(look.px(12))
      .text_color(hsla(c.fg_subtle()))
      .child(ui::div()
                 .w(look.px(64))
                 .flex_none()
                 .text_color(hsla(c.fg_faint()))
                 .child(ui::text(state::relative_time::format_ago(whole_ms(entry.at), now_ms))))
      .child(ui::div().w(look.px(80)).flex_none().truncate().text_color(hsla(c.fg_muted())).child(ui::text(entry.action)))
      .child(ui::div().flex_1().min_w(ui::px(0)).truncate().child(ui::text(entry.model)))
      .child(ui::div().flex_none().whitespace_nowrap().child(ui::text(tokens)))
      .child(ui::div()
                 .min_w(look.px(64))
                 .flex_none()
                 .flex_row()
                 .justify_end()
                 .whitespace_nowrap()
                 .text_color(hsla(c.fg_muted()))
                 .child(ui::text(writing_cost_text(entry))));
}

}  // namespace views::ui
