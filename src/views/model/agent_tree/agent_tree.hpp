#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include "records/conversations.hpp"
#include "records/running.hpp"
#include "records/workspaces.hpp"
#include "views/model/agent_tree/agent_ref.hpp"
#include "views/model/agent_order/agent_order.hpp"

// The agent tree of the sidebar's Agents section: the flat agent order nested again, and in the
// "By space" mode the top-level agents dealt to the top-level spaces they run under.
namespace state::agent_tree {

using state::agent_order::OrderedAgent;
using state::agent_order::StatusRank;

// One agent of the section. Conversations come first.
const std::string& space_of(const AgentRef& agent);

// A top-level space with the spaces below it, each (id, label) in pre-order, the space itself first.
// A member's label is its git branch when it has one, else its name.
struct SpaceFamily {
  std::string id;
  std::vector<std::pair<std::string, std::string>> members;
  bool operator==(const SpaceFamily&) const = default;
  // The label `id` goes by among the shown spaces `tops` and their families (paired in order, up to
  // the shorter list): in the first family that lists it, the top space's current name when `id`
  // is that space's own, else the member's label. None when no family lists it.
  static std::optional<std::string> find_label(std::span<const records::SpaceSummary* const> tops,
                                               std::span<const SpaceFamily> families, std::string_view id);
};
// The running section's name for a family: a shown space's label list, looked up by `find_label`.
using SpaceLabelList = SpaceFamily;

// The family of one top-level space.
SpaceFamily space_family(const records::SpaceSummary& space);
// The family of a top-level space of that id from the rows of its tree.
SpaceFamily family_of_rows(std::string id, std::span<const records::SpaceRow> rows);

// An agent, or a Space header over the agents of one child space of a family.
struct AgentTreeNode {
  enum class Kind : std::uint8_t { Agent, Space };
  Kind kind = Kind::Agent;
  std::size_t index = 0;  // Agent: into the AgentRef list
  // Agent: overrides the agent's own label (set by group_by_space only). Space: what its header
  // shows, the member label of its space (always set).
  std::optional<std::string> label;
  std::string space_id;  // Space: the child space it heads, one Space node per space in a block
  std::vector<AgentTreeNode> children;

  static AgentTreeNode agent(std::size_t entry, std::optional<std::string> label = std::nullopt,
                             std::vector<AgentTreeNode> children = {});
  static AgentTreeNode space(std::string space_id, std::string label, std::vector<AgentTreeNode> children = {});
  bool operator==(const AgentTreeNode&) const = default;
};

struct SpaceAgentBlock {
  std::size_t family = 0;  // into the family list
  std::vector<AgentTreeNode> nodes;
  bool operator==(const SpaceAgentBlock&) const = default;
};

// The rows from `cursor` on whose depth is at least `min_depth`, as nested Agent nodes; the cursor
// ends on the first row it did not take. A row's children are the rows after it up to the next
// row of its depth or less.
std::vector<AgentTreeNode> nest_flat_order(std::span<const OrderedAgent> rows, std::size_t& cursor,
                                           std::size_t min_depth);

// One family's members: space id to label.
using MemberLabels = boost::unordered_flat_map<std::string_view, std::string_view>;
// The agents already placed in a family, by entry index.
using PlacedSet = std::vector<bool>;

}  // namespace state::agent_tree

namespace views::sidebar::agents {
// The selection rule of `group_by_space`: a top-level agent node that runs in one of the family's
// spaces and is not placed yet.
bool root_in_space_family(const state::agent_tree::AgentTreeNode& node, const state::agent_tree::MemberLabels& members,
                          const state::agent_tree::PlacedSet& placed, std::span<const state::agent_tree::AgentRef> agents);
}  // namespace views::sidebar::agents

namespace state::agent_tree {

// The top-level agents by family, each placed once (in the first family that lists its space): an
// agent of the top-level space as it is, the only agent of a child space labelled with that space,
// two or more agents of a child space under one Space node. Nested agents follow their root.
std::vector<SpaceAgentBlock> group_by_space(std::span<const OrderedAgent> rows, std::span<const SpaceFamily> families,
                                            std::span<const AgentRef> agents);

// One family's nodes from its top-level agents, in their order, each moved in with the first place
// of its space among the family's members, by the rule of `group_by_space`. `count` and
// `space_node` are scratch, kept by a caller that deals many families.
struct FamilyRoot {
  AgentTreeNode* node = nullptr;
  std::uint32_t member = 0;
};
std::vector<AgentTreeNode> deal_family_roots(const SpaceFamily& family, std::span<const FamilyRoot> roots,
                                             std::vector<std::size_t>& count, std::vector<std::size_t>& space_node);

// The entry indices of every Agent node, each before its children.
std::vector<std::size_t> collect_agent_indices(std::span<const AgentTreeNode> nodes);

// How many Agent nodes, at every depth (a Space node counts only what it holds).
std::size_t count_agent_nodes(std::span<const AgentTreeNode> nodes);

struct StateGroup {
  StatusRank state = StatusRank::Blocked;  // blocked, working or idle
  std::vector<AgentTreeNode> nodes;
  bool operator==(const StateGroup&) const = default;
};

// Entry index to status rank. Flat: the "By state" view makes one of every top-level agent of
// tens of thousands when the tab first opens, and a table of nodes would allocate each.
using RankOfEntry = boost::unordered_flat_map<std::size_t, StatusRank>;

// Copies of the Agent entries whose group in `group_of` (entry index to status rank) is `wanted`,
// in their order; an index the map lacks counts as idle, and Space entries are skipped.
std::vector<AgentTreeNode> select_agents_in_state(std::span<const AgentTreeNode> entries, const RankOfEntry& group_of,
                                                  StatusRank wanted);

// The "By state" view: the top-level agents with their subtrees, grouped by their own rank in the
// order blocked, working, idle; empty groups are left out. The section lists running agents only,
// so a root that does not run is in no group.
std::vector<StateGroup> group_roots_by_state(std::span<const OrderedAgent> rows);

}  // namespace state::agent_tree
