/*
 * Builds the pill button and the centred empty state from nested flex boxes, taking colours and
 * zoom from a `Look` made anew in each call, so nothing is kept between draws. The string form of
 * the empty state only turns its lines into elements and passes the rest on; the element form does
 * the whole layout. Optional parts are added by moving the element through a builder call and
 * assigning the result back to the same variable.
 */
#include "views/blocks/buttons.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/ui/children.hpp"

namespace views::ui {

::ui::AnyElement render_description_line(std::string_view line) {
  // The text is copied into a string of its own, so the element does not point into the caller's
  // view after this returns.
  return ::ui::AnyElement(::ui::div().child(::ui::text(std::string(line))));
}

}  // namespace views::ui

namespace views::ui {

ui::Div render_button(ui::App& app, std::string id, std::optional<std::string_view> icon, std::string label,
                      ButtonStyle style) {
  const Look look(app);
  const auto& c = look.c();
  struct Colours {
    std::optional<theme::Color> bg;
    theme::Color fg;
    theme::Color hover_bg;
    theme::Color hover_fg;
    bool border;
  };
  // The colours are picked as one set per style. `Ghost` leaves the switch and takes the return
  // below it, the one set without a resting fill. `Selected` repeats its resting colours for the
  // pointer, so hovering does not change it.
  const Colours k = [&]() -> Colours {
    switch (style) {
      case ButtonStyle::Accent: return {c.accent(), c.on_accent(), c.accent_bright(), c.on_accent(), false};
      case ButtonStyle::Control: return {c.control(), c.fg_subtle(), c.control_active(), c.fg(), false};
      case ButtonStyle::ControlBordered: return {c.control(), c.fg_subtle(), c.control_active(), c.fg(), true};
      case ButtonStyle::Selected: return {c.control_active(), c.fg(), c.control_active(), c.fg(), true};
      case ButtonStyle::Ghost: break;
    }
    return {std::nullopt, c.fg_subtle(), c.hover(), c.fg(), false};
  }();
  // `flex_none` keeps the pill from being squeezed in a crowded row. The radius is far beyond half
  // the height (14 at zoom 1), so the ends are round without scaling it.
  auto button = ui::div()
                    .id(std::move(id))
                    .flex_none()
                    .flex_row()
                    .items_center()
                    .justify_center()
                    .h(look.px(28))
                    .px(look.px(10))
                    .gap(look.px(6))
                    .rounded(ui::px(9999))
                    .text_size(look.px(12))
                    .font_weight(500)
                    .text_color(hsla(k.fg))
                    .cursor_pointer()
                    .hover(ui::HoverStyle().bg(hsla(k.hover_bg)).text_color(hsla(k.hover_fg)));
  if (k.bg) button = std::move(button).bg(hsla(*k.bg));
  if (k.border) button = std::move(button).border_1().border_color(hsla(c.line()));
  // Children are laid out in the order they are added, so the icon has to go in before the label.
  if (icon) button = std::move(button).child(make_icon(*icon, look.zoomed(14), hsla(k.fg)));
  return std::move(button).child(ui::text(std::move(label)));
}

ui::Div render_empty_state(ui::App& app, std::string_view icon, std::string title,
                           const std::vector<std::string_view>& description, std::vector<ui::AnyElement> actions) {
  ::ui::ElementList lines;
  // One element per line, in the order given; the index is not needed.
  views::ui::extend_children_from_items(lines, description,
                                        [](std::string_view line, std::size_t) { return views::ui::render_description_line(line); });
  return render_empty_state_with_elements(app, icon, std::move(title), std::move(lines), std::move(actions));
}

ui::Div render_empty_state_with_elements(ui::App& app, std::string_view icon, std::string title,
                                         ::ui::ElementList description, std::vector<ui::AnyElement> actions) {
  const Look look(app);
  const auto& c = look.c();
  auto lines = ui::div()
                   .mt(ui::rems(0.5f))
                   .flex_col()
                   .gap(ui::rems(0.5f))
                   .text_size(look.px(13))
                   .line_height(look.px(20))
                   .text_color(hsla(c.fg_subtle()));
  // The finished list replaces the box's children in one step; nothing is lost, as the box has
  // none yet. It must happen before `lines` is moved into the column below.
  lines.child_elements() = std::move(description);
  // The ring is placed absolutely in the 80 × zoom box, so it takes no room in the row and the
  // icon is centred alone: 32 in 80 leaves 24 on each side at zoom 1. The ring is added first so
  // that the icon is painted over it.
  auto column = ui::div()
                    .w(look.px(340))
                    .max_w(ui::relative(1))
                    .flex_col()
                    .items_start()
                    .child(ui::div()
                               .relative()
                               .size(look.px(80))
                               .flex_row()
                               .items_center()
                               .justify_center()
                               .child(ui::div().absolute().top(ui::px(0)).left(ui::px(0)).child(
                                   make_icon("empty-ring", look.zoomed(80), hsla(c.line()))))
                               .child(make_icon(icon, look.zoomed(32), hsla(c.fg_faint()))))
                    .child(ui::div()
                               .id("empty-title")
                               .mt(ui::rems(1.25f))
                               .text_size(look.px(15))
                               .font_weight(500)
                               .text_color(hsla(c.fg()))
                               .child(ui::text(std::move(title))))
                    .child(std::move(lines));
  // Without actions no row is made, so its 1.25 rem margin does not push the centred column
  // upwards.
  if (!actions.empty()) {
    auto row = ui::div().mt(ui::rems(1.25f)).flex_row().flex_wrap().items_center().gap(ui::rems(0.5f));
    // `actions` was taken by value, so its elements can be moved out one by one; they are not used
    // again.
    for (auto& a : actions) row = std::move(row).child(std::move(a));
    column = std::move(column).child(std::move(row));
  }
  return ui::div().size_full().flex_row().items_center().justify_center().p(ui::rems(1.5f)).child(std::move(column));
}

}  // namespace views::ui
