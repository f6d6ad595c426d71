#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <string>
#include <vector>

#include "support/status_ranks.hpp"
#include "views/model/agent_tree/agent_tree.hpp"
#include "views/sidebar/detail/spaces_list.hpp"
#include "views/sidebar/sidebar.hpp"

namespace agent_tree_test {

namespace {

using namespace state::agent_tree;
using views::sidebar::agents::root_in_space_family;
using state::agent_order::OrderedAgent;
using Node = AgentTreeNode;
using test_support::ranks::B;
using test_support::ranks::I;
using test_support::ranks::N;
using test_support::ranks::W;


std::vector<OrderedAgent> flat(std::initializer_list<std::size_t> depths) {
  std::vector<OrderedAgent> rows;
  std::size_t i = 0;
  for (std::size_t d : depths) rows.push_back({std::nullopt, i++, d, W});
  return rows;
}

// Agents as conversations in the given spaces, in order.
struct Agents {
  std::deque<records::ConversationSummary> records;
  std::vector<AgentRef> refs;
  explicit Agents(std::initializer_list<const char*> spaces) {
    for (const char* s : spaces) {
      records::ConversationSummary c;
      c.id = "c" + std::to_string(records.size());
      c.space_id = s;
      records.push_back(std::move(c));
      refs.emplace_back(&records.back());
    }
  }
};

TEST(AgentTree, NestFlatOrderTakesEachRowsFollowersAsChildren) {
  std::size_t cursor = 0;
  EXPECT_TRUE(nest_flat_order({}, cursor, 0).empty());

  const auto rows = flat({0, 1, 2, 1, 0, 3, 1});  // depths jump from 0 to 3 at row 5
  cursor = 0;
  const auto nodes = nest_flat_order(rows, cursor, 0);
  EXPECT_EQ(cursor, rows.size());
  const std::vector<Node> expected = {
      Node::agent(0, {}, {Node::agent(1, {}, {Node::agent(2)}), Node::agent(3)}),
      Node::agent(4, {}, {Node::agent(5), Node::agent(6)}),
  };
  EXPECT_EQ(nodes, expected);

  // From inside: the children of row 0 only, stopping at the next root.
  cursor = 1;
  EXPECT_EQ(nest_flat_order(rows, cursor, 1), expected[0].children);
  EXPECT_EQ(cursor, 4u);
}

// The nodes of rows[begin, end) as first nested, by recursion: each row's subtree runs to the
// next row no deeper than it.
std::vector<Node> reference_nest(const std::vector<OrderedAgent>& rows, std::size_t begin, std::size_t end) {
  std::vector<Node> out;
  for (std::size_t r = begin; r < end;) {
    std::size_t next = r + 1;
    while (next < end && rows[next].depth > rows[r].depth) ++next;
    out.push_back(Node::agent(rows[r].index, {}, reference_nest(rows, r + 1, next)));
    r = next;
  }
  return out;
}

// Random depths, with jumps of several levels both ways, nested from a random row and level.
TEST(AgentTree, NestFlatOrderAgreesWithRecursiveNesting) {
  std::mt19937 rng(31);
  for (int run = 0; run < 2000; ++run) {
    std::vector<OrderedAgent> rows(rng() % 40);
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = {std::nullopt, i, rng() % 6, W};
    std::size_t cursor = rows.empty() ? 0 : rng() % (rows.size() + 1);
    const std::size_t min_depth = rng() % 3;
    std::size_t end = cursor;
    while (end < rows.size() && rows[end].depth >= min_depth) ++end;
    const auto expected = reference_nest(rows, cursor, end);
    ASSERT_EQ(nest_flat_order(rows, cursor, min_depth), expected) << "run " << run;
    ASSERT_EQ(cursor, end) << "run " << run;
  }
}

TEST(AgentTree, GroupBySpaceLabelsLoneChildSpaceAgentsAndHeadsSharedOnes) {
  // S is top level with children W (git branch feat) and V (named docs); T is another family.
  records::SpaceSummary w;
  w.id = "W";
  w.name = "wt";
  w.git = records::GitInfo{};
  w.git->branch = "feat";
  records::SpaceSummary v;
  v.id = "V";
  v.name = "docs";
  records::SpaceSummary s;
  s.id = "S";
  s.name = "main";
  s.children = {w, v};
  records::SpaceSummary t;
  t.id = "T";
  t.name = "other";
  records::SpaceListing listing;
  listing.ungrouped = {t, s};  // ungrouped come after groups
  records::GroupListing g;
  g.spaces = {records::SpaceSummary{}};
  g.spaces[0].id = "E";  // a family with no agents
  g.spaces[0].name = "empty";
  listing.groups = {g};
  const records::SpaceListing* listed[] = {&listing};
  const auto families = views::sidebar::Sidebar::collect_space_label_lists(views::sidebar::Sidebar::collect_listing_spaces(listed));
  ASSERT_EQ(families.size(), 3u);
  EXPECT_EQ(families[2], (SpaceFamily{"S", {{"S", "main"}, {"W", "feat"}, {"V", "docs"}}}));

  // S, W, S, V, W, S, then an agent in no listed space with a child in S, then an S agent whose
  // child runs in T.
  Agents agents{"S", "W", "S", "V", "W", "S", "nowhere", "S", "S", "T"};
  std::vector<OrderedAgent> rows;
  for (std::size_t i = 0; i < 10; ++i) rows.push_back({std::nullopt, i, 0, W});
  rows[7].depth = 1;  // under "nowhere"
  rows[9].depth = 1;  // T agent under the S agent 8

  const auto blocks = group_by_space(rows, families, agents.refs);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].family, 2u);
  const std::vector<Node> expected = {
      Node::agent(0),
      Node::space("W", "feat", {Node::agent(1), Node::agent(4)}),
      Node::agent(2),
      Node::agent(3, "docs"),
      Node::agent(5),
      Node::agent(8, {}, {Node::agent(9)}),
  };
  EXPECT_EQ(blocks[0].nodes, expected);
  EXPECT_EQ(collect_agent_indices(blocks[0].nodes), (std::vector<std::size_t>{0, 1, 4, 2, 3, 5, 8, 9}));

