#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "records/conversations.hpp"
#include "records/pulls.hpp"
#include "records/spaces.hpp"

// What the root view gathers from host records for the pages it builds.
namespace views::app {

// The badges of each conversation's pull requests under its id, for every conversation that
// opened any (looked up among the loaded requests); an entry already under that id is replaced,
// and a conversation that opened none leaves its earlier entry alone.
void collect_conversation_pull_requests(const std::vector<records::ConversationSummary>& conversations,
                                        const std::vector<records::PullRequestGroup>& groups,
                                        std::unordered_map<std::string, std::vector<records::PullRequestBadge>>& out);

}  // namespace views::app
