#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/fuzzy.hpp"
#include "views/canvas/agent_canvas.hpp"
#include "views/canvas/detail/canvas_order.hpp"
#include "views/canvas/detail/canvas_provenance.hpp"

namespace {

namespace sc = state::canvas;
namespace prov = state::canvas_provenance;

records::TabSummary tab(std::string id, std::optional<std::string> parent = std::nullopt, std::size_t panes = 1) {
  records::TabSummary t;
  t.id = std::move(id);
  t.parent_tab_id = std::move(parent);
  for (std::size_t i = 0; i < panes; ++i) {
    records::PaneSummary p;
    p.id = t.id + std::to_string(i + 1);
    p.number = static_cast<std::uint32_t>(i + 1);
    t.panes.push_back(std::move(p));
  }
  return t;
}

sc::CanvasCard card(std::string id, std::uint8_t kind = sc::kAgentCard, std::vector<sc::CanvasCard> children = {}) {
  sc::CanvasCard c;
  c.id = std::move(id);
  c.kind = kind;
  c.children = std::move(children);
  return c;
}

// "a(b(c) d)": each card with its children in brackets, "tab:" and "pane:" left off.
std::string shape(const sc::CanvasCard& c) {
  std::string out = c.id.substr(c.id.find(':') + 1);
  if (c.children.empty()) return out;
  out += "(";
  for (std::size_t i = 0; i < c.children.size(); ++i) out += (i ? " " : "") + shape(c.children[i]);
  return out + ")";
}
std::string shape(const std::vector<sc::CanvasCard>& cards) {
  std::string out;
  for (const auto& c : cards) out += (out.empty() ? "" : " ") + shape(c);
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
      {"pane cards before child tabs", {tab("u", "t"), tab("t", std::nullopt, 2)}, "t(t1 t2 u)"},
  };
  records::SpaceSummary space;
  space.id = "s";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto group = sc::build_space_cards(space, c.tabs, {});
    EXPECT_EQ(shape(group.children), c.expected);
  }

  std::vector<sc::DepthIndex> pairs = {{0, 0}, {2, 3}, {1, 1}, {2, 2}};
  sc::sort_tabs_deepest_first(pairs);
  EXPECT_EQ(pairs, (std::vector<sc::DepthIndex>{{2, 2}, {2, 3}, {1, 1}, {0, 0}}));
  // A later tab of one id replaces the card filed before it; the roots come out in tab order,
  // and a tab whose card moved into its parent gives nothing.
  const std::vector<records::TabSummary> tabs = {tab("a"), tab("b"), tab("a")};
  auto by_id = sc::map_cards_by_tab_id(tabs, {card("first"), card("second"), card("third")});
  ASSERT_EQ(by_id.size(), 2u);
  EXPECT_EQ(by_id.at("a").id, "third");
  by_id.erase("b");
  EXPECT_EQ(shape(sc::take_root_cards_in_tab_order(tabs, by_id)), "third");
  EXPECT_TRUE(by_id.empty());
}

records::Creator by_conversation(std::string id) {
  records::Creator c;
  c.conversation_id = std::move(id);
  return c;
}

// Spaces A to D, each over an agent card of conversation "c" + its letter; B's agent card holds a
// pane card of conversation "cb1". `made_by` gives each space's creating conversation ("" none).
std::vector<sc::CanvasCard> spaces(const std::vector<std::string>& made_by) {
  std::vector<sc::CanvasCard> out;
  for (std::size_t i = 0; i < made_by.size(); ++i) {
    const std::string letter(1, static_cast<char>('A' + i));
    auto agent = card(letter + "1");
    agent.conversation_id = "c" + std::string(1, static_cast<char>('a' + i));
    if (letter == "B") {
      agent.children.push_back(card("B2", sc::kPaneCard));
      agent.children.back().conversation_id = "cb2";
    }
    out.push_back(card(letter, sc::kGroupCard, {agent}));
    if (!made_by[i].empty()) out.back().creator = by_conversation(made_by[i]);
  }
  return out;
}

