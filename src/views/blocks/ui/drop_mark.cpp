/*
 * Marks a tab as a drop target, either by tinting it or by adding an absolutely placed line that
 * takes no room in its layout.
 */
#include "views/blocks/ui/drop_mark.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include "views/blocks/look.hpp"

namespace views::ui {

ui::Div make_drop_indicator(ui::App& app) {
  const ui::Look look(app);
  return ui::div().absolute().top(look.px(4)).bottom(look.px(4)).w(look.px(2)).rounded_full().bg(ui::hsla(look.c().accent()));
}

ui::Div mark_drop_target(ui::App& app, ui::Div target, DropMark mode) {
  const ui::Look look(app);
  if (mode == DropMark::Inside) return std::move(target).bg(ui::hsla(look.c().accent()).scale_alpha(0.18f)).text_color(ui::hsla(look.c().fg()));
  if (mode != DropMark::Before && mode != DropMark::After) return target;
  auto line = make_drop_indicator(app);
  // At zoom 1 the 2-wide line, set 3 outside the edge, covers 3 to 1 outside it and leaves a gap
  // of 1.
  line = mode == DropMark::Before ? std::move(line).left(look.px(-3)) : std::move(line).right(look.px(-3));
  return std::move(target).child(std::move(line));
}

}  // namespace views::ui
