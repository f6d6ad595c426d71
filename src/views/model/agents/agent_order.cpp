#include "views/model/agents/agent_order.hpp"

#include <algorithm>
#include <array>

#include "core/error.hpp"
#include "views/model/order/names.hpp"

namespace views::order::agent_order {

namespace {

using views::pages::listing::CellEmpty;
using views::pages::listing::CellValue;

// The resolvable parent of entry `i`: present, not its own name, naming a listed entry.
std::optional<std::size_t> parent_index(std::size_t i, std::span<const AgentOrderEntry> entries,
                                     const std::unordered_map<std::string_view, std::size_t>& by_name) {
  const auto& parent = entries[i].parent;
  if (!parent || *parent == entries[i].name) return std::nullopt;
  auto it = by_name.find(*parent);
  if (it == by_name.end()) return std::nullopt;
  return it->second;
}

const CellValue& cell_of(const AgentOrderEntry& entry, const ColumnSort& sort) {
  static const CellValue kEmpty = CellEmpty{};
  if (!sort.rows) return kEmpty;
  auto it = sort.rows->find(entry.name);
  if (it == sort.rows->end() || sort.column >= it->second.size()) return kEmpty;
  return it->second[sort.column];
}

}  // namespace

SavedPositions saved_positions(std::span<const AgentStatusPair> saved) {
  SavedPositions map;
  map.reserve(saved.size());
  for (std::size_t i = 0; i < saved.size(); ++i) map[saved[i].id] = SavedPosition{i, saved[i].status};
  return map;
}

std::size_t position_of_entry(std::size_t entry, std::span<const AgentOrderEntry> entries,
                              const SavedPositions& saved) {
  auto it = saved.find(entries[entry].name);
  if (it == saved.end()) missing_key();
  return it->second.position;
}

void sort_known_by_position(std::vector<std::size_t>& members, std::span<const AgentOrderEntry> entries,
                            const SavedPositions& saved) {
  // The order of KnownByPosition, with each position looked up once rather than at every comparison.
  std::vector<std::pair<std::size_t, std::size_t>> keyed;
  keyed.reserve(members.size());
  for (std::size_t m : members) keyed.emplace_back(position_of_entry(m, entries, saved), m);
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t k = 0; k < keyed.size(); ++k) members[k] = keyed[k].second;
}

void sort_new_oldest_first(std::vector<std::size_t>& members, std::span<const AgentOrderEntry> entries) {
  std::stable_sort(members.begin(), members.end(), OldestFirst{entries});
}

void sort_new_newest_first(std::vector<std::size_t>& members, std::span<const AgentOrderEntry> entries) {
  std::stable_sort(members.begin(), members.end(), NewestFirst{entries});
}

std::vector<std::size_t> positions_in_group(std::span<const std::size_t> positions,
                                            std::span<const AgentOrderEntry> entries, std::uint8_t group) {
  std::vector<std::size_t> out;
  for (std::size_t p : positions)
    if (entries[p].rank == group) out.push_back(p);
  return out;
}

std::vector<std::size_t> positions_placed_in_group(std::span<const std::size_t> positions,
                                                   std::span<const AgentOrderEntry> entries,
                                                   const SavedPositions& saved, std::uint8_t group) {
  std::vector<std::size_t> out;
  if (saved.empty()) return out;
  for (std::size_t p : positions)
    if (const auto it = saved.find(entries[p].name); it != saved.end() && it->second.rank == group) out.push_back(p);
  return out;
}

std::vector<std::size_t> positions_not_in(std::span<const std::size_t> positions, std::span<const std::size_t> taken) {
  std::vector<std::size_t> out;
  if (taken.empty()) {
    out.assign(positions.begin(), positions.end());
    return out;
  }
  std::vector<std::size_t> sorted(taken.begin(), taken.end());
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t p : positions)
    if (!std::binary_search(sorted.begin(), sorted.end(), p)) out.push_back(p);
  return out;
}

