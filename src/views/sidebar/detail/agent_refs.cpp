#include "views/sidebar/detail/agent_refs.hpp"

namespace views::sidebar {

std::vector<AgentRef> collect_agent_refs(const std::vector<records::ConversationSummary>& conversations,
                                         const std::vector<records::ShellAgent>& shell_agents) {
  std::vector<AgentRef> out;
  out.reserve(conversations.size() + shell_agents.size());
  for (const auto& c : conversations) out.emplace_back(&c);
  for (const auto& a : shell_agents) out.emplace_back(&a);
  return out;
}

std::optional<BlockedAgentRow> BlockedAgentRows::next_blocked_agent_row() {
  while (next_conversation_ < conversations_.size()) {
    const auto& c = conversations_[next_conversation_++];
    if (c.activity != records::AgentActivity::Blocked) continue;
    return BlockedAgentRow{"conversation:" + c.id, c.title, c.summary};
  }
  while (next_shell_agent_ < shell_agents_.size()) {
    const auto& a = shell_agents_[next_shell_agent_++];
    if (a.activity != records::AgentActivity::Blocked) continue;
    return BlockedAgentRow{"pane:" + a.pane_id, a.title ? *a.title : a.tool, "In a terminal, tab " + a.location};
  }
  return std::nullopt;
}

std::vector<BlockedAgentRow> collect_blocked_agent_rows(const std::vector<records::ConversationSummary>& conversations,
                                                        const std::vector<records::ShellAgent>& shell_agents) {
  std::vector<BlockedAgentRow> out;
  BlockedAgentRows rows(conversations, shell_agents);
  while (auto row = rows.next_blocked_agent_row()) out.push_back(std::move(*row));
  return out;
}

}  // namespace views::sidebar
