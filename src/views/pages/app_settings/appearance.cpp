// The Appearance page (the theme cards and the interface zoom) and the Themes page (the gallery,
// the Custom card and, while the custom theme is in use, its editor).
#include <fmt/format.h>

#include "core/text.hpp"
#include "theme/colors.hpp"
#include "theme/theme.hpp"
#include "ui/kit/button.hpp"
#include "views/common/app/app_keys.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/look.hpp"
#include "views/menu/page_link.hpp"
#include "views/blocks/theme_cards.hpp"
#include "views/blocks/ui/toolkit_button.hpp"
#include "views/model/strings/name_order.hpp"
#include "views/model/settings/settings.hpp"
#include "views/pages/app_settings/app_settings_page.hpp"
#include "views/pages/settings/row_cards.hpp"
#include "views/pages/settings/titled_blocks.hpp"
#include "views/pages/settings/sections.hpp"

namespace views::pages::app_settings {

namespace {

using ui::hsla;
using ui::Look;
using ui::ThemeCardEntry;
using records::ThemeMode;

// One spelling serves the card title, the heading over it, the name beside the "View all themes"
// link and the text the gallery search is matched against, so what is searched is what is shown.
constexpr std::string_view kCustomLabel = "Custom";
// Searched as well as shown: typing "computer" finds the Custom card through this sentence, so
// rewording it changes which searches bring the card up.
constexpr std::string_view kCustomDescription = "Your own colors, kept on this computer";

// Builds the one handler a card grid needs: the grid hands back the mode of the chosen card and
// the page's choose_theme gets it. It captures a weak handle, so the cards do not keep the page
// alive, and the result of update_in is dropped on purpose. Being a shared pointer, the same
// handler can go to many grids, as render_theme_gallery does.
std::shared_ptr<const ui::ThemeChoice> choose_on(ui::WeakView<AppSettingsPage> weak) {
  return std::make_shared<const ui::ThemeChoice>([weak](const ThemeMode& mode, ui::Window& w, ui::App& a) {
    (void)weak.update_in(a, w, [&](AppSettingsPage& p, ui::Context<AppSettingsPage>& pcx) { p.choose_theme(mode, pcx); });
  });
}

// 3 columns from 768 wide, 2 from 420, else 1.
std::size_t gallery_columns(float window_width) {
  // The widest limit is tested first, since a width of 800 also passes the second test. 768 gives
  // 3, 767 gives 2, 420 gives 2 and 419 gives 1. The result is never 0, so a grid has at least one
  // column.
  if (window_width >= 768) return 3;
  if (window_width >= 420) return 2;
  return 1;
}

// Shared by the gallery's section headings, which pass a count, and the Custom heading, which
// passes nullopt and so shows the label alone.
ui::Div heading_row(const Look& look, std::string label, std::optional<std::size_t> count) {
  const auto& c = look.c();
  auto row = ui::div()
                 .flex_row()
                 .items_baseline()
                 .gap(look.px(6))
                 .child(ui::div()
                            .text_size(look.px(13))
                            .line_height(look.px(16))
                            .font_medium()
                            .text_color(hsla(c.fg()))
                            .child(ui::text(std::move(label))));
  // Tests whether a count was given, not its value: a count of 0 would still be written as "0".
  if (count)
    row = std::move(row).child(ui::div().text_size(look.px(12)).text_color(hsla(c.fg_faint())).child(ui::text(std::to_string(*count))));
  return row;
}

}  // namespace

// Returns two blocks in page order, the theme cards and then the zoom. Nothing is cached here: the
// selected theme comes from theme_ and the percentage from the app each time this runs, so a
// change shows at the next render.
std::vector<ui::AnyElement> AppSettingsPage::render_appearance(ui::Window& window, ui::Context<AppSettingsPage>& cx) {
  ui::App& app = cx.app();
  const Look look(app);
  const auto& c = look.c();
  auto weak = cx.weak_view();
  std::vector<ui::AnyElement> out;

  // The second field of a mode is a position in the gallery. This method reads it only for
  // Kind::Gallery, so these three carry 0 as a filler.
  std::vector<ThemeCardEntry> entries = {
      {ThemeMode{ThemeMode::Kind::System, 0}, "System", "Follows your computer's light or dark mode"},
      {ThemeMode{ThemeMode::Kind::Dark, 0}, "Dark", "Always dark"},
      {ThemeMode{ThemeMode::Kind::Light, 0}, "Light", "Always light"},
  };
  auto line = ui::div()
                  .flex_row()
                  .items_center()
                  .justify_end()
                  .gap(look.px(6))
                  .text_size(look.px(12))
                  .pb(ui::rems(1));
  // None of the three cards stands for a gallery theme or the custom one, so in those modes the
  // name of the theme in use is written before the link. In the other modes the line holds the
  // link alone.
  if (theme_.mode.kind == ThemeMode::Kind::Gallery || theme_.mode.kind == ThemeMode::Kind::Custom) {
    std::string name(kCustomLabel);
    if (theme_.mode.kind == ThemeMode::Kind::Gallery) {
      const auto& themes = ::theme::gallery_file().themes;
      // The position is checked against the list before it is used as an index. With 10 themes,
      // position 9 gives the last label, while position 10 falls back to "System" instead of
      // reading past the end.
      name = theme_.mode.gallery < themes.size() ? themes[theme_.mode.gallery].label : std::string("System");
    }
    // A minimum width of 0 together with shrinking lets a long theme name be cut short. The dot
    // and the link are flex_none, so they keep their full width and the link stays readable.
    line = std::move(line)
               .child(ui::div()
                          .id("appearance-theme-name")
                          .min_w(ui::px(0))
                          .flex_shrink()
                          .truncate()
                          .font_medium()
                          .text_color(hsla(c.fg_muted()))
                          .child(ui::text(std::move(name))))
               .child(ui::div().flex_none().text_color(hsla(c.fg_faint())).child(ui::text("\u00b7")));
  }
  // Also a page link to the themes section: it drags as that page and opens in a new tab.
  const PageLocation themes{page_location::AppSettings{AppSettingsSection::appearance_themes}};
  // The target is given twice, once in the click handler and once as the saved page handed to the
  // wrapper. Both must name the same section, or a plain click and a drag would lead to different
  // pages.
  line = std::move(line).child(page_link::make_page_link("appearance-all-themes-link", ui::AnyElement(ui::div()
                                   .id("appearance-all-themes")
                                   .flex_none()
                                   .text_color(hsla(c.fg_faint()))
                                   .cursor_pointer()
                                   .hover(ui::HoverStyle().text_color(hsla(c.fg())))
                                   .whitespace_nowrap()
                                   .child(ui::text("View all themes"))
                                   .on_click([weak](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
                                     (void)weak.update_in(a, w, [](AppSettingsPage& p, ui::Context<AppSettingsPage>& pcx) {
                                       p.emit_open_page_event(PageLocation{page_location::AppSettings{AppSettingsSection::appearance_themes}}, pcx);
                                     });
                                   })), records::SavedPage::from_page_target(themes), "Themes"));
  // The grid is fixed at 3 columns, one for each card, whatever the window width; gallery_columns
  // applies to the Themes page only. The name and link line sits under the grid in the same card.
  auto theme_card = ui::div()
                        .flex_col()
                        .child(ui::div().flex_col().py(ui::rems(1)).child(
                            views::ui::render_theme_card_grid(app, theme_.mode, entries, 3, choose_on(weak), &theme_.custom)))
                        .child(std::move(line));
  std::vector<ui::AnyElement> theme_rows;
  theme_rows.push_back(ui::AnyElement(std::move(theme_card)));
  out.push_back(ui::AnyElement(settings::render_control_row(
      app, "Theme", "The app's colors on this computer. System follows your computer's light or dark mode", true, {},
      ui::AnyElement(views::ui::render_settings_card(app, std::move(theme_rows))))));

  // Interface zoom: the window's own commands step it.
  const int p = theme::ui_zoom_percent(app);
  // The label, both disabled states and the Reset button all use the single reading in p, so they
  // cannot disagree within one render. At 50 the minus button is disabled, at 150 the plus button,
  // and values beyond either end disable the same button.
  auto zoom = ui::div()
                  .flex_row()
                  .items_center()
                  .gap(ui::rems(0.5f))
                  .child(views::ui::new_toolkit_button_static_id("zoom-out").label("\u2212").size(ui::kit::ButtonSize::Small).disabled(p <= 50).on_click(run_command_handler("view.zoom-out")))
                  .child(ui::div()
                             .id("zoom-value")
                             .w(look.px(48))
                             .flex_row()
                             .justify_center()
                             .text_size(look.px(13))
                             .text_color(hsla(c.fg()))
                             .child(ui::text(fmt::format("{}%", p))))
                  .child(views::ui::new_toolkit_button_static_id("zoom-in").label("+").size(ui::kit::ButtonSize::Small).disabled(p >= 150).on_click(run_command_handler("view.zoom-in")));
  // Added only away from the default: at 110 the button is there, at 100 the row ends with the
  // plus button.
  if (p != 100) zoom = std::move(zoom).child(views::ui::new_toolkit_button_static_id("zoom-reset").label("Reset").ghost().size(ui::kit::ButtonSize::Small).on_click(run_command_handler("view.zoom-reset")));
  std::vector<ui::AnyElement> zoom_rows;
  zoom_rows.push_back(ui::AnyElement(
      settings::render_setting_row(app, "Zoom", "From 50% to 150%; 100% is the default", ui::AnyElement(std::move(zoom)), true)));
  out.push_back(ui::AnyElement(settings::render_control_row(
      app, "Interface zoom",
      "The size of everything in this window. Ctrl+= and Ctrl+- step it; a focused terminal zooms its own font instead", false,
      {}, ui::AnyElement(views::ui::render_settings_card(app, std::move(zoom_rows))))));
  (void)window;
  return out;
}

// The handler owns its copy of the command id, so it can outlive the call that made it. It changes
// no zoom itself but sends the command to the window that was clicked. The id is copied into each
// action rather than moved, because the same handler runs again on the next click.
ui::Handler<ui::ClickEvent> AppSettingsPage::run_command_handler(std::string id) {
  return [id = std::move(id)](const ui::ClickEvent&, ui::Window& w, ui::App&) {
    (void)w.dispatch_action(app::RunCommand{id});
  };
}

// Turns each group into a heading with a count above its body, keeping the order given. The groups
// are taken by value because their parts are consumed; an empty list gives an empty result, which
// render_theme_gallery relies on to tell that nothing matched.
std::vector<ui::AnyElement> AppSettingsPage::render_grouped_sections(std::vector<GroupedSection> groups, ui::App& app) {
  const Look look(app);
  std::vector<ui::AnyElement> out;
  out.reserve(groups.size());
  // A mutable reference is needed here: the title and body are moved out below, and a group must
  // not be read after that.
  for (auto& g : groups) {
    std::size_t total = 0;
    // The heading shows one sum for the whole section: item counts of 4 and 7 give "11".
    for (const std::size_t n : g.item_counts) total += n;
    out.emplace_back(ui::div()
                         .flex_col()
                         .gap(ui::rems(0.75f))
                         .child(heading_row(look, std::move(g.title), total))
                         .child(std::move(g.body)));
  }
  return out;
}

// Builds the gallery sections that match the search, adds the Custom card if it matches too, and
// shows a message when neither gave anything. The search text is used in two forms: trimmed as
// typed for the message, and folded for matching.
ui::AnyElement AppSettingsPage::render_theme_gallery(std::string_view search, std::size_t columns,
                                                    ui::Context<AppSettingsPage>& cx) {
  ui::App& app = cx.app();
  const Look look(app);
  const auto& c = look.c();
  auto weak = cx.weak_view();
  // Trimming comes first, so a search made only of spaces counts as empty and still shows the
  // Custom card. The user's capitals are kept here because the message quotes this text.
  const std::string typed(core::trim(search));
  // Folded as the gallery's own texts are, so a capital beyond ASCII finds the Custom card too.
  const std::string query = ::strings::lower_full(typed);
  const auto& gallery = ::theme::gallery_file();
  // Made once and passed to every grid below, the gallery groups and the Custom card alike.
  auto choose = choose_on(weak);

  std::vector<GroupedSection> sections;
  for (const auto& section : group_gallery_themes(gallery, query)) {
    // The body starts as an empty element only to fill the struct; the real one is set after the
    // groups have been added to their column.
    GroupedSection grouped{std::string(section.label), {}, ui::AnyElement(ui::div())};
    auto groups = ui::div().flex_col().gap(ui::rems(1.5f));
    for (const auto& group : section.groups) {
      // Counts the rows left after filtering, so the section heading shows the number of matches
      // and not the size of the whole section.
      grouped.item_counts.push_back(group.rows.size());
      std::vector<ThemeCardEntry> entries;
      // The mode is built from the row's position in the full theme list, not from its place among
      // the results. If only themes 3 and 8 match, the second card still selects theme 8.
      for (const auto& row : group.rows)
        entries.push_back({ThemeMode::of_gallery(row.position), std::string(row.label), std::string(row.description)});
      groups = std::move(groups).child(
          views::app_settings::render_gallery_section(app, group.label, entries, theme_.mode, columns, choose, &theme_.custom));
    }
    grouped.body = ui::AnyElement(std::move(groups));
    sections.push_back(std::move(grouped));
  }
  std::vector<ui::AnyElement> parts = render_grouped_sections(std::move(sections), app);
  // The Custom card is not in the gallery file, so the grouping above never yields it and it needs
  // this test of its own. Both constants are folded in the same way as the query: "CUST" becomes
  // "cust" and is found in "custom", and "own" is found in the description.
  const bool custom_shown = query.empty() || ::strings::lower_full(kCustomLabel).find(query) != std::string::npos ||
                            ::strings::lower_full(kCustomDescription).find(query) != std::string::npos;
  if (custom_shown) {
    // A list of one entry lets the Custom card go through the same grid as the others, so it gets
    // the same column width and selection handling.
    std::vector<ThemeCardEntry> entries = {
        {ThemeMode{ThemeMode::Kind::Custom, 0}, std::string(kCustomLabel), std::string(kCustomDescription)}};
    parts.push_back(ui::AnyElement(ui::div()
                                       .flex_col()
                                       .gap(ui::rems(0.75f))
                                       .child(heading_row(look, std::string(kCustomLabel), std::nullopt))
                                       .child(views::ui::render_theme_card_grid(app, theme_.mode, entries, columns, choose, &theme_.custom))));
  }
  // Reached only when no gallery section matched and the Custom card was left out, which cannot
  // happen with an empty search.
  if (parts.empty())
    return ui::AnyElement(ui::div()
                              .id("themes-no-match")
                              .flex_row()
                              .justify_center()
                              .py(ui::rems(1.5f))
                              .text_size(look.px(13))
                              .text_color(hsla(c.fg_subtle()))
                              .child(ui::text("No theme matches \u201c" + typed + "\u201d")));
  return ui::AnyElement(ui::div().flex_col().gap(look.px(28)).children(std::move(parts)));
}

// Puts the search field and the gallery in one card and adds the color editor as a second block
// while the custom theme is in use. The column count follows the window's current width and the
// filter text is read from the input on each render, so neither is kept as separate state.
std::vector<ui::AnyElement> AppSettingsPage::render_themes(ui::Window& window, ui::Context<AppSettingsPage>& cx) {
  ui::App& app = cx.app();
  const Look look(app);
  const std::size_t columns = gallery_columns(window.viewport_size().width);
  ui::AnyElement list = render_theme_gallery(theme_filter_input_.read(app).text(), columns, cx);
  auto search = ui::render_search_field(app, theme_filter_input_).w(look.px(288)).max_w(ui::relative(1.0f));
  std::vector<ui::AnyElement> card_rows;
  card_rows.push_back(ui::AnyElement(
      ui::div().id("themes-gallery").flex_col().py(ui::rems(1)).gap(ui::rems(1)).child(std::move(search)).child(std::move(list))));
  std::vector<ui::AnyElement> out;
  out.push_back(ui::AnyElement(ui::div().flex_col().pt(look.px(32)).child(views::ui::render_settings_card(app, std::move(card_rows)))));
  // Depends on the mode alone and not on the search: the editor stays in place even when the
  // filter hides the Custom card.
  if (theme_.mode.kind == ThemeMode::Kind::Custom) out.push_back(render_custom_theme(window, cx));
  return out;
}

// Lays out the editor as rows of one card: the base choice, then one row for each color, then the
// reset. Clicks and hovers go back to the page through weak handles; this method only reads
// theme_, open_picker_ and color_pickers_.
ui::AnyElement AppSettingsPage::render_custom_theme(ui::Window&, ui::Context<AppSettingsPage>& cx) {
  ui::App& app = cx.app();
  const Look look(app);
  const auto& c = look.c();
  auto weak = cx.weak_view();
  const bool light = theme_.custom.base == records::ThemeBase::Light;
  // The rows show these resolved colors rather than the stored custom ones directly, so the swatch
  // and the hex text of a row come from the same value.
  const theme::BaseColors colors = theme::resolve_custom_base_colors(theme_.custom.colors, light);
  std::vector<ui::AnyElement> rows;

  // The base travels as the option's text, "0" for dark and "1" for light. The selected index must
  // follow the order of the option list, and the handler turns the text back into a flag, with
  // anything other than "1" read as dark.
  rows.push_back(ui::AnyElement(settings::render_setting_row(
      app, "Base", "Choosing a base starts the preset over from its colors; it also sets the menus and dialogs' mode",
      ui::AnyElement(views::ui::render_segmented_choice(app, "theme-base", {{"0", "Dark"}, {"1", "Light"}}, light ? 1 : 0,
                                                       [weak](bool disabled, const std::string& v, ui::Window& w, ui::App& a) {
                                                         (void)weak.update_in(a, w, [&](AppSettingsPage& p, ui::Context<AppSettingsPage>& pcx) {
                                                           p.on_theme_base_option(disabled, v == "1", pcx);
                                                         });
                                                       })),
      false)));

  // The index i ties together the token, its resolved color, its picker, the element ids and the
  // handlers, so these lists must keep the same order. The second bound protects the
  // color_pickers_ access below: while there are fewer pickers than tokens, the remaining tokens
  // get no row.
  for (std::size_t i = 0; i < theme::kTokenCount && i < color_pickers_.size(); ++i) {
    const auto& token = theme::TOKENS[i];
    const std::string hex = theme::format_hex_color(colors[i]);
    // A single value is compared with each index, so at most one row is open at a time.
    const bool open = open_picker_ == i;
    // The swatch opens the widget kit's picker under the row.
    auto swatch = ui::div()
                      .id(fmt::format("theme-token-{}-swatch", i))
                      .flex_row()
                      .items_center()
                      .gap(look.px(8))
                      .w(look.px(160))
                      .h(look.px(30))
                      .px(look.px(6))
                      .rounded(look.px(8))
                      .border_1()
                      .border_color(hsla(open ? c.accent() : c.line()))
                      .bg(hsla(c.control()))
                      .cursor_pointer()
                      .hover(ui::HoverStyle().border_color(hsla(c.fg_faint())))
                      .child(ui::div().flex_none().size(look.px(18)).rounded(look.px(4)).border_1().border_color(hsla(c.line())).bg(
                          hsla(theme::rgb_to_hsla(colors[i]))))
                      .child(ui::div().font_family("monospace").text_size(look.px(12)).text_color(hsla(c.fg_muted())).child(ui::text(hex)))
                      .on_click([weak, i](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
                        (void)weak.update_in(a, w, [&](AppSettingsPage& p, ui::Context<AppSettingsPage>& pcx) { p.toggle_picker(i, pcx); });
                      });
    // The hover handler sits on the whole body, which also holds the picker when it is open, so
    // moving from the row down into the picker stays within the same element. The index is
    // captured by value because the handlers run after the loop has ended.
    auto body = ui::div()
                    .id(fmt::format("theme-token-{}", i))
                    .flex_col()
                    .on_hover([weak, i](bool entered, ui::Window& w, ui::App& a) {
                      (void)weak.update_in(a, w, [&](AppSettingsPage& p, ui::Context<AppSettingsPage>& pcx) { p.hover_token(i, entered, pcx); });
                    })
                    .child(settings::render_setting_row(app, std::string(token.label), std::string(token.description),
                                                        ui::AnyElement(std::move(swatch)), !open));
    // The picker is the page's own long-lived one, only placed here while its row is open. It sits
    // below the row, aligned to the same side as the swatch.
    if (open)
      body = std::move(body).child(ui::div()
                                       .flex_row()
                                       .justify_end()
                                       .pt(ui::rems(0.25f))
                                       .pb(ui::rems(1))
                                       .border_b(1)
                                       .border_color(hsla(c.line()).scale_alpha(0.6f))
                                       .child(color_pickers_[i]));
    rows.push_back(ui::AnyElement(std::move(body)));
  }

  // The wording follows the current base, but the handler passes no base along:
  // reset_custom_colors works from the page's state at the time of the click.
  rows.push_back(ui::AnyElement(settings::render_setting_row(
      app, "Reset", light ? "Put back the light base's colors" : "Put back the dark base's colors",
      ui::AnyElement(ui::div()
                         .id("theme-reset")
                         .text_size(look.px(12))
                         .text_color(hsla(c.fg_subtle()))
                         .cursor_pointer()
                         .hover(ui::HoverStyle().text_color(hsla(c.fg_muted())))
                         .child(ui::text("Reset colors"))
                         .on_click([weak](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
                           (void)weak.update_in(a, w, [](AppSettingsPage& p, ui::Context<AppSettingsPage>& pcx) { p.reset_custom_colors(pcx); });
                         })),
      true)));
  return ui::AnyElement(settings::render_control_row(app, "Custom theme", "Your own preset: start from a base, then change any color",
                                                     false, {}, ui::AnyElement(views::ui::render_settings_card(app, std::move(rows)))));
}

}  // namespace views::pages::app_settings

