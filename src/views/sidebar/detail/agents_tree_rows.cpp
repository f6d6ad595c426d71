/*
 * Turns a tree of agent nodes into UI elements, and records an ordering of agents as slots. An
 * agent node carries only an index into `entries`, so the tree and the list it was built from must
 * be passed together. `render_agent_tree_rows` calls itself for a node's children and puts the
 * result inside the parent's element. The recursive call passes no `LazyPass`, so a top-level node
 * is built or skipped together with all below it.
 */
#include "views/sidebar/detail/agents_tree_rows.hpp"

#include <type_traits>
#include <utility>
#include <variant>

#include "core/error.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/rows.hpp"
#include "views/sidebar/detail/agents_maps.hpp"
#include "views/sidebar/detail/collapsible_section.hpp"

namespace views::sidebar::agents {

using state::agent_tree::AgentTreeNode;

std::string agent_node_key(const AgentTreeNode& node, std::span<const state::agent_tree::AgentRef> entries) {
  // A branch returns before `index` is read: its space id alone makes the key.
  if (node.kind == AgentTreeNode::Kind::Space) return "agents.branch." + node.space_id;
  if (node.index >= entries.size()) core::fatal("agent tree entry out of range");
  // The prefix keeps equal ids of different kinds apart: pane id "7" gives "shell-agent.7",
  // conversation id "7" gives "conversation.7".
  return std::visit(
      [](const auto* record) -> std::string {
        if constexpr (std::is_same_v<std::decay_t<decltype(*record)>, records::ShellAgent>)
          return "shell-agent." + record->pane_id;
        else
          return "conversation." + record->id;
      },
      entries[node.index]);
}

}  // namespace views::sidebar::agents

namespace views::sidebar {

void render_agent_tree_rows(std::span<const state::agent_tree::AgentTreeNode> nodes, Sidebar& s,
                            ui::Context<Sidebar>& cx, std::span<const state::agent_tree::AgentRef> entries,
                            const agents::AgentLabel& label_of, const agents::AgentTreeRowBuilders& rows,
                            std::vector<ui::AnyElement>& out, ui::LazyPass* lazy, std::span<const std::string> keys) {
  const ui::Look look(cx.app());
  const auto& c = look.c();
  // Empty `keys` means not given and passes for any number of nodes. Otherwise key i must belong
  // to node i; only the count is checked here, not the order.
  if (!keys.empty() && keys.size() != nodes.size()) core::fatal("agent tree keys do not match its nodes");
  // Lives outside the loop body because `key` may point at it until `emit` has run.
  std::string made;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const auto& node = nodes[i];
    const std::string* key = nullptr;
    if (lazy) {
      if (keys.empty()) made = agents::agent_node_key(node, entries);
      key = keys.empty() ? &made : &keys[i];
      if (!lazy->build(*key)) continue;
      if (auto stand_in = lazy->take_stand_in()) out.push_back(std::move(*stand_in));
    }
    const auto emit = [&](ui::AnyElement element) {
      if (!lazy) return out.push_back(std::move(element));
      out.push_back(lazy->measured(*key, std::move(element)));
    };
    std::vector<ui::AnyElement> children;
    render_agent_tree_rows(node.children, s, cx, entries, label_of, rows, children);
    if (node.kind == state::agent_tree::AgentTreeNode::Kind::Space) {
      const auto count = state::agent_tree::count_agent_nodes(node.children);
      // `agent_node_key` makes the same string for a branch, so folding and the lazy pass share
      // one key; change both together.
      emit(render_collapsible_section(
          s, "agents.branch." + node.space_id, ui::AnyElement(ui::make_icon("branch", look.zoomed(14), ui::hsla(c.fg_subtle()))),
          node.label.value_or(""), std::nullopt, render_section_count(count, cx.app()),
          ui::AnyElement(ui::wrap_children(cx.app(), std::move(children))), cx));
      continue;
    }
    // A node names an entry of the list it was built from.
    if (node.index >= entries.size()) core::fatal("agent tree entry out of range");
    const auto& agent = entries[node.index];
    // An empty label of the node's own still counts as a label; `label_of` is asked only when
    // there is none.
    std::string label = node.label ? *node.label : label_of(node.index);
    ui::AnyElement row = std::visit(
        [&](const auto* record) -> ui::AnyElement {
          if constexpr (std::is_same_v<std::decay_t<decltype(*record)>, records::ShellAgent>)
            return rows.shell_agent(*record, std::move(label));
          else
            return rows.conversation(*record, std::move(label));
        },
        agent);
    if (children.empty()) {
      emit(std::move(row));
      continue;
    }
    emit(ui::AnyElement(ui::div()
                                 .flex_col()
                                 .gap(look.px(1))
                                 .child(std::move(row))
                                 .child(ui::wrap_children(cx.app(), std::move(children)))));
  }
  if (lazy)
    if (auto stand_in = lazy->take_stand_in()) out.push_back(std::move(*stand_in));
}

void collect_remembered_order(std::span<const state::agent_order::OrderedAgent> order,
                              std::span<const state::agent_tree::AgentRef> agents,
                              std::vector<state::agent_order::AgentOrderSlot>& out) {
  // `out` may already hold slots: with 3 there and 5 rows in `order`, room is made for 8.
  out.reserve(out.size() + order.size());
  for (const auto& row : order) {
    if (row.index >= agents.size()) core::fatal("sidebar agent row out of range");
    out.push_back({agents::agent_name(agents[row.index]), row.rank});
  }
}

}  // namespace views::sidebar
