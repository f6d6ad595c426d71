/*
 * Draws the label that follows the pointer during a drag. The kind chooses width limit, padding
 * and text look, while height, corners and border are set once for both kinds.
 */
#include "views/blocks/drag_chip.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include "views/blocks/look.hpp"

namespace views::ui {

ui::Div render_drag_chip(ui::App& app, std::string label, const DragChip& chip) {
  const Look look(app);
  const auto& c = look.c();
  const bool row = chip.kind == DragChipKind::Row;
  auto div = ui::div();
  // The id is set only when there is one, so chips without a name do not all share an empty id.
  if (!chip.id.empty()) div = std::move(div).id(chip.id);
  div = std::move(div).flex_row().items_center().h(look.px(28)).rounded(look.px(6)).border_1();
  // Only this kind limits its width and truncates; a menu chip grows with its label.
  if (row) {
    div = std::move(div)
              .max_w(ui::px(500))
              .px(ui::rems(0.5f))
              .border_color(hsla(c.menu_line()))
              .bg(hsla(c.menu()))
              .text_size(look.px(13))
              .font_medium()
              .text_color(hsla(c.fg_muted()))
              .truncate();
  } else {
    div = std::move(div)
              .text_color(hsla(c.fg()))
              .px(look.px(10))
              .border_color(hsla(c.menu_line()))
              .bg(hsla(c.menu()))
              .text_size(look.px(12))
              .font_medium();
  }
  if (chip.shadow) div = std::move(div).shadow_md();
  return std::move(div).child(ui::text(std::move(label)));
}

}  // namespace views::ui
