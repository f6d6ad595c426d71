#include "state/session.hpp"

#include <map>

#include "state/store.hpp"

namespace state {

Session Session::load(const std::filesystem::path& path) {
  return store::load_or_default<Session>(path);
}

std::string Session::to_text() const {
  json::Writer w(json::Writer::Style::Indented);
  w.begin_object();
  json::write_member(w, "workspace", workspace);
  json::write_member(w, "pages", pages);
  json::write_member(w, "folds", folds);
  if (!issue_views.empty()) {
    const std::map<std::string, issue_view::IssueViews> by_workspace(issue_views.begin(), issue_views.end());
    issue_view::write_issue_views_member(w, "issue_views", by_workspace);
  }
  if (!muted_agents.empty()) json::write_member(w, "muted_agents", muted_agents);
  if (!closed_tabs.empty()) json::write_member(w, "closed_tabs", closed_tabs);
  if (app_tabs.has_content()) json::write_member(w, "app_tabs", app_tabs);
  w.end_object();
  return w.take();
}

core::Result<void> Session::save_to(const std::filesystem::path& path) const {
  return store::save_text(path, to_text());
}

issue_view::IssueViews Session::issue_views_of(std::string_view workspace_id) const {
  auto it = issue_views.find(std::string(workspace_id));
  if (it == issue_views.end()) return {};
  return it->second;
}

void Session::set_issue_views(std::string_view workspace_id, const issue_view::IssueViews& views) {
  issue_views.insert_or_assign(std::string(workspace_id), views);
}

bool Session::set_workspace_page(std::string_view workspace_id, records::SavedPage page) {
  std::string id(workspace_id);
  const bool same_workspace = workspace == id;
  auto it = pages.find(id);
  const bool same_page = it != pages.end() && it->second == page;
  workspace = id;
  pages.insert_or_assign(std::move(id), std::move(page));
  return !(same_workspace && same_page);
}

}  // namespace state
