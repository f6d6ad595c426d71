/*
 * Draws the cards from which a theme is chosen, each with a miniature window built from plain
 * boxes and bars. A grid call gathers the current mode, the colours and the handler into one
 * context, cuts the entries into rows and renders a card for each. The card derives its own
 * theme's colours from the entry's mode and hands them to the preview, so the miniature shows that
 * theme while the card's frame and text use the context's colours. A click goes back to the caller
 * through the shared handler; nothing here stores the choice. The indexed rows lay out children
 * from a callback with the same gap.
 */
#include "views/blocks/theme_cards.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include <algorithm>

#include "state/theme/theme_file.hpp"
#include "theme/theme.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/runs.hpp"

namespace views::ui {
namespace {

// Stands for a line of text in the miniature. The height takes the zoom here, but the width is
// used as given, so a caller passing pixels must scale them itself; a relative width needs no
// zoom.
ui::Div bar(float z, ui::Length width, const theme::Color& color) {
  return ui::div().h(ui::px(4 * z)).w(width).rounded_full().flex_none().bg(hsla(color));
}

}  // namespace

std::string theme_mode_key(const ThemeMode& mode) {
  switch (mode.kind) {
    case ThemeMode::Kind::System: return "system";
    case ThemeMode::Kind::Dark: return "dark";
    case ThemeMode::Kind::Light: return "light";
    case ThemeMode::Kind::Custom: return "custom";
    case ThemeMode::Kind::Gallery: {
      const auto ids = state::theme::gallery_ids();
      // The gallery index may lie past the end of the list, so it is checked before use; with 5
      // ids, index 5 gives "system".
      return mode.gallery < ids.size() ? ids[mode.gallery] : std::string("system");
    }
  }
  // Reached only when the kind holds a value outside the enumerators.
  return "system";
}

theme::ThemeColors preview_colors(ui::App& app, const ThemeMode& mode, const state::theme::CustomTheme* custom,
                                  bool dark) {
  state::theme::ThemeSetting setting;
  setting.mode = mode;
  // A custom theme handed in wins over the installed one, so a caller can preview colours that are
  // not installed. With neither, the setting keeps its default custom part. Only mode and custom
  // are filled in; every other field stays at its default, whatever the installed setting says.
  if (custom) setting.custom = *custom;
  else if (auto installed = theme::installed(app)) setting.custom = installed->setting.custom;
  return theme::colors_for_setting(setting, dark);
}

// The app supplies only the zoom; the colours come from the palette passed in, which may differ
// from the theme on screen. The active tab differs by its ring colour, a filled dot, a longer and
// stronger bar and a background.
ui::Div render_mock_tab(ui::App& app, const theme::ThemeColors& p, bool active) {
  const float z = Look(app).z;
  const theme::Color& ring = active ? p.status_in_progress() : p.status_backlog();
  auto dot = ui::div().size(ui::px(7 * z)).flex_none().rounded_full().border_1().border_color(hsla(ring)).flex_row().items_center().justify_center();
  if (active) dot = std::move(dot).child(ui::div().size(ui::px(3 * z)).rounded_full().bg(hsla(ring)));
  auto tab = ui::div()
                 .flex_row()
                 .items_center()
                 .gap(ui::px(4 * z))
                 .rounded(ui::px(2 * z))
                 .py(ui::px(2 * z))
                 .px(ui::px(4 * z))
                 .child(std::move(dot))
                 .child(bar(z, ui::px((active ? 18 : 14) * z), active ? p.fg() : p.fg_subtle()));
  if (active) tab = std::move(tab).bg(hsla(p.control_active()));
  return tab;
}

// Fills its parent, so the parent must have a definite size; the card gives it one with an inset
// box inside a frame of fixed height. The sidebar keeps 30 % of the width and the pane takes what
// remains.
ui::Div render_theme_preview(ui::App& app, const theme::ThemeColors& p) {
  const float z = Look(app).z;
  auto sidebar = ui::div()
                     .flex_col()
                     .w(ui::relative(0.3f))
                     .flex_none()
                     .py(ui::px(8 * z))
                     .px(ui::px(6 * z))
                     .gap(ui::px(6 * z))
                     .child(bar(z, ui::relative(0.7f), p.fg_subtle()))
                     .child(ui::div()
                                .flex_row()
                                .items_center()
                                .gap(ui::px(4 * z))
                                .rounded(ui::px(2 * z))
                                .p(ui::px(2 * z))
                                .bg(hsla(p.hover()))
                                .child(ui::div().size(ui::px(6 * z)).rounded_full().flex_none().bg(hsla(p.accent())))
                                .child(bar(z, ui::relative(0.6f), p.fg())))
                     .child(bar(z, ui::relative(0.55f), p.fg_faint()))
                     .child(bar(z, ui::relative(0.65f), p.fg_faint()));
  auto header = ui::div()
                    .flex_row()
                    .items_center()
                    .gap(ui::px(4 * z))
                    .py(ui::px(4 * z))
                    .px(ui::px(6 * z))
                    .border_b(1)
                    .border_color(hsla(p.panel_line()))
                    .child(render_mock_tab(app, p, true))
                    .child(render_mock_tab(app, p, false));
  auto body = ui::div()
                  .flex_col()
                  .flex_1()
                  .p(ui::px(6 * z))
                  .gap(ui::px(4 * z))
                  .child(bar(z, ui::relative(0.8f), p.fg_muted()))
                  .child(bar(z, ui::relative(0.55f), p.fg_subtle()))
                  .child(ui::div()
                             .flex_row()
                             .items_center()
                             .gap(ui::px(4 * z))
                             .child(ui::div().size(ui::px(4 * z)).rounded(ui::px(1 * z)).flex_none().bg(hsla(p.accent())))
                             .child(bar(z, ui::relative(0.4f), p.fg_faint())));
  // The zero minimum width lets the pane shrink below the width of its tabs in a narrow card; what
  // no longer fits is clipped at the rounded border.
  auto pane = ui::div()
                  .flex_col()
                  .flex_1()
                  .min_w(ui::px(0))
                  .overflow_hidden()
                  .rounded(ui::px(5 * z))
                  .border_1()
                  .border_color(hsla(p.panel_line()))
                  .bg(hsla(p.panel()))
                  .child(std::move(header))
                  .child(std::move(body));
  return ui::div()
      .flex_row()
      .size_full()
      .p(ui::px(4 * z))
      .gap(ui::px(4 * z))
      .rounded(ui::px(7 * z))
      .bg(hsla(p.app()))
      .child(std::move(sidebar))
      .child(std::move(pane));
}

ui::Div render_theme_card(ui::App& app, const ThemeGridContext& context, const ThemeCardEntry& entry) {
  const Look look(app);
  // The grid passes the colours it fetched once for all its cards; a context without them falls
  // back to the current look.
  const auto& c = context.colors ? *context.colors : look.c();
  // The whole mode is compared, not just its kind, so that one gallery theme can be told from
  // another.
  const bool chosen = entry.mode == context.current;
  const bool system = entry.mode.kind == ThemeMode::Kind::System;
  const ThemeMode light{ThemeMode::Kind::Light, 0};
  auto preview = ui::div()
                     .relative()
                     .w_full()
                     .h(look.px(80))
                     .rounded(look.px(8))
                     .overflow_hidden()
                     .border_1()
                     .border_color(hsla(chosen ? c.accent() : c.line()))
                     .child(ui::div().absolute().inset(ui::px(0)).child(
                         render_theme_preview(app, preview_colors(app, system ? light : entry.mode, context.custom))));
  // The chosen card gets no hover border, which would cover its accent border while the pointer is
  // over it.
  if (!chosen) preview = std::move(preview).hover(ui::HoverStyle().border_color(hsla(c.fg_faint())));
  if (system) {
    // The right half shows the dark theme at the same scale: a full-width preview clipped to it.
    const ThemeMode dark{ThemeMode::Kind::Dark, 0};
    // The inner box is twice as wide as its half-width holder and anchored to the right, so it
    // matches the light preview underneath. In a space 200 wide the holder is 100 and the inner
    // box 200; its left 100 are clipped away, and the two halves meet as one window.
    preview = std::move(preview).child(
        ui::div()
            .absolute()
            .top(ui::px(0))
            .right(ui::px(0))
            .bottom(ui::px(0))
            .w(ui::relative(0.5f))
            .overflow_hidden()
            .child(ui::div().absolute().top(ui::px(0)).right(ui::px(0)).bottom(ui::px(0)).w(ui::relative(2.0f)).child(
                render_theme_preview(app, preview_colors(app, dark, context.custom)))));
  }
  // The padding is there on every card, chosen or not, so choosing one colours the ring without
  // moving the layout. The outer radius is the preview's 8 plus the padding of 2, which keeps both
  // curves parallel.
  auto frame = ui::div().p(look.px(2)).rounded(look.px(10)).child(std::move(preview));
  if (chosen) frame = std::move(frame).bg(hsla(c.accent()).scale_alpha(0.4f));
  // The id comes from the mode's key, so the entries shown together need different keys to have
  // ids of their own.
  auto card = ui::div()
                  .id("theme-card-" + theme_mode_key(entry.mode))
                  .flex_col()
                  .gap(ui::rems(0.5f))
                  .cursor_pointer()
                  .flex_1()
                  .min_w(ui::px(0))
                  .child(std::move(frame))
                  .child(ui::div()
                             .flex_col()
                             .px(look.px(2))
                             .gap(look.px(2))
                             .child(ui::div()
                                        .text_size(look.px(13))
                                        .line_height(look.px(16))
                                        .font_weight(500)
                                        .text_color(hsla(chosen ? c.fg() : c.fg_muted()))
                                        .truncate()
                                        .child(ui::text(entry.title)))
                             // As many lines as the card's width takes: a card a third of a
                             // narrow page wide has room for only a third of "Follows your
                             // computer's light or dark mode" on one, and the sentence is the
                             // card's only word on what it does.
                             .child(ui::div()
                                        .text_size(look.px(12))
                                        .line_height(look.px(15))
                                        .text_color(hsla(c.fg_subtle()))
                                        .child(ui::text(entry.description))));
  if (!chosen) {
    // The handler runs after this call has returned, so it captures its own share of the callback
    // and a copy of the mode instead of the context and entry references. Both the pointer and the
    // function inside it may be empty; then a click does nothing.
    card = std::move(card).on_click([on_choose = context.on_choose, mode = entry.mode](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
      if (on_choose && *on_choose) (*on_choose)(mode, w, a);
    });
  }
  return card;
}

}  // namespace views::ui

