#include "views/sidebar/sidebar.hpp"

namespace views {

std::vector<order::sidebar::BlockedAgentRow> Sidebar::collect_blocked_agent_rows(
    std::span<const records::ConversationSummary> conversations, std::span<const records::ShellAgent> shell_agents) {
  std::vector<order::sidebar::BlockedAgentRow> rows;
  for (const auto& c : conversations)
    if (c.activity == records::AgentActivity::Blocked)
      rows.push_back({"conversation:" + c.id, c.title, c.summary.value_or("")});
  for (const auto& a : shell_agents)
    if (a.activity == records::AgentActivity::Blocked)
      rows.push_back({"pane:" + a.pane_id, a.tab_name.value_or(a.tool), "In a terminal, tab " + a.location});
  return rows;
}

void Sidebar::sync_blocked_keys(std::span<const order::sidebar::BlockedAgentRow> rows) {
  blocked_keys_.keys = sidebar::collect_blocked_keys(rows);
  blocked_keys_.count = blocked_keys_.keys.size();
  blocked_keys_.filled = true;
}

}  // namespace views
