#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "records/conversations.hpp"
#include "records/issues.hpp"
#include "records/running.hpp"
#include "records/tabs.hpp"
#include "records/workspaces.hpp"

// Walks over host records that several views share: ids in a space tree, the rank of a tab's
// panes, and the first pull-request link of a run of issues.
namespace records {

// Whether the space or any space below it has exactly that id; depth first, a space before its
// children, stopping at the first match.
bool has_id_in_tree(const SpaceSummary& space, std::string_view id);

// The id of every tab of every space of the trees, each space before its children.
void insert_tree_tab_ids(std::span<const SpaceSummary> trees, std::set<std::string>& ids);
// The ids of the first run's tabs, then of every listed space's own tabs, then of the last run's.
void insert_tab_ids(std::span<const TabSummary> first, std::span<const SpaceSummary> spaces,
                    std::span<const TabSummary> last, std::set<std::string>& ids);

// A conversation that has finished: idle, with steps that are all done, and nothing asked of the
// user.
bool conversation_done(const ConversationSummary& conversation);
// The most urgent rank among the panes and `start`, 0 first: blocked 0, working 1, queued 2, in the
// background 3, idle with its conversation done and not yet seen 4, any other idle pane 5; a pane
// without an activity is passed over.
std::uint8_t lowest_pane_rank(std::span<const PaneSummary> panes, std::span<const ConversationSummary> conversations,
                              std::uint8_t start);
// The same ranks with the caller's test of "done and not seen" for an idle pane that waits for
// nothing: a view that keeps its conversations indexed, or words "done" its own way, ranks by it.
std::uint8_t lowest_pane_rank(std::span<const PaneSummary> panes,
                              const std::function<bool(const PaneSummary&)>& done_not_seen, std::uint8_t start);

// The first pull-request link among the links of the issues, in the order given.
std::optional<IssueLink::Pr> next_pr_link(std::span<const IssueEntry> first, std::span<const IssueEntry> middle,
                                          std::span<const IssueEntry> last);

}  // namespace records