TEST(CanvasOrders, ProvenanceNestingAndOrder) {
  struct Case {
    const char* what;
    std::vector<std::string> made_by;
    const char* nested;
    const char* ordered;
  } cases[] = {
      {"C started A, D started C", {"cc", "", "cd", ""}, "B(B1(B2)) D(D1(C(C1(A(A1)))))", "B D C A"},
      {"two cards that started each other stay", {"cb", "ca", "", ""}, "A(A1) B(B1(B2)) C(C1) D(D1)", "C D A B"},
      {"a match in its own tree", {"", "cb2", "", ""}, "A(A1) B(B1(B2)) C(C1) D(D1)", "A B C D"},
      {"under a pane card of another tree", {"", "", "cb2", ""}, "A(A1) B(B1(B2(C(C1)))) D(D1)", "A B C D"},
      {"siblings in input order", {"", "ca", "ca", "cb"}, "A(A1(B(B1(B2 D(D1))) C(C1)))", "A B D C"},
      {"nothing matches", {"gone", "", "", ""}, "A(A1) B(B1(B2)) C(C1) D(D1)", "A B C D"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto [roots, parents] = prov::nest_by_provenance(spaces(c.made_by));
    EXPECT_EQ(shape(roots), c.nested);
    std::string order;
    for (const auto& s : prov::order_by_provenance(spaces(c.made_by))) order += (order.empty() ? "" : " ") + s.id;
    EXPECT_EQ(order, c.ordered);
  }
  const auto nested = prov::nest_by_provenance(spaces({"cc", "", "cd", ""})).second;
  EXPECT_EQ(nested, (std::unordered_map<std::string, std::string>{{"A", "C1"}, {"C", "D1"}}));
  // Two top-level cards of one id, each moved under its own creator: the map keeps the later pair.
  auto twins = spaces({"cb", "", "cd", ""});
  twins[2].id = "A";
  const auto [roots, parents] = prov::nest_by_provenance(std::move(twins));
  EXPECT_EQ(shape(roots), "B(B1(B2 A(A1))) D(D1(A(C1)))");
  EXPECT_EQ(parents, (std::unordered_map<std::string, std::string>{{"A", "D1"}}));

  std::vector<prov::DepthOfCard> depths = {{0, 1}, {1, std::nullopt}, {2, 3}, {3, 1}};
  prov::sort_cards_deepest_first(depths);
  EXPECT_EQ(depths, (std::vector<prov::DepthOfCard>{{2, 3}, {0, 1}, {3, 1}, {1, std::nullopt}}));
  std::vector<std::optional<sc::CanvasCard>> slots = {card("a"), std::nullopt, card("c")};
  const std::vector<std::size_t> picks = {2, 1, 0, 2};
  EXPECT_EQ(shape(prov::take_cards_in_order(slots, picks)), "c a") << "an emptied slot gives nothing";
  slots = {card("a"), std::nullopt, card("c")};
  EXPECT_EQ(shape(prov::collect_unmoved_cards(slots)), "a c");
}

TEST(CanvasOrders, LayoutAndLinkPasses) {
  const std::vector<sc::CanvasCard> tops = {
      card("space", sc::kGroupCard,
           {card("t1", sc::kAgentCard, {card("p1", sc::kPaneCard), card("p2", sc::kPaneCard), card("t3")}), card("t2")})};
  std::vector<std::string> got;
  for (const auto* c : sc::collect_descendant_cards(tops)) got.push_back(c->id);
  EXPECT_EQ(got, (std::vector<std::string>{"p1", "p2", "t3", "t2"})) << "a tab of panes stands for them";
  EXPECT_EQ(sc::collect_card_ids(tops), (std::unordered_set<std::string>{"space", "t1", "p1", "p2", "t3", "t2"}));
  got.clear();
  for (const auto& [c, top] : prov::list_nodes_with_top_index(tops)) got.push_back(c->id);
  EXPECT_EQ(got, (std::vector<std::string>{"space", "t1", "p1", "p2", "t3", "t2"}));

  const std::vector<sc::ChildPlacement> children = {{nullptr, 0, 10, 0}, {nullptr, 1, 20, 50}, {nullptr, 0, 30, 0}};
  EXPECT_EQ(sc::collect_first_row_child_centres(children), (std::vector<float>{10, 30}));

  auto at = [](std::string id, std::uint8_t kind, std::size_t depth) {
    sc::PlacedCard p;
    p.card = card(std::move(id), kind);
    p.depth = depth;
    return p;
  };
  std::vector<sc::PlacedCard> placed = {at("deep", sc::kAgentCard, 2), at("c1", sc::kAgentCard, 1),
                                        at("root2", sc::kGroupCard, 0), at("c2", sc::kPaneCard, 1),
                                        at("root1", sc::kAgentCard, 0)};
  sc::sort_placements_by_depth(placed);
  got.clear();
  for (const auto& p : placed) got.push_back(p.card.id);
  EXPECT_EQ(got, (std::vector<std::string>{"root2", "root1", "c1", "c2", "deep"}));
  got.clear();
  for (const auto* p : sc::collect_card_placements(placed)) got.push_back(p->card.id);
  EXPECT_EQ(got, (std::vector<std::string>{"root1", "c1", "c2", "deep"})) << "space cards left out";

  // An id two rows list belongs to the later.
  const std::vector<sc::LayoutRow> rows{{{"a", "b"}, 0, 10}, {{"b", "c"}, 20, 30}};
  const auto band_of = sc::map_card_ids_to_bands(rows);
  EXPECT_EQ(band_of, (sc::RowIndex{{"a", &rows[0]}, {"b", &rows[1]}, {"c", &rows[1]}}));
  EXPECT_TRUE(sc::map_card_ids_to_bands({}).empty());

  EXPECT_EQ(state::fuzzy::collect_query_chars("a b\u00a0\u3000c\td"), U"abcd");
  EXPECT_TRUE(state::fuzzy::collect_query_chars(" \u2028\u205f ").empty());
}

TEST(CanvasOrders, LinksSplitByEmphasis) {
  using views::canvas::AgentCanvas;
  const std::vector<sc::ConnectorPath> paths = {sc::ConnectorPath{{1, 0}, {}}, sc::ConnectorPath{{2, 0}, {}},
                                                sc::ConnectorPath{{3, 0}, {}}, sc::ConnectorPath{{4, 0}, {}}};
  const std::vector<std::pair<std::string, std::string>> pairs = {{"space:C", "tab:C1"}, {"space:A", "tab:A"},
                                                                  {"space:C", "tab:C2"}};
  const sc::TextPairs emphasised = {{"space:C", "tab:C2"}, {"space:C", "tab:C1"}, {"tab:C1", "space:C"}};
  const auto [strong, rest] = AgentCanvas::partition_links_by_emphasis(paths, pairs, emphasised);
  EXPECT_EQ(strong, (std::vector<sc::ConnectorPath>{paths[0], paths[2]})) << "in input order";
  EXPECT_EQ(rest, (std::vector<sc::ConnectorPath>{paths[1]})) << "a path without a pair is not drawn";
  const auto [none, all] = AgentCanvas::partition_links_by_emphasis(std::span(paths).first(3), pairs, {});
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(all, (std::vector<sc::ConnectorPath>{paths[0], paths[1], paths[2]}));
}

}  // namespace
