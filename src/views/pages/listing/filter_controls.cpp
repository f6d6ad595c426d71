/*
 * Builds the two controls of a listing's filter bar as elements that keep no filter state of their
 * own. A select button paints its label and icon from a `FilterSelect` snapshot, and its click
 * hands the page's `FilterMenuToggle` a position and a function that makes the menu entries. A
 * toggle chip paints the `on` it is given. Both report a choice through a callback, so what they
 * show changes only when the page renders them again with new values.
 */
#include "views/pages/listing/filter_controls.hpp"
#include "views/pages/listing/listing_page.hpp"

#include <memory>

#include "theme/theme.hpp"
#include "views/blocks/framed_toggle.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/menu/hints/choice_entries.hpp"

namespace views::pages::listing {

namespace {
using ui::hsla;
using ui::Look;
}  // namespace

std::string filter_select_label(const FilterSelect& select) {
  return tasks::listing::filter_select_label(select.selected, select.choices, select.all_text);
}

std::string filter_select_icon(const FilterSelect& select) {
  // Both tests are needed: calling an empty `std::function` throws, and an empty `selected` has no
  // value to dereference.
  if (select.icon_for && select.selected) return select.icon_for(*select.selected);
  return select.icon;
}

ui::AnyElement ListingPage::render_filter_select(
    ui::App& app, FilterSelect select, FilterMenuToggle toggle,
    std::function<void(std::optional<std::string>, ui::Window&, ui::App&)> on_choose) {
  const Look look(app);
  const auto& c = look.c();
  // Shared because the canvas callback writes the button's bounds here and the click handler reads
  // them later, both after this function has returned.
  const auto anchor = std::make_shared<ui::Bounds>();
  // Label and icon are worked out before `select` is moved into `shared`; after the move its
  // strings can't be relied on.
  const std::string label = filter_select_label(select);
  const std::string icon = filter_select_icon(select);
  auto shared = std::make_shared<FilterSelect>(std::move(select));
  auto button = ui::div()
                    .id(shared->id)
                    .relative()
                    .flex_none()
                    .flex_row()
                    .items_center()
                    .gap(look.px(6))
                    .h(look.px(26))
                    .px(look.px(8))
                    .rounded(look.px(6))
                    .border_1()
                    .border_color(hsla(c.line()))
                    .bg(hsla(c.control()))
                    .cursor_pointer()
                    .hover(ui::HoverStyle().bg(hsla(c.hover())))
                    .text_size(look.px(12))
                    .text_color(hsla(c.fg()))
                    .child(ui::canvas([anchor](ui::Bounds b, ui::Window&, ui::App&) { *anchor = b; }).absolute().inset(ui::px(0)))
                    .child(ui::make_icon(icon, look.zoomed(14), hsla(c.fg_subtle())))
                    .child(ui::div().whitespace_nowrap().child(ui::text(label)))
                    .child(ui::make_icon("chevron-down", look.zoomed(12), hsla(c.fg_faint())));
  return ui::AnyElement(std::move(button).on_click([shared, toggle, anchor, on_choose](
                                                       const ui::ClickEvent&, ui::Window& w, ui::App& a) {
    // The menu opens at the button's left edge, 4 units below it scaled by the UI zoom: with left
    // 100, bottom 60 and zoom 1.5 the point is (100, 66).
    const ui::Point at{anchor->left(), anchor->bottom() + 4 * theme::ui_zoom_factor(a)};
    if (!toggle) return;
    // The entries are built only if the toggle calls this function; the one from `filter_menu_in`
    // doesn't when the click closes an open menu. Capturing `shared` keeps the choices alive until
    // then.
    toggle(
        at,
        [shared, on_choose] {
          const FilterSelect& s = *shared;
          std::vector<hints::Choice> choices;
          choices.reserve(s.choices.size());
          for (const auto& choice : s.choices) choices.push_back({choice.value, choice.label});
          // The first entry stands for no filter: it is marked while nothing is selected and
          // reports `std::nullopt`, whereas the others report their value.
          auto entries = hints::build_choice_entries(
              menu::MenuEntry::item(s.all_text)
                  .with_icon(menu::MenuIcon::named(s.icon))
                  .as_choice(!s.selected)
                  .on_select([on_choose](ui::Window& pw, ui::App& pa) {
                    if (on_choose) on_choose(std::nullopt, pw, pa);
                  }),
              choices,
              [icon_for = s.icon_for, icon = s.icon](std::string_view value) -> std::optional<std::string> {
                // Without `icon_for`, every choice gets the select's own icon.
                return icon_for ? icon_for(value) : icon;
              },
              s.selected ? std::optional<std::string_view>(*s.selected) : std::nullopt,
              [on_choose](const std::string& value, ui::Window& pw, ui::App& pa) {
                if (on_choose) on_choose(value, pw, pa);
              });
          return entries;
        },
        w, a);
  }));
}

ui::AnyElement render_toggle_chip(ui::App& app, std::string id, std::string label, std::string icon, bool on,
                                  std::function<void(bool, ui::Window&, ui::App&)> on_set) {
  const Look look(app);
  const auto& c = look.c();
  const ui::Hsla text = hsla(on ? c.fg() : c.fg_subtle());
  auto button = ui::div()
                    .id(std::move(id))
                    .flex_row()
                    .items_center()
                    .justify_center()
                    .gap(ui::rems(0.25f))
                    .px(ui::rems(0.5f))
                    .h(look.px(24))
                    .rounded(look.px(6))
                    .font_medium()
                    .cursor_pointer()
                    .text_color(text)
                    .child(ui::div().flex_none().child(ui::make_icon(icon, look.zoomed(12), text)))
                    .child(ui::div().whitespace_nowrap().child(ui::text(std::move(label))))
                    .on_click([on, on_set = std::move(on_set)](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
                      // `on` is the state at render time, so a chip drawn with `on` false asks for
                      // true on each click until it is rendered anew.
                      if (on_set) on_set(!on, w, a);
                    });
  if (on) button = std::move(button).bg(hsla(c.control()));
  return ui::AnyElement(ui::render_segment_frame(app, std::move(button)));
}

ui::AnyElement ListingPage::render_filter_toggle(ui::App& app, std::string id, std::string label, std::string icon,
                                                bool on, std::function<void(bool, ui::Window&, ui::App&)> on_set) {
  return render_toggle_chip(app, std::move(id), std::move(label), std::move(icon), on, std::move(on_set));
}

}  // namespace views::pages::listing
