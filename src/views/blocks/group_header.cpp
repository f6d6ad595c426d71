/*
 * Builds the clickable header rows of collapsible content in three looks: a filled group bar, a
 * plain panel section title and a padded navigation fold. The open state comes in as an argument
 * and only picks the caret; nothing here stores or flips it, so the click handler has to change
 * the caller's state and get the header drawn again. The group bar takes its handler as a
 * parameter, while the section headers return a `Div` for the caller to attach one to.
 */
#include "views/blocks/group_header.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"

namespace views::ui {

ui::Div render_group_header(ui::App& app, std::string id, ui::AnyElement leading, std::string title,
                            std::uint64_t count, bool open, ui::AnyElement trailing, ui::Handler<ui::ClickEvent> on_click) {
  const ui::Look look(app);
  const auto& c = look.c();
  ui::Hsla fill = ui::hsla(c.control());
  // Scales the theme colour's own alpha instead of replacing it, so a translucent `control` stays
  // in proportion: an alpha of 0.5 becomes 0.4.
  fill.a *= 0.8f;
  auto row = ui::div()
                 .id(std::move(id))
                 .w_full()
                 .h(look.px(36))
                 .flex_none()
                 .flex_row()
                 .items_center()
                 .gap(ui::rems(0.5f))
                 .pl(ui::rems(0.75f))
                 .pr(ui::rems(0.5f))
                 .border_b(1)
                 .border_color(ui::hsla(c.panel_line()))
                 .bg(fill)
                 .cursor_pointer()
                 .hover(ui::HoverStyle().bg(ui::hsla(c.hover())))
                 // The caret, mark, title and count name the group, not a column: in a table wider
                 // than its page they stay in sight while it scrolls sideways.
                 .child(ui::div().w(look.px(10)).flex_none().flex_row().items_center().justify_center().stays_in_sight_x().child(
                     ui::make_caret_icon(app, open)))
                 .child(ui::div().flex_none().flex_row().items_center().stays_in_sight_x().child(std::move(leading)))
                 .child(ui::div().text_size(look.px(13)).font_weight(500).text_color(ui::hsla(c.fg())).stays_in_sight_x().child(
                     ui::text(std::move(title)).whitespace_nowrap()))
                 .child(ui::div().text_size(look.px(12)).text_color(ui::hsla(c.fg_faint())).stays_in_sight_x().child(
                     ui::text(std::to_string(count))));
  // An empty `trailing` adds no wrapper at all. The automatic left margin takes up the free width
  // and so pushes the control to the right end. Stopping left presses at the wrapper keeps them
  // from the row, so using the control does not also open or close the group. Unlike the parts
  // before it, this wrapper is not marked to stay in sight during sideways scrolling.
  if (trailing)
    row = std::move(row).child(ui::div()
                                   .ml_auto()
                                   .on_mouse_down(ui::MouseButton::Left,
                                                  [](const ui::MouseDownEvent&, ui::Window& w, ui::App&) { w.stop_propagation(); })
                                   .child(std::move(trailing)));
  // Without a handler the row still has the pointer cursor and hover fill, as both are set above
  // regardless.
  if (on_click) row = std::move(row).on_click(std::move(on_click));
  return row;
}

namespace {

// The common base of the plain and the counted section header, so a change here alters both. The
// title is the last child, so whatever is appended to the returned row lands right after it; the
// count relies on that.
ui::Div section_header_row(ui::App& app, std::string id, std::string title, bool open) {
  const ui::Look look(app);
  return ui::div()
      .id(std::move(id))
      .flex_row()
      .items_center()
      .gap(ui::rems(0.25f))
      .h(look.px(22))
      .cursor_pointer()
      .text_size(look.px(12))
      .font_weight(500)
      .text_color(ui::hsla(look.c().fg_subtle()))
      .hover(ui::HoverStyle().text_color(ui::hsla(look.c().fg())))
      .child(ui::make_caret_icon(app, open))
      .child(ui::text(std::move(title)));
}

}  // namespace

ui::Div render_section_header(ui::App& app, std::string id, std::string title, bool open) {
  return section_header_row(app, std::move(id), std::move(title), open);
}

// Here the caret is the last child, after the label, so children that a caller appends land to the
// right of the caret.
ui::Div render_section_header(ui::App& app, std::string id, std::optional<ui::AnyElement> icon, ui::AnyElement label,
                              bool open) {
  const ui::Look look(app);
  const auto& c = look.c();
  auto row = ui::div()
                 .id(std::move(id))
                 .flex_row()
                 .items_center()
                 .gap(ui::rems(0.25f))
                 .h(look.px(24))
                 .px(ui::rems(0.5f))
                 .rounded(look.px(6))
                 .text_size(look.px(12))
                 .font_weight(500)
                 .text_color(ui::hsla(c.fg_subtle()))
                 .cursor_pointer()
                 .hover(ui::HoverStyle().bg(ui::hsla(c.hover())).text_color(ui::hsla(c.fg_muted())));
  // A missing icon adds no placeholder, so the label moves to the left edge and does not line up
  // with the labels of folds that have one.
  if (icon) row = std::move(row).child(std::move(*icon));
  return std::move(row).child(std::move(label)).child(ui::make_caret_icon(app, open));
}

// The count is drawn even when it is 0, and in full: 1200 reads "1200". Its element sets its own
// colour, so it stays faint while the title brightens under the pointer.
ui::Div render_counted_section(ui::App& app, std::string id, std::string title, std::size_t count, bool open) {
  const ui::Look look(app);
  return section_header_row(app, std::move(id), std::move(title), open)
      .child(ui::div().text_color(ui::hsla(look.c().fg_faint())).child(ui::text(std::to_string(count))));
}

}  // namespace views::ui