std::vector<std::size_t> order_siblings(std::span<const std::size_t> siblings,
                                        std::span<const AgentOrderEntry> entries, const SavedPositions& saved) {
  std::vector<std::size_t> out;
  out.reserve(siblings.size());
  if (siblings.size() == 1) {
    if (entries[siblings[0]].rank <= kRankNotRunning) out.push_back(siblings[0]);
    return out;
  }
  for (std::uint8_t g = 0; g <= kRankNotRunning; ++g) {
    const auto members = positions_in_group(siblings, entries, g);
    if (members.empty()) continue;
    auto known = positions_placed_in_group(members, entries, saved, g);
    auto fresh = positions_not_in(members, known);
    sort_known_by_position(known, entries, saved);
    if (g == kRankBlocked) {
      sort_new_oldest_first(fresh, entries);
      out.insert(out.end(), known.begin(), known.end());
      out.insert(out.end(), fresh.begin(), fresh.end());
    } else {
      sort_new_newest_first(fresh, entries);
      out.insert(out.end(), fresh.begin(), fresh.end());
      out.insert(out.end(), known.begin(), known.end());
    }
  }
  // A rank above 3 is no status: such an entry is not placed, and nor is anything under it.
  return out;
}

// Depth first with a stack of its own, so that a long chain of agents cannot exhaust the call stack.
void append_subtree_order(std::span<const std::size_t> roots, std::size_t depth, std::vector<OrderedAgent>& out,
                          std::span<const std::vector<std::size_t>> children, std::span<const AgentOrderEntry> entries,
                          std::span<const std::optional<std::size_t>> cross_parents, const SavedPositions& saved) {
  struct Level {
    std::vector<std::size_t> ordered;
    std::size_t next = 0;
    std::size_t depth = 0;
  };
  std::vector<Level> stack;
  stack.push_back({order_siblings(roots, entries, saved), 0, depth});
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.ordered.size()) {
      stack.pop_back();
      continue;
    }
    const std::size_t e = level.ordered[level.next++];
    const std::size_t d = level.depth;
    out.push_back(OrderedAgent{d == 0 ? cross_parents[e] : std::nullopt, e, d, entries[e].rank});
    if (!children[e].empty()) stack.push_back({order_siblings(children[e], entries, saved), 0, d + 1});
  }
}

std::vector<OrderedAgent> build_parent_order(std::span<const AgentOrderEntry> entries,
                                             std::span<const AgentStatusPair> saved, bool allow_cross_rank) {
  const std::size_t n = entries.size();
  std::unordered_map<std::string_view, std::size_t> by_name;
  by_name.reserve(n);
  for (std::size_t i = 0; i < n; ++i) by_name[entries[i].name] = i;

  std::vector<std::optional<std::size_t>> parent(n);
  for (std::size_t i = 0; i < n; ++i) parent[i] = parent_index(i, entries, by_name);

  std::vector<std::size_t> roots;
  std::vector<std::vector<std::size_t>> children(n);
  std::vector<std::optional<std::size_t>> cross_parents(n);
  // Visit marks of the upward walks: entry i's walk stamps i + 1, so no clearing between walks.
  std::vector<std::size_t> stamp(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const auto p = parent[i];
    if (!p) {
      roots.push_back(i);
      continue;
    }
    if (!allow_cross_rank && entries[*p].rank != entries[i].rank) {
      cross_parents[i] = *p;
      roots.push_back(i);
      continue;
    }
    bool cycle = false;
    stamp[i] = i + 1;
    std::size_t cur = *p;
    while (true) {
      if (cur == i) {
        cycle = true;
        break;
      }
      if (stamp[cur] == i + 1) break;
      stamp[cur] = i + 1;
      const auto up = parent[cur];
      if (!up || (!allow_cross_rank && entries[*up].rank != entries[cur].rank)) break;
      cur = *up;
    }
    if (cycle)
      roots.push_back(i);
    else
      children[*p].push_back(i);
  }

  const SavedPositions positions = saved_positions(saved);
  std::vector<OrderedAgent> out;
  out.reserve(n);
  if (!roots.empty()) append_subtree_order(roots, 0, out, children, entries, cross_parents, positions);
  return out;
}