  // A space listed by two families places its agents in the first only.
  const std::vector<SpaceFamily> twice = {{"X", {{"X", "x"}, {"S", "s"}}}, families[2]};
  const auto placed = group_by_space(rows, twice, agents.refs);
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(placed[0].family, 0u);
  EXPECT_EQ(collect_agent_indices(placed[0].nodes), (std::vector<std::size_t>{0, 2, 5, 8, 9}));
  EXPECT_EQ(placed[1].family, 1u);
  EXPECT_EQ(collect_agent_indices(placed[1].nodes), (std::vector<std::size_t>{1, 4, 3}));

  EXPECT_TRUE(group_by_space({}, families, {}).empty());
}

}  // namespace

namespace {

// The blocks as first dealt, family by family: each family scans the roots for those in its
// spaces that no earlier family took.
std::vector<SpaceAgentBlock> reference_group_by_space(const std::vector<OrderedAgent>& rows,
                                                      const std::vector<SpaceFamily>& families,
                                                      const std::vector<AgentRef>& agents) {
  auto roots = reference_nest(rows, 0, rows.size());
  PlacedSet placed(agents.size());
  std::vector<SpaceAgentBlock> blocks;
  for (std::size_t f = 0; f < families.size(); ++f) {
    MemberLabels members;
    for (const auto& [id, label] : families[f].members) members.try_emplace(id, label);
    std::vector<Node*> selected;
    for (auto& node : roots)
      if (root_in_space_family(node, members, placed, agents)) {
        placed[node.index] = true;
        selected.push_back(&node);
      }
    if (selected.empty()) continue;
    std::unordered_map<std::string, std::size_t> count;
    for (const Node* node : selected) ++count[space_of(agents[node->index])];
    SpaceAgentBlock block{f, {}};
    for (Node* node : selected) {
      const std::string& space = space_of(agents[node->index]);
      const std::string label(members.at(space));
      if (space == families[f].id) {
        block.nodes.push_back(*node);
      } else if (count[space] == 1) {
        node->label = label;
        block.nodes.push_back(*node);
      } else {
        auto at = std::find_if(block.nodes.begin(), block.nodes.end(),
                               [&](const Node& n) { return n.kind == Node::Kind::Space && n.space_id == space; });
        if (at == block.nodes.end()) at = block.nodes.insert(block.nodes.end(), Node::space(space, label));
        at->children.push_back(*node);
      }
    }
    blocks.push_back(std::move(block));
  }
  return blocks;
}

// The selection rule alone: an agent of one of the family's spaces that no family took yet.
TEST(AgentTree, ARootIsInAFamilyWhenItsSpaceIsAMemberAndItIsNotPlaced) {
  std::deque<records::ConversationSummary> records(3);
  records[0].space_id = "S";
  records[1].space_id = "W";
  records[2].space_id = "elsewhere";
  const std::vector<AgentRef> agents = {&records[0], &records[1], &records[2]};
  const MemberLabels members = {{"S", "main"}, {"W", "feat"}};
  PlacedSet placed(3);
  placed[1] = true;
  struct Case {
    const char* name;
    Node node;
    bool in;
  };
  const Case cases[] = {
      {"in the top-level space", Node::agent(0), true},
      {"in a child space, already placed", Node::agent(1), false},
      {"in no member space", Node::agent(2), false},
      {"a Space node", Node::space("S", "main"), false},
      {"with children of other spaces", Node::agent(0, std::nullopt, {Node::agent(2)}), true},
  };
  for (const auto& c : cases) EXPECT_EQ(root_in_space_family(c.node, members, placed, agents), c.in) << c.name;
  EXPECT_FALSE(root_in_space_family(Node::agent(0), {}, {}, agents)) << "an empty family holds nothing";
  EXPECT_TRUE(root_in_space_family(Node::agent(0), members, {}, agents)) << "an empty placed set holds nothing";
}

// Random families sharing spaces (across families and twice in one), agents in listed and unlisted
// spaces, rows naming an agent twice and nesting at random depths.
TEST(AgentTree, GroupBySpaceAgreesWithAFamilyByFamilyScan) {
  std::mt19937 rng(32);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  for (int run = 0; run < 2000; ++run) {
    const auto space = [&] { return "s" + std::to_string(pick(7)); };
    std::vector<SpaceFamily> families(pick(5));
    for (auto& family : families) {
      family.id = space();
      family.members.emplace_back(family.id, "top of " + family.id);
      for (std::size_t m = pick(4); m > 0; --m) family.members.emplace_back(space(), "label" + std::to_string(pick(3)));
    }
    std::deque<records::ConversationSummary> records(pick(12));
    std::vector<AgentRef> agents;
    for (auto& r : records) {
      r.space_id = space();
      agents.emplace_back(&r);
    }
    std::vector<OrderedAgent> rows(agents.empty() ? 0 : pick(16));
    for (auto& row : rows) row = {std::nullopt, pick(agents.size()), pick(3) ? 0 : pick(3), W};
    ASSERT_EQ(group_by_space(rows, families, agents), reference_group_by_space(rows, families, agents)) << "run " << run;
  }
}

TEST(AgentTree, ByStateGroupsRootsWithTheirSubtrees) {
  // Roots of ranks 1, 0, 1; the first root's child is blocked but travels with it.
  const std::vector<OrderedAgent> rows = {
      {std::nullopt, 0, 0, W}, {std::nullopt, 1, 1, B}, {std::nullopt, 2, 0, B}, {std::nullopt, 3, 0, W},
  };
  const auto groups = group_roots_by_state(rows);
  const std::vector<StateGroup> expected = {
      {B, {Node::agent(2)}},
      {W, {Node::agent(0, {}, {Node::agent(1)}), Node::agent(3)}},
  };
  EXPECT_EQ(groups, expected);
  const std::vector<OrderedAgent> idle_only = {{std::nullopt, 0, 0, I}};
  ASSERT_EQ(group_roots_by_state(idle_only).size(), 1u);
  EXPECT_EQ(group_roots_by_state(idle_only)[0].state, I);

  // The selection itself, over entries of both kinds: a Space entry is never kept, an index the
  // map lacks is idle, a rank past idle (5's) is in none of the three.
  const std::vector<Node> entries = {Node::agent(0), Node::space("W", "feat", {Node::agent(1)}), Node::agent(2),
                                     Node::agent(3, {}, {Node::agent(4)}), Node::agent(5)};
  const state::agent_tree::RankOfEntry group_of = {{0, W}, {1, B}, {2, B}, {5, N}};
  struct Case {
    StatusRank wanted;
    std::vector<Node> kept;
  };
  const Case cases[] = {
      {B, {Node::agent(2)}},
      {W, {Node::agent(0)}},
      {I, {Node::agent(3, {}, {Node::agent(4)})}},
  };
  for (const auto& c : cases) EXPECT_EQ(select_agents_in_state(entries, group_of, c.wanted), c.kept) << int(c.wanted);
  EXPECT_TRUE(select_agents_in_state({}, group_of, I).empty());

  const std::vector<Node> counted = {Node::space("W", "feat", {Node::agent(0, {}, {Node::agent(1)}), Node::agent(2)})};
  EXPECT_EQ(count_agent_nodes(counted), 3u);
}

}  // namespace

}  // namespace agent_tree_test
