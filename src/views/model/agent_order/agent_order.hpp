#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "records/conversations.hpp"
#include "records/running.hpp"
#include "views/model/agent_status/agent_status.hpp"
#include "views/model/lists/listing_cells.hpp"

// The agent order: the agents of a view as a forest (each agent under the agent that started it),
// flattened in display order. Siblings stand in status groups (blocked, working, idle, not running);
// within a group an agent keeps its place from the previous build, and one new to the group joins
// it at a fixed end: behind the others when blocked (a queue), in front of them otherwise.
namespace state::agent_order {

// Siblings group by the status rank of the agent status vocabulary (`agent_status::StatusRank`,
// blocked to not running); a value beyond those is no status, and its agent is left out.
using state::agent_status::StatusRank;

struct AgentOrderEntry {
  std::string name;  // the agent's id; parents and saved orders name agents by it
  std::optional<std::string> parent;
  std::int64_t time = 0;  // last activity; 0 for a terminal agent
  StatusRank rank = StatusRank::Blocked;
  bool operator==(const AgentOrderEntry&) const = default;
};

// An agent's id with a status rank: one element of a remembered order (the previous build's rows,
// in row order, each with the rank it was ordered under) or of a status snapshot.
struct AgentOrderSlot {
  std::string name;
  StatusRank rank = StatusRank::Blocked;
  bool operator==(const AgentOrderSlot&) const = default;
};

struct OrderedAgent {
  // On a root only: its parent agent, listed but of another rank while such parents are not allowed.
  std::optional<std::size_t> cross_parent;
  std::size_t index = 0;  // into the entries
  std::size_t depth = 0;
  StatusRank rank = StatusRank::Blocked;
  bool operator==(const OrderedAgent&) const = default;
};

struct SavedPosition {
  std::size_t position = 0;
  StatusRank rank = StatusRank::Blocked;
};
// Name to its place in the saved order (of equal names the later slot); borrows the slots' names.
using SavedPositions = std::unordered_map<std::string_view, SavedPosition>;
SavedPositions saved_positions(std::span<const AgentOrderSlot> saved);

// The saved position of a known entry's name; a name the map lacks is a broken invariant.
std::size_t position_of_entry(std::size_t entry, std::span<const AgentOrderEntry> entries,
                              const SavedPositions& saved);

// What the saved order holds for an entry, by the entry's index: its saved place, or null when its
// name has none. The map above answers it by name; the forest builder from tables of its own.
template <typename F>
concept SavedLookup = requires(const F& f, std::size_t e) {
  { f(e) } -> std::convertible_to<const SavedPosition*>;
};
struct SavedByName {
  std::span<const AgentOrderEntry> entries;
  const SavedPositions* saved = nullptr;
  const SavedPosition* operator()(std::size_t e) const {
    const auto it = saved->find(entries[e].name);
    return it == saved->end() ? nullptr : &it->second;
  }
};

// The three stable sorts inside one status group, and the comparators they use.
inline bool is_saved_position_before(std::size_t a, std::size_t b, std::span<const AgentOrderEntry> entries,
                                     const SavedPositions& saved) {
  return position_of_entry(a, entries, saved) < position_of_entry(b, entries, saved);
}
inline bool is_older_entry_before(std::size_t a, std::size_t b, std::span<const AgentOrderEntry> entries) {
  return entries[a].time < entries[b].time;
}
inline bool is_newer_entry_before(std::size_t a, std::size_t b, std::span<const AgentOrderEntry> entries) {
  return entries[a].time > entries[b].time;
}
void sort_known_by_position(std::vector<std::size_t>& members, std::span<const AgentOrderEntry> entries,
                            const SavedPositions& saved);
template <SavedLookup Saved>
void sort_known_by_position(std::vector<std::size_t>& members, const Saved& saved);
void sort_new_oldest_first(std::vector<std::size_t>& members, std::span<const AgentOrderEntry> entries);
void sort_new_newest_first(std::vector<std::size_t>& members, std::span<const AgentOrderEntry> entries);

// Where an entry stands among its siblings: its group and section (`major`: the rank twice, plus
// one for the section that comes second, known after new in every group but the blocked one) and
// its place in that section (`minor`: the saved position of a known entry, the time of a new one
// made to sort ascending, oldest first when blocked and newest first otherwise). Siblings stand in
// the order of (major, minor), ties in entry order; a rank beyond the statuses is left out
// (`kLeftOutSection`). `saved` is the entry's saved place, if any.
struct SiblingKey {
  std::uint64_t minor = 0;
  std::uint8_t major = 0;
};
inline constexpr std::uint8_t kLeftOutSection = 0xff;
SiblingKey sibling_key(StatusRank rank, std::int64_t entry_time, const SavedPosition* saved);

// The picks of one status group, each in the order of `positions` (entry indices): the entries of
// rank `group`; of those, the ones whose name has a saved place under that same rank; and the
// positions that a second list does not hold.
std::vector<std::size_t> positions_in_group(std::span<const std::size_t> positions,
                                            std::span<const AgentOrderEntry> entries, StatusRank group);
std::vector<std::size_t> positions_placed_in_group(std::span<const std::size_t> positions,
                                                   std::span<const AgentOrderEntry> entries,
                                                   const SavedPositions& saved, StatusRank group);
template <SavedLookup Saved>
std::vector<std::size_t> positions_placed_in_group(std::span<const std::size_t> positions, const Saved& saved,
                                                   StatusRank group);
std::vector<std::size_t> positions_not_in(std::span<const std::size_t> positions, std::span<const std::size_t> taken);

// The sibling order: `siblings` (entry indices in entry order) grouped by rank, blocked to not running; in each group
// the known members (saved under this rank) by saved position, the new ones by time (oldest first
// for blocked, newest first otherwise), new ones after the known for blocked, before otherwise.
std::vector<std::size_t> order_siblings(std::span<const std::size_t> siblings,
                                        std::span<const AgentOrderEntry> entries, const SavedPositions& saved);
// The same, appended to `out`, with the saved places looked up by `saved`: what the forest builder
// runs for every list of siblings.
template <SavedLookup Saved>
void order_siblings(std::span<const std::size_t> siblings, std::span<const AgentOrderEntry> entries,
                    const Saved& saved, std::vector<std::size_t>& out);

// Builds the forest from the entries' parent links and returns its rows in display order. A parent
// counts when it names another listed entry (of the same rank unless `allow_cross_rank`) and does
// not lead back to the entry; every member of a parent cycle is a root.
std::vector<OrderedAgent> build_parent_order(std::span<const AgentOrderEntry> entries,
                                             std::span<const AgentOrderSlot> saved, bool allow_cross_rank);

// The listing's column sort over the agent forest: its rows' cells by agent name, the column and
// the direction. A name without a row, or a row without that cell, sorts as an empty cell.
struct ColumnSort {
  const std::unordered_map<std::string, std::vector<views::pages::listing::CellValue>>* rows = nullptr;
  std::size_t column = 0;
  bool ascending = true;
};

// Siblings by rank ascending, then by the sort column's cell in the chosen direction.
bool is_tree_row_before(const OrderedAgent& a, const OrderedAgent& b, std::span<const AgentOrderEntry> entries,
                        const ColumnSort& sort);
void sort_siblings_by_column(std::vector<OrderedAgent>& siblings, std::span<const AgentOrderEntry> entries,
                             const ColumnSort& sort);

// The rows of an agent order as a forest again, by their depths: the roots and, per row, its
// children's rows, each list in row order.
struct RowForest {
  std::vector<std::size_t> roots;
  std::vector<std::vector<std::size_t>> children;
};
// The `siblings` (rows of `forest`) sorted by the column, each appended to `out` and followed at
// once by its own children sorted the same way.
void sort_tree_siblings(std::span<const std::size_t> siblings, const RowForest& forest,
                        std::span<const OrderedAgent> rows, std::span<const AgentOrderEntry> entries,
                        const ColumnSort& sort, std::vector<OrderedAgent>& out);
// The rows again, each level's siblings sorted by the column; every agent stays under its parent.
std::vector<OrderedAgent> rebuild_tree_from_depths(std::span<const OrderedAgent> rows,
                                                   std::span<const AgentOrderEntry> entries, const ColumnSort& sort);

}  // namespace state::agent_order

