/*
 * Builds the small pills, chips, check counts, pairing code cells and detail rows used by several
 * view namespaces. Each builder reads colours and zoom afresh and returns an element that keeps no
 * link to the view state. Two of them rest on others here: the filter chip makes its close button
 * with `make_icon_box`, and the pairing code is cut into UTF-8 characters that are each drawn by
 * `render_pairing_code_char`.
 */
#include "views/blocks/chips.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include "core/text.hpp"
#include "core/unicode_case.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"

namespace views::ui {

// Only the icon and the corners are scaled here. At zoom 1.5 the filter chip passes 30 for its
// 20-pixel button; scaling that again would give 45.
ui::Div make_icon_box(ui::App& app, std::string id, std::string_view icon, float size) {
  const Look look(app);
  // `size` has the zoom in it already: the button is built in plain pixels.
  return build_icon_button(look, {std::move(id), icon, hsla(look.c().fg_subtle()), size, look.zoomed(14),
                                  look.zoomed(6), true, false});
}

// The label stays on one line and the pill does not shrink, so it is as wide as its text needs. It
// has no fill until the pointer is over it and sets no text size, leaving that to the
// surroundings. The caller adds the click.
ui::Div render_dropdown_pill(ui::App& app, std::string id, std::string label) {
  const Look look(app);
  const auto& c = look.c();
  return ui::div()
      .id(std::move(id))
      .flex_none()
      .whitespace_nowrap()
      .flex_row()
      .items_center()
      .gap(look.px(4))
      .h(look.px(28))
      .px(look.px(6))
      .rounded(look.px(10))
      .cursor_pointer()
      .text_color(hsla(c.fg()))
      .hover(ui::HoverStyle().bg(hsla(c.hover())))
      .child(ui::text(std::move(label)))
      .child(ui::make_icon("chevron-down", look.zoomed(12), hsla(c.fg_subtle())));
}

ui::Div render_glyph_pill(ui::App& app, std::string id, ui::AnyElement glyph, ui::AnyElement content, bool chevron) {
  const Look look(app);
  const auto& c = look.c();
  // The glyph is `flex_none` while the content may shrink, with a minimum width of 0, so long
  // content gives way first when the pill meets its 500 × zoom limit or a narrow parent. Without
  // that minimum, the content's own width could hold it open.
  auto pill = ui::div()
                  .id(std::move(id))
                  .flex_row()
                  .items_center()
                  .gap(look.px(6))
                  .h(look.px(28))
                  .max_w(look.px(500))
                  .min_w(ui::px(0))
                  .px(look.px(10))
                  .rounded_full()
                  .border_1()
                  .border_color(hsla(c.line()))
                  .bg(hsla(c.control()))
                  .text_size(look.px(12))
                  .text_color(hsla(c.fg()))
                  .child(ui::div().flex_none().flex_row().items_center().child(std::move(glyph)))
                  .child(ui::div().flex_row().items_center().min_w(ui::px(0)).flex_shrink(1).child(std::move(content)));
  // Added last to stand at the right end, and `flex_none` so that long content cannot squeeze it.
  if (chevron)
    pill = std::move(pill).child(ui::div().flex_none().flex_row().items_center().child(
        make_icon("chevron-down", look.zoomed(12), hsla(c.fg_faint()))));
  return pill;
}

// `emphasis` changes only the number's colour; the icon keeps the colour of its state. A count of
// 0 is drawn as "0", so a caller that wants it hidden must leave the element out.
ui::AnyElement render_check_count(ui::App& app, CheckState state, std::uint32_t count, bool emphasis) {
  const Look look(app);
  const auto& c = look.c();
  // The starting values are the skipped look, which is why `Skipped` has nothing to assign below.
  std::string_view icon = "check-skipped";
  theme::Color color = c.fg_faint();
  switch (state) {
    case CheckState::Passed: icon = "check-passed", color = c.done(); break;
    case CheckState::Failed: icon = "check-failed", color = c.danger(); break;
    case CheckState::Running: icon = "check-running", color = c.warning(); break;
    case CheckState::Skipped: break;
  }
  return ui::div()
      .flex_row()
      .items_center()
      .gap(look.px(4))
      .text_color(hsla(emphasis ? c.fg() : c.fg_muted()))
      .child(make_icon(icon, look.zoomed(14), hsla(color)))
      .child(ui::text(std::to_string(count)));
}

// Gives one element per character, in order, and an empty list for an empty code. "A-é" is four
// bytes but gives three elements: a cell, a dash and a cell.
std::vector<ui::AnyElement> render_pairing_code(ui::App& app, std::string_view code) {
  std::vector<ui::AnyElement> out;
  std::size_t i = 0;
  while (i < code.size()) {
    // `char` may be signed, in which case bytes from 0x80 up would be negative and fail every
    // comparison below.
    const auto lead = static_cast<unsigned char>(code[i]);
    // The first byte of a UTF-8 character tells its length: 0xc3, which begins "é", gives 2. A
    // stray continuation byte (0x80 to 0xbf) counts as 1, so the loop still moves on.
    std::size_t len = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
    // A character cut off at the end is limited to the bytes left: a final 0xe2 asks for 3 and
    // gets 1. This keeps `i` from passing the end.
    len = std::min(len, code.size() - i);
    out.push_back(views::onboarding::render_pairing_code_char(app, code.substr(i, len)));
    i += len;
  }
  return out;
}

}  // namespace views::ui

