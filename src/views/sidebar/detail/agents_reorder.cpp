// The agents tab's order and groups moved for a poll that changed a few agents' statuses: over
// tens of thousands of agents, ordering and grouping them all again (and letting go of what was
// made before) would cost a frame several times over.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "views/model/agent_status/agent_status.hpp"
#include "views/sidebar/detail/agents_model.hpp"
#include "views/sidebar/detail/agents_tree_rows.hpp"

namespace views::sidebar {

namespace {

using order::agent_order::AgentOrderEntry;
using order::agent_order::AgentOrderRow;
using order::agent_order::AgentPlacement;
using order::agent_order::SiblingKey;
using order::agent_order::StatusRank;
using state::agent_tree::AgentTreeNode;
using state::agent_status::rank_index;
constexpr std::uint32_t kNone = ~std::uint32_t{0};
constexpr std::size_t kRanks = state::agent_status::kRankCount;

// Per entry, whether it names a listed entry as its parent or is named so by one; empty when two
// entries share a name (their saved places are one, and the order in place says nothing of each).
std::vector<std::uint8_t> find_linked_entries(std::span<const AgentOrderEntry> entries) {
  std::unordered_map<std::string_view, std::uint32_t> index;
  index.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (!index.try_emplace(entries[i].name, static_cast<std::uint32_t>(i)).second) return {};
  std::vector<std::uint8_t> linked(entries.size(), 0);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& parent = entries[i].parent;
    if (!parent || *parent == entries[i].name) continue;
    if (const auto it = index.find(*parent); it != index.end()) linked[i] = linked[it->second] = 1;
  }
  return linked;
}

// One sibling's rows: its own and those of everything below it.
struct Block {
  std::uint32_t begin, end;
};

// The siblings' new order. Those whose status stayed are known to the order under that status, at
// the places the order in place gave them (by status, then as they stood), so they keep their
// order; those whose status changed are new to their group and stand where the order puts new
// ones, by their time. False when the siblings do not stand by status.
bool reorder_siblings(std::span<const AgentOrderRow> rows, std::span<const AgentOrderEntry> entries,
                      std::vector<Block>& siblings) {
  std::array<std::vector<Block>, kRanks> stayed;
  struct Fresh {
    SiblingKey key;
    std::uint32_t entry;
    Block block;
  };
  std::vector<Fresh> fresh;
  std::size_t last = 0;
  for (const Block& b : siblings) {
    const AgentOrderRow& row = rows[b.begin];
    const AgentOrderEntry& entry = entries[row.index];
    if (entry.rank != row.rank) {
      fresh.push_back({order::agent_order::sibling_key(entry.rank, entry.time, nullptr),
                       static_cast<std::uint32_t>(row.index), b});
      continue;
    }
    const std::size_t k = rank_index(row.rank);
    if (k < last || k >= kRanks) return false;
    last = k;
    stayed[k].push_back(b);
  }
  std::sort(fresh.begin(), fresh.end(), [](const Fresh& a, const Fresh& b) {
    if (a.key.major != b.key.major) return a.key.major < b.key.major;
    if (a.key.minor != b.key.minor) return a.key.minor < b.key.minor;
    return a.entry < b.entry;
  });
  siblings.clear();
  auto next = fresh.begin();
  for (std::size_t k = 0; k < kRanks; ++k) {
    const auto rank = static_cast<StatusRank>(k);
    const order::agent_order::SavedPosition known{0, rank};
    const std::uint8_t section = order::agent_order::sibling_key(rank, 0, &known).major;
    for (; next != fresh.end() && next->key.major < section; ++next) siblings.push_back(next->block);
    siblings.insert(siblings.end(), stayed[k].begin(), stayed[k].end());
  }
  for (; next != fresh.end(); ++next) siblings.push_back(next->block);
  return true;
}

// The children of the rows in `region` at `depth`, each with the rows below it.
std::vector<Block> child_blocks(std::span<const AgentOrderRow> rows, Block region, std::size_t depth) {
  std::vector<Block> out;
  for (std::uint32_t r = region.begin; r < region.end; ++r)
    if (rows[r].depth == depth) {
      if (!out.empty()) out.back().end = r;
      out.push_back({r, region.end});
    }
  return out;
}

// The rows in the new order, as places in the old one; empty when the old one does not stand as
// its siblings should. `reordered` marks the rows whose children move (bit 2) and the rows above
// those (bit 1); the roots move when `roots_move`.
std::vector<std::uint32_t> emit_rows(std::span<const AgentOrderRow> rows, std::span<const AgentOrderEntry> entries,
                                     std::span<const std::uint8_t> reordered, bool roots_move) {
  std::vector<std::uint32_t> from;
  from.reserve(rows.size());
  struct Level {
    std::vector<Block> siblings;
    std::size_t next = 0;
  };
  std::vector<Level> stack;
  const auto open = [&](Block region, std::size_t depth, bool move) {
    auto siblings = child_blocks(rows, region, depth);
    if (move && !reorder_siblings(rows, entries, siblings)) return false;
    stack.push_back({std::move(siblings), 0});
    return true;
  };
  if (!open({0, static_cast<std::uint32_t>(rows.size())}, 0, roots_move)) return {};
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.siblings.size()) {
      stack.pop_back();
      continue;
    }
    const Block b = level.siblings[level.next++];
    if (!reordered[b.begin]) {
      for (std::uint32_t r = b.begin; r < b.end; ++r) from.push_back(r);
      continue;
    }
    from.push_back(b.begin);
    if (!open({b.begin + 1, b.end}, rows[b.begin].depth + 1, (reordered[b.begin] & 2) != 0)) return {};
  }
  if (from.size() != rows.size()) return {};
  return from;
}

