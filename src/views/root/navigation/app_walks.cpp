/*
 * Walks the conversations once, has the pull request state code build the rows for each, and
 * writes them into a map the caller owns.
 */
#include "views/root/navigation/app_walks.hpp"

#include "views/pages/pull_request/pull_request.hpp"

namespace views::app {

void collect_conversation_pull_requests(const std::vector<records::ConversationSummary>& conversations,
                                        const std::vector<records::PullRequestGroup>& groups,
                                        std::unordered_map<std::string, std::vector<records::PullRequestBadge>>& out) {
  for (const auto& conversation : conversations) {
    // Skipped before the lookup, so no id is added here.
    if (conversation.pull_requests.empty()) continue;
    out.insert_or_assign(conversation.id, state::pull_request::conversation_pr_rows(groups, conversation));
  }
}

}  // namespace views::app