// What a view keeps of one ordering for the next, one pair per ordered row, in row order,
// appended to `out`. `items` are the entries the order was built from; a row whose index is
// outside them ends the program.
namespace state::agent_order {

// Per entry, its listed parent (`parent_of`: none when it names no parent, names itself or names
// no listed entry) when parents of another status group are not honoured and that parent's group
// differs from the entry's: the order makes such an entry a root of its own group that carries its
// parent. None for every other entry.
std::vector<std::optional<std::size_t>> find_cross_group_parents(
    std::span<const state::agent_order::AgentOrderEntry> entries,
    std::span<const std::optional<std::size_t>> parent_of, bool honour_cross_group);

// Each row's agent with its status as it is now: the next build compares against it to see which
// agents changed status.
void collect_status_snapshot(std::span<const state::agent_order::OrderedAgent> order,
                             std::span<const state::agent_order::AgentOrderEntry> items,
                             std::vector<AgentOrderSlot>& out);
// Each row's agent with the status it was ordered under: handed to the next ordering, so that
// agents keep their places.
void collect_remembered_order(std::span<const state::agent_order::OrderedAgent> order,
                              std::span<const state::agent_order::AgentOrderEntry> items,
                              std::vector<AgentOrderSlot>& out);

// The names the agent rows go by: each conversation's id, then each terminal agent's pane id.
void collect_agent_keys(std::span<const records::ConversationSummary> conversations,
                        std::span<const records::ShellAgent> shell_agents, std::unordered_set<std::string>& out);
void collect_agent_keys(std::span<const records::ConversationSummary* const> conversations,
                        std::span<const records::ShellAgent* const> shell_agents, std::unordered_set<std::string>& out);

}  // namespace state::agent_order
