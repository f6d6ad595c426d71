#pragma once

#include <span>
#include <variant>
#include <vector>

#include "records/conversations.hpp"
#include "records/running.hpp"

namespace state::agent_tree {

// One running agent of a space: a conversation or a terminal agent.
// Borrows its record: the lists it points into must outlive it.
struct AgentRef : std::variant<const records::ConversationSummary*, const records::ShellAgent*> {
  using variant::variant;

  // The conversations, then the terminal agents, in tab order: those with a tab by tab number,
  // then pane; conversations without a tab last, in their order. The sort is stable, so a
  // conversation leads a terminal agent on the same pane.
  static std::vector<AgentRef> order_by_tab(std::span<const records::ConversationSummary* const> conversations,
                                            std::span<const records::ShellAgent* const> shell_agents);
};

}  // namespace state::agent_tree
