// The agents tab's order and groups moved for a poll that changed a few agents' statuses: over
// tens of thousands of agents, ordering and grouping them all again (and letting go of what was
// made before) would cost a frame several times over.
#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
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

using state::agent_order::AgentOrderEntry;
using state::agent_order::OrderedAgent;
using state::agent_order::AgentOrderSlot;
using state::agent_order::SiblingKey;
using state::agent_order::StatusRank;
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
// order; those whose status changed, and the rows `arrived` marks (agents new to the list), are
// new to their group and stand where the order puts new ones, by their time. False when the
// siblings do not stand by status.
bool reorder_siblings(std::span<const OrderedAgent> rows, std::span<const AgentOrderEntry> entries,
                      std::span<const std::uint8_t> arrived, std::vector<Block>& siblings) {
  std::array<std::vector<Block>, kRanks> stayed;
  struct Fresh {
    SiblingKey key;
    std::uint32_t entry;
    Block block;
  };
  std::vector<Fresh> fresh;
  std::size_t last = 0;
  for (const Block& b : siblings) {
    const OrderedAgent& row = rows[b.begin];
    const AgentOrderEntry& entry = entries[row.index];
    if (entry.rank != row.rank || (!arrived.empty() && arrived[b.begin])) {
      fresh.push_back({state::agent_order::sibling_key(entry.rank, entry.time, nullptr),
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
    const state::agent_order::SavedPosition known{0, rank};
    const std::uint8_t section = state::agent_order::sibling_key(rank, 0, &known).major;
    for (; next != fresh.end() && next->key.major < section; ++next) siblings.push_back(next->block);
    siblings.insert(siblings.end(), stayed[k].begin(), stayed[k].end());
  }
  for (; next != fresh.end(); ++next) siblings.push_back(next->block);
  return true;
}

// The children of the rows in `region` at `depth`, each with the rows below it.
std::vector<Block> child_blocks(std::span<const OrderedAgent> rows, Block region, std::size_t depth) {
  std::vector<Block> out;
  for (std::uint32_t r = region.begin; r < region.end; ++r)
    if (rows[r].depth == depth) {
      if (!out.empty()) out.back().end = r;
      out.push_back({r, region.end});
    }
  return out;
}

// The rows in the new order, as places in the old one; empty when the old one does not stand as
// its siblings should. `arrived` marks the rows of agents new to the list (none when empty). `reordered` marks the rows whose children move (bit 2) and the rows above
// those (bit 1); the roots move when `roots_move`.
std::vector<std::uint32_t> emit_rows(std::span<const OrderedAgent> rows, std::span<const AgentOrderEntry> entries,
                                     std::span<const std::uint8_t> arrived, std::span<const std::uint8_t> reordered,
                                     bool roots_move) {
  std::vector<std::uint32_t> from;
  from.reserve(rows.size());
  struct Level {
    std::vector<Block> siblings;
    std::size_t next = 0;
  };
  std::vector<Level> stack;
  const auto open = [&](Block region, std::size_t depth, bool move) {
    auto siblings = child_blocks(rows, region, depth);
    if (move && !reorder_siblings(rows, entries, arrived, siblings)) return false;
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
std::vector<std::uint32_t> places_among_rank(std::span<const OrderedAgent> rows) {
  std::vector<std::uint32_t> place(rows.size(), kNone);
  std::array<std::uint32_t, kRanks> seen{};
  for (std::size_t j = 0; j < rows.size(); ++j) {
    if (rows[j].depth != 0) continue;
    const std::size_t k = rank_index(rows[j].rank);
    if (k < kRanks) place[j] = seen[k]++;
  }
  return place;
}

// The status group a rank's roots stand in "By state"; kRanks for a rank of none.
std::size_t group_rank(StatusRank rank) { return status_group_of(rank) ? rank_index(rank) : kRanks; }

// One top-level agent leaving its status group (from its place among the roots of its status
// before) and joining one (at its place among them after): a root that went only leaves, one that
// came only joins.
struct StateMove {
  std::size_t from_rank = kRanks, from_place = 0, to_rank = kRanks, to_place = 0;
  std::size_t was_entry = 0, entry = 0;
};

// The entries of every node below `nodes` given by `new_of_old` (the gone ones are taken out before).
void renumber_nodes(std::vector<AgentTreeNode>& nodes, std::span<const std::uint32_t> new_of_old) {
  for (auto& node : nodes) {
    if (node.kind == AgentTreeNode::Kind::Agent) node.index = new_of_old[node.index];
    renumber_nodes(node.children, new_of_old);
  }
}

// "By state": the moves made in the status groups, the nodes left renumbered by `new_of_old` (kept
// as they are when it is empty). False, with the groups as they were, when the groups are not the
// ones the moves start from.
bool move_between_state_groups(AgentsModel& model, std::vector<StateMove> moves, std::span<const std::uint32_t> new_of_old) {
  if (model.state_counts.size() != model.state_groups.size() || model.state_keys.size() != model.state_groups.size())
    return false;
  // The three groups, the empty ones too, by rank.
  std::array<std::optional<std::size_t>, kRanks> slot_of;
  for (std::size_t g = 0; g < model.state_groups.size(); ++g) {
    const std::size_t k = rank_index(state::agent_status::live_rank(model.state_groups[g].activity));
    if (k >= kRanks || slot_of[k]) return false;
    slot_of[k] = g;
  }
  // A root of no group (no status) leaves none and joins none.
  for (const StateMove& m : moves) {
    if (m.from_rank >= kRanks) continue;
    if (!slot_of[m.from_rank]) return false;
    const auto& nodes = model.state_groups[*slot_of[m.from_rank]].nodes;
    if (m.from_place >= nodes.size() || nodes[m.from_place].index != m.was_entry || !nodes[m.from_place].children.empty())
      return false;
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
  std::sort(moves.begin(), moves.end(), [](const StateMove& a, const StateMove& b) { return a.from_place > b.from_place; });
  for (const StateMove& m : moves) {
    if (m.from_rank >= kRanks) continue;
    groups[m.from_rank].nodes.erase(groups[m.from_rank].nodes.begin() + static_cast<std::ptrdiff_t>(m.from_place));
    keys[m.from_rank].erase(keys[m.from_rank].begin() + static_cast<std::ptrdiff_t>(m.from_place));
    --counts[m.from_rank];
  }
  if (!new_of_old.empty())
    for (auto& group : groups) renumber_nodes(group.nodes, new_of_old);
  std::sort(moves.begin(), moves.end(), [](const StateMove& a, const StateMove& b) { return a.to_place < b.to_place; });
  for (const StateMove& m : moves) {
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

// Per space id, the first family that lists it and its first place among that family's members.
using SpacePlaces = std::unordered_map<std::string_view, std::pair<std::uint32_t, std::uint32_t>>;
SpacePlaces place_spaces(std::span<const state::agent_tree::SpaceFamily> families) {
  SpacePlaces out;
  for (std::uint32_t f = 0; f < families.size(); ++f)
    for (std::uint32_t m = 0; m < families[f].members.size(); ++m) out.try_emplace(families[f].members[m].first, f, m);
  return out;
}

// "By space": the groups of the families `touched` made again from their top-level agents (the
// nodes they held, and the top-level agents of `joining` that were in no group, each with what
// hangs below it in `after`; each dealt to the family its space is in now) in the order of their
// rows in `after`, by the rule the whole grouping deals them with. A family left with no agent
// loses its group; one that gains its first has one made, in its place among them.
void regroup_families(AgentsModel& model, std::vector<std::uint32_t> touched, std::span<const std::uint32_t> joining,
                      std::span<const OrderedAgent> after, std::span<const std::uint32_t> row_of_entry,
                      const SpacePlaces& places) {
  std::sort(touched.begin(), touched.end());
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  const auto is_touched = [&](std::uint32_t f) { return std::binary_search(touched.begin(), touched.end(), f); };
  struct Unit {
    std::uint32_t family, member, row;
    AgentTreeNode node;
  };
  std::vector<Unit> units;
  const auto take = [&](AgentTreeNode&& node) {
    const auto it = places.find(state::agent_tree::space_of(model.agents[node.index]));
    if (it == places.end()) return;  // its space is in no family: no group shows it
    node.label.reset();
    units.push_back({it->second.first, it->second.second, row_of_entry[node.index], std::move(node)});
  };
  // The groups left as they were, still in family order, and those made again, in family order
  // too: merged rather than sorted, as each group carries its nodes and keys.
  std::vector<AgentSpaceGroup> groups, made;
  groups.reserve(model.space_groups.size());
  for (auto& group : model.space_groups) {
    if (!is_touched(static_cast<std::uint32_t>(group.family))) {
      groups.push_back(std::move(group));
      continue;
    }
    for (auto& node : group.nodes) {
      if (node.kind == AgentTreeNode::Kind::Agent) take(std::move(node));
      else for (auto& child : node.children) take(std::move(child));
    }
  }
  for (const std::uint32_t e : joining) {
    std::size_t cursor = row_of_entry[e] + 1;
    take(AgentTreeNode::agent(e, std::nullopt, state::agent_tree::nest_flat_order(after, cursor, 1)));
  }
  std::sort(units.begin(), units.end(), [](const Unit& a, const Unit& b) {
    return a.family != b.family ? a.family < b.family : a.row < b.row;
  });
  std::vector<state::agent_tree::FamilyRoot> picked;
  std::vector<std::size_t> count, space_node;
  for (std::size_t u = 0; u < units.size();) {
    const std::uint32_t f = units[u].family;
    picked.clear();
    for (; u < units.size() && units[u].family == f; ++u) picked.push_back({&units[u].node, units[u].member});
    AgentSpaceGroup group = make_space_group(model, f);
    group.nodes = state::agent_tree::deal_family_roots((*model.families)[f], picked, count, space_node);
    group.keys.reserve(group.nodes.size());
    for (const auto& node : group.nodes) group.keys.push_back(agents::agent_node_key(node, model.agents));
    made.push_back(std::move(group));
  }
  std::vector<AgentSpaceGroup> merged;
  merged.reserve(groups.size() + made.size());
  const auto by_family = [](const AgentSpaceGroup& a, const AgentSpaceGroup& b) { return a.family < b.family; };
  std::merge(std::make_move_iterator(groups.begin()), std::make_move_iterator(groups.end()),
             std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()), std::back_inserter(merged),
             by_family);
  model.space_groups = std::move(merged);
  model.group_of_root.assign(model.agents.size(), kNoSpaceGroup);
  for (std::uint32_t g = 0; g < model.space_groups.size(); ++g)
    for (const auto& node : model.space_groups[g].nodes) {
      if (node.kind == AgentTreeNode::Kind::Agent) model.group_of_root[node.index] = g;
      else for (const auto& child : node.children) model.group_of_root[child.index] = g;
    }
}

// The node of a top-level agent in its space group: one of the group's own, or one under a header.
AgentTreeNode* find_root_node(AgentSpaceGroup& group, std::size_t entry) {
  for (auto& node : group.nodes) {
    if (node.kind == AgentTreeNode::Kind::Agent && node.index == entry) return &node;
    if (node.kind == AgentTreeNode::Kind::Space)
      for (auto& child : node.children)
        if (child.index == entry) return &child;
  }
  return nullptr;
}

// The entries before and after paired by name, in their order: per entry before, its place after
// (kNone for one that went), and the places of those that came. False when more than a few came or
// went, or where the lists part a short look ahead finds neither take up again.
constexpr std::size_t kLookAhead = 32, kMostComeOrGone = 16;
bool pair_entries(std::span<const AgentOrderEntry> was, std::span<const AgentOrderEntry> now,
                  std::vector<std::uint32_t>& new_of_old, std::vector<std::uint32_t>& came) {
  new_of_old.assign(was.size(), kNone);
  std::size_t i = 0, j = 0, changes = 0;
  while (i < was.size() || j < now.size()) {
    if (i < was.size() && j < now.size() && was[i].name == now[j].name) {
      new_of_old[i++] = static_cast<std::uint32_t>(j++);
      continue;
    }
    // How many went and how many came before the lists meet again (the fewest in all): past the
    // end of both, all that is left of each.
    std::size_t gone = 0, added = 0;
    bool met = false;
    for (std::size_t t = 1; t <= 2 * kLookAhead && !met; ++t)
      for (std::size_t d = 0; d <= t && !met; ++d)
        if (i + d < was.size() && j + t - d < now.size() && was[i + d].name == now[j + t - d].name) {
          gone = d, added = t - d;
          met = true;
        }
    if (!met && was.size() - i <= kLookAhead && now.size() - j <= kLookAhead) {
      gone = was.size() - i, added = now.size() - j;
      met = true;
    }
    if (!met) return false;
    changes += gone + added;
    if (changes > kMostComeOrGone) return false;
    i += gone;
    for (; added > 0; --added) came.push_back(static_cast<std::uint32_t>(j++));
  }
  return true;
}

bool has_own_parent(const AgentOrderEntry& entry) { return entry.parent && *entry.parent != entry.name; }

// The model's order and groups moved from those made for `was` to `now`'s entries, paired by
// `new_of_old` (empty: the same entries, of which only statuses changed) and `came`; `moved_space`
// lists the entries (of `now`) whose agent runs in another space than it did.
bool follow_change(AgentsModel& model, std::span<const AgentOrderEntry> was, std::span<const std::uint32_t> new_of_old,
                   std::span<const std::uint32_t> came, std::span<const std::uint32_t> moved_space,
                   const std::optional<std::vector<std::uint8_t>>& was_linked,
                   const std::optional<std::unordered_map<std::size_t, std::size_t>>& was_under,
                   std::vector<AgentOrderSlot>& saved) {
  if (!model.grouped_by_space) return false;
  const bool by_space = *model.grouped_by_space;
  const bool same = new_of_old.empty();
  const std::span<const OrderedAgent> rows = model.ordered;
  const std::span<const AgentOrderEntry> entries = model.entries;
  const std::size_t n0 = rows.size(), n = entries.size();
  if (n0 != was.size() || saved.size() != n0 || n0 >= kNone || n >= kNone) return false;
  if (by_space && (model.group_of_root.size() != n0 || !model.families)) return false;

  // Each row is an entry's, and what the tab kept is each row's agent under the status it was
  // ordered by: then the order in place is what ordering the entries with it gives, but for the
  // agents whose status changed and those that came or went.
  {
    std::size_t depth = 0;
    for (std::uint32_t j = 0; j < n0; ++j) {
      const OrderedAgent& row = rows[j];
      if (row.index >= n0 || row.depth > depth || saved[j].rank != row.rank || saved[j].name != was[row.index].name)
        return false;
      depth = row.depth + 1;
    }
  }
  // The rows as they stand, of the entries that stayed (renumbered), then each that came as a root
  // of its own, new to the order: `arrived` marks those, `old_row` gives each the row it had.
  std::vector<OrderedAgent> mid;
  std::vector<std::uint32_t> old_row;
  std::vector<std::uint8_t> arrived;
  if (same) {
    mid.assign(rows.begin(), rows.end());
  } else {
    mid.reserve(n);
    old_row.reserve(n);
    for (std::uint32_t j = 0; j < n0; ++j) {
      const std::uint32_t e = new_of_old[rows[j].index];
      if (e == kNone) {
        // One that went stood alone: a root with nothing below it.
        if (rows[j].depth != 0 || (j + 1 < n0 && rows[j + 1].depth != 0)) return false;
        continue;
      }
      OrderedAgent row = rows[j];
      row.index = e;
      if (row.cross_parent) {
        const std::uint32_t p = new_of_old[*row.cross_parent];
        if (p == kNone) return false;
        row.cross_parent = p;
      }
      mid.push_back(std::move(row));
      old_row.push_back(j);
    }
    arrived.assign(mid.size(), 0);
    for (const std::uint32_t e : came) {
      mid.push_back({std::nullopt, e, 0, entries[e].rank});
      old_row.push_back(kNone);
      arrived.push_back(1);
    }
  }
  if (mid.size() != n) return false;

  std::vector<std::uint32_t> parent(n, kNone), path, changed;
  for (std::uint32_t j = 0; j < n; ++j) {
    path.resize(mid[j].depth);
    parent[j] = path.empty() ? kNone : path.back();
    path.push_back(j);
    if (entries[mid[j].index].rank != mid[j].rank && (arrived.empty() || !arrived[j])) changed.push_back(j);
  }
  if (same && changed.empty() && moved_space.empty()) return true;
  for (const std::uint32_t e : came)
    if (rank_index(entries[e].rank) >= kRanks) return false;
  // "By space" an agent hangs under its parent whatever their statuses, so a change of status
  // moves it (with what hangs below it) among its siblings only; "By state" it may hang there or
  // not by the two statuses, which only a full order follows.
  // Which entries name a listed parent or are named so, renumbered: those that came or went stand
  // alone. Empty (two agents of one name) the order in place says nothing of each.
  std::vector<std::uint8_t> linked = was_linked ? *was_linked : find_linked_entries(was);
  if (linked.size() != n0) return false;
  if (!same) {
    std::vector<std::uint8_t> renumbered(n, 0);
    for (std::size_t e = 0; e < n0; ++e)
      if (new_of_old[e] != kNone) renumbered[new_of_old[e]] = linked[e];
    linked = std::move(renumbered);
  }
  for (const std::uint32_t c : changed) {
    const std::size_t e = mid[c].index;
    if (rank_index(entries[e].rank) >= kRanks || (!by_space && linked[e])) return false;
  }

  std::vector<std::uint8_t> reordered(n, 0);
  bool roots_move = !came.empty();
  for (const std::uint32_t c : changed) {
    const std::uint32_t p = parent[c];
    if (p == kNone) {
      roots_move = true;
      continue;
    }
    reordered[p] |= 2;
    for (std::uint32_t a = p; a != kNone && !(reordered[a] & 1); a = parent[a]) reordered[a] |= 1;
  }
  const auto from = emit_rows(mid, entries, arrived, reordered, roots_move);
  if (from.empty()) return false;
  std::vector<OrderedAgent> after(n);
  std::vector<std::uint32_t> row_of_entry(n, kNone);
  for (std::uint32_t j = 0; j < n; ++j) {
    after[j] = mid[from[j]];
    after[j].rank = entries[after[j].index].rank;
    row_of_entry[after[j].index] = j;
  }

  if (!by_space) {
    // Each root that went, came or changed status leaves its group or joins one, at its place
    // among the roots of its status.
    const auto old_places = places_among_rank(rows);
    const auto new_places = places_among_rank(after);
    std::vector<StateMove> moves;
    if (!same)
      for (std::uint32_t j = 0; j < n0; ++j)
        if (new_of_old[rows[j].index] == kNone)
          moves.push_back({group_rank(rows[j].rank), old_places[j], kRanks, 0, rows[j].index, 0});
    for (const std::uint32_t c : changed) {
      const std::uint32_t j = same ? c : old_row[c];
      const std::uint32_t now = row_of_entry[mid[c].index];
      moves.push_back({group_rank(rows[j].rank), old_places[j], group_rank(after[now].rank), new_places[now],
                       rows[j].index, mid[c].index});
    }
    for (const std::uint32_t e : came) {
      const std::uint32_t now = row_of_entry[e];
      moves.push_back({kRanks, 0, group_rank(after[now].rank), new_places[now], 0, e});
    }
    // Which agent hangs under which, by entry, renumbered: those that came or went hang under none
    // and have none under them.
    std::optional<std::unordered_map<std::size_t, std::size_t>> under;
    if (!same) {
      if (!was_under) return false;
      under.emplace();
      for (const auto& [row, above] : *was_under) {
        if (row >= n0 || above >= n0 || new_of_old[row] == kNone || new_of_old[above] == kNone) return false;
        under->emplace(new_of_old[row], new_of_old[above]);
      }
    }
    if (!move_between_state_groups(model, std::move(moves), new_of_old)) return false;
    if (!same) model.under = std::move(under);
  } else {
    // The groups are those of the entries before: a root's group is found by its entry then.
    std::vector<std::uint32_t> old_of_new;
    if (!same) {
      old_of_new.assign(n, kNone);
      for (std::uint32_t e = 0; e < n0; ++e)
        if (new_of_old[e] != kNone) old_of_new[new_of_old[e]] = e;
    }
    const auto family_of_group = [&](std::uint32_t g) {
      return g == kNoSpaceGroup ? kNone : static_cast<std::uint32_t>(model.space_groups.at(g).family);
    };
    const auto old_family = [&](std::size_t e) {
      const std::uint32_t o = same ? static_cast<std::uint32_t>(e) : old_of_new[e];
      return o == kNone ? kNone : family_of_group(model.group_of_root[o]);
    };
    if (!model.space_places) model.space_places = place_spaces(*model.families);
    const auto family_of = [&](std::size_t e) -> std::uint32_t {
      const auto it = model.space_places->find(state::agent_tree::space_of(model.agents[e]));
      return it == model.space_places->end() ? kNone : it->second.first;
    };
    // The families whose top-level agents changed: those that went leave theirs, those that came
    // join theirs, those of another status move in theirs, those of another space go from one to
    // the other. An agent below another follows it: only the agents above it are nested again.
    std::vector<std::uint32_t> touched, renest;
    if (!same)
      for (std::uint32_t e = 0; e < n0; ++e)
        if (new_of_old[e] == kNone) touched.push_back(family_of_group(model.group_of_root[e]));
    std::vector<std::uint32_t> joining(came.begin(), came.end());
    for (const std::uint32_t e : came) touched.push_back(family_of(e));
    for (const std::uint32_t c : changed) {
      std::uint32_t root = c;
      while (parent[root] != kNone) root = parent[root];
      if (root != c) renest.push_back(static_cast<std::uint32_t>(mid[root].index));
      else touched.push_back(old_family(mid[c].index));
    }
    for (const std::uint32_t e : moved_space)
      if (after[row_of_entry[e]].depth == 0) {
        touched.push_back(old_family(e));
        touched.push_back(family_of(e));
        if (old_family(e) == kNone) joining.push_back(e);
      }
    std::erase(touched, kNone);
    // The nodes of the agents that went (roots alone, in the groups touched) out, the others'
    // entries renumbered, and each root's group known by its entry now.
    if (!same) {
      for (auto& group : model.space_groups) {
        const auto went = [&](const AgentTreeNode& node) {
          return node.kind == AgentTreeNode::Kind::Agent && new_of_old[node.index] == kNone;
        };
        std::erase_if(group.nodes, went);
        for (auto& node : group.nodes)
          if (node.kind == AgentTreeNode::Kind::Space) std::erase_if(node.children, went);
        renumber_nodes(group.nodes, new_of_old);
      }
      std::vector<std::uint32_t> group_of_root(n, kNoSpaceGroup);
      for (std::uint32_t e = 0; e < n; ++e)
        if (old_of_new[e] != kNone) group_of_root[e] = model.group_of_root[old_of_new[e]];
      model.group_of_root = std::move(group_of_root);
    }
    for (const std::uint32_t e : renest) {
      if (model.group_of_root[e] == kNoSpaceGroup) continue;
      AgentTreeNode* node = find_root_node(model.space_groups.at(model.group_of_root[e]), e);
      if (!node) continue;
      std::size_t cursor = row_of_entry[e] + 1;
      node->children = state::agent_tree::nest_flat_order(after, cursor, 1);
    }
    if (!touched.empty()) regroup_families(model, std::move(touched), joining, after, row_of_entry, *model.space_places);
  }

  std::vector<AgentOrderSlot> kept(n);
  for (std::uint32_t j = 0; j < n; ++j) {
    const std::uint32_t r = same ? from[j] : old_row[from[j]];
    kept[j] = {r == kNone ? entries[after[j].index].name : std::move(saved[r].name), after[j].rank};
  }
  saved = std::move(kept);
  model.ordered = std::move(after);
  model.linked = std::move(linked);
  return true;
}

}  // namespace

bool reorder_agents(AgentsModel& model, std::vector<AgentOrderSlot>& saved) {
  return follow_change(model, model.entries, {}, {}, {}, model.linked, model.under, saved);
}

bool follow_agents_change(AgentsModel& model, const AgentsModel& before, std::vector<AgentOrderSlot>& saved) {
  const std::span<const AgentOrderEntry> was = before.entries, now = model.entries;
  if (before.agents.size() != was.size() || model.agents.size() != now.size()) return false;
  std::vector<std::uint32_t> new_of_old, came;
  if (!pair_entries(was, now, new_of_old, came)) return false;
  // Those that came or went stand alone: no listed parent, and none names one of them as its
  // parent (one that stayed names the same parent as before). One that came is the only one of
  // its name, and not one that went (it moved in the list, and the order knows it).
  std::vector<std::string_view> alone;
  for (std::size_t e = 0; e < was.size(); ++e) {
    if (new_of_old[e] == kNone) {
      if (has_own_parent(was[e])) return false;
      alone.push_back(was[e].name);
    } else if (was[e].parent != now[new_of_old[e]].parent) {
      return false;
    }
  }
  const std::size_t went = alone.size();
  for (const std::uint32_t e : came) {
    if (has_own_parent(now[e]) || std::ranges::find(alone.begin(), alone.begin() + went, now[e].name) != alone.begin() + went)
      return false;
    alone.push_back(now[e].name);
  }
  if (!alone.empty())
    for (std::size_t e = 0; e < now.size(); ++e) {
      if (has_own_parent(now[e]) && std::ranges::find(alone, std::string_view(*now[e].parent)) != alone.end())
        return false;
      for (const std::uint32_t c : came)
        if (c != e && now[c].name == now[e].name) return false;
    }
  // "By space" a top-level agent goes with its space.
  std::vector<std::uint32_t> moved_space;
  if (model.grouped_by_space == true)
    for (std::size_t e = 0; e < was.size(); ++e)
      if (new_of_old[e] != kNone &&
          state::agent_tree::space_of(before.agents[e]) != state::agent_tree::space_of(model.agents[new_of_old[e]]))
        moved_space.push_back(new_of_old[e]);
  return follow_change(model, was, new_of_old, came, moved_space, before.linked, before.under, saved);
}

}  // namespace views::sidebar
