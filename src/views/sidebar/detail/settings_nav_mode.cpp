// The sidebar's settings mode: back to the app, the search field, and the settings pages by
// group or the hits of the search.
#include "views/blocks/ui/input_text.hpp"
#include "views/sidebar/detail/settings_nav_mode.hpp"

#include <algorithm>
#include <array>

#include "core/error.hpp"
#include "core/text.hpp"
#include "views/common/search_input.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/rows.hpp"
#include "views/blocks/entity_icon.hpp"
#include "views/blocks/group_header.hpp"
#include "views/model/settings/jump.hpp"
#include "views/sidebar/detail/icon_images.hpp"
#include "views/sidebar/detail/row_wrapper.hpp"
#include "views/sidebar/settings_nav.hpp"
#include "views/sidebar/sidebar.hpp"

namespace views::sidebar::settings_nav {

using ui::hsla;
using ui::Look;

namespace {

// The settings search, made once: the field, and the highlight back at the top on each change.
SettingsSearch& ensure_search(Sidebar& s, ui::Context<Sidebar>& cx) {
  // The slot is the sidebar's own state, taken by reference so that the move at the end fills it
  // in place. Later renders return here, which is how the typed text and the highlight survive a
  // redraw.
  auto& slot = s.settings_search_state();
  if (slot) return *slot;
  auto search = std::make_shared<SettingsSearch>();
  search->input = cx.app().new_view<ui::kit::InputState>([](ui::Context<ui::kit::InputState>&) {
    ui::kit::InputState state;
    state.placeholder("Search settings");
    return state;
  });
  // The subscription is stored next to the field it listens to, so both are held by the same
  // object for as long as the sidebar keeps it.
  search->input_events = cx.template subscribe<ui::kit::InputChangeEvent>(
      search->input, [](Sidebar& sb, ui::View<ui::kit::InputState>&, const ui::kit::InputChangeEvent&,
                        ui::Context<Sidebar>& scx) {
        // The search is reached through the sidebar that is passed in, not captured: a captured
        // shared pointer would have the object hold itself through its own subscription.
        ui::on_search_input_event(sb.settings_search_state(), scx);
      });
  // The slot is filled only once the field and its subscription are both set, so a non-null slot
  // is a complete search.
  slot = std::move(search);
  return *slot;
}

// The bare frame of a row: the caller adds the icon, the label, the click and how the row
// stretches.
ui::Div nav_row(const Look& look, std::string id) {
  return ui::div()
      .id(std::move(id))
      .h(look.px(28))
      .flex_row()
      .items_center()
      .gap(ui::rems(0.5f))
      .rounded(look.px(6))
      .px(ui::rems(0.5f))
      .text_color(hsla(look.c().fg_subtle()))
      .cursor_pointer()
      .hover(ui::HoverStyle().bg(hsla(look.c().hover())).text_color(hsla(look.c().fg_muted())));
}

// A flex item does not normally shrink below the width of its content, so the zero minimum width
// is what lets a long text be cut instead of pushing its neighbours out of the row.
ui::AnyElement truncated(std::string text) {
  return ui::AnyElement(ui::div().flex_1().min_w(ui::px(0)).child(ui::make_truncated_text(std::move(text))));
}

}  // namespace

// Builds one block per group, the heading first and then the rows. Folding changes only the
// sidebar's section state: the heading's click toggles it, and the next render reads it again to
// decide whether the rows are added.
std::vector<ui::AnyElement> render_group_list(Sidebar& s, const std::optional<PageLocation>& current,
                                              ui::Context<Sidebar>& cx) {
  const Look look(cx.app());
  const auto workspace = s.settings_workspace();
  std::vector<ui::AnyElement> out;
  for (const auto& g : state::settings_nav::group_pages_for_client(state::settings_nav::get_nav(), order::settings::kDesktopClient)) {
    std::string label = g.group->label;
    std::optional<ui::AnyElement> icon;
    // This group takes the workspace's name and icon in place of its own label, so without a
    // settings workspace the whole group is left out, heading included.
    if (g.group->id == "workspace") {
      if (!workspace) continue;
      label = workspace->second;
      icon = entity_icon::render_icon(cx.app(), s.describe_workspace_identity(workspace->first),
                                      look.zoomed(14));
    }
    // The same key must be used to read the fold and to toggle it, or a click would change a flag
    // that nothing here reads. The group "workspace" folds under "settings.workspace", while its
    // element id is "settings-group-workspace".
    const std::string key = "settings." + g.group->id;
    const bool open = s.is_section_open(key);
    auto header = ui::render_section_header(cx.app(), "settings-group-" + g.group->id, std::move(icon), truncated(label), open)
                      .flex_1()
                      .min_w(ui::px(0))
                      .on_click(SidebarClickListener(cx, [key](Sidebar& sb, const ui::ClickEvent&, ui::Window&,
                                                  ui::Context<Sidebar>& scx) { sb.toggle_section(key, scx); }));
    auto block = ui::div()
                     .flex_col()
                     .gap(ui::px(1))
                     .child(ui::div().flex_row().items_center().h(look.px(28)).pr(ui::rems(0.25f)).child(std::move(header)));
    // The gap depends on what has been added so far, not on the group's position: if the first
    // group was skipped, the next one still starts flush at the top.
    if (!out.empty()) block = std::move(block).mt(ui::rems(1.0f));
    if (open) {
      // A page with no location for this workspace yields no row and is passed over, so an open
      // group can show fewer rows than it has pages.
      for (const auto* page : g.pages)
        if (auto row = views::settings_nav::render_row(*page, current, workspace ? std::optional(workspace->first) : std::nullopt, cx))
          block = std::move(block).child(std::move(*row));
    }
    out.emplace_back(std::move(block));
  }
  return out;
}

std::vector<ui::AnyElement> render_search_results(Sidebar& s, const std::vector<SettingsHit>& hits, std::size_t offset,
                                                  std::size_t highlight, ui::Context<Sidebar>& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  const auto workspace = s.settings_workspace();
  std::vector<ui::AnyElement> out;
  for (std::size_t i = 0; i < hits.size(); ++i) {
    const auto& hit = hits[i];
    auto texts = hit_texts(hit, workspace ? std::optional(workspace->second) : std::nullopt);
    // The key's "setting:" or "page:" prefix keeps the ids apart when a setting and a page share
    // an id. The automatic height with a minimum lets the row grow to hold its two lines of text.
    auto row = ui::build_list_row(cx.app(), "settings-found-" + texts.key)
                   .h(ui::auto_length())
                   .min_h(look.px(28))
                   .py(ui::rems(0.25f))
                   .child(ui::make_icon(hit.page->icon, look.zoomed(14), hsla(c.fg_subtle())))
                   .child(ui::div()
                              .flex_1()
                              .min_w(ui::px(0))
                              .flex_col()
                              .child(ui::build_truncated_label(texts.title))
                              .child(ui::div()
                                         .text_size(look.px(11))
                                         .line_height(look.px(14))
                                         .text_color(hsla(c.fg_faint()))
                                         .child(ui::make_truncated_text(texts.detail))))
                   .on_click(SidebarClickListener(cx, [hit](Sidebar& sb, const ui::ClickEvent&, ui::Window&, ui::Context<Sidebar>& scx) {
                     // The hit is captured by value, because the list it came from is local to the
                     // render and gone by the time of a click.
                     sb.open_settings_entry(hit, scx);
                   }));
    // The highlight counts from the start of the whole list. With an offset of 20 and a highlight
    // of 23, the row at i = 3 is lit; a highlight outside the slice lights none.
    if (i + offset == highlight) row = std::move(row).bg(hsla(c.hover())).text_color(hsla(c.fg_muted()));
    out.emplace_back(std::move(row));
  }
  return out;
}

// No location means no settings mode; the check also has to come first, since the alternatives are
// read through the optional.
bool is_settings_mode(const std::optional<PageLocation>& shown) {
  return shown && (std::holds_alternative<page_location::Settings>(*shown) ||
                   std::holds_alternative<page_location::AppSettings>(*shown));
}

// Rows are lit by comparing whole locations for equality, so the themes section has to be swapped
// for the appearance one before the comparison. Any other location passes through unchanged.
std::optional<PageLocation> highlighted_location(const std::optional<PageLocation>& shown) {
  if (!shown) return std::nullopt;
  if (const auto* app = std::get_if<page_location::AppSettings>(&*shown))
    if (app->section == AppSettingsSection::appearance_themes) return PageLocation{page_location::AppSettings{AppSettingsSection::appearance}};
  return shown;
}

// Uses the same location lookup as opening a hit does, so the highlight does not stop on a row
// that leads nowhere. The order of the remaining hits is kept.
std::vector<SettingsHit> keep_openable_hits(std::vector<SettingsHit> hits,
                                               const std::optional<std::string>& workspace_id) {
  std::erase_if(hits, [&](const SettingsHit& h) { return !PageLocation::for_settings_page(h.page->id, workspace_id); });
  return hits;
}

HitTexts hit_texts(const SettingsHit& hit, const std::optional<std::string>& workspace_name) {
  // A workspace group without a known name falls back to its own label. For a setting "Font size"
  // on the page "Appearance" in a group "App", the title is "Font size" and the detail "App ›
  // Appearance"; for the page itself they are "Appearance" and "App".
  const std::string group = hit.group->id == "workspace" && workspace_name ? *workspace_name : hit.group->label;
  if (hit.entry) return {hit.entry->label, group + " \u203a " + hit.page->label, "setting:" + hit.entry->id};
  return {hit.page->label, group, "page:" + hit.page->id};
}

// With 3 hits, down from 2 gives 3 % 3 = 0 and up from 0 gives (0 + 3 - 1) % 3 = 2. Adding the
// count before subtracting keeps the unsigned index from wrapping below zero. An index left over
// from a longer list also lands in range: 5 going down gives 6 % 3 = 0.
std::size_t move_highlight(std::size_t index, std::size_t count, bool down) {
  if (count == 0) return index;
  return down ? (index + 1) % count : (index + count - 1) % count;
}

ui::AnyElement render_settings_mode(Sidebar& s, ui::Window&, ui::Context<Sidebar>& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  // This has to come before the field is built below: the field shows this input, and its key
  // handler treats a missing search as fatal.
  auto& search = ensure_search(s, cx);
  const std::string filter = s.settings_filter_text(cx.app());
  const auto current = highlighted_location(s.shown_location());

  auto list = ui::div()
                  .id("settings-nav-scroll")
                  .mt(ui::rems(1.0f))
                  .flex_1()
                  .min_h(ui::px(0))
                  .flex_col()
                  .overflow_y_scroll()
                  .pl(ui::rems(0.75f))
                  .pr(ui::rems(0.5f))
                  .pb(ui::rems(0.75f));
  // The filter is already trimmed, so a field holding only blanks still shows the groups.
  if (!filter.empty()) {
    const auto hits = s.build_settings_nav(filter);
    // The list can be shorter than when the highlight was last set. A highlight of 4 over 3 hits
    // goes back to 0, and the corrected value is stored, so the key handler starts from the row
    // that is lit.
    if (search.highlight >= hits.size()) search.highlight = 0;
    if (hits.empty())
      list = std::move(list).child(ui::div()
                                       .id("settings-no-match")
                                       .px(ui::rems(0.5f))
                                       .py(ui::rems(0.25f))
                                       .text_size(look.px(13))
                                       .text_color(hsla(c.fg_subtle()))
                                       .child(ui::text("No setting matches \u201c" + filter + "\u201d.")));
    // The whole list is passed, hence the offset of 0. Without hits this adds nothing and the
    // message above stands alone.
    for (auto& row : render_search_results(s, hits, 0, search.highlight, cx)) list = std::move(list).child(std::move(row));
  } else {
    for (auto& group : render_group_list(s, current, cx)) list = std::move(list).child(std::move(group));
  }

  auto back = nav_row(look, "settings-back")
                  .flex_1()
                  .child(ui::make_icon("chevron-left", look.zoomed(14), hsla(c.fg_subtle())))
                  .child(truncated("Back to app"))
                  .on_click(SidebarClickListener(cx, [](Sidebar& sb, const ui::ClickEvent&, ui::Window&, ui::Context<Sidebar>& scx) {
                    sb.leave_settings(scx);
                  }));
  auto field = ui::div()
                   .id("settings-search")
                   .w_full()
                   .flex_row()
                   .items_center()
                   .gap(ui::rems(0.5f))
                   .px(ui::rems(0.5f))
                   .h(look.px(32))
                   .rounded(look.px(6))
                   .border_1()
                   .border_color(hsla(c.line()))
                   .bg(hsla(c.panel()))
                   .capture_key_down(cx.listener([](Sidebar& sb, const ui::KeyDownEvent& e, ui::Window& w,
                                                    ui::Context<Sidebar>& scx) {
                     // The handler sits on the element around the input and runs in the capture
                     // phase, so it sees a key before the input does. Handled keys stop here; the
                     // rest go on and are typed.
                     if (sb.handle_settings_filter_key(e.keystroke.key, w, scx)) w.stop_propagation();
                   }))
                   .child(ui::make_icon("search", look.zoomed(14), hsla(c.fg_faint())))
                   .child(ui::div()
                              .flex_1()
                              .min_w(ui::px(0))
                              .text_size(look.px(13))
                              .child(ui::kit::text_input(search.input).id("settings-search-input").appearance(false)));
  // The back row and the field keep their height while the list takes what is left and scrolls, so
  // both stay in view however long the list is.
  return ui::div()
      .size_full()
      .flex_col()
      .pt(ui::rems(0.75f))
      .text_size(look.px(13))
      .text_color(hsla(c.fg()))
      .child(ui::div().h(look.px(32)).flex_none().flex_row().items_center().px(ui::rems(0.75f)).child(std::move(back)))
      .child(ui::div().mt(ui::rems(0.75f)).px(ui::rems(0.75f)).flex_none().child(std::move(field)))
      .child(std::move(list));
}

// The themes section has no page of its own here and shares the appearance page. A section whose
// page cannot be found is a fatal error, so callers get a reference and have nothing to check.
const state::settings_nav::Page& page_for_section(AppSettingsSection section) {
  const std::string_view id =
      section == AppSettingsSection::appearance_themes ? std::string_view("appearance") : id_of(section);
  const auto* page = state::settings_nav::get_nav().find_page(id);
  if (!page) core::fatal("every app section has its page in settings-nav.json");
  return *page;
}

}  // namespace views::sidebar::settings_nav

