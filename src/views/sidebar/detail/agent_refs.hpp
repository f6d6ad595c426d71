#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "records/conversations.hpp"
#include "records/running.hpp"
#include "records/tabs.hpp"
#include "views/model/agent_tree/agent_ref.hpp"

// The host's two kinds of running agent in one sequence: every conversation first, in list
// order, then every agent started by hand in a terminal pane.
namespace views::sidebar {

// Borrows its record: the lists it points into must outlive it.
using AgentRef = state::agent_tree::AgentRef;

// Where an agent sits, as the lists that mix conversations and terminal agents order them.
struct AgentRowKey {
  static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
  std::uint32_t tab = kNone;
  bool no_tab = true;  // only a conversation without a tab
  std::uint32_t pane = kNone;
  AgentRef item;

  static AgentRowKey of(const records::ConversationSummary& conversation);
  static AgentRowKey of(const records::ShellAgent& agent);
};
// The agents with a tab first, by tab number, then pane; the others keep their order behind them.
// Equal places keep their order, so a conversation leads a terminal agent on the same pane.
void sort_agent_rows(std::vector<AgentRowKey>& keys);

}  // namespace views::sidebar

namespace state::agent_order {

// One key per conversation, then one per terminal agent, in the order given.
std::vector<views::sidebar::AgentRowKey> build_tab_sort_keys(
    std::span<const records::ConversationSummary* const> conversations,
    std::span<const records::ShellAgent* const> shell_agents);

}  // namespace state::agent_order

namespace views::sidebar {

// The row each row hangs under, by position: the listed agent that opened its tab (the tab's
// creator, else the agent of the tab it was opened from), as the agents board nests them.
std::unordered_map<std::size_t, std::size_t> map_rows_under(
    std::span<const AgentRef> rows, const std::unordered_map<std::string, const records::TabSummary*>& tabs);

// A blocked agent: its key, its title and what it says.
struct BlockedAgentRow {
  std::string key;  // "conversation:" + its id, or "pane:" + its pane id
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
  // The next blocked agent's row, or none once both lists are walked.
  friend std::optional<BlockedAgentRow> next_blocked_agent_row(BlockedAgentRows& walk);

 private:
  const std::vector<records::ConversationSummary>& conversations_;
  const std::vector<records::ShellAgent>& shell_agents_;
  std::size_t next_conversation_ = 0;
  std::size_t next_shell_agent_ = 0;
};
std::optional<BlockedAgentRow> next_blocked_agent_row(BlockedAgentRows& walk);
// The ids of the blocked-agent rows, each once.
std::unordered_set<std::string> collect_blocked_keys(std::span<const BlockedAgentRow> rows);

}  // namespace views::sidebar