bool SiblingsByColumn::operator()(const OrderedAgent& a, const OrderedAgent& b) const {
  if (a.rank != b.rank) return a.rank < b.rank;
  return views::pages::listing::compare_cell_values(cell_of(entries[a.index], *sort), cell_of(entries[b.index], *sort),
                                                    sort->ascending) < 0;
}

void sort_siblings_by_column(std::vector<OrderedAgent>& siblings, std::span<const AgentOrderEntry> entries,
                             const ColumnSort& sort) {
  std::stable_sort(siblings.begin(), siblings.end(), SiblingsByColumn{entries, &sort});
}

std::vector<OrderedAgent> sort_forest_by_column(std::span<const OrderedAgent> rows,
                                                std::span<const AgentOrderEntry> entries, const ColumnSort& sort) {
  // The forest again from the depths: the path from a root to the last row, cut to the row's
  // depth, ends at the row's parent (a row deeper than the path hangs under the last row).
  std::vector<std::vector<std::size_t>> kids(rows.size());
  std::vector<std::size_t> roots, path;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (path.size() > rows[r].depth) path.resize(rows[r].depth);
    (path.empty() ? roots : kids[path.back()]).push_back(r);
    path.push_back(r);
  }
  const SiblingsByColumn less{entries, &sort};
  const auto sorted = [&](std::vector<std::size_t> level) {
    std::stable_sort(level.begin(), level.end(), [&](std::size_t x, std::size_t y) { return less(rows[x], rows[y]); });
    return level;
  };
  struct Level {
    std::vector<std::size_t> ordered;
    std::size_t next = 0;
  };
  std::vector<OrderedAgent> out;
  out.reserve(rows.size());
  std::vector<Level> stack;
  stack.push_back({sorted(roots), 0});
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.ordered.size()) {
      stack.pop_back();
      continue;
    }
    const std::size_t r = level.ordered[level.next++];
    out.push_back(rows[r]);
    if (!kids[r].empty()) stack.push_back({sorted(kids[r]), 0});
  }
  return out;
}

void collect_agent_keys(std::span<const records::ConversationSummary> conversations,
                        std::span<const records::ShellAgent> shell_agents, std::unordered_set<std::string>& out) {
  for (const auto& c : conversations) out.insert(c.id);
  for (const auto& a : shell_agents) out.insert(a.pane_id);
}

void collect_agent_keys(std::span<const records::ConversationSummary* const> conversations,
                        std::span<const records::ShellAgent* const> shell_agents, std::unordered_set<std::string>& out) {
  for (const auto* c : conversations) out.insert(c->id);
  for (const auto* a : shell_agents) out.insert(a->pane_id);
}

}  // namespace views::order::agent_order

namespace state::agent_order {

namespace {

using views::order::agent_order::AgentOrderEntry;
using views::order::agent_order::OrderedAgent;

// A row pointing past the entries it was ordered from is a bug in the caller, not data to skip.
const AgentOrderEntry& item_of(const OrderedAgent& row, std::span<const AgentOrderEntry> items) {
  if (row.index >= items.size()) core::fatal("agent order row out of range");
  return items[row.index];
}

}  // namespace

void collect_status_snapshot(std::span<const OrderedAgent> order, std::span<const AgentOrderEntry> items,
                             std::vector<AgentStatusPair>& out) {
  out.reserve(out.size() + order.size());
  for (const auto& row : order) {
    const auto& item = item_of(row, items);
    out.push_back({item.name, item.rank});
  }
}

void collect_remembered_order(std::span<const OrderedAgent> order, std::span<const AgentOrderEntry> items,
                              std::vector<AgentStatusPair>& out) {
  out.reserve(out.size() + order.size());
  for (const auto& row : order) out.push_back({item_of(row, items).name, row.rank});
}

}  // namespace state::agent_order
