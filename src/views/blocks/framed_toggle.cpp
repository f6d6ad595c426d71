/*
 * Draws one on/off segment and puts it into a frame that is also available for other segments. No
 * state is kept here: the caller passes `selected`, hears on a click which state is wanted, and
 * has to draw again with the new value before the look changes.
 */
#include "views/blocks/framed_toggle.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"

namespace views::ui {

// At 100 % zoom the radius of 8, less the 1-pixel border and 1-pixel padding, leaves 6, the radius
// of the toggle's segment, so the two corners run parallel.
ui::Div render_segment_frame(ui::App& app, ui::AnyElement segment) {
  const Look look(app);
  const auto& c = look.c();
  return ui::div()
      .flex_none()
      .flex_row()
      .items_center()
      .rounded(look.px(8))
      .border_1()
      .border_color(hsla(c.line()))
      .bg(hsla(c.app()))
      .p(look.px(1))
      .text_size(look.px(12))
      .child(std::move(segment));
}

ui::Div render_framed_toggle(ui::App& app, std::string id, std::string_view label, std::string_view icon, bool selected,
                             std::function<void(bool, ui::Window&, ui::App&)> on_toggle) {
  const Look look(app);
  const auto& c = look.c();
  auto segment = ui::div()
                     .id(std::move(id))
                     .px(ui::rems(0.5f))
                     .flex_row()
                     .items_center()
                     .gap(ui::rems(0.25f))
                     .h(look.px(24))
                     .rounded(look.px(6))
                     .cursor_pointer()
                     .font_weight(500)
                     .child(make_icon(icon, look.zoomed(12), hsla(selected ? c.fg() : c.fg_subtle())))
                     .child(ui::text(std::string(label)))
                     .on_click([selected, f = std::move(on_toggle)](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
                       // `selected` is the value from drawing time, so two clicks before a redraw
                       // ask for the same state: drawn off, both pass true. An empty `on_toggle`
                       // is skipped.
                       if (f) f(!selected, w, a);
                     });
  // Only the off state gets a hover look; a segment that is on keeps its fill and text colour
  // under the pointer.
  if (selected)
    segment = std::move(segment).bg(hsla(c.control())).text_color(hsla(c.fg())).shadow(
        {ui::BoxShadow{{0, 1}, 3, 0, ui::hsla(0, 0, 0, 0.1f)}, ui::BoxShadow{{0, 1}, 2, -1, ui::hsla(0, 0, 0, 0.1f)}});
  else segment = std::move(segment).text_color(hsla(c.fg_subtle())).hover(ui::HoverStyle().text_color(hsla(c.fg_muted())));
  return render_segment_frame(app, std::move(segment));
}

}  // namespace views::ui
