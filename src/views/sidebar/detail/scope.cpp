#include "views/sidebar/detail/scope.hpp"

#include "views/model/spaces/space_lists.hpp"
#include "views/model/strings/text_lists.hpp"
#include "views/sidebar/sidebar.hpp"

namespace views::sidebar {

std::vector<std::string> SidebarWorkspaceScope::fetch_ids() const {
  if (workspaces) return collect_pair_ids(*workspaces);
  if (current_workspace_id) return {*current_workspace_id};
  return {};
}

SidebarScopeKey SidebarScopeKey::from_scope(const SidebarWorkspaceScope& scope) {
  SidebarScopeKey key;
  key.current_workspace_id = scope.current_workspace_id;
  if (scope.workspaces) key.workspace_ids = ::strings::collect_leading_texts(*scope.workspaces);
  key.other_workspace_ids = scope.other_workspace_ids;
  return key;
}

std::vector<std::string> Sidebar::collect_other_workspace_ids(const std::vector<std::string>& ids,
                                                              const std::optional<std::string>& current) {
  std::vector<std::string> out;
  for (const auto& id : ids)
    if (!current || id != *current) out.push_back(id);
  return out;
}

std::vector<std::pair<std::string, std::string>> Sidebar::collect_workspace_pairs(const std::vector<records::WorkspaceSummary>& workspaces) {
  std::vector<std::pair<std::string, std::string>> pairs;
  pairs.reserve(workspaces.size());
  for (const auto& w : workspaces) pairs.emplace_back(w.id, w.name);
  return pairs;
}

SidebarWorkspaceScope collect_workspace_scope(bool all_workspaces,
                                              const std::vector<records::WorkspaceSummary>& workspaces,
                                              const std::vector<std::string>& workspace_ids,
                                              const std::optional<std::string>& current) {
  SidebarWorkspaceScope scope;
  scope.current_workspace_id = current;
  if (all_workspaces) {
    scope.workspaces = Sidebar::collect_workspace_pairs(workspaces);
  } else {
    scope.other_workspace_ids = Sidebar::collect_other_workspace_ids(workspace_ids, current);
  }
  return scope;
}

std::vector<std::string> SidebarWorkspaceScope::collect_pair_ids(const std::vector<std::pair<std::string, std::string>>& pairs) {
  return ::strings::collect_leading_texts(pairs);
}

}  // namespace views::sidebar