// Where each row at depth 0 stands among the roots of its own status, by row.
std::vector<std::uint32_t> places_among_rank(std::span<const AgentOrderRow> rows) {
  std::vector<std::uint32_t> place(rows.size(), kNone);
  std::array<std::uint32_t, kRanks> seen{};
  for (std::size_t j = 0; j < rows.size(); ++j) {
    if (rows[j].depth != 0) continue;
    const std::size_t k = rank_index(rows[j].rank);
    if (k < kRanks) place[j] = seen[k]++;
  }
  return place;
}

// "By state": the changed agents (rows `changed` of `before`, roots with nothing below them)
// leave their old status group and join their new one where `after` puts them. False, with the
// groups as they were, when the groups are not those of `before`.
bool move_between_state_groups(AgentsModel& model, std::span<const AgentOrderRow> before,
                               std::span<const AgentOrderRow> after, std::span<const std::uint32_t> changed,
                               std::span<const std::uint32_t> after_row_of_entry) {
  if (model.state_counts.size() != model.state_groups.size() || model.state_keys.size() != model.state_groups.size())
    return false;
  // The three groups, the empty ones too, by rank.
  std::array<std::optional<std::size_t>, kRanks> slot_of;
  for (std::size_t g = 0; g < model.state_groups.size(); ++g) {
    const std::size_t k = rank_index(state::agent_status::live_rank(model.state_groups[g].activity));
    if (k >= kRanks || slot_of[k]) return false;
    slot_of[k] = g;
  }
  const auto old_places = places_among_rank(before);
  const auto new_places = places_among_rank(after);
  struct Move {
    std::size_t from_rank, from_place, to_rank, to_place;
    std::uint32_t entry;
  };
  std::vector<Move> moves;
  for (const std::uint32_t c : changed) {
    const auto entry = static_cast<std::uint32_t>(before[c].index);
    const std::uint32_t now = after_row_of_entry[entry];
    Move m{rank_index(before[c].rank), old_places[c], rank_index(after[now].rank), new_places[now], entry};
    // A row of no group (no status) leaves none and joins none.
    if (m.from_rank < kRanks) {
      if (!slot_of[m.from_rank]) return false;
      const auto& nodes = model.state_groups[*slot_of[m.from_rank]].nodes;
      if (m.from_place >= nodes.size() || nodes[m.from_place].entry != entry || !nodes[m.from_place].children.empty())
        return false;
    }
    moves.push_back(m);
  }

  std::array<AgentStatusGroup, kRanks> groups;
  std::array<std::size_t, kRanks> counts{};
  std::array<std::vector<std::string>, kRanks> keys;
  for (std::size_t k = 0; k < kRanks; ++k) {
    if (slot_of[k]) {
      groups[k] = std::move(model.state_groups[*slot_of[k]]);
      counts[k] = model.state_counts[*slot_of[k]];
      keys[k] = std::move(model.state_keys[*slot_of[k]]);
    } else if (auto empty = status_group_of(static_cast<StatusRank>(k))) {
      groups[k] = std::move(*empty);
    }
  }
  // Out from the last place first, so that the places still to go stand; in at the places of the
  // new order from the first, so that each lands where that order has it.
  std::sort(moves.begin(), moves.end(), [](const Move& a, const Move& b) { return a.from_place > b.from_place; });
  for (const Move& m : moves) {
    if (m.from_rank >= kRanks) continue;
    groups[m.from_rank].nodes.erase(groups[m.from_rank].nodes.begin() + static_cast<std::ptrdiff_t>(m.from_place));
    keys[m.from_rank].erase(keys[m.from_rank].begin() + static_cast<std::ptrdiff_t>(m.from_place));
    --counts[m.from_rank];
  }
  std::sort(moves.begin(), moves.end(), [](const Move& a, const Move& b) { return a.to_place < b.to_place; });
  for (const Move& m : moves) {
    if (m.to_rank >= kRanks) continue;
    const auto node = AgentTreeNode::agent(m.entry);
    keys[m.to_rank].insert(keys[m.to_rank].begin() + static_cast<std::ptrdiff_t>(m.to_place),
                           agents::agent_node_key(node, model.agents));
    groups[m.to_rank].nodes.insert(groups[m.to_rank].nodes.begin() + static_cast<std::ptrdiff_t>(m.to_place), node);
    ++counts[m.to_rank];
  }
  model.state_groups.clear();
  model.state_counts.clear();
  model.state_keys.clear();
  for (std::size_t k = 0; k < kRanks; ++k) {
    if (groups[k].nodes.empty()) continue;
    model.state_groups.push_back(std::move(groups[k]));
    model.state_counts.push_back(counts[k]);
    model.state_keys.push_back(std::move(keys[k]));
  }
  return true;
}

