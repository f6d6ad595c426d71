#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "records/conversations.hpp"
#include "records/tabs.hpp"

namespace views::sidebar {

// An agent's status as a row shows it; the smaller, the more urgent. A summary over several agents
// is the least value.
enum class RowStatus : std::uint8_t { Blocked, Working, Queued, Background, DoneUnseen, Idle };

// Idle, not waiting for anything but the user, every step done and not yet seen.
bool is_done_unseen(const records::ConversationSummary& conversation);

// The one status a tab row shows for the agents of its panes: the most urgent; none when no pane
// reports an activity.
std::optional<RowStatus> summarize_tab_status(const std::vector<records::PaneSummary>& panes,
                                              const std::vector<records::ConversationSummary>& conversations);

}  // namespace views::sidebar
