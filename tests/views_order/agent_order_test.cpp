#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "support/status_ranks.hpp"
#include "views/model/agent_order/agent_order.hpp"

namespace agent_order_test {

namespace {

using namespace state::agent_order;
using views::pages::listing::Number;
using views::pages::listing::Text;
using views::pages::listing::CellValue;
using test_support::ranks::B;
using test_support::ranks::I;
using test_support::ranks::N;
using test_support::ranks::W;
using test_support::ranks::rank_value;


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
    std::vector<AgentOrderSlot> saved;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"new blocked agents queue oldest first",
       {{"a", {}, 5, B}, {"b", {}, 1, B}, {"c", {}, 3, B}},
       {},
       {"b", "c", "a"}},
      {"new working agents stand newest first",
       {{"a", {}, 5, W}, {"b", {}, 1, W}, {"c", {}, 3, W}},
       {},
       {"a", "c", "b"}},
      {"equal times keep entry order; terminal agents (time 0) first when blocked",
       {{"t", {}, 0, B}, {"x", {}, 4, B}, {"y", {}, 4, B}, {"u", {}, 0, B}},
       {},
       {"t", "u", "x", "y"}},
      {"terminal agents (time 0) last when idle",
       {{"t", {}, 0, I}, {"x", {}, 4, I}, {"y", {}, 4, I}},
       {},
       {"x", "y", "t"}},
      {"known siblings keep their saved order whatever their times",
       {{"a", {}, 9, W}, {"b", {}, 1, W}, {"c", {}, 5, W}},
       {{"c", W}, {"z", B}, {"b", W}, {"a", W}},
       {"c", "b", "a"}},
      {"a newly blocked agent joins behind the known blocked ones, whatever its saved position",
       {{"a", {}, 1, B}, {"b", {}, 2, B}, {"c", {}, 3, B}},
       {{"c", W}, {"b", B}, {"a", B}},
       {"b", "a", "c"}},
      {"a new working agent goes in front of the known ones, even when older",
       {{"a", {}, 9, W}, {"b", {}, 8, W}, {"n", {}, 1, W}},
       {{"a", W}, {"b", W}},
       {"n", "a", "b"}},
      {"ranks before anything else",
       {{"idle-known", {}, 9, I}, {"new-working", {}, 1, W}, {"ended", {}, 5, N}, {"blocked", {}, 0, B}},
       {{"idle-known", I}},
       {"blocked", "new-working", "idle-known", "ended"}},
      {"a rank above 3 is no status and is left out",
       {{"odd", {}, 9, rank_value(4)}, {"a", {}, 1, W}, {"last", {}, 9, rank_value(255)}},
       {},
       {"a"}},
      {"so is a lone sibling of such a rank", {{"odd", {}, 9, rank_value(4)}}, {}, {}},
      {"of two slots with one name the later counts",
       {{"a", {}, 0, W}, {"b", {}, 0, W}},
       {{"a", W}, {"b", W}, {"a", W}},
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
      {"w1", {}, 0, W}, {"b1", {}, 0, B}, {"w2", {}, 0, W}, {"w3", {}, 0, W}, {"w4", {}, 0, W}};
  const std::vector<AgentOrderSlot> slots = {{"w3", W}, {"w2", I}, {"w1", W}, {"gone", W}};
  const auto saved = saved_positions(slots);
  using P = std::vector<std::size_t>;
  const P all = {4, 3, 2, 1, 0};
  EXPECT_EQ(positions_in_group(all, entries, W), (P{4, 3, 2, 0}));
  EXPECT_EQ(positions_in_group(all, entries, N), P{});
  // w2 was saved under another rank and w4 not at all.
  EXPECT_EQ(positions_placed_in_group(positions_in_group(all, entries, W), entries, saved, W), (P{3, 0}));
  EXPECT_EQ(positions_placed_in_group(all, entries, {}, W), P{});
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
       {{"root", {}, 3, W}, {"kid", "root", 2, W}, {"other", {}, 9, W}, {"grandkid", "kid", 1, W}},
       {"other", "root", "  kid", "    grandkid"}},
      {"a parent of another rank makes a root while such parents are not allowed",
       false,
       {{"p", {}, 3, W}, {"k", "p", 2, B}},
       {"k", "p"}},
      {"and a child when they are",
       true,
       {{"p", {}, 3, W}, {"k", "p", 2, B}},
       {"p", "  k"}},
      {"every member of a cycle is a root; an agent hanging off the cycle nests",
       false,
       {{"a", "b", 1, W}, {"b", "a", 2, W}, {"c", "a", 3, W}},
       {"b", "a", "  c"}},
      {"a parent that names itself or nobody listed is no parent",
       false,
       {{"self", "self", 1, W}, {"orphan", "gone", 2, W}},
       {"orphan", "self"}},
      {"an agent of a rank above 3 is left out with everything under it",
       true,
       {{"odd", {}, 1, rank_value(4)}, {"kid", "odd", 2, W}, {"grandkid", "kid", 3, W}, {"a", {}, 4, W}},
       {"a"}},
      {"the walk stops at a parent of another rank, so the chain below it still nests",
       false,
       {{"top", {}, 1, B}, {"mid", "top", 2, W}, {"low", "mid", 3, W}},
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
                                                 const std::vector<AgentOrderSlot>& saved, bool allow_cross_rank) {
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
    for (const StatusRank g : {B, W, I, N}) {
      const auto members = positions_in_group(siblings, entries, g);
      auto known = positions_placed_in_group(members, entries, positions, g);
      auto fresh = positions_not_in(members, known);
      sort_known_by_position(known, entries, positions);
      if (g == B) sort_new_oldest_first(fresh, entries);
      else sort_new_newest_first(fresh, entries);
      auto& first = g == B ? known : fresh;
      auto& second = g == B ? fresh : known;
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
      e.rank = rank_value(static_cast<int>(pick(9) == 0 ? 4 + pick(3) : pick(4)));
    }
    std::vector<AgentOrderSlot> saved;
    for (std::size_t k = pick(n + 2); k > 0; --k)
      saved.push_back({"a" + std::to_string(pick(names)), rank_value(static_cast<int>(pick(4)))});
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
      e.rank = rank_value(static_cast<int>(pick(4)));
    }
    std::vector<AgentOrderSlot> saved;
    for (std::size_t k = pick(n); k > 0; --k)
      saved.push_back({"agent-" + std::to_string(pick(names + names / 4)), rank_value(static_cast<int>(pick(4)))});
    const bool cross = pick(2);
    ASSERT_EQ(build_parent_order(entries, saved, cross), reference_parent_order(entries, saved, cross)) << "run " << run;
  }
}

