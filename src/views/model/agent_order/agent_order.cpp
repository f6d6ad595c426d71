#include "views/model/agent_order/agent_order.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <functional>

#include "core/error.hpp"
#include "views/model/order/names.hpp"

namespace state::agent_order {

using views::order::missing_key;

namespace {

using views::pages::listing::Empty;
using views::pages::listing::CellValue;

const CellValue& cell_of(const AgentOrderEntry& entry, const ColumnSort& sort) {
  static const CellValue kEmpty = Empty{};
  if (!sort.rows) return kEmpty;
  auto it = sort.rows->find(entry.name);
  if (it == sort.rows->end() || sort.column >= it->second.size()) return kEmpty;
  return it->second[sort.column];
}

}  // namespace

SavedPositions saved_positions(std::span<const AgentOrderSlot> saved) {
  SavedPositions map;
  map.reserve(saved.size());
  for (std::size_t i = 0; i < saved.size(); ++i) map[saved[i].name] = SavedPosition{i, saved[i].rank};
  return map;
}

std::size_t position_of_entry(std::size_t entry, std::span<const AgentOrderEntry> entries,
                              const SavedPositions& saved) {
  auto it = saved.find(entries[entry].name);
  if (it == saved.end()) missing_key();
  return it->second.position;
}

template <SavedLookup Saved>
void sort_known_by_position(std::vector<std::size_t>& members, const Saved& saved) {
  // The order of is_saved_position_before, with each position looked up once rather than at every comparison.
  std::vector<std::pair<std::size_t, std::size_t>> keyed;
  keyed.reserve(members.size());
  for (std::size_t m : members) {
    const SavedPosition* place = saved(m);
    if (!place) missing_key();
    keyed.emplace_back(place->position, m);
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t k = 0; k < keyed.size(); ++k) members[k] = keyed[k].second;
}

void sort_known_by_position(std::vector<std::size_t>& members, std::span<const AgentOrderEntry> entries,
                            const SavedPositions& saved) {
  sort_known_by_position(members, SavedByName{entries, &saved});
}

void sort_new_oldest_first(std::vector<std::size_t>& members, std::span<const AgentOrderEntry> entries) {
  std::stable_sort(members.begin(), members.end(),
                   [entries](std::size_t a, std::size_t b) { return is_older_entry_before(a, b, entries); });
}

void sort_new_newest_first(std::vector<std::size_t>& members, std::span<const AgentOrderEntry> entries) {
  std::stable_sort(members.begin(), members.end(),
                   [entries](std::size_t a, std::size_t b) { return is_newer_entry_before(a, b, entries); });
}

std::vector<std::size_t> positions_in_group(std::span<const std::size_t> positions,
                                            std::span<const AgentOrderEntry> entries, StatusRank group) {
  std::vector<std::size_t> out;
  for (std::size_t p : positions)
    if (entries[p].rank == group) out.push_back(p);
  return out;
}

template <SavedLookup Saved>
std::vector<std::size_t> positions_placed_in_group(std::span<const std::size_t> positions, const Saved& saved,
                                                   StatusRank group) {
  std::vector<std::size_t> out;
  for (std::size_t p : positions)
    if (const SavedPosition* place = saved(p); place && place->rank == group) out.push_back(p);
  return out;
}

std::vector<std::size_t> positions_placed_in_group(std::span<const std::size_t> positions,
                                                   std::span<const AgentOrderEntry> entries,
                                                   const SavedPositions& saved, StatusRank group) {
  if (saved.empty()) return {};
  return positions_placed_in_group(positions, SavedByName{entries, &saved}, group);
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

SiblingKey sibling_key(StatusRank rank, std::int64_t entry_time, const SavedPosition* saved) {
  if (rank > StatusRank::NotRunning) return {0, kLeftOutSection};
  const bool known = saved && saved->rank == rank;
  const bool blocked = rank == StatusRank::Blocked;
  const bool second = blocked ? !known : known;
  const auto major = static_cast<std::uint8_t>(state::agent_status::rank_index(rank) * 2 + (second ? 1 : 0));
  if (known) return {saved->position, major};
  const std::uint64_t time = static_cast<std::uint64_t>(entry_time) ^ (std::uint64_t{1} << 63);
  return {blocked ? time : ~time, major};
}

template <SavedLookup Saved>
void order_siblings(std::span<const std::size_t> siblings, std::span<const AgentOrderEntry> entries,
                    const Saved& saved, std::vector<std::size_t>& out) {
  // A lone sibling has no order to find: it stands, unless its rank is no status.
  if (siblings.size() == 1) {
    if (entries[siblings[0]].rank <= StatusRank::NotRunning) out.push_back(siblings[0]);
    return;
  }
  for (const StatusRank group : {StatusRank::Blocked, StatusRank::Working, StatusRank::Idle, StatusRank::NotRunning}) {
    const auto members = positions_in_group(siblings, entries, group);
    if (members.empty()) continue;
    auto known = positions_placed_in_group(members, saved, group);
    auto fresh = positions_not_in(members, known);
    sort_known_by_position(known, saved);
    // Blocked agents queue behind those blocked before them; elsewhere a newcomer goes in front.
    if (group == StatusRank::Blocked) {
      sort_new_oldest_first(fresh, entries);
      out.insert(out.end(), known.begin(), known.end());
      out.insert(out.end(), fresh.begin(), fresh.end());
    } else {
      sort_new_newest_first(fresh, entries);
      out.insert(out.end(), fresh.begin(), fresh.end());
      out.insert(out.end(), known.begin(), known.end());
    }
  }
}

std::vector<std::size_t> order_siblings(std::span<const std::size_t> siblings,
                                        std::span<const AgentOrderEntry> entries, const SavedPositions& saved) {
  std::vector<std::size_t> out;
  out.reserve(siblings.size());
  order_siblings(siblings, entries, SavedByName{entries, &saved}, out);
  return out;
}

namespace {

// Names to the first entry of each, in 8-byte slots (a tag from the name's hash and the entry + 1)
// probed in a row from the place the hash gives; on a matching tag the entry's own name is
// compared. A slot's place is known from the hash alone, so the slots of the next few names can be
// asked for ahead and their reads overlap instead of waiting one after another.
class NameTable {
 public:
  static constexpr std::uint32_t kMissing = ~std::uint32_t{0};

  explicit NameTable(std::span<const AgentOrderEntry> entries) : entries_(entries) {
    std::size_t capacity = 16;
    while (capacity < 2 * entries.size()) capacity *= 2;
    slots_.assign(capacity, 0);
    shift_ = 64 - std::countr_zero(capacity);
  }

  static std::uint64_t hash(std::string_view name) {
    return static_cast<std::uint64_t>(std::hash<std::string_view>{}(name)) * 0x9E3779B97F4A7C15ULL;
  }
  void ask_ahead(std::uint64_t h) const { __builtin_prefetch(&slots_[place(h)]); }

  // The first entry of that name, or kMissing.
  std::uint32_t find(std::string_view name, std::uint64_t h) const {
    for (std::size_t at = place(h);; at = next(at)) {
      const std::uint64_t slot = slots_[at];
      if (slot == 0) return kMissing;
      if (matches(slot, name, h)) return entry_of(slot);
    }
  }
  // The first entry of entry e's name: e itself when none came before it.
  std::uint32_t insert(std::uint32_t e, std::uint64_t h) {
    const std::string_view name = entries_[e].name;
    for (std::size_t at = place(h);; at = next(at)) {
      std::uint64_t& slot = slots_[at];
      if (slot == 0) {
        slot = (tag_of(h) << 32) | (std::uint64_t{e} + 1);
        return e;
      }
      if (matches(slot, name, h)) return entry_of(slot);
    }
  }

 private:
  std::size_t place(std::uint64_t h) const { return static_cast<std::size_t>(h >> shift_); }
  std::size_t next(std::size_t at) const { return (at + 1) & (slots_.size() - 1); }
  static std::uint64_t tag_of(std::uint64_t h) { return h & 0xffffffffu; }
  static std::uint32_t entry_of(std::uint64_t slot) { return static_cast<std::uint32_t>((slot & 0xffffffffu) - 1); }
  bool matches(std::uint64_t slot, std::string_view name, std::uint64_t h) const {
    return (slot >> 32) == tag_of(h) && entries_[entry_of(slot)].name == name;
  }

  std::span<const AgentOrderEntry> entries_;
  std::vector<std::uint64_t> slots_;
  int shift_ = 0;
};

}  // namespace

// The forest's lists of siblings, each in entry order: list 0 the roots, list e + 1 entry e's
// children; list b is `members[starts[b]]` up to `members[starts[b + 1]]`.
struct ChildLists {
  std::span<const std::uint32_t> starts;
  std::span<const std::size_t> members;
  std::span<const std::size_t> list(std::size_t b) const { return members.subspan(starts[b], starts[b + 1] - starts[b]); }
  std::span<const std::size_t> children_of(std::size_t entry) const { return list(entry + 1); }
};
// The forest builder's descent: `siblings` put in sibling order, each appended to `out` as a row
// at `depth` (its cross-rank parent kept at depth 0 only) and followed at once by its own subtree
// one deeper. It keeps its own stack, so a long chain of agents never exhausts the call stack.
template <SavedLookup Saved>
void place_children(std::span<const std::size_t> siblings, std::size_t depth, std::vector<OrderedAgent>& out,
                          const ChildLists& children, std::span<const AgentOrderEntry> entries,
                          std::span<const std::optional<std::size_t>> cross_parents, const Saved& saved) {
  // Each list of siblings is put in sibling order as it is reached, its entries then emitted one
  // by one, each followed at once by its subtree. The ordered lists wait on one stack of their own
  // (`ordered`); an entry whose rank is no status is left out with its subtree.
  struct Level {
    std::size_t begin, next;
    std::size_t depth;
  };
  std::vector<std::size_t> ordered;
  ordered.reserve(entries.size());
  std::vector<Level> stack;
  const auto enter = [&](std::span<const std::size_t> list, std::size_t d) {
    if (list.empty()) return;
    const std::size_t begin = ordered.size();
    order_siblings(list, entries, saved, ordered);
    if (ordered.size() > begin) stack.push_back({begin, begin, d});
  };
  enter(siblings, depth);
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == ordered.size()) {
      ordered.resize(level.begin);
      stack.pop_back();
      continue;
    }
    const std::size_t e = ordered[level.next++];
    const std::size_t d = level.depth;
    const std::optional<std::size_t> cross_parent = d == 0 ? cross_parents[e] : std::nullopt;
    out.push_back(OrderedAgent{cross_parent, e, d, entries[e].rank});
    enter(children.children_of(e), d + 1);
  }
}

