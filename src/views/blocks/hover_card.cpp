/*
 * Builds an empty, childless container from the zoom and theme read at call time; a later change
 * shows once it is built again.
 */
#include "views/blocks/hover_card.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include "views/blocks/look.hpp"

namespace views::ui {

ui::Div build_hover_card(ui::App& app, std::string id) {
  const ui::Look look(app);
  return ui::div()
      .id(std::move(id))
      .rounded(look.px(8))
      .px(ui::rems(0.75f))
      .cursor_pointer()
      .hover(ui::HoverStyle().bg(ui::hsla(look.c().hover())));
}

}  // namespace views::ui
