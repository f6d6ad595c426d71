#include "views/sidebar/detail/tab_status.hpp"

#include <algorithm>

namespace views::sidebar {

std::optional<AgentRowState> summarize_tab_status(const std::vector<records::PaneSummary>& panes,
                                                  const std::vector<records::ConversationSummary>& conversations) {
  std::optional<AgentRowState> least;
  for (const auto& pane : panes) {
    if (!pane.activity) continue;
    const bool done = state::agent_status::is_done_unseen(pane, conversations);
    const AgentRowState status = state::agent_status::classify(*pane.activity, pane.waiting, done);
    // The states run from the most urgent: the tab shows its most urgent pane.
    if (!least || status < *least) least = status;
  }
  return least;
}

}  // namespace views::sidebar
