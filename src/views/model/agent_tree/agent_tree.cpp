#include "views/model/agent_tree/agent_tree.hpp"

#include <algorithm>
#include <boost/unordered/unordered_flat_map.hpp>

#include "views/model/order/names.hpp"

namespace state::agent_tree {

const std::string& space_of(const AgentRef& agent) {
  return std::visit([](const auto* record) -> const std::string& { return record->space_id; }, agent);
}

namespace {


void collect_indices(const AgentTreeNode& node, std::vector<std::size_t>& out) {
  if (node.kind == AgentTreeNode::Kind::Agent) out.push_back(node.index);
  for (const auto& child : node.children) collect_indices(child, out);
}

}  // namespace

std::optional<std::string> SpaceLabelList::find_label(std::span<const records::SpaceSummary* const> tops,
                                                      std::span<const SpaceLabelList> families, std::string_view id) {
  for (std::size_t f = 0; f < std::min(tops.size(), families.size()); ++f)
    for (const auto& [member, label] : families[f].members)
      if (member == id) return id == tops[f]->id ? tops[f]->name : label;
  return std::nullopt;
}

SpaceFamily space_family(const records::SpaceSummary& space) {
  std::vector<records::SpaceRow> rows;
  records::SpaceSummary::collect_rows(space, rows);
  return family_of_rows(space.id, rows);
}

SpaceFamily family_of_rows(std::string id, std::span<const records::SpaceRow> rows) {
  SpaceFamily family;
  family.id = std::move(id);
  family.members.reserve(rows.size());
  for (const auto& row : rows) family.members.emplace_back(row.id, row.label);
  return family;
}

AgentTreeNode AgentTreeNode::agent(std::size_t entry, std::optional<std::string> label,
                                   std::vector<AgentTreeNode> children) {
  AgentTreeNode n;
  n.kind = Kind::Agent;
  n.index = entry;
  n.label = std::move(label);
  n.children = std::move(children);
  return n;
}

AgentTreeNode AgentTreeNode::space(std::string space_id, std::string label, std::vector<AgentTreeNode> children) {
  AgentTreeNode n;
  n.kind = Kind::Space;
  n.space_id = std::move(space_id);
  n.label = std::move(label);
  n.children = std::move(children);
  return n;
}

std::vector<AgentTreeNode> nest_flat_order(std::span<const OrderedAgent> rows, std::size_t& cursor,
                                           std::size_t min_depth) {
  // One pass over the rows taken: how many children each takes (the top level counted under
  // `start - 1`), so that every node's list is made once at its size rather than grown and moved
  // as its children arrive; the few fields the nesting reads are kept beside the counts, so the
  // rows (larger) are read only once.
  struct Taken {
    std::size_t index, depth, kids = 0;
  };
  const std::size_t start = cursor;
  std::vector<Taken> taken(1);  // by row - start + 1; [0] the top level
  taken.reserve(start < rows.size() ? rows.size() - start + 1 : 1);
  std::vector<std::pair<std::size_t, std::size_t>> path;  // (depth, row - start + 1) of the open rows
  for (std::size_t r = start; r < rows.size() && rows[r].depth >= min_depth; ++r) {
    const std::size_t depth = rows[r].depth;
    while (!path.empty() && path.back().first >= depth) path.pop_back();
    ++taken[path.empty() ? 0 : path.back().second].kids;
    path.emplace_back(depth, taken.size());
    taken.push_back({rows[r].index, depth});
  }
  cursor = start + taken.size() - 1;
  // The open path from the outermost node taken to the latest, each with its row's depth; a node is
  // complete when a row of its depth or less arrives. Every list is made at its final size before
  // its first node goes in, so each node is made in its place and never moved, and the path can
  // point into the lists.
  std::vector<AgentTreeNode> top;
  top.reserve(taken[0].kids);
  std::vector<std::pair<std::size_t, AgentTreeNode*>> open;
  for (std::size_t t = 1; t < taken.size(); ++t) {
    const Taken& row = taken[t];
    while (!open.empty() && open.back().first >= row.depth) open.pop_back();
    AgentTreeNode& node = (open.empty() ? top : open.back().second->children).emplace_back();
    node.kind = AgentTreeNode::Kind::Agent;
    node.index = row.index;
    node.children.reserve(row.kids);
    open.emplace_back(row.depth, &node);
  }
  return top;
}

}  // namespace state::agent_tree

