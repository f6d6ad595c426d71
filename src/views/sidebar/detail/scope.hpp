#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "records/workspaces.hpp"

// What the sidebar's background fetches depend on, and its comparable form. A fetch keeps the
// key of the scope it started under and applies its answer only when the sidebar's key is still
// the same: a slow answer for a workspace the user has left never lands in the new one.
namespace views::sidebar {

struct SidebarWorkspaceScope;

// The comparable part of a scope. Names never take part: renaming a workspace leaves the key as
// it was. Absent and empty differ.
struct SidebarScopeKey {
  std::optional<std::string> current_workspace_id;
  std::optional<std::vector<std::string>> workspace_ids;
  std::vector<std::string> other_workspace_ids;

  // The comparable key of a scope: the current id, the pairs' ids (present exactly when there
  // are pairs) and the other ids; the scope is left as it was.
  static SidebarScopeKey from_scope(const SidebarWorkspaceScope& scope);
  bool operator==(const SidebarScopeKey&) const = default;
};

struct SidebarWorkspaceScope {
  // Single-workspace mode: the listed ids other than the current one (all of them without a
  // current id), duplicates kept. All-workspaces mode: empty.
  std::vector<std::string> other_workspace_ids;
  std::optional<std::string> current_workspace_id;
  // All-workspaces mode only: (id, name) of every listed workspace.
  std::optional<std::vector<std::pair<std::string, std::string>>> workspaces;

  // The workspace ids a per-workspace fetch asks about: every pair's in all-workspaces mode, else
  // the current one (none when there is no current workspace).
  std::vector<std::string> fetch_ids() const;
  // The workspace ids of scope pairs, in order.
  static std::vector<std::string> collect_pair_ids(const std::vector<std::pair<std::string, std::string>>& pairs);
  bool operator==(const SidebarWorkspaceScope&) const = default;
};

// The scope of a sidebar in the given state.
SidebarWorkspaceScope collect_workspace_scope(bool all_workspaces,
                                              const std::vector<records::WorkspaceSummary>& workspaces,
                                              const std::vector<std::string>& workspace_ids,
                                              const std::optional<std::string>& current);

}  // namespace views::sidebar