namespace views::listing {

using ui::hsla;
using ui::Look;

ui::AnyElement render_filter_chip(ui::App& app, std::string_view id_prefix, const ui::FilterChip& chip) {
  const Look look(app);
  const auto& c = look.c();
  // Prefix "runs" and key "branch" give "runs-clear-branch"; chips under one prefix need different
  // keys for their close buttons to be told apart.
  std::string close_id(id_prefix);
  close_id += "-clear-";
  close_id += chip.key;
  // The size is zoomed here because `make_icon_box` takes it as final. `rounded_full` comes
  // afterwards to turn that box's 6 × zoom corners into a circle.
  auto close = ui::make_icon_box(app, std::move(close_id), "close", look.zoomed(20)).rounded_full();
  // With no handler the cross is still drawn but gets no click. The closure captures `on_remove`
  // itself rather than `chip`, which is only a reference and may be gone by the time of the click.
  if (chip.on_remove) {
    close = std::move(close).on_click([f = chip.on_remove](const ui::ClickEvent& e, ui::Window& w, ui::App& a) { (*f)(e, w, a); });
  }
  // The label may shrink to nothing and is cut short, so the chip stays within 224 × zoom with the
  // close button still inside. The right padding is small because the button brings its own space
  // around the cross.
  return ui::div()
      .h(look.px(24))
      .min_w(ui::px(0))
      .max_w(look.px(224))
      .flex_row()
      .items_center()
      .gap(ui::rems(0.25f))
      .pl(ui::rems(0.5f))
      .pr(look.px(2))
      .rounded_full()
      .border_1()
      .border_color(hsla(c.line()))
      .bg(hsla(c.panel()))
      .text_size(look.px(12))
      .text_color(hsla(c.fg_subtle()))
      .child(ui::div().min_w(ui::px(0)).truncate().child(ui::text(chip.label)))
      .child(std::move(close));
}

}  // namespace views::listing

namespace views::onboarding {

using ui::hsla;
using ui::Look;

ui::AnyElement render_pairing_code_char(ui::App& app, std::string_view character) {
  const Look look(app);
  const auto& c = look.c();
  // The separator is a drawn bar, not text: 10 wide with 2 on each side, so it takes 14 × zoom
  // where a character cell takes 28.
  if (character == "-") {
    return ui::div().w(look.px(10)).h(look.px(2)).mx(look.px(2)).flex_none().rounded_full().bg(hsla(c.fg_faint()));
  }
  // The cell has a fixed size and does not shrink, so narrow and wide characters line up alike.
  return ui::div()
      .w(look.px(28))
      .h(look.px(36))
      .flex_none()
      .flex_row()
      .items_center()
      .justify_center()
      .rounded(look.px(8))
      .border_1()
      .border_color(hsla(c.line()))
      .bg(hsla(c.panel()))
      .text_size(look.px(16))
      .font_weight(600)
      .text_color(hsla(c.fg()))
      .child(ui::text(std::string(character)));
}

}  // namespace views::onboarding

namespace views::sidebar::heavy {

ui::AnyElement render_detail_row(ui::App& app, std::string_view label, std::string_view value) {
  const ui::Look look(app);
  const auto& c = look.c();
  // The label column is a fixed 72 × zoom, so the values of stacked rows start at the same place.
  // The value takes the remaining width, and its minimum of 0 lets it become narrower than its
  // text.
  return ui::div()
      .flex_row()
      .gap(ui::rems(0.75f))
      .child(ui::div().w(look.px(72)).flex_none().text_color(ui::hsla(c.fg_faint())).child(ui::text(std::string(label))))
      .child(ui::div().flex_1().min_w(ui::px(0)).text_color(ui::hsla(c.fg_subtle())).child(ui::text(std::string(value))));
}

}  // namespace views::sidebar::heavy
