#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "records/conversations.hpp"
#include "records/running.hpp"

// The host's two kinds of running agent in one sequence: every conversation first, in list
// order, then every agent started by hand in a terminal pane.
namespace views::sidebar {

// Borrows its record: the lists it points into must outlive it.
using AgentRef = std::variant<const records::ConversationSummary*, const records::ShellAgent*>;

// One reference per conversation, then one per terminal agent; nothing skipped, nothing copied.
std::vector<AgentRef> collect_agent_refs(const std::vector<records::ConversationSummary>& conversations,
                                         const std::vector<records::ShellAgent>& shell_agents);

// A blocked agent: "conversation:" + id or "pane:" + pane id, its title and what it says.
struct BlockedAgentRow {
  std::string id;
  std::string title;
  std::optional<std::string> detail;
  bool operator==(const BlockedAgentRow&) const = default;
};

// Walks the blocked conversations, then the blocked terminal agents; ends and stays ended. It
// borrows both lists, which must outlive it.
class BlockedAgentRows {
 public:
  BlockedAgentRows(const std::vector<records::ConversationSummary>& conversations,
                   const std::vector<records::ShellAgent>& shell_agents)
      : conversations_(conversations), shell_agents_(shell_agents) {}
  BlockedAgentRows(std::vector<records::ConversationSummary>&&, const std::vector<records::ShellAgent>&) = delete;
  BlockedAgentRows(const std::vector<records::ConversationSummary>&, std::vector<records::ShellAgent>&&) = delete;
  std::optional<BlockedAgentRow> next_blocked_agent_row();

 private:
  const std::vector<records::ConversationSummary>& conversations_;
  const std::vector<records::ShellAgent>& shell_agents_;
  std::size_t next_conversation_ = 0;
  std::size_t next_shell_agent_ = 0;
};

// The whole walk: what the sidebar compares with its last refresh to find newly blocked agents.
std::vector<BlockedAgentRow> collect_blocked_agent_rows(const std::vector<records::ConversationSummary>& conversations,
                                                        const std::vector<records::ShellAgent>& shell_agents);

}  // namespace views::sidebar