// "By space": the group's top-level nodes again in the order of their agents' rows in `after`,
// each child space of two or more agents under its one header, which stands where its first agent
// does.
void reorder_space_group(AgentSpaceGroup& group, std::span<const std::uint32_t> after_row_of_entry,
                         std::span<const state::agent_tree::AgentRef> agents) {
  struct Unit {
    std::uint32_t row;
    std::uint32_t node;
    std::uint32_t child;  // under a header; kNone for a node of its own
  };
  std::vector<AgentTreeNode> was = std::move(group.nodes);
  std::vector<Unit> units;
  for (std::uint32_t i = 0; i < was.size(); ++i) {
    if (was[i].kind == AgentTreeNode::Kind::Agent) {
      units.push_back({after_row_of_entry[was[i].entry], i, kNone});
      continue;
    }
    for (std::uint32_t c = 0; c < was[i].children.size(); ++c)
      units.push_back({after_row_of_entry[was[i].children[c].entry], i, c});
  }
  std::sort(units.begin(), units.end(), [](const Unit& a, const Unit& b) { return a.row < b.row; });
  group.nodes.clear();
  group.nodes.reserve(was.size());
  std::vector<std::uint32_t> header_at(was.size(), kNone);
  for (const Unit& u : units) {
    if (u.child == kNone) {
      group.nodes.push_back(std::move(was[u.node]));
      continue;
    }
    AgentTreeNode& header = was[u.node];
    if (header_at[u.node] == kNone) {
      header_at[u.node] = static_cast<std::uint32_t>(group.nodes.size());
      group.nodes.push_back(AgentTreeNode::space(header.space_id, header.label.value_or(std::string())));
      group.nodes.back().children.reserve(header.children.size());
    }
    group.nodes[header_at[u.node]].children.push_back(std::move(header.children[u.child]));
  }
  group.keys.clear();
  group.keys.reserve(group.nodes.size());
  for (const auto& node : group.nodes) group.keys.push_back(agents::agent_node_key(node, agents));
}

// The node of a top-level agent in its space group: one of the group's own, or one under a header.
AgentTreeNode* find_root_node(AgentSpaceGroup& group, std::size_t entry) {
  for (auto& node : group.nodes) {
    if (node.kind == AgentTreeNode::Kind::Agent && node.entry == entry) return &node;
    if (node.kind == AgentTreeNode::Kind::Space)
      for (auto& child : node.children)
        if (child.entry == entry) return &child;
  }
  return nullptr;
}

}  // namespace