// Agents that each started the next make one chain as deep as it is long: the descent keeps its
// own stack, so a chain of any length is listed whole instead of exhausting the call stack.
TEST(AgentOrder, AChainOfAgentsAsDeepAsItIsLongIsListedWhole) {
  constexpr std::size_t kLength = 300000;
  std::vector<AgentOrderEntry> entries(kLength);
  for (std::size_t i = 0; i < kLength; ++i) {
    entries[i].name = "agent-" + std::to_string(i);
    if (i > 0) entries[i].parent = "agent-" + std::to_string(i - 1);
    entries[i].rank = W;
  }
  const auto rows = build_parent_order(entries, {}, false);
  ASSERT_EQ(rows.size(), kLength);
  for (std::size_t i = 0; i < kLength; i += 9973) {
    EXPECT_EQ(rows[i].index, i);
    EXPECT_EQ(rows[i].depth, i);
  }
  EXPECT_EQ(rows.back().depth, kLength - 1);
}

TEST(AgentOrder, CrossRankParentIsMarkedOnTheRootAndSavedOrderHoldsPlaces) {
  const std::vector<AgentOrderEntry> entries = {{"p", {}, 3, W}, {"k", "p", 2, B}, {"s", "p", 1, W}};
  auto rows = build_parent_order(entries, {}, false);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (OrderedAgent{std::optional<std::size_t>{0}, 1, 0, B}));  // k, blocked, its parent p of another rank
  EXPECT_EQ(rows[1], (OrderedAgent{std::nullopt, 0, 0, W}));
  EXPECT_EQ(rows[2], (OrderedAgent{std::nullopt, 2, 1, W}));  // s under p: no cross parent below the roots

  // A second build with newer times keeps everyone in place, since nobody changed status.
  auto later = entries;
  later.push_back({"q", {}, 1, W});
  later[2].time = 100;
  std::vector<AgentOrderSlot> slots;
  state::agent_order::collect_remembered_order(rows, entries, slots);
  EXPECT_EQ(names_in(build_parent_order(later, slots, false), later),
            (std::vector<std::string>{"k", "q", "p", "  s"}));
}