std::vector<OrderedAgent> build_parent_order(std::span<const AgentOrderEntry> entries,
                                             std::span<const AgentOrderSlot> saved, bool allow_cross_rank) {
  // The lists below hold 32-bit indices and a byte or two per entry, so that those of tens of
  // thousands of agents stay in the caches; the entries themselves (names, parents, times) are
  // read in their own order, each name hashed once.
  using Index = std::uint32_t;
  constexpr Index kNone = ~Index{0};
  const std::size_t n = entries.size();
  if (n >= kNone || saved.size() >= kNone) core::fatal("agent order: more agents than a row index holds");

  // One pass over the entries, each name once into a table to the first entry of that name;
  // `last_of_name` (on the first) is the entry a parent link names. In the same pass each entry's
  // rank is kept and its parent's name is looked up, once more after the pass when that name comes
  // later. The saved order is read through the same table, so no map of the saved order is made.
  struct Link {
    Index parent = kNone;  // while the entries are read, the first entry of the parent's name
    StatusRank rank = StatusRank::Blocked;
    bool edge = false;
  };
  NameTable first_of_name(entries);
  std::vector<Index> first(n), last_of_name(n, kNone), parent_later;
  std::vector<Link> links(n);
  // The names and parents of the next few entries hashed ahead, their slots asked for.
  constexpr std::size_t kAhead = 8;
  std::array<std::uint64_t, kAhead> name_hash{}, parent_hash{};
  const auto has_parent = [&](const AgentOrderEntry& entry) { return entry.parent && *entry.parent != entry.name; };
  const auto hash_ahead = [&](std::size_t j) {
    if (j >= n) return;
    name_hash[j % kAhead] = NameTable::hash(entries[j].name);
    first_of_name.ask_ahead(name_hash[j % kAhead]);
    if (!has_parent(entries[j])) return;
    parent_hash[j % kAhead] = NameTable::hash(*entries[j].parent);
    first_of_name.ask_ahead(parent_hash[j % kAhead]);
  };
  for (std::size_t j = 0; j < kAhead; ++j) hash_ahead(j);
  for (std::size_t i = 0; i < n; ++i) {
    const AgentOrderEntry& entry = entries[i];
    const std::uint64_t own = name_hash[i % kAhead], up = parent_hash[i % kAhead];
    hash_ahead(i + kAhead);
    const Index f = first_of_name.insert(static_cast<Index>(i), own);
    first[i] = f;
    last_of_name[f] = static_cast<Index>(i);
    links[i].rank = entry.rank;
    // A parent counts when present, not the entry's own name, and naming a listed entry.
    if (!has_parent(entry)) continue;
    if (const Index p = first_of_name.find(*entry.parent, up); p != NameTable::kMissing) links[i].parent = p;
    else parent_later.push_back(static_cast<Index>(i));
  }
  for (const Index i : parent_later) {
    const std::string_view p = *entries[i].parent;
    if (const Index f = first_of_name.find(p, NameTable::hash(p)); f != NameTable::kMissing) links[i].parent = f;
  }
  // An edge of the forest unless the parent is of another rank and such parents are not allowed.
  for (auto& link : links)
    if (link.parent != kNone) link.parent = last_of_name[link.parent];
  std::vector<std::optional<std::size_t>> parent_of(n);
  for (std::size_t i = 0; i < n; ++i)
    if (links[i].parent != kNone) parent_of[i] = links[i].parent;
  const auto cross = state::agent_order::find_cross_group_parents(entries, parent_of, allow_cross_rank);
  for (std::size_t i = 0; i < n; ++i) links[i].edge = links[i].parent != kNone && !cross[i];

  // Per first entry of a name: its saved slot (of equal names the later slot) and the rank saved
  // with it; per slot, the first entry of the name it holds.
  std::vector<Index> saved_slot(n, kNone);
  std::vector<StatusRank> saved_rank(n, StatusRank::Blocked);
  std::array<std::uint64_t, kAhead> slot_hash{};
  const auto hash_slot_ahead = [&](std::size_t k) {
    if (k >= saved.size()) return;
    slot_hash[k % kAhead] = NameTable::hash(saved[k].name);
    first_of_name.ask_ahead(slot_hash[k % kAhead]);
  };
  for (std::size_t k = 0; k < kAhead; ++k) hash_slot_ahead(k);
  for (std::size_t k = 0; k < saved.size(); ++k) {
    const std::uint64_t h = slot_hash[k % kAhead];
    hash_slot_ahead(k + kAhead);
    if (const Index f = first_of_name.find(saved[k].name, h); f != NameTable::kMissing) {
      saved_slot[f] = static_cast<Index>(k);
      saved_rank[f] = saved[k].rank;
    }
  }

  // Which entries lie on a cycle of those edges: each entry is walked once, a walk ending at an
  // entry already settled or at one on its own path (the cycle runs from there to the walk's end).
  std::vector<std::uint8_t> on_cycle(n, 0);
  {
    std::vector<Index> walk_of(n, 0);  // the walk (its start + 1) that passed an entry
    std::vector<Index> path;
    for (std::size_t i = 0; i < n; ++i) {
      if (walk_of[i]) continue;
      const auto walk = static_cast<Index>(i + 1);
      path.clear();
      Index at = static_cast<Index>(i);
      while (true) {
        walk_of[at] = walk;
        path.push_back(at);
        if (!links[at].edge) break;
        const Index up = links[at].parent;
        if (walk_of[up] == walk) {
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

  // The saved place of each entry, read from its name's first entry.
  std::vector<SavedPosition> saved_place(n);
  for (std::size_t f = 0; f < n; ++f)
    if (saved_slot[f] != kNone) saved_place[f] = SavedPosition{saved_slot[f], saved_rank[f]};
  const auto saved_of = [&](std::size_t e) -> const SavedPosition* {
    const Index f = first[e];
    return saved_slot[f] == kNone ? nullptr : &saved_place[f];
  };
  // Where an entry hangs: the parent's index + 1, or 0 for a root (a member of a parent cycle too).
  const auto under_of = [&](std::size_t e) -> Index {
    const Link& link = links[e];
    return link.edge && !on_cycle[e] ? link.parent + 1 : 0;
  };
  // The entries dealt to the parents in entry order (a stable counting sort): the roots under 0,
  // entry e's children under e + 1; the list under b runs from starts[b] to starts[b + 1].
  std::vector<Index> starts(n + 3, 0);
  for (std::size_t e = 0; e < n; ++e) ++starts[under_of(e) + 2];
  for (std::size_t b = 2; b < starts.size(); ++b) starts[b] += starts[b - 1];
  std::vector<std::size_t> lists(n);
  for (std::size_t e = 0; e < n; ++e) lists[starts[under_of(e) + 1]++] = e;

  const ChildLists children{starts, lists};
  std::vector<OrderedAgent> out;
  out.reserve(n);
  place_children(children.list(0), 0, out, children, entries, cross, saved_of);
  return out;
}

bool is_tree_row_before(const OrderedAgent& a, const OrderedAgent& b, std::span<const AgentOrderEntry> entries,
                        const ColumnSort& sort) {
  if (a.rank != b.rank) return a.rank < b.rank;
  const auto o = views::pages::listing::compare_cell_values(cell_of(entries[a.index], sort),
                                                            cell_of(entries[b.index], sort), sort.ascending);
  return o < 0;
}

void sort_siblings_by_column(std::vector<OrderedAgent>& siblings, std::span<const AgentOrderEntry> entries,
                             const ColumnSort& sort) {
  std::stable_sort(siblings.begin(), siblings.end(),
                   [&](const OrderedAgent& a, const OrderedAgent& b) { return is_tree_row_before(a, b, entries, sort); });
}

void sort_tree_siblings(std::span<const std::size_t> siblings, const RowForest& forest,
                        std::span<const OrderedAgent> rows, std::span<const AgentOrderEntry> entries,
                        const ColumnSort& sort, std::vector<OrderedAgent>& out) {
  // Each agent is one row, so a sorted sibling finds its row again by its entry.
  std::vector<std::size_t> row_of_entry(entries.size());
  for (std::size_t r = 0; r < rows.size(); ++r) row_of_entry[rows[r].index] = r;
  std::vector<OrderedAgent> level_rows;
  const auto sorted = [&](std::span<const std::size_t> level) {
    level_rows.clear();
    for (std::size_t r : level) level_rows.push_back(rows[r]);
    sort_siblings_by_column(level_rows, entries, sort);
    std::vector<std::size_t> ordered;
    ordered.reserve(level_rows.size());
    for (const auto& s : level_rows) ordered.push_back(row_of_entry[s.index]);
    return ordered;
  };
  // Each row, then its sorted children, depth first. The levels wait on a stack of their own, so
  // a chain of agents as deep as it is long never exhausts the call stack.
  struct Level {
    std::vector<std::size_t> ordered;
    std::size_t next = 0;
  };
  std::vector<Level> stack;
  stack.push_back({sorted(siblings), 0});
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.ordered.size()) {
      stack.pop_back();
      continue;
    }
    const std::size_t r = level.ordered[level.next++];
    out.push_back(rows[r]);
    if (!forest.children[r].empty()) stack.push_back({sorted(forest.children[r]), 0});
  }
}

std::vector<OrderedAgent> rebuild_tree_from_depths(std::span<const OrderedAgent> rows,
                                                   std::span<const AgentOrderEntry> entries, const ColumnSort& sort) {
  // The forest again from the depths: the path from a root to the last row, cut to the row's
  // depth, ends at the row's parent (a row deeper than the path hangs under the last row).
  RowForest forest;
  forest.children.resize(rows.size());
  std::vector<std::size_t> path;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (path.size() > rows[r].depth) path.resize(rows[r].depth);
    (path.empty() ? forest.roots : forest.children[path.back()]).push_back(r);
    path.push_back(r);
  }
  std::vector<OrderedAgent> out;
  out.reserve(rows.size());
  sort_tree_siblings(forest.roots, forest, rows, entries, sort, out);
  return out;
}

}  // namespace state::agent_order

