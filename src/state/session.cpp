/*
 * Moves the session between its file and memory and answers questions about single workspaces.
 * Loading and saving go through the store, and saving writes exactly the text that the serializer
 * builds. The setters change memory only, so a change lasts only once the caller saves it.
 */
#include "state/session.hpp"

#include <map>

#include "state/store.hpp"

namespace state {

Session Session::load(const std::filesystem::path& path) {
  return store::load_or_default<Session>(path);
}

// Workspace, pages and folds are handed to the writer even when empty; the later members are left
// out when they hold nothing, and reading then gives their defaults. The writer helpers must run
// between begin_object and end_object, since each adds a member to the open object.
std::string Session::to_text() const {
  json::Writer w(json::Writer::Style::Indented);
  w.begin_object();
  json::write_member(w, "workspace", workspace);
  json::write_member(w, "pages", pages);
  json::write_member(w, "folds", folds);
  if (!issue_views.empty()) write_issue_views_member(w, issue_views);
  if (!muted_agents.empty()) write_muted_agents_member(w, muted_agents);
  if (!closed_tabs.empty()) write_closed_tabs_member(w, closed_tabs);
  if (app_tabs.has_content()) write_app_tabs_member(w, app_tabs);
  w.end_object();
  return w.take();
}

void Session::write_closed_tabs_member(json::Writer& w, const std::vector<records::ClosedEntry>& entries) {
  json::write_member(w, "closed_tabs", entries);
}

void Session::write_app_tabs_member(json::Writer& w, const AppTabs& tabs) { json::write_member(w, "app_tabs", tabs); }

// The sorted map is a temporary copy, made on each save.
void Session::write_issue_views_member(json::Writer& w,
                                       const std::unordered_map<std::string, issue_view::IssueViews>& views) {
  // Written by workspace id, so the file does not change with the map's order.
  const std::map<std::string, issue_view::IssueViews> by_workspace(views.begin(), views.end());
  issue_view::write_issue_views_member(w, "issue_views", by_workspace);
}

void Session::write_muted_agents_member(json::Writer& w, const std::unordered_set<std::string>& agents) {
  json::write_member(w, "muted_agents", agents);
}

core::Result<void> Session::save_to(const std::filesystem::path& path) const {
  return store::save_text(path, to_text());
}

// Returns a copy, so changing it has no effect until it is passed to set_issue_views. The lookup
// does not insert an entry for an unknown workspace.
issue_view::IssueViews Session::issue_views_of(std::string_view workspace_id) const {
  auto it = issue_views.find(std::string(workspace_id));
  if (it == issue_views.end()) return {};
  return it->second;
}

void Session::set_issue_views(std::string_view workspace_id, const issue_view::IssueViews& views) {
  issue_views.insert_or_assign(std::string(workspace_id), views);
}

// Both comparisons have to come before the assignments, or they would compare the new values with
// themselves. A first visit counts as a change, because an unset workspace equals no id and a
// missing page equals no page.
bool Session::set_workspace_page(std::string_view workspace_id, records::SavedPage page) {
  std::string id(workspace_id);
  const bool same_workspace = workspace == id;
  auto it = pages.find(id);
  const bool same_page = it != pages.end() && it->second == page;
  workspace = id;
  // The id is moved from here, so this has to stay after its last other use.
  pages.insert_or_assign(std::move(id), std::move(page));
  return !(same_workspace && same_page);
}

}  // namespace state