namespace views::sidebar {

using settings_nav::SettingsHit;

// The workspace the settings address: the settings page's own, else the one shown; only while listed.
std::optional<std::pair<std::string, std::string>> Sidebar::settings_workspace() const {
  // A settings page for one workspace wins over a different current one. If its id is not listed
  // the result is empty, with no second try at the current workspace. While all workspaces are
  // shown, only a settings page can supply an id.
  std::optional<std::string> id;
  if (selection_)
    if (const auto* settings = std::get_if<page_location::Settings>(&*selection_)) id = settings->workspace;
  if (!id && !all_workspaces_) id = current_workspace_;
  if (!id) return std::nullopt;
  for (const auto& w : workspaces_)
    if (w.id == *id) return std::pair{w.id, w.name};
  return std::nullopt;
}

// Empty before the first settings render, when there is no field yet. The trimmed text is returned
// as a string of its own, so it does not depend on the input's later contents.
std::string Sidebar::settings_filter_text(const ui::App& app) const {
  if (!search_) return {};
  return std::string(core::trim(search_->input.read(app).text()));
}

// Both the render and the key handler get their hits here, so an index into the list means the
// same hit to each of them, as long as the filter and the workspace are the same.
std::vector<SettingsHit> Sidebar::build_settings_nav(const std::string& filter) const {
  const auto workspace = settings_workspace();
  return settings_nav::keep_openable_hits(state::settings_nav::search(state::settings_nav::get_nav(), filter, order::settings::kDesktopClient),
                                          workspace ? std::optional(workspace->first) : std::nullopt);
}

void Sidebar::open_settings_entry(const SettingsHit& entry, ui::Context<Sidebar>& cx) {
  const auto workspace = settings_workspace();
  // The location is worked out again at the time of opening, since the workspace may have changed
  // after the row was drawn. If there is none, nothing is opened and the jump target is left
  // alone.
  auto location = PageLocation::for_settings_page(entry.page->id, workspace ? std::optional(workspace->first) : std::nullopt);
  if (!location) return;
  // Set before the page is opened, so the target is already in place by then. A hit on a page
  // rather than a setting passes none.
  pages::settings::set_jump_target(cx.app(), entry.entry ? std::optional(entry.entry->id) : std::nullopt);
  select_and_open_page(std::move(*location), false, cx);
}

// Up and down move the highlight, enter opens it, escape empties the field or leaves the settings.
bool Sidebar::handle_settings_filter_key(std::string_view key, ui::Window& window, ui::Context<Sidebar>& cx) {
  // The render makes the search before the field that sends these keys exists.
  if (!search_) core::fatal("made above");
  auto& search = *search_;
  const std::string filter = settings_filter_text(cx.app());
  if (key == "up" || key == "down") {
    // Without a filter the groups are on screen and there are no hits to move over, so the empty
    // list leaves the highlight where it is. The key still counts as handled.
    const auto hits = filter.empty() ? std::vector<SettingsHit>{} : build_settings_nav(filter);
    search.highlight = settings_nav::move_highlight(search.highlight, hits.size(), key == "down");
  } else if (key == "enter") {
    // Enter is consumed even with nothing to open, so it does not reach the input.
    if (filter.empty()) return true;
    const auto hits = build_settings_nav(filter);
    // The hits are built afresh and may be fewer than at the last render, so the index is checked
    // before use; with no hits nothing opens.
    if (search.highlight < hits.size()) open_settings_entry(hits[search.highlight], cx);
  } else if (key == "escape") {
    // Blanks alone are no filter: Escape leaves the settings then.
    if (!filter.empty()) {
      ui::deferred_set_input_text("")(cx.app(), search.input, &window);
    } else {
      // Leaving is only announced here, as an event for whoever listens to the sidebar.
      cx.emit(SidebarEvent{sidebar::event::LeaveSettings{}});
    }
  } else {
    // Returning before the notify means ordinary typing asks for no redraw from here, and the
    // false lets the key through to the input.
    return false;
  }
  cx.notify();
  return true;
}

// The highlight is reset before the check for an empty field, so it returns to the top even when
// there is no text to clear. The check uses the untrimmed text, so a field with only blanks is
// emptied too.
void Sidebar::clear_settings_filter(ui::Context<Sidebar>& cx) {
  if (!search_) return;
  search_->highlight = 0;
  if (search_->input.read(cx.app()).text().empty()) return;
  ui::deferred_set_input_text("")(cx.app(), search_->input, nullptr);
}

}  // namespace views::sidebar

