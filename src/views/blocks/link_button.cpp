#include "views/blocks/link_button.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"

namespace views::ui {

ui::Div render_link_button(ui::App& app, std::string id, std::string_view icon, std::string label,
                           ui::Handler<ui::ClickEvent> on_click) {
  const Look look(app);
  const auto& c = look.c();
  return ui::div()
      .id(std::move(id))
      .flex_none()
      .flex_row()
      .items_center()
      .gap(look.px(6))
      .h(look.px(24))
      .px(look.px(6))
      .rounded(look.px(6))
      .cursor_pointer()
      .text_color(hsla(c.fg_subtle()))
      .hover(ui::HoverStyle().text_color(hsla(c.fg_muted())))
      .child(make_icon(icon, look.zoomed(12), hsla(c.fg_subtle())))
      // A row short of room may let the button give way: its label is then cut, not wrapped.
      .child(ui::text(std::move(label)).min_w(ui::px(0)).truncate())
      .on_click(std::move(on_click));
}

}  // namespace views::ui