bool reorder_agents(AgentsModel& model, std::vector<AgentPlacement>& saved) {
  if (!model.grouped_by_space) return false;
  const bool by_space = *model.grouped_by_space;
  const std::span<const AgentOrderRow> rows = model.ordered;
  const std::span<const AgentOrderEntry> entries = model.entries;
  const std::size_t n = rows.size();
  if (n != entries.size() || saved.size() != n || n >= kNone) return false;
  if (by_space && model.group_of_root.size() != n) return false;

  // Each row is an entry's, and what the tab kept is each row's agent under the status it was
  // ordered by: then the order in place is what ordering the entries with it gives, but for the
  // agents whose status changed.
  std::vector<std::uint32_t> parent(n, kNone), path, changed;
  for (std::uint32_t j = 0; j < n; ++j) {
    const AgentOrderRow& row = rows[j];
    if (row.index >= n || row.depth > path.size() || saved[j].status != row.rank || saved[j].id != entries[row.index].name)
      return false;
    path.resize(row.depth);
    parent[j] = path.empty() ? kNone : path.back();
    path.push_back(j);
    if (entries[row.index].rank != row.rank) changed.push_back(j);
  }
  if (changed.empty()) return true;
  if (!model.linked) model.linked = find_linked_entries(entries);
  const auto& linked = *model.linked;
  if (linked.size() != n) return false;
  // "By space" an agent hangs under its parent whatever their statuses, so a change of status
  // moves it (with what hangs below it) among its siblings only; "By state" it may hang there or
  // not by the two statuses, which only a full order follows.
  for (const std::uint32_t c : changed) {
    const std::size_t e = rows[c].index;
    if (rank_index(entries[e].rank) >= kRanks || (!by_space && linked[e])) return false;
  }

  std::vector<std::uint8_t> reordered(n, 0);
  bool roots_move = false;
  for (const std::uint32_t c : changed) {
    const std::uint32_t p = parent[c];
    if (p == kNone) {
      roots_move = true;
      continue;
    }
    reordered[p] |= 2;
    for (std::uint32_t a = p; a != kNone && !(reordered[a] & 1); a = parent[a]) reordered[a] |= 1;
  }
  const auto from = emit_rows(rows, entries, reordered, roots_move);
  if (from.empty()) return false;
  std::vector<AgentOrderRow> after(n);
  std::vector<std::uint32_t> row_of_entry(n, kNone);
  for (std::uint32_t j = 0; j < n; ++j) {
    after[j] = rows[from[j]];
    after[j].rank = entries[after[j].index].rank;
    row_of_entry[after[j].index] = j;
  }

  if (!by_space) {
    if (!move_between_state_groups(model, rows, after, changed, row_of_entry)) return false;
  } else {
    // The groups whose agents' order changed, and the top-level agents below which one moved.
    std::vector<std::uint32_t> regroup, renest;
    for (const std::uint32_t c : changed) {
      std::uint32_t root = c;
      while (parent[root] != kNone) root = parent[root];
      const std::size_t e = rows[root].index;
      if (model.group_of_root[e] == kNoSpaceGroup) continue;
      if (root == c) regroup.push_back(model.group_of_root[e]);
      else renest.push_back(static_cast<std::uint32_t>(e));
    }
    for (const std::uint32_t e : renest) {
      auto& group = model.space_groups.at(model.group_of_root[e]);
      AgentTreeNode* node = find_root_node(group, e);
      if (!node) continue;
      std::size_t cursor = row_of_entry[e] + 1;
      node->children = state::agent_tree::nest_flat_order(after, cursor, 1);
    }
    std::sort(regroup.begin(), regroup.end());
    regroup.erase(std::unique(regroup.begin(), regroup.end()), regroup.end());
    for (const std::uint32_t g : regroup) reorder_space_group(model.space_groups.at(g), row_of_entry, model.agents);
  }

  std::vector<AgentPlacement> kept(n);
  for (std::uint32_t j = 0; j < n; ++j) kept[j] = {std::move(saved[from[j]].id), after[j].rank};
  saved = std::move(kept);
  model.ordered = std::move(after);
  return true;
}

}  // namespace views::sidebar
