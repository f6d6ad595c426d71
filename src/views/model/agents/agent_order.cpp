#include "views/model/agents/agent_order.hpp"

#include <algorithm>
#include <array>

#include <boost/unordered/unordered_flat_map.hpp>

#include "core/error.hpp"
#include "views/model/order/child_index.hpp"
#include "views/model/order/names.hpp"

namespace views::order::agent_order {

namespace {

using views::pages::listing::CellEmpty;
using views::pages::listing::CellValue;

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

namespace {

// Where an entry stands among its siblings, worked out once: its group and section (`major`: the
// rank twice, plus one for the section that comes second, known after new in every group but the
// blocked one) and its place in that section (`minor`: the saved position of a known entry, the
// time of a new one made to sort ascending, oldest first when blocked and newest first otherwise).
struct SiblingKey {
  std::uint64_t minor = 0;
  std::uint8_t major = 0;
};
constexpr std::uint8_t kLeftOut = 0xff;  // a rank above 3 is no status

SiblingKey sibling_key(const AgentOrderEntry& entry, const SavedPosition* saved) {
  if (entry.rank > kRankNotRunning) return {0, kLeftOut};
  const bool known = saved && saved->rank == entry.rank;
  const bool blocked = entry.rank == kRankBlocked;
  const bool second = blocked ? !known : known;
  const auto major = static_cast<std::uint8_t>(entry.rank * 2 + (second ? 1 : 0));
  if (known) return {saved->position, major};
  const std::uint64_t time = static_cast<std::uint64_t>(entry.time) ^ (std::uint64_t{1} << 63);
  return {blocked ? time : ~time, major};
}

// The sibling order from each sibling's key: one sort of small keys, ties in the siblings' order.
struct KeyedSibling {
  std::uint64_t minor;
  std::uint32_t place;  // among the siblings
  std::uint8_t major;
  bool operator<(const KeyedSibling& o) const {
    if (major != o.major) return major < o.major;
    if (minor != o.minor) return minor < o.minor;
    return place < o.place;
  }
};

template <typename KeyOf>
void append_sibling_order(std::span<const std::size_t> siblings, const KeyOf& key_of, std::vector<KeyedSibling>& scratch,
                          std::vector<std::size_t>& out) {
  if (siblings.size() == 1) {
    if (key_of(siblings[0]).major != kLeftOut) out.push_back(siblings[0]);
    return;
  }
  scratch.clear();
  for (std::size_t k = 0; k < siblings.size(); ++k) {
    const SiblingKey key = key_of(siblings[k]);
    if (key.major != kLeftOut) scratch.push_back({key.minor, static_cast<std::uint32_t>(k), key.major});
  }
  std::sort(scratch.begin(), scratch.end());
  for (const auto& s : scratch) out.push_back(siblings[s.place]);
}

// The forest's rows from the roots down, depth first, each sibling list in the sibling order.
// Depth first with a stack of its own, so that a long chain of agents cannot exhaust the call
// stack; the sibling lists of the open levels share one buffer, each level's at its end.
void append_subtree_order(std::span<const std::size_t> roots, const ChildIndex& children,
                          std::span<const AgentOrderEntry> entries, std::span<const std::optional<std::size_t>> cross_parents,
                          std::span<const SiblingKey> keys, std::vector<OrderedAgent>& out) {
  struct Level {
    std::size_t begin = 0, next = 0, depth = 0;
  };
  const auto key_of = [&](std::size_t e) { return keys[e]; };
  std::vector<KeyedSibling> scratch;
  std::vector<std::size_t> ordered;
  std::vector<Level> stack;
  append_sibling_order(roots, key_of, scratch, ordered);
  stack.push_back({0, 0, 0});
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == ordered.size()) {
      ordered.resize(level.begin);
      stack.pop_back();
      continue;
    }
    const std::size_t e = ordered[level.next++];
    const std::size_t d = level.depth;
    out.push_back(OrderedAgent{d == 0 ? cross_parents[e] : std::nullopt, e, d, entries[e].rank});
    const auto kids = children.of(e);
    if (kids.empty()) continue;
    // Only the last level grows the buffer: this level's remaining siblings stay before the new ones.
    const std::size_t begin = ordered.size();
    append_sibling_order(kids, key_of, scratch, ordered);
    if (ordered.size() > begin) stack.push_back({begin, begin, d + 1});
  }
}

}  // namespace

