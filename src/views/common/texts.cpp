/*
 * Builds the small text pieces that views share, with the one-line builders all ending in
 * `build_sized_text_owned` and the pane message wrapping the centred one. The builders that take
 * the app read the zoom and colours from a `Look` made for that call.
 */
#include "views/blocks/ui/framework_names.hpp"
#include "views/common/texts.hpp"

#include <utility>

#include "core/unicode_case.hpp"
#include "views/blocks/look.hpp"

namespace views::ui {

namespace {

using ui::hsla;
using ui::Look;

}  // namespace

ui::Div build_sized_text_owned(std::string text, float size, ui::Hsla color) {
  return ui::div().truncate().text_size(ui::px(size)).text_color(color).child(ui::text(std::move(text)));
}

ui::Div build_sized_text(std::string_view text, float size, ui::Hsla color) {
  return build_sized_text_owned(std::string(text), size, color);
}

// A null pointer gives an empty text. Otherwise the string is copied, so the box does not depend
// on the shared one.
ui::Div build_sized_text_shared(std::shared_ptr<const std::string> text, float size, ui::Hsla color) {
  return build_sized_text_owned(text ? *text : std::string(), size, color);
}

ui::AnyElement build_centered_message(ui::App& app, std::string_view message) {
  const Look look(app);
  return ui::div()
      .flex_1()
      .w_full()
      .flex_row()
      .justify_center()
      .py(ui::rems(2.5f))
      .px(ui::rems(1))
      .text_size(look.px(13))
      .text_color(hsla(look.c().fg_subtle()))
      .child(ui::text(std::string(message)));
}

ui::AnyElement render_pane_message(ui::App& app, std::string id, std::string_view text) {
  // The zero minimum sizes let the holder shrink below its content's size in a narrow pane.
  return ui::AnyElement(ui::div().id(std::move(id)).flex().flex_1().min_w(ui::px(0)).min_h(ui::px(0)).child(
      build_centered_message(app, text)));
}

std::string read_trimmed_input_text(const ui::kit::InputState& input) {
  return std::string(core::trim_unicode(ui::kit::copy_input_text_for_panels(input)));
}

// `side` is used as given, while 36, 30 and 13 go through `look.px`. With `side` 12, an indented
// row has 30 px, zoomed, at the left and 12 at the right.
ui::Div build_section_row(ui::App& app, std::string id, float side, bool indented) {
  const Look look(app);
  return ui::div()
      .id(std::move(id))
      .h(look.px(36))
      .flex_none()
      .flex_row()
      .items_center()
      .gap(ui::rems(0.75f))
      .pl(indented ? look.px(30) : ui::px(side))
      .pr(ui::px(side))
      .border_b()
      .border_color(hsla(look.c().panel_line()))
      .text_size(look.px(13))
      .cursor_pointer()
      .hover(ui::HoverStyle{}.bg(hsla(look.c().hover())));
}

}  // namespace views::ui