// The cross-group parents alone: an entry's listed parent counts only when of another status
// group and such parents are not honoured; an entry naming none, or an unlisted one, has none.
TEST(AgentOrder, CrossGroupParentsAreListedParentsOfAnotherGroupNotHonoured) {
  const std::vector<AgentOrderEntry> entries = {
      {"p", {}, 0, W}, {"same", "p", 0, W}, {"other", "p", 0, B}, {"idle", "other", 0, I}, {"lost", "gone", 0, B}};
  const std::vector<std::optional<std::size_t>> parent_of = {std::nullopt, 0, 0, 2, std::nullopt};
  using Cross = std::vector<std::optional<std::size_t>>;
  struct Case {
    bool honoured;
    Cross want;
  };
  const Case cases[] = {
      {false, {std::nullopt, std::nullopt, 0, 2, std::nullopt}},
      {true, {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(state::agent_order::find_cross_group_parents(entries, parent_of, c.honoured), c.want) << c.honoured;
  EXPECT_TRUE(state::agent_order::find_cross_group_parents({}, {}, false).empty());
}

// What a view keeps of an ordering: one pair per row in row order, after what the list held;
// the snapshot takes each agent's status now, the remembered order the status it was ordered
// under. An empty ordering keeps nothing.
TEST(AgentOrder, SnapshotAndRememberedOrderFollowTheRows) {
  const std::vector<AgentOrderEntry> items = {{"a", {}, 0, W}, {"b", {}, 0, B}};
  const std::vector<OrderedAgent> rows = {{std::nullopt, 1, 0, B}, {std::nullopt, 0, 0, I}};
  std::vector<AgentOrderSlot> snapshot = {{"kept", N}};
  std::vector<AgentOrderSlot> remembered = {{"kept", N}};
  state::agent_order::collect_status_snapshot(rows, items, snapshot);
  state::agent_order::collect_remembered_order(rows, items, remembered);
  EXPECT_EQ(snapshot, (std::vector<AgentOrderSlot>{{"kept", N}, {"b", B}, {"a", W}}));
  EXPECT_EQ(remembered, (std::vector<AgentOrderSlot>{{"kept", N}, {"b", B}, {"a", I}}));

  std::vector<AgentOrderSlot> empty;
  state::agent_order::collect_status_snapshot({}, items, empty);
  state::agent_order::collect_remembered_order({}, items, empty);
  EXPECT_TRUE(empty.empty());
}

TEST(AgentOrder, ColumnResortKeepsParentsAndRanks) {
  // Two roots of rank 1 with children, a blocked root; sorted by a number column.
  const std::vector<AgentOrderEntry> entries = {
      {"r1", {}, 5, W}, {"r1a", "r1", 4, W}, {"r1b", "r1", 3, W}, {"r2", {}, 2, W}, {"blk", {}, 1, B}, {"bare", {}, 9, W},
  };
  const auto rows = build_parent_order(entries, {}, false);
  ASSERT_EQ(names_in(rows, entries), (std::vector<std::string>{"blk", "bare", "r1", "  r1a", "  r1b", "r2"}));
  std::unordered_map<std::string, std::vector<CellValue>> cells = {
      {"r1", {Text{"x"}, Number{30}}}, {"r1a", {Text{"x"}, Number{2}}},
      {"r1b", {Text{"x"}, Number{1}}}, {"r2", {Text{"x"}, Number{10}}},
      {"blk", {Text{"x"}, Number{99}}}, {"bare", {Text{"x"}}},  // no cell in column 1
  };
  ColumnSort up{&cells, 1, true};
  EXPECT_EQ(names_in(rebuild_tree_from_depths(rows, entries, up), entries),
            (std::vector<std::string>{"blk", "r2", "r1", "  r1b", "  r1a", "bare"}));
  ColumnSort down{&cells, 1, false};
  EXPECT_EQ(names_in(rebuild_tree_from_depths(rows, entries, down), entries),
            (std::vector<std::string>{"blk", "r1", "  r1a", "  r1b", "r2", "bare"}));
  // Equal cells (column 0) keep the agent order.
  ColumnSort same{&cells, 0, false};
  EXPECT_EQ(rebuild_tree_from_depths(rows, entries, same), rows);

  // Depths that jump: a row goes under the last row of the path cut to its depth, so of depths
  // 0, 2, 2 the third hangs under the second, and of 0, 3 the second under the root.
  const std::vector<AgentOrderEntry> jumps = {{"a", {}, 0, W}, {"b", {}, 0, W}, {"c", {}, 0, W}, {"d", {}, 0, W}};
  std::unordered_map<std::string, std::vector<CellValue>> keys = {
      {"a", {Number{9}}}, {"b", {Number{2}}}, {"c", {Number{1}}}, {"d", {Number{0}}}};
  ColumnSort by_key{&keys, 0, true};
  const auto row = [](std::size_t index, std::size_t depth) { return OrderedAgent{std::nullopt, index, depth, W}; };
  const std::vector<OrderedAgent> twice_two = {row(0, 0), row(1, 2), row(2, 2)};
  EXPECT_EQ(names_in(rebuild_tree_from_depths(twice_two, jumps, by_key), jumps),
            (std::vector<std::string>{"a", "    b", "    c"}));
  const std::vector<OrderedAgent> deep = {row(0, 0), row(1, 3), row(3, 0)};
  EXPECT_EQ(names_in(rebuild_tree_from_depths(deep, jumps, by_key), jumps),
            (std::vector<std::string>{"d", "a", "      b"}));
}

}  // namespace

}  // namespace agent_order_test
