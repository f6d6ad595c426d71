#include "views/sidebar/detail/tab_status.hpp"

#include <algorithm>

namespace views::sidebar {

using records::AgentActivity;
using records::WaitingKind;

bool is_done_unseen(const records::ConversationSummary& c) {
  return c.activity == AgentActivity::Idle && (!c.waiting || c.waiting->kind == WaitingKind::Other) &&
         !c.steps.empty() && std::all_of(c.steps.begin(), c.steps.end(), [](const auto& s) { return s.done; }) &&
         !c.seen;
}

std::optional<RowStatus> summarize_tab_status(const std::vector<records::PaneSummary>& panes,
                                              const std::vector<records::ConversationSummary>& conversations) {
  std::optional<RowStatus> least;
  for (const auto& pane : panes) {
    if (!pane.activity) continue;
    RowStatus status = RowStatus::Idle;
    if (*pane.activity == AgentActivity::Blocked) status = RowStatus::Blocked;
    else if (*pane.activity == AgentActivity::Working) status = RowStatus::Working;
    else if (pane.waiting && pane.waiting->kind == WaitingKind::Queued) status = RowStatus::Queued;
    else if (pane.waiting && pane.waiting->kind == WaitingKind::Background) status = RowStatus::Background;
    else if (pane.conversation_id) {
      auto it = std::find_if(conversations.begin(), conversations.end(),
                             [&](const auto& c) { return c.id == *pane.conversation_id; });
      if (it != conversations.end() && is_done_unseen(*it)) status = RowStatus::DoneUnseen;
    }
    if (!least || status < *least) least = status;
  }
  return least;
}

}  // namespace views::sidebar
