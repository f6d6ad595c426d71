/*
 * Builds the headers of folding groups and whole folding sections. The open state is not kept
 * here: `render_collapsible_section` reads it from the `Sidebar` by key, and a click on the header
 * asks the `Sidebar` to toggle that same key. A fold therefore shows only once the section is
 * rendered again. `build_group_head` instead takes `open` from its caller and leaves the click to
 * it.
 */
#include "views/sidebar/detail/collapsible_section.hpp"

#include <utility>

#include "views/blocks/boxes.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/rows.hpp"
#include "views/blocks/tips.hpp"

namespace views::sidebar {

using ui::hsla;

ui::Div build_group_head(ui::App& app, std::string id, std::vector<ui::AnyElement> leading, ui::AnyElement label,
                         bool open, bool caret_first) {
  static const views::ui::DisclosureStyle kGroupHead{
      .height = 28.0f,
      .gap = views::ui::BoxLength::px(6),
      .hover_text = std::nullopt,
  };
  // Copies the style above and changes only the caret, so height and gap stay the same in both. It
  // must come after `kGroupHead`; both are made once, on the first call.
  static const views::ui::DisclosureStyle kGroupHeadCaretFirst = [] {
    auto style = kGroupHead;
    style.caret = views::ui::CaretPlace::First;
    return style;
  }();
  return views::ui::render_disclosure_button_with_label_element(app, std::move(id), std::move(leading), std::move(label), open,
                                                             caret_first ? kGroupHeadCaretFirst : kGroupHead);
}

ui::AnyElement render_collapsible_section(Sidebar& s, std::string key, ui::AnyElement leading, std::string title,
                                          std::optional<std::string> tooltip, std::optional<ui::AnyElement> trailing,
                                          ui::AnyElement body, ui::Context<Sidebar>& cx) {
  const ui::Look look(cx.app());
  const bool open = !s.is_key_collapsed(key);
  // Children show in the order they are added. The zero minimum width lets a long title shrink
  // below its text width, and the growing spacer pushes whatever follows it to the far end, so
  // `trailing` has to be added after it.
  auto head = ui::build_list_row(cx.app(), key)
                  .child(ui::div().flex_none().child(std::move(leading)))
                  .child(ui::div().min_w(ui::px(0)).child(ui::text(std::move(title))))
                  .child(ui::make_caret_icon(cx.app(), open))
                  .child(ui::div().flex_1());
  if (trailing)
    head = std::move(head).child(ui::div()
                                     .flex_none()
                                     // A press on a control there does not fold the section.
                                     .on_mouse_down(ui::MouseButton::Left,
                                                    [](const ui::MouseDownEvent&, ui::Window& w, ui::App&) {
                                                      w.stop_propagation();
                                                    })
                                     .child(std::move(*trailing)));
  // The listener keeps its own copy of `key`, as it runs after this function has returned. `key`
  // is still needed below for the tooltip, so it is not moved.
  head = std::move(head).on_click(SidebarClickListener(cx, [key](Sidebar& sb, const ui::ClickEvent&, ui::Window&, ui::Context<Sidebar>& scx) {
    sb.toggle_section_from_header(key, scx);
  }));
  auto header = tooltip ? ui::AnyElement(ui::set_text_tooltip(std::move(head), key, std::move(*tooltip)))
                        : ui::AnyElement(std::move(head));
  auto section = ui::div().flex_col().gap(look.px(1)).child(std::move(header));
  // The caller hands over `body` already built; while the section is folded it is dropped and only
  // the header remains.
  if (open) section = std::move(section).child(std::move(body));
  return ui::AnyElement(std::move(section));
}

// The count a section of agents shows at the end of its header: 12 px in fg-faint.
ui::AnyElement render_section_count(std::size_t count, ui::App& app) {
  // A count of 0 is shown as "0", not left out.
  const ui::Look look(app);
  return ui::AnyElement(
      ui::div().text_size(look.px(12)).text_color(hsla(look.c().fg_faint())).child(ui::text(std::to_string(count))));
}

}  // namespace views::sidebar