namespace views::sidebar::agents {

bool root_in_space_family(const state::agent_tree::AgentTreeNode& node, const state::agent_tree::MemberLabels& members,
                          const state::agent_tree::PlacedSet& placed, std::span<const state::agent_tree::AgentRef> agents) {
  if (node.kind != state::agent_tree::AgentTreeNode::Kind::Agent) return false;
  if (!members.contains(state::agent_tree::space_of(agents[node.index]))) return false;
  return node.index >= placed.size() || !placed[node.index];
}

}  // namespace views::sidebar::agents

namespace state::agent_tree {

std::vector<SpaceAgentBlock> group_by_space(std::span<const OrderedAgent> rows, std::span<const SpaceFamily> families,
                                            std::span<const AgentRef> agents) {
  std::size_t cursor = 0;
  std::vector<AgentTreeNode> roots = nest_flat_order(rows, cursor, 0);

  // The roots of each space, in root order, found once: a family then weighs only the roots of its
  // own spaces rather than every root, and each record (scattered, and far larger than a node) is
  // read here once.
  boost::unordered_flat_map<std::string_view, std::uint32_t> slot_of_space;
  std::vector<std::uint32_t> slot_of_root(roots.size(), 0);
  // The roots stand in display order, their records scattered: each root's space is asked for a
  // few roots ahead, so that those reads overlap rather than wait one after another.
  constexpr std::size_t kAhead = 8;
  const auto ask_ahead = [&](std::size_t r) {
    if (r < roots.size() && roots[r].kind == AgentTreeNode::Kind::Agent && roots[r].index < agents.size())
      __builtin_prefetch(&space_of(agents[roots[r].index]));
  };
  for (std::size_t r = 0; r < kAhead; ++r) ask_ahead(r);
  constexpr std::uint32_t kNoSlot = 0;  // a Space node, never in a family
  for (std::size_t r = 0; r < roots.size(); ++r) {
    ask_ahead(r + kAhead);
    if (roots[r].kind != AgentTreeNode::Kind::Agent) continue;
    const auto [it, added] = slot_of_space.try_emplace(space_of(agents[roots[r].index]),
                                                        static_cast<std::uint32_t>(slot_of_space.size() + 1));
    slot_of_root[r] = it->second;
  }
  // The roots of slot k are by_slot[slot_start[k] .. slot_start[k + 1]), in root order.
  std::vector<std::uint32_t> slot_start(slot_of_space.size() + 2, 0);
  for (std::size_t r = 0; r < roots.size(); ++r)
    if (slot_of_root[r] != kNoSlot) ++slot_start[slot_of_root[r] + 1];
  for (std::size_t k = 1; k < slot_start.size(); ++k) slot_start[k] += slot_start[k - 1];
  std::vector<std::uint32_t> by_slot(slot_start.back());
  {
    auto next = slot_start;
    for (std::size_t r = 0; r < roots.size(); ++r)
      if (slot_of_root[r] != kNoSlot) by_slot[next[slot_of_root[r]]++] = static_cast<std::uint32_t>(r);
  }

  std::vector<SpaceAgentBlock> blocks;
  PlacedSet placed(agents.size());  // across all families: a root goes to the first that lists its space
  MemberLabels members;
  struct Candidate {
    std::uint32_t root;
    std::uint32_t member;  // the first place of its space among the family's members
  };
  std::vector<Candidate> candidates;
  std::vector<Candidate> selected;
  std::vector<FamilyRoot> picked;
  std::vector<std::size_t> count, space_node;  // the dealing's own, kept from family to family
  for (std::size_t f = 0; f < families.size(); ++f) {
    const SpaceFamily& family = families[f];
    members.clear();
    candidates.clear();
    std::size_t spaces_with_roots = 0;
    for (std::size_t m = 0; m < family.members.size(); ++m) {
      const auto& [id, label] = family.members[m];
      if (!members.try_emplace(id, label).second) continue;  // listed twice: its first place holds
      const auto slot = slot_of_space.find(std::string_view(id));
      if (slot == slot_of_space.end()) continue;
      ++spaces_with_roots;
      for (auto k = slot_start[slot->second]; k < slot_start[slot->second + 1]; ++k)
        candidates.push_back({by_slot[k], static_cast<std::uint32_t>(m)});
    }
    if (candidates.empty()) continue;
    // The roots of several spaces, back in root order.
    if (spaces_with_roots > 1)
      std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) { return a.root < b.root; });
    selected.clear();
    for (const auto& c : candidates) {
      const AgentTreeNode& node = roots[c.root];
      if (!views::sidebar::agents::root_in_space_family(node, members, placed, agents)) continue;
      placed[node.index] = true;
      selected.push_back(c);
    }
    if (selected.empty()) continue;
    // The roots are this call's own, so each moves into its block whole, subtree and all.
    picked.clear();
    for (const auto& c : selected) picked.push_back({&roots[c.root], c.member});
    blocks.push_back({f, deal_family_roots(family, picked, count, space_node)});
  }
  return blocks;
}

