#pragma once

#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "records/conversations.hpp"
#include "records/running.hpp"
#include "views/sidebar/detail/agent_refs.hpp"

// The agents' statuses as the sidebar last saw them, refreshed after every fetch: what changed
// since the previous look (nothing on the first).
namespace views::sidebar {

// "conversation:" + id or "pane:" + pane id, and the agent's activity.
using StatusItem = std::pair<std::string, records::AgentActivity>;

struct StatusSnapshot {
  std::map<std::string, records::AgentActivity> statuses;
  bool taken = false;
};

// Records `items` as the new snapshot and gives those that are new or changed since the last
// one, in the given order; nothing on the first call.
std::vector<StatusItem> diff_status_snapshot(StatusSnapshot& snapshot, const std::vector<StatusItem>& items);

// The agents of the spaces the sidebar shows: conversations whose terminal is open, and terminal
// agents, each list in the order the host gave it.
struct AgentEntries {
  std::vector<records::ConversationSummary> conversations;
  std::vector<records::ShellAgent> shell_agents;
};

// The entries' statuses: the conversations, then the terminal agents.
std::vector<StatusItem> collect_status_items(const AgentEntries& entries);
// The statuses of the agents referred to, in their order.
std::vector<StatusItem> collect_status_items(std::span<const AgentRef> agents);

}  // namespace views::sidebar
