#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/conversations.hpp"
#include "records/session.hpp"
#include "records/workspaces.hpp"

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

// A group's spaces without the brain spaces, in their order.
std::vector<const records::SpaceSummary*> visible_spaces(const records::GroupListing& group);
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

struct Selection {
  std::optional<std::string> space;  // the space page shown
  std::optional<std::string> tab;    // its active tab
};
// The space is the one shown, or one of its tabs is pinned.
bool is_selected_or_pinned(const records::SpaceSummary& space, const Selection& selection,
                           const std::vector<records::Pin>& pins);
// A folded list keeps a space that is selected or pinned, or that holds a child it keeps.
bool keeps_space(const records::SpaceSummary& space, const Selection& selection, const std::vector<records::Pin>& pins);

// What a folded space still shows: the tabs the user is on or pinned, and the children that
// still show something.
struct CollapsedSpaceRows {
  records::SpaceSummary space;
  std::vector<records::TabSummary> tabs;
  std::vector<CollapsedSpaceRows> children;
  bool keep_branch_row = false;

  // Never empty-handed: a space that keeps nothing gives its record without tabs or children.
  static CollapsedSpaceRows collect(const records::SpaceSummary& space, const Selection& selection,
                                    const std::vector<records::Pin>& pins);
  // The agents the folded row's marker counts: the space's and its children's, less those its kept
  // rows show, each count floored at 0.
  records::AgentCounts hidden_agent_counts(const std::vector<records::ConversationSummary>& conversations) const;
};
// The rows of each space of a folded list that it keeps (`keeps_space`), in order.
std::vector<CollapsedSpaceRows> collect_kept_space_rows(const std::vector<const records::SpaceSummary*>& spaces,
                                                        const Selection& selection,
                                                        const std::vector<records::Pin>& pins);
// What a folded branch row keeps: the active tab of the selected space and the tabs pinned under
// the row's key, in the space's order.
std::vector<records::TabSummary> collect_branch_tabs(const records::SpaceSummary& space, const Selection& selection,
                                                     const std::vector<records::Pin>& pins);
// The agents a branch row showing only `shown` hides: the space's own counts less each pane of
// those tabs that reports an activity (an idle one whose conversation is done and not seen counts
// as done), each count floored at 0.
records::AgentCounts hidden_branch_agents(const records::SpaceSummary& space, const std::vector<records::TabSummary>& shown,
                                          const std::vector<records::ConversationSummary>& conversations);
// The agents of a space and all its children.
records::AgentCounts total_agents(const records::SpaceSummary& space);
// The agents that a kept row shows: every pane of its kept tabs that reports an activity (an idle
// one whose conversation is done and not seen counts as done, as the host counts it), and its
// kept children's.
records::AgentCounts shown_agents(const CollapsedSpaceRows& kept, const std::vector<records::ConversationSummary>& conversations);
// `all` minus `shown`, each count floored at 0.
records::AgentCounts subtract_counts(const records::AgentCounts& all, const records::AgentCounts& shown);

}  // namespace views::sidebar