namespace views::pages::app_settings {

using order::settings::GalleryGroupRows;
using order::settings::GalleryRow;
using order::settings::GallerySectionRows;

// Walks the full flat theme list for one group and leaves the decision to theme_matches_search,
// which gets the section and group along with the filter. The index i is stored with each match
// because it is what later identifies the theme, so the list must not be filtered or reordered
// before this call.
std::vector<GalleryRow> AppSettingsPage::select_gallery_themes(std::span<const state::theme::GalleryTheme> themes,
                                              const state::theme::GallerySection& section, const state::theme::GalleryGroup& group,
                                              std::string_view filter) {
  std::vector<GalleryRow> out;
  for (std::size_t i = 0; i < themes.size(); ++i) {
    const auto& t = themes[i];
    if (::theme::theme_matches_search(section, group, filter, t))
      out.push_back({i, t.label, t.description});
  }
  return out;
}

// Groups with no matching theme are left out, so the gallery shows no label above an empty grid.
// The remaining groups keep the order of the section. The filter is passed on as it comes, so it
// has to be lowered already.
std::vector<GalleryGroupRows> AppSettingsPage::select_gallery_groups(std::span<const state::theme::GalleryTheme> themes,
                                                    const state::theme::GallerySection& section, std::string_view filter) {
  std::vector<GalleryGroupRows> out;
  for (const auto& g : section.groups) {
    auto rows = select_gallery_themes(themes, section, g, filter);
    if (!rows.empty()) out.push_back({g.label, std::move(rows)});
  }
  return out;
}

// The entry point for the gallery search: it lowers the filter once, and the two helpers reuse
// that text for each section and group. Sections left without groups are dropped in turn. If only
// two themes of one group match, the result is one section with one group of two rows; if nothing
// matches, it is empty.
std::vector<GallerySectionRows> AppSettingsPage::group_gallery_themes(const state::theme::GalleryFile& gallery, std::string_view filter) {
  const std::string f = order::settings::lowered_filter(filter);
  std::vector<GallerySectionRows> out;
  for (const auto& s : gallery.sections) {
    auto groups = select_gallery_groups(gallery.themes, s, f);
    if (!groups.empty()) out.push_back({s.label, std::move(groups)});
  }
  return out;
}

}  // namespace views::pages::app_settings
