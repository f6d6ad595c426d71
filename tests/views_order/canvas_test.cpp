#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/fuzzy.hpp"
#include "views/canvas/detail/canvas_order.hpp"

namespace {

using namespace views::order::canvas;

records::TabSummary tab(std::string id, std::optional<std::string> parent = std::nullopt) {
  records::TabSummary t;
  t.id = std::move(id);
  t.parent_tab_id = std::move(parent);
  return t;
}

// "a(b(c) d)": each card with its children in brackets.
std::string shape(const CanvasCard& card) {
  std::string out = card.id;
  if (card.children.empty()) return out;
  out += "(";
  for (std::size_t i = 0; i < card.children.size(); ++i) out += (i ? " " : "") + shape(card.children[i]);
  return out + ")";
}
std::string shape(const std::vector<CanvasCard>& cards) {
  std::string out;
  for (const auto& c : cards) out += (out.empty() ? "" : " ") + shape(c);
  return out;
}

std::vector<CanvasCard> cards_for(const std::vector<records::TabSummary>& tabs) {
  std::vector<CanvasCard> out;
  for (const auto& t : tabs) out.push_back({t.id, {}, kTabCard});
  return out;
}

TEST(CanvasOrders, TabTreeKeepsTabOrderAtEveryLevel) {
  struct Case {
    const char* what;
    std::vector<records::TabSummary> tabs;
    const char* expected;
  } cases[] = {
      {"unknown and own parents make roots", {tab("a", "gone"), tab("b", "b")}, "a b"},
      {"a loop: both roots, a child of one keeps it", {tab("a", "b"), tab("b", "a"), tab("c", "a")}, "a(c) b"},
      {"parents listed after their children", {tab("c", "b"), tab("d", "a"), tab("b", "a"), tab("a")}, "a(d b(c))"},
      {"siblings in tab order whatever the depth", {tab("x"), tab("deep", "mid"), tab("mid", "x"), tab("flat", "x")},
       "x(mid(deep) flat)"},
      {"no tabs", {}, ""},
      {"a repeated id keeps its first place", {tab("a"), tab("b"), tab("a", "b")}, "a b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(shape(build_tab_tree(c.tabs, cards_for(c.tabs))), c.expected);
  }
  // A tab of several panes keeps its pane cards before its child tabs.
  std::vector<records::TabSummary> tabs = {tab("t"), tab("u", "t")};
  auto cards = cards_for(tabs);
  cards[0].children = {{"p1", {}, kPaneCard}, {"p2", {}, kPaneCard}};
  EXPECT_EQ(shape(build_tab_tree(tabs, std::move(cards))), "t(p1 p2 u)");

  std::vector<DepthIndex> pairs = {{0, 0}, {2, 3}, {1, 1}, {2, 2}};
  sort_tabs_deepest_first(pairs);
  EXPECT_EQ(pairs, (std::vector<DepthIndex>{{2, 2}, {2, 3}, {1, 1}, {0, 0}}));
}

TEST(CanvasOrders, ProvenanceNestingAndOrder) {
  auto tops = [] {
    std::vector<CanvasCard> out;
    for (const char* id : {"A", "B", "C", "D"}) out.push_back({id, {}, kTabCard});
    out[1].children = {{"B1", {}, kPaneCard}};
    return out;
  };
  using P = std::optional<ProvenanceParent>;
  struct Case {
    const char* what;
    std::vector<P> parents;
    const char* nested;
  } cases[] = {
      {"C started A, D started C", {ProvenanceParent{"C", 2}, P{}, ProvenanceParent{"D", 3}, P{}}, "B(B1) D(C(A))"},
      {"two cards that started each other stay", {ProvenanceParent{"B", 1}, ProvenanceParent{"A", 0}, P{}, P{}},
       "A B(B1) C D"},
      {"a match in its own tree", {P{}, ProvenanceParent{"B1", 1}, P{}, P{}}, "A B(B1) C D"},
      {"under a pane card of another tree", {P{}, P{}, ProvenanceParent{"B1", 1}, P{}}, "A B(B1(C)) D"},
      {"a parent id no longer there", {ProvenanceParent{"gone", 3}, P{}, P{}, P{}}, "A B(B1) C D"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(shape(nest_cards_by_provenance(tops(), c.parents).roots), c.nested);
  }
  const auto nested = nest_cards_by_provenance(tops(), cases[0].parents);
  EXPECT_EQ(nested.parent_of.at("A"), "C");
  EXPECT_EQ(nested.parent_of.size(), 2u);

  using I = std::optional<std::size_t>;
  EXPECT_EQ(shape(order_cards_by_provenance(tops(), std::vector<I>{2, I{}, 3, I{}})), "B(B1) D C A");
  EXPECT_EQ(shape(order_cards_by_provenance(tops(), std::vector<I>{1, 0, I{}, I{}})), "C D A B(B1)");
  EXPECT_EQ(shape(order_cards_by_provenance(tops(), std::vector<I>{I{}, 0, 0, 1})), "A B(B1) D C");

  std::vector<DepthOfCard> depths = {{0, 1}, {1, std::nullopt}, {2, 3}, {3, 1}};
  sort_cards_deepest_first(depths);
  EXPECT_EQ(depths, (std::vector<DepthOfCard>{{2, 3}, {0, 1}, {3, 1}, {1, std::nullopt}}));
}

TEST(CanvasOrders, LayoutAndLinkPasses) {
  std::vector<CanvasCard> tops = {{"space", {{"t1", {{"p1", {}, kPaneCard}, {"p2", {}, kPaneCard}, {"t3", {}, kTabCard}}, kTabCard},
                                             {"t2", {}, kTabCard}},
                                   kSpaceCard}};
  std::vector<std::string> got;
  for (const auto* c : collect_descendant_cards(tops)) got.push_back(c->id);
  EXPECT_EQ(got, (std::vector<std::string>{"p1", "p2", "t3", "t2"}));
  EXPECT_EQ(collect_card_ids(tops), (std::unordered_set<std::string>{"space", "t1", "p1", "p2", "t3", "t2"}));
  got.clear();
  for (const auto& [card, top] : list_nodes_with_top_index(tops)) got.push_back(card->id);
  EXPECT_EQ(got, (std::vector<std::string>{"space", "t1", "p1", "p2", "t3", "t2"}));

  const std::vector<ChildPlacement> children = {{nullptr, 0, 10, 0}, {nullptr, 1, 20, 50}, {nullptr, 0, 30, 0}};
  EXPECT_EQ(collect_first_row_child_centres(children), (std::vector<float>{10, 30}));

  std::vector<PlacementAtDepth> placed = {{{"deep", kTabCard}, 2}, {{"c1", kTabCard}, 1}, {{"root2", kSpaceCard}, 0},
                                          {{"c2", kPaneCard}, 1}, {{"root1", kTabCard}, 0}};
  sort_placements_by_depth(placed);
  got.clear();
  for (const auto& [p, depth] : placed) got.push_back(p.id);
  EXPECT_EQ(got, (std::vector<std::string>{"root2", "root1", "c1", "c2", "deep"}));
  std::vector<CanvasPlacement> flat;
  for (const auto& [p, depth] : placed) flat.push_back(p);
  EXPECT_EQ(collect_card_placements(flat).size(), 4u);


  const std::vector<std::vector<LinkPoint>> paths = {{{0, 0}}, {{1, 1}}, {{2, 2}}};
  const std::vector<CardPair> pairs = {{"a", "b"}, {"a", "c"}, {"b", "d"}};
  auto [strong, rest] = partition_links_by_emphasis(paths, pairs, {{"b", "d"}, {"a", "b"}});
  EXPECT_EQ(strong.size(), 2u);
  EXPECT_EQ(strong[1].pair, (CardPair{"b", "d"}));
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(rest[0].path, (std::vector<LinkPoint>{{1, 1}}));
  auto [none, all] = partition_links_by_emphasis(paths, pairs, {});
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(all.size(), 3u);

  EXPECT_EQ(state::fuzzy::collect_query_chars("a b\u00a0\u3000c\td"), U"abcd");
  EXPECT_TRUE(state::fuzzy::collect_query_chars(" \u2028\u205f ").empty());
}

}  // namespace
