// What the sidebar's rows and small buttons do when clicked: each is one short step that folds
// something, opens a page or a space, or opens a menu below its button.
#include "theme/theme.hpp"
#include "views/blocks/icons.hpp"
#include "views/sidebar/detail/documents_render.hpp"
#include "views/sidebar/detail/render_parts.hpp"
#include "views/sidebar/sidebar.hpp"

namespace views::sidebar {

// Takes the key that tree_row_state returned, not the row's plain one: for a row folded by default
// the two differ by the "open:" prefix, and the row's state is read under the longer key.
void Sidebar::toggle_tree_row(const std::string& key, ui::Context<Sidebar>& cx) { toggle_collapse_key(key, cx); }

void Sidebar::toggle_row_from_caret(const std::string& key, ui::Window& window, ui::Context<Sidebar>& cx) {
  // The caret sits on its row, whose own click would open or fold it a second time.
  window.stop_propagation();
  toggle_tree_row(key, cx);
}

// One set, collapsed_, serves both kinds of row by holding just the departures from the default. A
// row open by default is listed when folded; a row folded by default is listed when open, under a
// prefixed key. So "pulls.pr.7" with open_by_default false is looked up as "open:pulls.pr.7", and
// an untouched row needs no entry.
Sidebar::RowState Sidebar::tree_row_state(std::string key, bool open_by_default) const {
  if (open_by_default) {
    // Looked up before the return moves key away.
    const bool open = !collapsed_.contains(key);
    return {std::move(key), open};
  }
  std::string stored = "open:" + key;
  const bool open = collapsed_.contains(stored);
  return {std::move(stored), open};
}

ui::Div Sidebar::expand_caret(std::string key, bool open, ui::Context<Sidebar>& cx) {
  // The id copies key before the click handler's capture moves it out, since the calls of a chain
  // run from left to right.
  return ui::div()
      .id("caret." + key)
      .flex_none()
      .cursor_pointer()
      .child(ui::make_caret_icon(cx.app(), open))
      .on_click(SidebarClickListener(cx, [key = std::move(key)](Sidebar& sb, const ui::ClickEvent&, ui::Window& w,
                                                   ui::Context<Sidebar>& scx) { sb.toggle_row_from_caret(key, w, scx); }));
}

// The menu gets a weak view, so an open menu does not keep the sidebar alive.
void Sidebar::open_new_document_menu_below(const std::string& workspace_id, const ui::Bounds& button,
                                           ui::Window& window, ui::Context<Sidebar>& cx) {
  open_create_menu_below(build_new_document_menu(workspace_id, std::nullopt, cx.weak_view()), button, window, cx);
}

void Sidebar::open_top_create_menu(const ui::Bounds& button, ui::Window& window, ui::Context<Sidebar>& cx) {
  open_create_menu_below(SidebarRender::header_create_menu(*this, cx), button, window, cx);
}

void Sidebar::open_brain_create_menu(const ui::Bounds& button, ui::Window& window,
                                     ui::Context<Sidebar>& cx) {
  open_create_menu_below(add_create_entries(cx.weak_view()), button, window, cx);
}

// The key picks the entries; placing the menu is left to open_create_menu_below, as for the other
// create buttons.
void Sidebar::open_section_create_menu(const std::string& key, const ui::Bounds& button, ui::Window& window, ui::Context<Sidebar>& cx) {
  open_create_menu_below(build_section_menu(key, cx), button, window, cx);
}

// A null pane means the tab as a whole; open_pane_row takes the same path with a pane.
void Sidebar::open_tab_row(const records::TabSummary& tab, ui::Context<Sidebar>& cx) { open_space_by_id(tab, nullptr, cx); }

void Sidebar::open_pane_row(const records::TabSummary& tab, const records::PaneSummary& pane, ui::Context<Sidebar>& cx) {
  open_space_by_id(tab, &pane, cx);
}

void Sidebar::open_space_row(const records::SpaceSummary& space, std::optional<std::string> tab,
                             std::optional<std::string> pane, std::optional<std::string> conversation,
                             ui::Context<Sidebar>& cx) {
  click_space_row(space, std::move(tab), std::move(pane), std::move(conversation), cx);
}

// Marks the space as selected here and drops the active tab and pane, which may belong to another
// space, before the event goes out. The event names no tab, pane or conversation either.
void Sidebar::open_group_space(const records::SpaceSummary& space, ui::Context<Sidebar>& cx) {
  selection_ = page_location::Space{space.id};
  active_tab_.reset();
  active_pane_.reset();
  cx.emit(SidebarEvent{sidebar::event::OpenSpace{space, std::nullopt, std::nullopt, std::nullopt, true}});
  cx.notify();
}

void Sidebar::keep_or_adopt_draft_space(const std::string& space_id, bool existing, ui::Window& window,
                                        ui::Context<Sidebar>& cx) {
  // Stopped before either branch runs, so that the button's click does not also reach the row
  // around it.
  window.stop_propagation();
  if (existing)
    adopt_draft_into_existing(space_id, window, cx);
  else
    keep_draft_folder(space_id, window, cx);
}

// Clears new_tab_armed_at_ before opening, and opens in the current tab.
void Sidebar::open_pinned_dashboard(std::string dashboard_id, ui::Context<Sidebar>& cx) {
  new_tab_armed_at_.reset();
  select_and_open_page(page_location::Dashboard{std::move(dashboard_id)}, false, cx);
}

void Sidebar::open_home_page(bool new_tab, ui::Context<Sidebar>& cx) {
  select_and_open_page(page_location::Home{}, new_tab, cx);
}

void Sidebar::open_graph_page(bool new_tab, ui::Context<Sidebar>& cx) {
  select_and_open_page(page_location::Graph{}, new_tab, cx);
}

void Sidebar::open_active_issues(bool new_tab, ui::Context<Sidebar>& cx) {
  select_and_open_page(page_location::Issues{"active"}, new_tab, cx);
}

void Sidebar::open_pipeline_page(bool new_tab, ui::Context<Sidebar>& cx) {
  select_and_open_page(page_location::Pipeline{}, new_tab, cx);
}

void Sidebar::open_conversations_list(bool new_tab, ui::Context<Sidebar>& cx) {
  select_and_open_page(page_location::List{ListingKind::conversations}, new_tab, cx);
}

void Sidebar::open_documents_list(bool new_tab, ui::Context<Sidebar>& cx) {
  select_and_open_page(page_location::List{ListingKind::documents}, new_tab, cx);
}

// Has no new_tab choice: the left click of a page row lands here, and a new tab is reached through
// the row's target instead.
void Sidebar::open_list_page(ListingKind kind, ui::Context<Sidebar>& cx) {
  select_and_open_page(page_location::List{kind}, false, cx);
}

void Sidebar::open_app_settings(bool new_tab, ui::Context<Sidebar>& cx) {
  select_and_open_page(page_location::AppSettings{AppSettingsSection::general}, new_tab, cx);
}

// Rows under a pull request pass the issue's identifier here, the same value their new-tab target
// carries.
void Sidebar::open_issue_row(const std::string& issue_id, ui::Context<Sidebar>& cx) {
  select_and_open_page(page_location::Issue{issue_id}, false, cx);
}

// Works through a window action and needs no sidebar instance. An empty target still opens the
// checks of the request, just without naming a run.
void Sidebar::open_failing_check(const std::string& space_id, std::uint32_t number,
                                 std::optional<app::CheckTarget> target, ui::Window& window) {
  (void)window.dispatch_action(app::OpenChecks{space_id, number, target});
}

// Changes nothing in the sidebar itself; whoever listens to the event does the leaving.
void Sidebar::leave_settings(ui::Context<Sidebar>& cx) { cx.emit(SidebarEvent{sidebar::event::LeaveSettings{}}); }

void Sidebar::toggle_palette(ui::Context<Sidebar>& cx) { cx.emit(SidebarEvent{sidebar::event::TogglePalette{}}); }

// The visitor appends copies to the caller's vector and holds it by reference, so it must not
// outlive that vector. Tabs already there stay.
Sidebar::SpaceVisitor Sidebar::copy_space_tabs(std::vector<records::TabSummary>& tabs) {
  return [&tabs](const records::SpaceSummary& s) {
    tabs.reserve(tabs.size() + s.tabs.size());
    tabs.insert(tabs.end(), s.tabs.begin(), s.tabs.end());
    return true;
  };
}

// Holds this as well as the vector, so both must outlive the visitor.
Sidebar::SpaceVisitor Sidebar::collect_space_entries(
    std::vector<std::pair<std::string, entity_icon::EntityIconEntry>>& entries) const {
  return [this, &entries](const records::SpaceSummary& s) {
    entries.emplace_back(s.id, describe_space_identity(s));
    return true;
  };
}

Sidebar::SpaceVisitor Sidebar::collect_custom_icon_refs(std::vector<sidebar::IconImageJob>& out) {
  return [&out](const records::SpaceSummary& s) {
    // A space without a custom image yields no reference and adds no job.
    if (auto ref = sidebar::pick_icon_image_ref(s.icon, s.appearance)) out.push_back({s.id, std::move(*ref)});
    return true;
  };
}

}  // namespace views::sidebar
