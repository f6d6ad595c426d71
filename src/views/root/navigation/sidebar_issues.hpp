#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "state/issue_view/issue_view.hpp"
#include "ui/ui.hpp"

namespace records {
struct SpaceSummary;
}  // namespace records

namespace views {

namespace sidebar {
class Sidebar;
}  // namespace sidebar

namespace app {

// Where a walk over the spaces of some workspaces stands: the workspaces, the next one to list,
// and the spaces of the ones listed still to give, the next at the back.
struct WorkspaceSpaceNames {
  std::span<const std::string> workspace_ids;
  const sidebar::Sidebar* sidebar = nullptr;
  std::size_t workspace = 0;
  std::vector<const records::SpaceSummary*> pending = {};
};
// The next (space id, space name) of the workspaces in order, each workspace's spaces as the
// sidebar lists them (nothing for one it does not show). A space's child spaces follow it, depth
// first: the issues page names the spaces of its groups and filters from these, and an issue in a
// child space would otherwise read as "A space". None after the last.
std::optional<std::pair<std::string, std::string>> next_workspace_space_name(WorkspaceSpaceNames& walk);

}  // namespace app

// While the one-workspace view knows no workspace yet, the pages of what lives in one wait for it:
// none when one is known (or every one is shown); else why the list of them could not be loaded,
// or none inside while it is on its way.
std::optional<std::optional<std::string>> awaited_workspace(const sidebar::Sidebar& sidebar);

// When `page` is an issues page, hands it what the sidebar lists of the scope shown (the
// workspaces, their issues, spaces and, for every workspace, their names) and the scope's issue
// views, and gives true; else false. `scope_key`: the workspace id, or "general" for all.
bool push_sidebar_issues(const ui::AnyView& page, const sidebar::Sidebar& sidebar, const std::optional<std::string>& scope_key,
                         const state::issue_view::IssueViews& views, ui::App& app);

// When `page` is an issue page, hands it the issues, documents and spaces tree the sidebar lists
// (the tree of the issue's workspace when the sidebar shows all of them) and gives true. The
// sidebar notifies on every hover: the lists go over only when they differ from the page's.
bool push_sidebar_issue_context(const ui::AnyView& page, const sidebar::Sidebar& sidebar, ui::App& app);

// When `page` is an issues page, shows `view_id` in it, gives it the keyboard focus and gives true.
bool repoint_issues_page(const ui::AnyView& page, const std::string& view_id, ui::Window& window, ui::App& app);

}  // namespace views