namespace views::settings_nav {

std::optional<ui::AnyElement> render_row(const state::settings_nav::Page& entry, const std::optional<PageLocation>& current,
                                         const std::optional<std::string>& target, ui::Context<sidebar::Sidebar>& cx) {
  // The lookup decides whether the page can be shown at all, and the same location then serves
  // both the comparison and the click.
  auto location = PageLocation::for_settings_page(entry.id, target);
  if (!location) return std::nullopt;
  const ui::Look look(cx.app());
  const auto& c = look.c();
  auto row = ui::build_list_row(cx.app(), "settings-" + entry.id);
  // The comparison has to stay ahead of the click handler below, which moves the location into
  // itself.
  if (current && current->equals(*location)) row = std::move(row).bg(ui::hsla(c.hover())).text_color(ui::hsla(c.fg()));
  row = std::move(row)
            .on_click(sidebar::SidebarClickListener(cx, [location = std::move(*location)](sidebar::Sidebar& sb, const ui::ClickEvent&, ui::Window&,
                                                                    ui::Context<sidebar::Sidebar>& scx) {
              sb.select_and_open_page(location, false, scx);
            }))
            .child(ui::make_icon(entry.icon, look.zoomed(14), ui::hsla(c.fg_subtle())))
            .child(ui::div().flex_1().min_w(ui::px(0)).child(ui::make_truncated_text(entry.label)));
  return sidebar::wrap_row_with_target(std::move(row), std::nullopt, cx);
}

}  // namespace views::settings_nav
