#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "views/model/agent_order/agent_order.hpp"

namespace agent_order_test {

namespace {

using namespace views::order::agent_order;
using views::pages::listing::Number;
using views::pages::listing::Text;
using views::pages::listing::CellValue;

std::vector<std::string> names_in(const std::vector<std::size_t>& order, const std::vector<AgentOrderEntry>& entries) {
  std::vector<std::string> out;
  for (std::size_t i : order) out.push_back(entries[i].name);
  return out;
}

std::vector<std::string> names_in(const std::vector<OrderedAgent>& rows, const std::vector<AgentOrderEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(std::string(r.depth * 2, ' ') + entries[r.index].name);
  return out;
}

TEST(AgentOrder, SiblingsGroupByRankAndKeepTheirSavedPlaces) {
  struct Case {
    const char* what;
    std::vector<AgentOrderEntry> entries;
    std::vector<AgentStatusPair> saved;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"new blocked agents queue oldest first",
       {{"a", {}, 5, 0}, {"b", {}, 1, 0}, {"c", {}, 3, 0}},
       {},
       {"b", "c", "a"}},
      {"new working agents stand newest first",
       {{"a", {}, 5, 1}, {"b", {}, 1, 1}, {"c", {}, 3, 1}},
       {},
       {"a", "c", "b"}},
      {"equal times keep entry order; terminal agents (time 0) first when blocked",
       {{"t", {}, 0, 0}, {"x", {}, 4, 0}, {"y", {}, 4, 0}, {"u", {}, 0, 0}},
       {},
       {"t", "u", "x", "y"}},
      {"terminal agents (time 0) last when idle",
       {{"t", {}, 0, 2}, {"x", {}, 4, 2}, {"y", {}, 4, 2}},
       {},
       {"x", "y", "t"}},
      {"known siblings keep their saved order whatever their times",
       {{"a", {}, 9, 1}, {"b", {}, 1, 1}, {"c", {}, 5, 1}},
       {{"c", 1}, {"z", 0}, {"b", 1}, {"a", 1}},
       {"c", "b", "a"}},
      {"a newly blocked agent joins behind the known blocked ones, whatever its saved position",
       {{"a", {}, 1, 0}, {"b", {}, 2, 0}, {"c", {}, 3, 0}},
       {{"c", 1}, {"b", 0}, {"a", 0}},
       {"b", "a", "c"}},
      {"a new working agent goes in front of the known ones, even when older",
       {{"a", {}, 9, 1}, {"b", {}, 8, 1}, {"n", {}, 1, 1}},
       {{"a", 1}, {"b", 1}},
       {"n", "a", "b"}},
      {"ranks before anything else",
       {{"idle-known", {}, 9, 2}, {"new-working", {}, 1, 1}, {"ended", {}, 5, 3}, {"blocked", {}, 0, 0}},
       {{"idle-known", 2}},
       {"blocked", "new-working", "idle-known", "ended"}},
      {"a rank above 3 is no status and is left out",
       {{"odd", {}, 9, 4}, {"a", {}, 1, 1}, {"last", {}, 9, 255}},
       {},
       {"a"}},
      {"so is a lone sibling of such a rank", {{"odd", {}, 9, 4}}, {}, {}},
      {"of two slots with one name the later counts",
       {{"a", {}, 0, 1}, {"b", {}, 0, 1}},
       {{"a", 1}, {"b", 1}, {"a", 1}},
       {"b", "a"}},
      {"nothing", {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::size_t> siblings;
    for (std::size_t i = 0; i < c.entries.size(); ++i) siblings.push_back(i);
    const auto saved = saved_positions(c.saved);
    EXPECT_EQ(names_in(order_siblings(siblings, c.entries, saved), c.entries), c.expected);
  }
}

// The three picks one status group is made of, each kept in the order of the positions given.
TEST(AgentOrder, GroupPicksKeepTheOrderTheyAreGiven) {
  const std::vector<AgentOrderEntry> entries = {
      {"w1", {}, 0, 1}, {"b1", {}, 0, 0}, {"w2", {}, 0, 1}, {"w3", {}, 0, 1}, {"w4", {}, 0, 1}};
  const std::vector<AgentStatusPair> slots = {{"w3", 1}, {"w2", 2}, {"w1", 1}, {"gone", 1}};
  const auto saved = saved_positions(slots);
  using P = std::vector<std::size_t>;
  const P all = {4, 3, 2, 1, 0};
  EXPECT_EQ(positions_in_group(all, entries, 1), (P{4, 3, 2, 0}));
  EXPECT_EQ(positions_in_group(all, entries, 3), P{});
  // w2 was saved under another rank and w4 not at all.
  EXPECT_EQ(positions_placed_in_group(positions_in_group(all, entries, 1), entries, saved, 1), (P{3, 0}));
  EXPECT_EQ(positions_placed_in_group(all, entries, {}, 1), P{});
  EXPECT_EQ(positions_not_in(P{4, 1, 7}, P{7, 4}), (P{1}));
  EXPECT_EQ(positions_not_in(P{4, 1, 7}, P{}), (P{4, 1, 7}));
  EXPECT_EQ(positions_not_in(P{}, P{1}), P{});
}

TEST(AgentOrder, ForestNestsAgentsUnderTheirParents) {
  struct Case {
    const char* what;
    bool allow_cross_rank;
    std::vector<AgentOrderEntry> entries;
    std::vector<std::string> expected;  // indented two spaces a level
  };
  const std::vector<Case> cases = {
      {"children follow their parent, grandchildren theirs",
       false,
       {{"root", {}, 3, 1}, {"kid", "root", 2, 1}, {"other", {}, 9, 1}, {"grandkid", "kid", 1, 1}},
       {"other", "root", "  kid", "    grandkid"}},
      {"a parent of another rank makes a root while such parents are not allowed",
       false,
       {{"p", {}, 3, 1}, {"k", "p", 2, 0}},
       {"k", "p"}},
      {"and a child when they are",
       true,
       {{"p", {}, 3, 1}, {"k", "p", 2, 0}},
       {"p", "  k"}},
      {"every member of a cycle is a root; an agent hanging off the cycle nests",
       false,
       {{"a", "b", 1, 1}, {"b", "a", 2, 1}, {"c", "a", 3, 1}},
       {"b", "a", "  c"}},
      {"a parent that names itself or nobody listed is no parent",
       false,
       {{"self", "self", 1, 1}, {"orphan", "gone", 2, 1}},
       {"orphan", "self"}},
      {"an agent of a rank above 3 is left out with everything under it",
       true,
       {{"odd", {}, 1, 4}, {"kid", "odd", 2, 1}, {"grandkid", "kid", 3, 1}, {"a", {}, 4, 1}},
       {"a"}},
      {"the walk stops at a parent of another rank, so the chain below it still nests",
       false,
       {{"top", {}, 1, 0}, {"mid", "top", 2, 1}, {"low", "mid", 3, 1}},
       {"top", "mid", "  low"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(names_in(build_parent_order(c.entries, {}, c.allow_cross_rank), c.entries), c.expected);
  }
}

// The forest as first built, one walk and one set of group picks at a time: each entry's parent
// walked up to find a cycle, each sibling list split into its groups' known and new members.
std::vector<OrderedAgent> reference_parent_order(const std::vector<AgentOrderEntry>& entries,
                                                 const std::vector<AgentStatusPair>& saved, bool allow_cross_rank) {
  const std::size_t n = entries.size();
  std::unordered_map<std::string, std::size_t> by_name;
  for (std::size_t i = 0; i < n; ++i) by_name[entries[i].name] = i;
  std::vector<std::optional<std::size_t>> parent(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto& p = entries[i].parent;
    if (p && *p != entries[i].name && by_name.contains(*p)) parent[i] = by_name.at(*p);
  }
  const auto linked = [&](std::size_t from, std::size_t to) { return allow_cross_rank || entries[from].rank == entries[to].rank; };
  std::vector<std::size_t> roots;
  std::vector<std::vector<std::size_t>> children(n);
  std::vector<std::optional<std::size_t>> cross(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (!parent[i]) {
      roots.push_back(i);
      continue;
    }
    if (!linked(i, *parent[i])) {
      cross[i] = parent[i];
      roots.push_back(i);
      continue;
    }
    std::vector<std::size_t> seen;
    bool cycle = false;
    for (std::size_t at = *parent[i];;) {
      if (at == i) {
        cycle = true;
        break;
      }
      if (std::find(seen.begin(), seen.end(), at) != seen.end()) break;
      seen.push_back(at);
      if (!parent[at] || !linked(at, *parent[at])) break;
      at = *parent[at];
    }
    (cycle ? roots : children[*parent[i]]).push_back(i);
  }
  const auto positions = saved_positions(saved);
  const auto siblings_in_order = [&](const std::vector<std::size_t>& siblings) {
    std::vector<std::size_t> out;
    for (std::uint8_t g = 0; g <= kRankNotRunning; ++g) {
      const auto members = positions_in_group(siblings, entries, g);
      auto known = positions_placed_in_group(members, entries, positions, g);
      auto fresh = positions_not_in(members, known);
      sort_known_by_position(known, entries, positions);
      if (g == kRankBlocked) sort_new_oldest_first(fresh, entries);
      else sort_new_newest_first(fresh, entries);
      auto& first = g == kRankBlocked ? known : fresh;
      auto& second = g == kRankBlocked ? fresh : known;
      out.insert(out.end(), first.begin(), first.end());
      out.insert(out.end(), second.begin(), second.end());
    }
    return out;
  };
  std::vector<OrderedAgent> out;
  const std::function<void(const std::vector<std::size_t>&, std::size_t)> walk = [&](const std::vector<std::size_t>& level,
                                                                                      std::size_t depth) {
    for (const std::size_t e : siblings_in_order(level)) {
      out.push_back({depth == 0 ? cross[e] : std::nullopt, e, depth, entries[e].rank});
      walk(children[e], depth + 1);
    }
  };
  walk(roots, 0);
  return out;
}

// Random agent lists: names shared now and then, parents unknown, self-named, of other ranks, in
// cycles and in chains; ranks beyond the statuses; equal times; saved orders that name agents
// twice, under other ranks, or not at all.
TEST(AgentOrder, ForestAgreesWithTheWalkByWalkBuild) {
  std::mt19937 rng(50);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  for (int run = 0; run < 3000; ++run) {
    const std::size_t n = pick(30);
    const std::size_t names = 1 + n + (pick(3) == 0 ? 0 : n);
    std::vector<AgentOrderEntry> entries(n);
    for (std::size_t i = 0; i < n; ++i) {
      auto& e = entries[i];
      e.name = "a" + std::to_string(pick(3) == 0 ? pick(names) : i);
      if (pick(4)) e.parent = "a" + std::to_string(pick(names));
      e.time = static_cast<std::int64_t>(pick(6)) - (pick(8) == 0 ? 3 : 0);
      e.rank = static_cast<std::uint8_t>(pick(9) == 0 ? 4 + pick(3) : pick(4));
    }
    std::vector<AgentStatusPair> saved;
    for (std::size_t k = pick(n + 2); k > 0; --k)
      saved.push_back({"a" + std::to_string(pick(names)), static_cast<std::uint8_t>(pick(4))});
    const bool cross = pick(2);
    ASSERT_EQ(build_parent_order(entries, saved, cross), reference_parent_order(entries, saved, cross)) << "run " << run;
  }
}

// Long lists, where the names' table is large and probed far: half the names shared, parents and
// saved slots naming listed and unlisted agents.
TEST(AgentOrder, LongForestsAgreeWithTheWalkByWalkBuild) {
  std::mt19937 rng(51);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  for (int run = 0; run < 12; ++run) {
    const std::size_t n = 500 + pick(2500);
    const std::size_t names = n / 2 + 1;
    std::vector<AgentOrderEntry> entries(n);
    for (auto& e : entries) {
      e.name = "agent-" + std::to_string(pick(names));
      if (pick(5)) e.parent = "agent-" + std::to_string(pick(names + names / 4));
      e.time = static_cast<std::int64_t>(pick(50));
      e.rank = static_cast<std::uint8_t>(pick(4));
    }
    std::vector<AgentStatusPair> saved;
    for (std::size_t k = pick(n); k > 0; --k)
      saved.push_back({"agent-" + std::to_string(pick(names + names / 4)), static_cast<std::uint8_t>(pick(4))});
    const bool cross = pick(2);
    ASSERT_EQ(build_parent_order(entries, saved, cross), reference_parent_order(entries, saved, cross)) << "run " << run;
  }
}

TEST(AgentOrder, CrossRankParentIsMarkedOnTheRootAndSavedOrderHoldsPlaces) {
  const std::vector<AgentOrderEntry> entries = {{"p", {}, 3, 1}, {"k", "p", 2, 0}, {"s", "p", 1, 1}};
  auto rows = build_parent_order(entries, {}, false);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (OrderedAgent{std::optional<std::size_t>{0}, 1, 0, 0}));  // k, blocked, its parent p of another rank
  EXPECT_EQ(rows[1], (OrderedAgent{std::nullopt, 0, 0, 1}));
  EXPECT_EQ(rows[2], (OrderedAgent{std::nullopt, 2, 1, 1}));  // s under p: no cross parent below the roots

  // A second build with newer times keeps everyone in place, since nobody changed status.
  auto later = entries;
  later.push_back({"q", {}, 1, 1});
  later[2].time = 100;
  std::vector<AgentStatusPair> slots;
  state::agent_order::collect_remembered_order(rows, entries, slots);
  EXPECT_EQ(names_in(build_parent_order(later, slots, false), later),
            (std::vector<std::string>{"k", "q", "p", "  s"}));
}

// What a view keeps of an ordering: one pair per row in row order, after what the list held;
// the snapshot takes each agent's status now, the remembered order the status it was ordered
// under. An empty ordering keeps nothing.
TEST(AgentOrder, SnapshotAndRememberedOrderFollowTheRows) {
  const std::vector<AgentOrderEntry> items = {{"a", {}, 0, 1}, {"b", {}, 0, 0}};
  const std::vector<OrderedAgent> rows = {{std::nullopt, 1, 0, 0}, {std::nullopt, 0, 0, 2}};
  std::vector<AgentStatusPair> snapshot = {{"kept", 3}};
  std::vector<AgentStatusPair> remembered = {{"kept", 3}};
  state::agent_order::collect_status_snapshot(rows, items, snapshot);
  state::agent_order::collect_remembered_order(rows, items, remembered);
  EXPECT_EQ(snapshot, (std::vector<AgentStatusPair>{{"kept", 3}, {"b", 0}, {"a", 1}}));
  EXPECT_EQ(remembered, (std::vector<AgentStatusPair>{{"kept", 3}, {"b", 0}, {"a", 2}}));

  std::vector<AgentStatusPair> empty;
  state::agent_order::collect_status_snapshot({}, items, empty);
  state::agent_order::collect_remembered_order({}, items, empty);
  EXPECT_TRUE(empty.empty());
}

TEST(AgentOrder, ColumnResortKeepsParentsAndRanks) {
  // Two roots of rank 1 with children, a blocked root; sorted by a number column.
  const std::vector<AgentOrderEntry> entries = {
      {"r1", {}, 5, 1}, {"r1a", "r1", 4, 1}, {"r1b", "r1", 3, 1}, {"r2", {}, 2, 1}, {"blk", {}, 1, 0}, {"bare", {}, 9, 1},
  };
  const auto rows = build_parent_order(entries, {}, false);
  ASSERT_EQ(names_in(rows, entries), (std::vector<std::string>{"blk", "bare", "r1", "  r1a", "  r1b", "r2"}));
  std::unordered_map<std::string, std::vector<CellValue>> cells = {
      {"r1", {Text{"x"}, Number{30}}}, {"r1a", {Text{"x"}, Number{2}}},
      {"r1b", {Text{"x"}, Number{1}}}, {"r2", {Text{"x"}, Number{10}}},
      {"blk", {Text{"x"}, Number{99}}}, {"bare", {Text{"x"}}},  // no cell in column 1
  };
  ColumnSort up{&cells, 1, true};
  EXPECT_EQ(names_in(sort_forest_by_column(rows, entries, up), entries),
            (std::vector<std::string>{"blk", "r2", "r1", "  r1b", "  r1a", "bare"}));
  ColumnSort down{&cells, 1, false};
  EXPECT_EQ(names_in(sort_forest_by_column(rows, entries, down), entries),
            (std::vector<std::string>{"blk", "r1", "  r1a", "  r1b", "r2", "bare"}));
  // Equal cells (column 0) keep the agent order.
  ColumnSort same{&cells, 0, false};
  EXPECT_EQ(sort_forest_by_column(rows, entries, same), rows);

  // Depths that jump: a row goes under the last row of the path cut to its depth, so of depths
  // 0, 2, 2 the third hangs under the second, and of 0, 3 the second under the root.
  const std::vector<AgentOrderEntry> jumps = {{"a", {}, 0, 1}, {"b", {}, 0, 1}, {"c", {}, 0, 1}, {"d", {}, 0, 1}};
  std::unordered_map<std::string, std::vector<CellValue>> keys = {
      {"a", {Number{9}}}, {"b", {Number{2}}}, {"c", {Number{1}}}, {"d", {Number{0}}}};
  ColumnSort by_key{&keys, 0, true};
  const auto row = [](std::size_t index, std::size_t depth) { return OrderedAgent{std::nullopt, index, depth, 1}; };
  const std::vector<OrderedAgent> twice_two = {row(0, 0), row(1, 2), row(2, 2)};
  EXPECT_EQ(names_in(sort_forest_by_column(twice_two, jumps, by_key), jumps),
            (std::vector<std::string>{"a", "    b", "    c"}));
  const std::vector<OrderedAgent> deep = {row(0, 0), row(1, 3), row(3, 0)};
  EXPECT_EQ(names_in(sort_forest_by_column(deep, jumps, by_key), jumps),
            (std::vector<std::string>{"d", "a", "      b"}));
}

}  // namespace

}  // namespace agent_order_test
