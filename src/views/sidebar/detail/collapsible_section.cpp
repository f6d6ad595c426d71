#include "views/sidebar/detail/collapsible_section.hpp"

#include <utility>

#include "views/blocks/boxes.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/rows.hpp"

namespace views::sidebar {

using blocks::hsla;

ui::Div build_group_head(ui::App& app, std::string id, std::vector<ui::AnyElement> leading, ui::AnyElement label,
                         bool open, bool caret_first) {
  static const blocks::DisclosureStyle kGroupHead{
      .height = 28.0f,
      .gap = blocks::BoxLength::px(6),
      .hover_text = std::nullopt,
  };
  static const blocks::DisclosureStyle kGroupHeadCaretFirst = [] {
    auto style = kGroupHead;
    style.caret = blocks::CaretPlace::First;
    return style;
  }();
  return blocks::render_disclosure_button_with_label_element(app, std::move(id), std::move(leading), std::move(label), open,
                                                             caret_first ? kGroupHeadCaretFirst : kGroupHead);
}

ui::AnyElement render_collapsible_section(Sidebar& s, std::string key, ui::AnyElement icon, std::string title,
                                          std::optional<std::string> count, std::optional<ui::AnyElement> trailing,
                                          ui::AnyElement body, ui::Context<Sidebar>& cx) {
  const blocks::Look look(cx.app());
  const auto& c = look.c();
  const bool open = !s.is_key_collapsed(key);
  std::vector<ui::AnyElement> leading;
  leading.emplace_back(ui::div().flex_none().child(std::move(icon)));
  auto head = build_group_head(cx.app(), key, std::move(leading),
                               ui::div().min_w(ui::px(0)).child(blocks::make_truncated_text(std::move(title))), open, false);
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
