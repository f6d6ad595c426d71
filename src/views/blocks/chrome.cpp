/*
 * Builds the buttons, cards and search fields that frame a page, each as a chain of style calls on
 * a new div that the caller gets by value and may style further. Zoom and theme colours are read
 * through a Look at the time of the call, so a change of either shows only once the element is
 * built again. Buttons made from an IconButton end in the content overload of build_icon_button,
 * while the sized square button lays out its own box. The one piece of shared state is the
 * context-toggle flag, an app global.
 */
#include "views/blocks/chrome.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/rows.hpp"

namespace views::ui {
namespace {
struct ContextToggleShown {
  bool shown = false;
};
}  // namespace

ui::Div build_icon_button(const Look& look, const IconButton& b, ui::AnyElement content) {
  // Box, radius and icon share this factor: at zoom 1.5 a box of 28 becomes 42 pixels, or stays 28
  // when `zoomed` is false.
  const float z = b.zoomed ? look.z : 1.0f;
  auto button = ui::div()
                    .id(b.id)
                    .size(ui::px(b.box * z))
                    .flex_none()
                    .flex_row()
                    .items_center()
                    .justify_center()
                    .rounded(ui::px(b.radius ? *b.radius * z : 9999))
                    .child(std::move(content));
  // `enabled` changes only the look; whether a click is attached is the caller's choice.
  if (b.enabled) button = std::move(button).cursor_pointer().hover(ui::HoverStyle().bg(b.hover ? *b.hover : hsla(look.c().hover())));
  return button;
}

ui::Div build_icon_button(const Look& look, const IconButton& b) {
  const float z = b.zoomed ? look.z : 1.0f;
  return build_icon_button(look, b, make_icon(b.icon, b.icon_size * z, b.color));
}

TipDiv render_icon_button(ui::App& app, std::string id, std::string_view icon, bool active, bool enabled,
                          std::string tooltip) {
  const Look look(app);
  const auto& c = look.c();
  // The fields go by position, so reordering IconButton changes their meaning here. `id` is copied
  // because the tooltip takes it afterwards.
  auto button = build_icon_button(look, {id, icon, hsla(active ? c.fg() : c.fg_subtle()), 28, 16, std::nullopt, enabled});
  if (active) button = std::move(button).bg(hsla(c.control_active()));
  if (!enabled) button = std::move(button).opacity(0.4f);
  return set_text_tooltip(std::move(button), std::move(id), std::move(tooltip));
}

// `size` passes through unscaled.
ui::Div render_square_icon_button(ui::App& app, std::string id, std::string_view icon, ui::Length size) {
  return render_icon_button_sized(app, std::move(id), icon, size);
}

ui::Div render_icon_button_sized(ui::App& app, std::string id, std::string_view icon, ui::Length size) {
  const Look look(app);
  const auto& c = look.c();
  return ui::div()
      .id(std::move(id))
      .size(size)
      .flex_none()
      .flex_row()
      .items_center()
      .justify_center()
      .rounded(look.px(6))
      .cursor_pointer()
      .hover(ui::HoverStyle().bg(hsla(c.hover())))
      .child(make_icon(icon, 14 * look.z, hsla(c.fg_subtle())));
}

ui::Div render_card(ui::App& app, std::vector<ui::AnyElement> children) {
  const Look look(app);
  const auto& c = look.c();
  auto card = ui::div()
                  .flex_col()
                  .p(ui::rems(0.25f))
                  .rounded(look.px(12))
                  .border_1()
                  .border_color(hsla(c.panel_line()))
                  .bg(hsla(c.control()).scale_alpha(0.4f));
  // n children need n - 1 rules between them, so 3 children take 5 slots. The empty case stands
  // apart because 0 * 2 - 1 would wrap round to a huge unsigned size.
  card.child_elements().reserve(children.empty() ? 0 : children.size() * 2 - 1);
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (i > 0) {
      card = std::move(card).child(ui::div()
                                       .h(look.px(1))
                                       .flex_none()
                                       .mx(ui::rems(0.75f))
                                       .my(look.px(2))
                                       .bg(hsla(c.line()).scale_alpha(0.6f)));
    }
    card = std::move(card).child(std::move(children[i]));
  }
  return card;
}

ui::HoverStyle accent_border_style(ui::App& app) { return ui::HoverStyle().border_color(hsla(Look(app).c().accent())); }

// Gives a reference into the app global, so an assignment through it is what later readers see; it
// asks for no redraw itself.
bool& context_toggle_visible(ui::App& app) { return app.global<ContextToggleShown>().shown; }

// The row draws the frame, so the input's own appearance is off. The zero minimum width lets the
// input shrink inside a narrow row.
ui::Div render_search_field(ui::App& app, ui::View<ui::kit::InputState> input) {
  const Look look(app);
  const auto& c = look.c();
  return ui::div()
      .flex_row()
      .h(look.px(28))
      .items_center()
      .gap(ui::rems(0.25f))
      .pl(look.px(8))
      .pr(look.px(2))
      .rounded(look.px(8))
      .border_1()
      .border_color(hsla(c.line()))
      .bg(hsla(c.app()))
      .child(make_icon("search", look.zoomed(14), hsla(c.fg_subtle())))
      .child(ui::div().flex_1().min_w(ui::px(0)).child(
          ui::kit::text_input(std::move(input)).appearance(false).text_size(look.zoomed(13))));
}

ui::AnyElement render_search_field_240(ui::App& app, ui::View<ui::kit::InputState> input) {
  const Look look(app);
  return render_search_field(app, std::move(input)).w(look.px(240));
}

}  // namespace views::ui
