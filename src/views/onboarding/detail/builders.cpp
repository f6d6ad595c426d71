/*
 * Builds the small elements that the onboarding steps are put together from, with sizes and
 * colours taken largely from a Look made from the app. Nothing here is kept between calls: what an
 * element needs later travels in its closure, such as the copied text, the QR modules with their
 * zoom, or the probe's cell. Those closures run on a click or at paint time, after the builder has
 * returned, so they capture by value.
 */
#include "views/onboarding/detail/builders.hpp"

#include <cmath>

#include "ui/kit/text_input.hpp"
#include "views/blocks/chips.hpp"
#include "views/blocks/look.hpp"
#include "views/pages/settings/row_cards.hpp"

namespace views::onboarding {

using ui::hsla;
using ui::Look;

// Both texts are aligned on their bottom edge because they differ in size, 13 against 12. The
// margins are in rems while the text sizes go through the Look.
ui::Div render_section_heading(ui::App& app, std::string title, std::string trailing) {
  const Look look(app);
  return ui::div()
      .flex_row()
      .items_end()
      .justify_between()
      .mt(ui::rems(2))
      .mb(ui::rems(0.75f))
      .px(ui::rems(1))
      .child(ui::div()
                 .text_size(look.px(13))
                 .line_height(look.px(16))
                 .font_medium()
                 .text_color(hsla(look.c().fg()))
                 .child(ui::text(std::move(title))))
      .child(ui::div().text_size(look.px(12)).text_color(hsla(look.c().fg_faint())).child(ui::text(std::move(trailing))));
}

ui::Div render_text_button(ui::App& app, std::string id, std::string label) {
  const Look look(app);
  return ui::div()
      .id(std::move(id))
      .text_size(look.px(12))
      .text_color(hsla(look.c().fg_muted()))
      .hover(ui::HoverStyle().text_color(hsla(look.c().fg())))
      .cursor_pointer()
      .child(ui::text(std::move(label)));
}

// The box keeps its 16 by 16 size when unchecked and is left empty, so a row does not shift when
// its tick comes or goes.
ui::Div render_check_mark(ui::App& app, bool checked) {
  const Look look(app);
  auto box = ui::div().flex_none().size(look.px(16)).flex_row().items_center().justify_center();
  if (!checked) return box;
  return std::move(box).text_color(hsla(look.c().accent())).child(
      ui::svg().path("icons/check.svg").size(look.px(14)).flex_none());
}

// The label helper takes "done" as its last argument, hence the negation: missing = true gives
// "Missing" with false.
ui::Div render_check_badge(ui::App& app, bool missing) {
  return views::ui::render_status_label(app, missing ? "Missing" : "Ready", !missing);
}

ui::Div render_fix_command(ui::App& app, std::string id, std::string text) {
  const Look look(app);
  const auto& c = look.c();
  // Taken before `text` is moved into the label below. The label is truncated at 300 wide, but the
  // clipboard gets this full copy.
  const std::string copied = text;
  return ui::div()
      .id(id)
      .flex_row()
      .items_center()
      .gap(ui::rems(0.5f))
      .mt(ui::rems(0.25f))
      .child(ui::div()
                 .py(ui::rems(0.25f))
                 .px(ui::rems(0.5f))
                 .rounded(look.px(6))
                 .border_1()
                 .border_color(hsla(c.line()))
                 .bg(hsla(c.panel()))
                 .max_w(look.px(300))
                 .text_size(look.px(12))
                 .font_family("monospace")
                 .text_color(hsla(c.fg()))
                 .child(ui::text(std::move(text)).truncate()))
      .child(ui::div()
                 .id(id + "-copy")
                 .flex_none()
                 .cursor_pointer()
                 .text_color(hsla(c.fg_subtle()))
                 .hover(ui::HoverStyle().text_color(hsla(c.fg())))
                 .on_click([copied](const ui::ClickEvent&, ui::Window&, ui::App& a) {
                   a.clipboard().write(ui::ClipboardItem::from_text(copied));
                 })
                 .child(ui::svg().path("icons/copy.svg").size(look.px(13)).flex_none()));
}

// `width` goes to ui::px as it is, while the height and radius go through the Look, so the caller
// must already have applied the zoom to it. The inner wrapper's zero minimum width lets the field
// shrink below its content, so a long value does not push the box wider.
ui::Div render_input_box(ui::App& app, const ui::View<ui::kit::InputState>& input, std::string id, float width,
                         bool highlighted) {
  const Look look(app);
  const auto& c = look.c();
  return ui::div()
      .flex_none()
      .w(ui::px(width))
      .h(look.px(32))
      .rounded(look.px(8))
      .border_1()
      .border_color(hsla(highlighted ? c.accent() : c.line()))
      .bg(hsla(c.panel()))
      .px(ui::rems(0.25f))
      .flex_row()
      .items_center()
      .child(ui::div().flex_1().min_w(ui::px(0)).child(
          ui::kit::text_input(input).id(std::move(id)).appearance(false).text_size(look.zoomed(13))));
}

ui::Div render_summary_value(ui::App& app, std::string text) {
  const Look look(app);
  return ui::div().text_size(look.px(13)).text_color(hsla(look.c().fg_muted())).child(ui::text(std::move(text)));
}

ui::AnyElement render_code_cell(ui::App& app, std::string_view character) {
  return render_pairing_code_char(app, character);
}

ui::AnyElement new_qr_canvas(ui::App& app, std::shared_ptr<const QrModules> modules, float side) {
  // Read now and captured as a number, since the Look is gone by the time the canvas paints.
  const float z = Look(app).z;
  // Null or zero-width modules paint nothing, yet the element still takes up its square. The width
  // test also keeps paint_qr_modules from taking a remainder by zero. The painted size comes from
  // 168 and the zoom, not from `side`, so `side` has to be 168 times the zoom for the code to fill
  // it. With 21 modules across, one is 168 / 21 = 8 design pixels; at zoom 1.5 column 2 starts 24
  // pixels in and its square is 12.45 wide.
  return ui::canvas([modules, z](ui::Bounds b, ui::Window& w, ui::App&) {
           if (!modules || modules->width == 0) return;
           paint_qr_modules(*modules, 168.0f, b, z, [&](const ui::draw::Quad& q) { w.paint_quad(q); });
         })
      .w(ui::px(side))
      .h(ui::px(side))
      .flex_none();
}

// Absolute and full size, so it covers the parent without taking room in its layout. `cell` must
// not be null. It is written at paint time, so it gets no value from here before the first paint
// and afterwards holds the last painted bounds.
ui::AnyElement bounds_probe(std::shared_ptr<std::optional<ui::Bounds>> cell) {
  return ui::canvas([cell](ui::Bounds b, ui::Window&, ui::App&) { *cell = b; })
      .absolute()
      .left(ui::px(0))
      .top(ui::px(0))
      .size_full();
}

}  // namespace views::onboarding
