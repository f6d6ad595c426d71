#include "views/sidebar/detail/collapsible_section.hpp"

#include <utility>

#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/rows.hpp"

namespace views::sidebar {

using blocks::hsla;

ui::Div build_group_head(const blocks::Look& look, std::string id) {
  const auto& c = look.c();
  return ui::div()
      .id(std::move(id))
      .h(look.px(28))
      .flex_row()
      .items_center()
      .gap(look.px(6))
      .px(ui::rems(0.5f))
      .rounded(look.px(6))
      .text_size(look.px(12))
      .font_weight(500)
      .text_color(hsla(c.fg_subtle()))
      .cursor_pointer()
      .hover(ui::HoverStyle().bg(hsla(c.hover())));
}

ui::AnyElement render_collapsible_section(Sidebar& s, std::string key, ui::AnyElement icon, std::string title,
                                          std::optional<std::string> count, std::optional<ui::AnyElement> trailing,
                                          ui::AnyElement body, ui::Context<Sidebar>& cx) {
  const blocks::Look look(cx.app());
  const auto& c = look.c();
  const bool open = !s.is_key_collapsed(key);
  auto head = build_group_head(look, key)
                  .child(blocks::make_caret_icon(cx.app(), open))
                  .child(ui::div().flex_none().child(std::move(icon)))
                  .child(ui::div().min_w(ui::px(0)).child(blocks::render_truncated_text(std::move(title))));
  if (count)
    head = std::move(head).child(
        ui::div().flex_none().text_size(look.px(12)).text_color(hsla(c.fg_faint())).child(ui::text(std::move(*count))));
  if (trailing)
    head = std::move(head).child(ui::div()
                                     .flex_none()
                                     .ml_auto()
                                     .on_mouse_down(ui::MouseButton::Left,
                                                    [](const ui::MouseDownEvent&, ui::Window& w, ui::App&) {
                                                      w.stop_propagation();
                                                    })
                                     .child(std::move(*trailing)));
  head = std::move(head).on_click(cx.listener([key](Sidebar& sb, const ui::ClickEvent&, ui::Window&, ui::Context<Sidebar>& scx) {
    sb.toggle_collapse_key(key, scx);
  }));
  auto section = ui::div().flex_col().gap(look.px(1)).child(std::move(head));
  if (open) section = std::move(section).child(std::move(body));
  return ui::AnyElement(std::move(section));
}

}  // namespace views::sidebar
