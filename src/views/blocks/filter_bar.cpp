/*
 * Builds the bar in two stages: the caller's controls go straight into a wrapping row, then a
 * nested wrapping group with the divider, chips and clear control follows if a labelled chip
 * remains. The ids of the parts are derived from the bar's `id`, so two bars need different ids to
 * keep their parts apart.
 */
#include "views/blocks/filter_bar.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include <utility>

#include "views/blocks/look.hpp"

namespace views::ui {

ui::AnyElement render_filter_bar(ui::App& app, std::string id, std::vector<ui::AnyElement> controls,
                                 std::vector<ui::FilterChip> chips,
                                 std::shared_ptr<const ui::Handler<ui::ClickEvent>> on_clear) {
  using ui::hsla;
  const ui::Look look(app);
  const auto& c = look.c();
  auto row = ui::div()
                 .id(id)
                 .flex_row()
                 .flex_wrap()
                 .items_center()
                 .flex_none()
                 .gap(ui::rems(0.5f))
                 .min_h(look.px(44))
                 .py(look.px(6))
                 .px(look.px(8))
                 .border_b(1)
                 .border_color(hsla(c.line()).scale_alpha(0.6f));
  // Each `child` call consumes the row and hands it back, hence the move and the reassignment.
  for (auto& control : controls) row = std::move(row).child(std::move(control));
  // Has to run before the emptiness test: if every chip has an empty label, the bar ends after its
  // controls, with no divider and no "Clear".
  std::erase_if(chips, [](const ui::FilterChip& chip) { return chip.label.empty(); });
  if (chips.empty()) return ui::AnyElement(std::move(row));
  auto active = ui::div()
                    .flex_row()
                    .flex_wrap()
                    .items_center()
                    .gap(look.px(6))
                    .child(ui::div().flex_none().w(look.px(1)).h(look.px(16)).mx(ui::rems(0.25f)).bg(hsla(c.line())));
  // Keys must differ within one bar, since they alone tell the wrappers apart: bar "issues" and
  // key "author" give "issues-chip-author".
  for (const auto& chip : chips)
    active = std::move(active).child(
        ui::div().id(id + "-chip-" + chip.key).flex_row().min_w(ui::px(0)).child(views::listing::render_filter_chip(app, id, chip)));
  active = std::move(active).child(
      ui::div()
          .id(id + "-clear-all")
          .flex_none()
          .flex_row()
          .items_center()
          .h(look.px(24))
          .rounded(look.px(6))
          .px(look.px(6))
          .text_size(look.px(12))
          .font_weight(500)
          .text_color(hsla(c.fg_subtle()))
          .cursor_pointer()
          .hover(ui::HoverStyle().bg(hsla(c.hover())).text_color(hsla(c.fg())))
          .child(ui::text("Clear"))
          .on_click([on_clear = std::move(on_clear)](const ui::ClickEvent& event, ui::Window& window, ui::App& a) {
            // A null `on_clear` still leaves "Clear" drawn, but its click does nothing. The lambda
            // holds a share of the handler, so the handler outlives this call.
            if (on_clear) (*on_clear)(event, window, a);
          }));
  return ui::AnyElement(std::move(row).child(std::move(active)));
}

}  // namespace views::ui
