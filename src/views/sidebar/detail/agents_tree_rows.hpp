#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "records/conversations.hpp"
#include "records/running.hpp"
#include "ui/ui.hpp"
#include "views/blocks/lazy_list.hpp"
#include "views/model/agent_tree/agent_tree.hpp"
#include "views/sidebar/sidebar.hpp"

// The sidebar's agent tree as rows: each agent's row with the agents it started indented below it,
// and the agents of one branch under a folding header that counts them.
namespace views::sidebar::agents {

// The rows of the two kinds of agent, each given the agent and the label it shows; what else a row
// needs the builders hold.
struct AgentTreeRowBuilders {
  std::function<ui::AnyElement(const records::ConversationSummary&, std::string label)> conversation;
  std::function<ui::AnyElement(const records::ShellAgent&, std::string label)> shell_agent;
};
using AgentLabel = std::function<std::string(std::size_t entry)>;

// What a node is known by from one render to the next: "agents.branch." + its space id for a
// branch, else its agent's row id ("conversation." + id, "shell-agent." + pane id). An entry
// outside `entries` ends the program.
std::string agent_node_key(const state::agent_tree::AgentTreeNode& node, std::span<const state::agent_tree::AgentRef> entries);

}  // namespace views::sidebar::agents

namespace views::sidebar {

// Appends one element per node, in node order. An agent node shows its own label when it has one,
// else `label_of` its entry; a branch node (a child space's agents) folds under the key
// "agents.branch." + its space id, with the "branch" icon, its name and the number of agents below
// it. An entry outside `entries` ends the program. With `lazy`, the nodes far out of sight (with
// all below them) are not built: they stand in as empty boxes of their height, so that a host
// listing a hundred thousand agents costs the rows in sight. `keys`, when given, are the nodes'
// keys (`agents::agent_node_key`) made already, one per node; another number of them ends the program.
void render_agent_tree_rows(std::span<const state::agent_tree::AgentTreeNode> nodes, Sidebar& s,
                            ui::Context<Sidebar>& cx, std::span<const state::agent_tree::AgentRef> entries,
                            const agents::AgentLabel& label_of, const agents::AgentTreeRowBuilders& rows,
                            std::vector<ui::AnyElement>& out, ui::LazyPass* lazy = nullptr,
                            std::span<const std::string> keys = {});

// What the sidebar keeps of an ordering of its agents for the next one: each ordered row's agent
// (a conversation's id, a terminal agent's pane id) with the status it was ordered under, in row
// order, appended to `out`. A row whose index is outside `agents` ends the program.
void collect_remembered_order(std::span<const state::agent_order::OrderedAgent> order,
                              std::span<const state::agent_tree::AgentRef> agents,
                              std::vector<state::agent_order::AgentOrderSlot>& out);

}  // namespace views::sidebar
