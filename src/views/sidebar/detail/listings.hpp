#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/workspaces.hpp"

// The sidebar's (workspace id, space listing) entries as the spaces list and the render walk them.
// References borrow from the sidebar's lists and must not outlive them.
namespace views::sidebar {

using WorkspaceListing = std::pair<std::string, records::SpaceListing>;

std::vector<const records::SpaceListing*> collect_space_listings(const std::vector<WorkspaceListing>& entries);
// The listings on screen: every workspace's in all-workspaces mode, else the current one's (none
// before it has loaded).
std::vector<const records::SpaceListing*> shown_listings(const std::optional<records::SpaceListing>& current,
                                                         const std::vector<WorkspaceListing>& all, bool all_mode);
std::vector<std::pair<std::string, const records::SpaceListing*>> pair_workspace_listings(
    const std::vector<WorkspaceListing>& entries);
// The current workspace's pair first (when both its id and its listing are there), then the others.
std::vector<std::pair<std::string_view, const records::SpaceListing*>> borrow_workspace_listings(
    const std::optional<std::string>& current_id, const std::optional<records::SpaceListing>& current,
    const std::vector<WorkspaceListing>& others);

// What stands for a draft space the host has just started until a listing brings its own record:
// "New space", a folder with no path yet, the one tab it was started with, no children, no
// appearance, a draft of no existing space.
records::SpaceSummary draft_placeholder(const records::DraftStarted& started);

// The collapse key of a workspace's header in the all-workspaces listing.
std::string workspace_collapse_key(std::string_view workspace_id);

}  // namespace views::sidebar
