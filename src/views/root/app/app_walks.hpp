#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "records/conversations.hpp"
#include "records/pipeline.hpp"
#include "records/pulls.hpp"
#include "records/spaces.hpp"
#include "records/workspaces.hpp"
#include "views/notices/notice_stack.hpp"

namespace views::sidebar {
class Sidebar;
}

// What the root view gathers from host records for the pages it builds.
namespace views::app {

// The spaces the sidebar lists, each before its children. For one workspace: the current listing
// when it is that workspace's, else the one the sidebar keeps for it (every workspace's are kept
// while all are shown); none when it keeps none. Without one: every workspace's while all are
// shown, else the current workspace's.
std::vector<records::SpaceSummary> listed_spaces(const sidebar::Sidebar& sidebar, const std::optional<std::string>& workspace);
// Those spaces as one listing, as their trees stand: the groups, then the ungrouped spaces, of each
// listing in turn.
records::SpaceListing listed_space_tree(const sidebar::Sidebar& sidebar, const std::optional<std::string>& workspace);

// The space whose page of pull request `number` to open when a row of `space_id` names it: the
// repository's space whose requests list it, for a worktree's row (`pull_request_space` over the
// sidebar's loaded requests and the space that holds `space_id`).
std::string shown_pull_request_space(const sidebar::Sidebar& sidebar, const std::string& space_id, std::uint32_t number);

// The badges of each conversation's pull requests under its id, for every conversation that
// opened any (looked up among the loaded requests); an entry already under that id is replaced,
// and a conversation that opened none leaves its earlier entry alone.
void collect_conversation_pull_requests(const std::vector<records::ConversationSummary>& conversations,
                                        const std::vector<records::PullRequestGroup>& groups,
                                        records::PullRequestsByConversation& out);

// What the notification pass keeps of the pipeline's integration batches, one per batch in order:
// copies of its id, version, state and agent conversation, to compare with the last pass's.
std::vector<notifications::PipelineWatch> copy_notice_entries(std::span<const records::IntegrationBatch> batches);

}  // namespace views::app
