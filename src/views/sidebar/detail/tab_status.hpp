#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "records/conversations.hpp"
#include "records/tabs.hpp"
#include "views/model/agents/agent_status.hpp"

namespace views::sidebar {

using state::agent_status::AgentRowState;

// The one status a tab row shows for the agents of its panes: the most urgent; none when no pane
// reports an activity.
std::optional<AgentRowState> summarize_tab_status(const std::vector<records::PaneSummary>& panes,
                                              const std::vector<records::ConversationSummary>& conversations);

}  // namespace views::sidebar