namespace views::ui {

::ui::AnyElement render_theme_card_grid(::ui::App& app, const ui::ThemeMode& current,
                                    const std::vector<ui::ThemeCardEntry>& entries, std::size_t columns,
                                    std::shared_ptr<const ui::ThemeChoice> on_choose,
                                    const state::theme::CustomTheme* custom) {
  // At least one column: with a step of 0 the loop below would never advance.
  const std::size_t n = std::max<std::size_t>(columns, 1);
  // The context refers to the caller's mode without copying it. That holds because the cards are
  // built within this call and their click handlers do not keep the context.
  const ui::ThemeGridContext context{current, theme::get_or_build_current(app), std::move(on_choose), custom};
  auto grid = ui::div().flex_col().gap(ui::rems(1.25f));
  for (std::size_t start = 0; start < entries.size(); start += n) {
    // Seven entries in three columns give rows starting at 0, 3 and 6; the last one ends at 7 and
    // holds a single card.
    const std::size_t end = std::min(entries.size(), start + n);
    auto row = ui::div().flex_row().gap(ui::rems(0.75f));
    row.child_elements().reserve(n);
    for (std::size_t i = start; i < end; ++i) row = std::move(row).child(ui::render_theme_card(app, context, entries[i]));
    // Cards grow to share their row, so a short last row would stretch them. With one card in
    // three columns, i runs from 1 to 2 and adds two fillers.
    for (std::size_t i = end - start; i < n; ++i) row = std::move(row).child(ui::render_grid_filler());
    grid = std::move(grid).child(std::move(row));
  }
  return grid;
}

::ui::AnyElement render_indexed_row(::ui::App& app, std::size_t count, const IndexedChild& build) {
  auto row = ::ui::div().flex_row().gap(::ui::rems(0.75f));
  // A count of 0 still builds one child, so the callback must be able to handle index 0 even when
  // there is nothing to count.
  const std::size_t n = std::max<std::size_t>(count, 1);
  row.child_elements().reserve(n);
  // The callback is called at once, in index order, and must hold a function: calling an empty one
  // throws.
  for (std::size_t i = 0; i < n; ++i) row = std::move(row).child(build(i, app));
  return ::ui::AnyElement(std::move(row));
}

::ui::AnyElement render_padded_indexed_row(::ui::App& app, std::size_t count, std::shared_ptr<const IndexedChild> build) {
  // The pointer is dereferenced without a check, so it must not be null. The callback is used only
  // during this call and is not kept.
  return ::ui::AnyElement(::ui::div().flex_col().py(::ui::rems(1)).child(render_indexed_row(app, count, *build)));
}

}  // namespace views::ui

namespace views::app_settings {

::ui::AnyElement render_gallery_section(::ui::App& app, std::string_view title, const std::vector<ui::ThemeCardEntry>& entries,
                                        const ui::ThemeMode& current, std::size_t columns,
                                        std::shared_ptr<const ui::ThemeChoice> on_choose,
                                        const state::theme::CustomTheme* custom) {
  const ui::Look look(app);
  // The title uses the current theme's colours, unlike the previews below it. It is drawn even
  // when there are no entries, above an empty grid.
  return ::ui::div()
      .flex_col()
      .gap(::ui::rems(0.75f))
      .child(::ui::div()
                 .text_size(look.px(12))
                 .line_height(look.px(16))
                 .font_weight(500)
                 .text_color(ui::hsla(look.c().fg_subtle()))
                 .child(::ui::text(std::string(title))))
      .child(views::ui::render_theme_card_grid(app, current, entries, columns, std::move(on_choose), custom));
}

}  // namespace views::app_settings
