#pragma once

#include <optional>
#include <string>

#include "state/issue_view/issue_view.hpp"
#include "ui/ui.hpp"

namespace views {

namespace sidebar {
class Sidebar;
}  // namespace sidebar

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