std::vector<std::size_t> order_siblings(std::span<const std::size_t> siblings,
                                        std::span<const AgentOrderEntry> entries, const SavedPositions& saved) {
  std::vector<std::size_t> out;
  out.reserve(siblings.size());
  std::vector<KeyedSibling> scratch;
  append_sibling_order(
      siblings,
      [&](std::size_t e) {
        const auto it = saved.find(entries[e].name);
        return sibling_key(entries[e], it == saved.end() ? nullptr : &it->second);
      },
      scratch, out);
  return out;
}

std::vector<OrderedAgent> build_parent_order(std::span<const AgentOrderEntry> entries,
                                             std::span<const AgentStatusPair> saved, bool allow_cross_rank) {
  const std::size_t n = entries.size();
  // Each name once, to the first entry of that name; `last` gives the last entry of the first's
  // name, the one a parent link names. The saved order is read through the same map, so each
  // name is hashed once per build and no map of the saved order is made.
  boost::unordered_flat_map<std::string_view, std::size_t> first_of_name;
  first_of_name.reserve(n);
  std::vector<std::size_t> first(n), last(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto [it, fresh] = first_of_name.try_emplace(entries[i].name, i);
    first[i] = it->second;
    last[it->second] = i;
  }
  std::vector<std::optional<SavedPosition>> saved_of_first(n);
  for (std::size_t k = 0; k < saved.size(); ++k)
    if (const auto it = first_of_name.find(saved[k].id); it != first_of_name.end())
      saved_of_first[it->second] = SavedPosition{k, saved[k].status};  // of equal names the later slot
  std::vector<SiblingKey> keys(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto& s = saved_of_first[first[i]];
    keys[i] = sibling_key(entries[i], s ? &*s : nullptr);
  }

  // The resolvable parent of each entry: present, not its own name, naming a listed entry; an
  // edge of the forest when of the same rank or when such parents are allowed.
  std::vector<std::optional<std::size_t>> parent(n);
  std::vector<std::uint8_t> same_rank_up(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const auto& p = entries[i].parent;
    if (!p || *p == entries[i].name) continue;
    const auto it = first_of_name.find(*p);
    if (it == first_of_name.end()) continue;
    parent[i] = last[it->second];
    same_rank_up[i] = allow_cross_rank || entries[*parent[i]].rank == entries[i].rank;
  }

  // Which entries lie on a cycle of those edges: each entry is walked once, a walk ending at an
  // entry already settled or at one on its own path (the cycle runs from there to the walk's end).
  std::vector<std::uint8_t> on_cycle(n, 0);
  {
    std::vector<std::size_t> walk_of(n, 0);  // the walk (its start + 1) that passed an entry
    std::vector<std::size_t> path;
    for (std::size_t i = 0; i < n; ++i) {
      if (walk_of[i]) continue;
      path.clear();
      std::size_t at = i;
      while (true) {
        walk_of[at] = i + 1;
        path.push_back(at);
        if (!parent[at] || !same_rank_up[at]) break;
        const std::size_t up = *parent[at];
        if (walk_of[up] == i + 1) {
          for (auto it = path.rbegin(); it != path.rend(); ++it) {
            on_cycle[*it] = 1;
            if (*it == up) break;
          }
          break;
        }
        if (walk_of[up]) break;
        at = up;
      }
    }
  }

  std::vector<std::size_t> roots;
  std::vector<std::optional<std::size_t>> tree_parent(n);
  std::vector<std::optional<std::size_t>> cross_parents(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (!parent[i]) roots.push_back(i);
    else if (!same_rank_up[i]) {
      cross_parents[i] = parent[i];
      roots.push_back(i);
    } else if (on_cycle[i])
      roots.push_back(i);
    else
      tree_parent[i] = parent[i];
  }

  std::vector<OrderedAgent> out;
  out.reserve(n);
  if (!roots.empty()) append_subtree_order(roots, index_children(tree_parent), entries, cross_parents, keys, out);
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