std::vector<AgentTreeNode> deal_family_roots(const SpaceFamily& family, std::span<const FamilyRoot> roots,
                                             std::vector<std::size_t>& count, std::vector<std::size_t>& space_node) {
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  count.assign(family.members.size(), 0);
  space_node.assign(family.members.size(), kNone);
  for (const auto& r : roots) ++count[r.member];
  std::vector<AgentTreeNode> nodes;
  nodes.reserve(roots.size());
  for (const auto& [root, member] : roots) {
    AgentTreeNode& node = *root;
    const auto& [space, label] = family.members[member];
    if (space == family.id) {
      nodes.push_back(std::move(node));
      continue;
    }
    if (count[member] == 1) {
      node.label = label;
      nodes.push_back(std::move(node));
      continue;
    }
    if (space_node[member] == kNone) {
      space_node[member] = nodes.size();
      nodes.push_back(AgentTreeNode::space(space, label));
      nodes.back().children.reserve(count[member]);
    }
    nodes[space_node[member]].children.push_back(std::move(node));
  }
  return nodes;
}

std::vector<std::size_t> collect_agent_indices(std::span<const AgentTreeNode> nodes) {
  std::vector<std::size_t> out;
  for (const auto& node : nodes) collect_indices(node, out);
  return out;
}

std::size_t count_agent_nodes(std::span<const AgentTreeNode> nodes) {
  std::size_t n = 0;
  for (const auto& node : nodes) n += (node.kind == AgentTreeNode::Kind::Agent ? 1 : 0) + count_agent_nodes(node.children);
  return n;
}

std::vector<AgentTreeNode> select_agents_in_state(std::span<const AgentTreeNode> entries, const RankOfEntry& group_of,
                                                  StatusRank wanted) {
  std::vector<AgentTreeNode> out;
  for (const auto& node : entries) {
    if (node.kind != AgentTreeNode::Kind::Agent) continue;
    const auto it = group_of.find(node.index);
    if ((it == group_of.end() ? StatusRank::Idle : it->second) == wanted) out.push_back(node);
  }
  return out;
}

std::vector<StateGroup> group_roots_by_state(std::span<const OrderedAgent> rows) {
  std::size_t cursor = 0;
  const std::vector<AgentTreeNode> roots = nest_flat_order(rows, cursor, 0);
  RankOfEntry rank_of;
  rank_of.reserve(roots.size());
  for (const auto& row : rows)
    if (row.depth == 0) rank_of.insert_or_assign(row.index, row.rank);
  std::vector<StateGroup> groups;
  for (const StatusRank state : {StatusRank::Blocked, StatusRank::Working, StatusRank::Idle})
    if (auto nodes = select_agents_in_state(roots, rank_of, state); !nodes.empty())
      groups.push_back({state, std::move(nodes)});
  return groups;
}

}  // namespace state::agent_tree
