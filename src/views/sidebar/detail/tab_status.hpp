#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "records/conversations.hpp"
#include "records/tabs.hpp"
#include "views/model/agent_status/agent_status.hpp"

namespace views::sidebar {

using state::agent_status::AgentRowState;

// The conversations by id, the first of an id where the list holds it twice, as a scan from the
// front finds it. Each row a render shows looks its panes' conversations up here instead of
// scanning the host's whole list once per pane. Borrows the list: it must outlive the index.
class ConversationIndex {
 public:
  ConversationIndex() = default;
  explicit ConversationIndex(const std::vector<records::ConversationSummary>& conversations);
  const records::ConversationSummary* find(std::string_view id) const;

 private:
  std::unordered_map<std::string_view, const records::ConversationSummary*> by_id_;
};

// The one status a tab row shows for the agents of its panes: the most urgent; none when no pane
// reports an activity.
std::optional<AgentRowState> summarize_tab_status(const std::vector<records::PaneSummary>& panes,
                                              const std::vector<records::ConversationSummary>& conversations);
std::optional<AgentRowState> summarize_tab_status(const std::vector<records::PaneSummary>& panes,
                                              const ConversationIndex& conversations);

}  // namespace views::sidebar