namespace state::agent_order {

std::vector<std::optional<std::size_t>> find_cross_group_parents(
    std::span<const state::agent_order::AgentOrderEntry> entries,
    std::span<const std::optional<std::size_t>> parent_of, bool honour_cross_group) {
  std::vector<std::optional<std::size_t>> out(entries.size());
  if (honour_cross_group) return out;
  for (std::size_t i = 0; i < entries.size() && i < parent_of.size(); ++i)
    if (const auto p = parent_of[i]; p && *p < entries.size() && entries[*p].rank != entries[i].rank) out[i] = p;
  return out;
}

namespace {

using state::agent_order::OrderedAgent;

// A row pointing past the entries it was ordered from is a bug in the caller, not data to skip.
const AgentOrderEntry& item_of(const OrderedAgent& row, std::span<const AgentOrderEntry> items) {
  if (row.index >= items.size()) core::fatal("agent order row out of range");
  return items[row.index];
}

}  // namespace

void collect_status_snapshot(std::span<const OrderedAgent> order, std::span<const AgentOrderEntry> items,
                             std::vector<AgentOrderSlot>& out) {
  out.reserve(out.size() + order.size());
  for (const auto& row : order) {
    const auto& item = item_of(row, items);
    out.push_back({item.name, item.rank});
  }
}

void collect_remembered_order(std::span<const OrderedAgent> order, std::span<const AgentOrderEntry> items,
                              std::vector<AgentOrderSlot>& out) {
  out.reserve(out.size() + order.size());
  for (const auto& row : order) out.push_back({item_of(row, items).name, row.rank});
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

}  // namespace state::agent_order
