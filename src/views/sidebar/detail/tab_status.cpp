#include "views/sidebar/detail/tab_status.hpp"

#include <algorithm>

namespace views::sidebar {

ConversationIndex::ConversationIndex(const std::vector<records::ConversationSummary>& conversations) {
  by_id_.reserve(conversations.size());
  for (const auto& c : conversations) by_id_.try_emplace(c.id, &c);
}

const records::ConversationSummary* ConversationIndex::find(std::string_view id) const {
  const auto it = by_id_.find(id);
  return it == by_id_.end() ? nullptr : it->second;
}

std::optional<AgentRowState> summarize_tab_status(const std::vector<records::PaneSummary>& panes,
                                                  const std::vector<records::ConversationSummary>& conversations) {
  return summarize_tab_status(panes, ConversationIndex(conversations));
}

std::optional<AgentRowState> summarize_tab_status(const std::vector<records::PaneSummary>& panes,
                                                  const ConversationIndex& conversations) {
  std::optional<AgentRowState> least;
  for (const auto& pane : panes) {
    if (!pane.activity) continue;
    const auto* conversation = pane.conversation_id ? conversations.find(*pane.conversation_id) : nullptr;
    const bool done = conversation && state::agent_status::is_done_unseen(*conversation);
    const AgentRowState status = state::agent_status::classify(*pane.activity, pane.waiting, done);
    // The states run from the most urgent: the tab shows its most urgent pane.
    if (!least || status < *least) least = status;
  }
  return least;
}

}  // namespace views::sidebar
