#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "records/conversations.hpp"
#include "records/session.hpp"
#include "records/workspaces.hpp"
#include "views/model/agent_tree/agent_tree.hpp"

// The decisions behind the spaces list: which spaces a group lists, in which order groups and
// ungrouped spaces follow, what kind of row a space gets, and what a folded group or space still
// shows.
namespace views::sidebar {

// Fold keys: "group.<id>", "space.<id>", and "section.<key>" for a titled section.
std::string group_fold_key(std::string_view group_id);
std::string space_fold_key(std::string_view space_id);
std::string section_fold_key(std::string_view section_key);
// Groups were once called projects: a fold saved as "project.<id>" reads as "group.<id>"; every
// other id stays as it is.
std::string legacy_group_id(std::string_view id);

// Per top-level space, its own id and the ids of every space nested under it at any depth: what
// the request section takes to know which requests' conversations and issues belong to a space.
std::vector<std::unordered_set<std::string>> collect_space_subtree_ids(
    std::span<const records::SpaceSummary* const> top_level);

// No group and no ungrouped space other than a brain space.
bool listing_is_empty(const records::SpaceListing& listing);

struct SpaceRowKind {
  bool single_agent = false;          // a worktree whose one tab holds one agent pane
  bool branch_with_children = false;  // not a worktree, on a branch, with child spaces
  bool branch_leaf = false;           // not a worktree, on a branch, no child spaces
  bool expandable = false;            // has rows of its own under it
  bool operator==(const SpaceRowKind&) const = default;
};
SpaceRowKind classify_space_row(const records::SpaceSummary& space);

// The marks of a folded list: the space page shown with its active tab, and the pinned tabs.
struct Selection {
  std::optional<std::string> space;  // the space page shown
  std::optional<std::string> tab;    // its active tab
};

// What a folded list keeps of a space (`Sidebar::collapsed_space_content`): a copy of it, its kept
// child spaces, the tabs it still lists (the active tab of the space shown and the pinned ones;
// none for a row that stands for its one agent) and `keep_branch_row`, whether its branch row still
// shows: a repository on a branch with child spaces that holds the selection or a pin itself.
struct CollapsedSpaceRows {
  records::SpaceSummary space;
  std::vector<CollapsedSpaceRows> children;
  std::vector<records::TabSummary> tabs;
  bool keep_branch_row = false;
};
// Whether the space's row stands for its one tab: one tab of one pane that runs an agent, in a
// repository on a branch with child spaces or in a worktree without any.
bool stands_for_its_tab(const records::SpaceSummary& space);
// What a folded branch row keeps: the active tab of the selected space and the tabs pinned under
// the row's key, in the space's order.
std::vector<records::TabSummary> collect_branch_tabs(const records::SpaceSummary& space, const Selection& selection,
                                                     const std::vector<records::Pin>& pins);
// The agents of a space and all its children.
records::AgentCounts total_agents(const records::SpaceSummary& space);
// `from` added to `to`, lane by lane.
void add_counts(records::AgentCounts& to, const records::AgentCounts& from);
// `all` minus `shown`, each count floored at 0.
records::AgentCounts subtract_counts(const records::AgentCounts& all, const records::AgentCounts& shown);

}  // namespace views::sidebar
