/*
 * Draws a strip of tabs and routes their clicks. The strip builder hands each tab its index, and
 * that one index decides both whether the tab is selected and which key a click delivers. The keys
 * and the callback sit in a shared object that the click handlers hold, so they stay valid after
 * the strip description is gone.
 */
#include "views/blocks/ui/counted_tabs.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include "views/blocks/look.hpp"
#include "views/blocks/tips.hpp"
#include "views/blocks/ui/tooltips.hpp"

namespace views::ui {

namespace {

std::vector<ui::BoxShadow> small_shadow() {
  return {ui::BoxShadow{{0, 1}, 3, 0, ui::hsla(0, 0, 0, 0.1f)}, ui::BoxShadow{{0, 1}, 2, -1, ui::hsla(0, 0, 0, 0.1f)}};
}

}  // namespace

ui::Div render_segmented_tabs(ui::App& app, std::string id, const CountedTabStrip& strip, std::vector<CountedTab> tabs) {
  const ui::Look look(app);
  auto bar = ui::div()
                 .id(std::move(id))
                 .flex_row()
                 .flex_none()
                 .gap(ui::rems(0.25f))
                 .rounded(look.px(8))
                 .bg(ui::hsla(look.c().control()))
                 .p(look.px(2));
  for (std::size_t i = 0; i < tabs.size(); ++i) bar = std::move(bar).child(render_counted_tab(app, strip, std::move(tabs[i]), i));
  return bar;
}

ui::AnyElement render_counted_tab(ui::App& app, const CountedTabStrip& strip, CountedTab tab, std::size_t position) {
  const ui::Look look(app);
  const auto& c = look.c();
  const bool selected = position == strip.selected;
  // A zero flex basis with equal growth gives the tabs equal widths whatever their content, and
  // the zero minimum width lets them shrink below it.
  auto div = ui::div()
                 .id(tab.id)
                 .flex_row()
                 .items_center()
                 .justify_center()
                 .flex_1()
                 .flex_basis(ui::relative(0))
                 .min_w(ui::px(0))
                 .h(look.px(strip.tab_height))
                 .px(look.px(6))
                 .gap(ui::rems(0.25f))
                 .rounded(look.px(6))
                 .text_size(look.px(12))
                 .font_weight(500)
                 .cursor_pointer();
  if (selected)
    div = std::move(div).bg(ui::hsla(c.control_active())).text_color(ui::hsla(c.fg())).shadow(small_shadow());
  else
    div = std::move(div).text_color(ui::hsla(c.fg_subtle())).hover(
        ui::HoverStyle().text_color(ui::hsla(c.fg_muted())).bg(ui::hsla(c.control_active()).scale_alpha(0.5f)));
  if (tab.content) div = std::move(div).child(std::move(*tab.content));
  if (tab.count != 0) div = std::move(div).child(ui::text(std::to_string(tab.count)).text_color(tab.count_color));
  // A null strip.clicks leaves the tab drawn but its click without effect.
  div = std::move(div).on_click([clicks = strip.clicks, position](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
    if (clicks) click_counted_tab(*clicks, position, w, a);
  });
  // The tooltip's key is made from tab.id, which is why the id was copied into the div above and
  // not moved.
  return ui::TipDiv(std::move(div), tab.id + "-tip",
                ui::build_row_tooltip(std::make_shared<const std::string>(std::move(tab.tooltip))), ui::TipRule::Row);
}

void click_counted_tab(const CountedTabClicks& clicks, std::size_t position, ui::Window& window, ui::App& app) {
  // With two keys, position 2 is refused here; so is an empty std::function, since calling one
  // would throw.
  if (position >= clicks.keys.size() || !clicks.choose) return;
  clicks.choose(clicks.keys[position], window, app);
}

}  // namespace views::ui
