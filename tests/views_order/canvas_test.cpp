#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "state/fuzzy.hpp"
#include "views/canvas/agent_canvas.hpp"
#include "views/canvas/detail/canvas_order.hpp"
#include "views/canvas/detail/canvas_provenance.hpp"
#include "views/canvas/detail/card_tree.hpp"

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

  std::vector<sc::TabDepthEntry> pairs = {{0, 0}, {2, 3}, {1, 1}, {2, 2}};
  sc::sort_tabs_deepest_first(pairs);
  EXPECT_EQ(pairs, (std::vector<sc::TabDepthEntry>{{2, 2}, {2, 3}, {1, 1}, {0, 0}}));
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

// Each tab's parent as the walk up from it alone finds it: kept unless the walk comes back to the
// tab, following the first tab of each id.
std::unordered_map<std::string, std::optional<std::string>> parents_by_walking(const std::vector<records::TabSummary>& tabs) {
  std::unordered_map<std::string, const records::TabSummary*> first;
  for (const auto& t : tabs) first.emplace(t.id, &t);
  std::unordered_map<std::string, std::optional<std::string>> out;
  for (const auto& t : tabs) {
    bool keep = t.parent_tab_id && first.contains(*t.parent_tab_id);
    std::unordered_set<std::string> seen;
    for (auto at = t.parent_tab_id; keep && at && first.contains(*at) && seen.insert(*at).second;
         at = first.at(*at)->parent_tab_id)
      if (*at == t.id) keep = false;
    out[t.id] = keep ? t.parent_tab_id : std::nullopt;
  }
  return out;
}

// Parents are kept but on a cycle: a tab that only leads into a cycle keeps its own, one naming
// itself or a tab outside the list has none, and a repeated id walks from its own link.
TEST(CanvasOrders, ParentTabsLoseTheirParentOnlyOnACycle) {
  using Parents = std::unordered_map<std::string, std::optional<std::string>>;
  const std::vector<records::TabSummary> tabs = {
      tab("a"),      tab("b", "a"),       tab("c", "d"), tab("d", "e"), tab("e", "c"),  // c → d → e → c
      tab("f", "c"), tab("g", "g"),       tab("h", "gone"),  // into the cycle; itself; outside
      tab("i", "j"), tab("j", "i"),       tab("k", "b")};
  EXPECT_EQ(sc::resolve_parent_tabs(tabs),
            (Parents{{"a", std::nullopt}, {"b", "a"}, {"c", std::nullopt}, {"d", std::nullopt}, {"e", std::nullopt},
                     {"f", "c"}, {"g", std::nullopt}, {"h", std::nullopt}, {"i", std::nullopt}, {"j", std::nullopt},
                     {"k", "b"}}));
  // The later "a" names "b", whose chain comes back to the first "a": the later one loses it.
  const std::vector<records::TabSummary> repeated = {tab("a"), tab("b", "a"), tab("a", "b"), tab("c", "a")};
  EXPECT_EQ(sc::resolve_parent_tabs(repeated), (Parents{{"a", std::nullopt}, {"b", "a"}, {"c", "a"}}));

  // Random forests with cycles, repeated ids and links out of the list agree with the walk.
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    const std::size_t n = 1 + rng() % 40;
    std::vector<records::TabSummary> list;
    for (std::size_t i = 0; i < n; ++i) {
      const auto id = "t" + std::to_string(rng() % (n + n / 4 + 1));
      const auto r = rng() % 6;
      list.push_back(tab(id, r == 0 ? std::nullopt
                               : r == 1 ? std::optional<std::string>("out")
                                        : std::optional<std::string>("t" + std::to_string(rng() % (n + 1)))));
    }
    ASSERT_EQ(sc::resolve_parent_tabs(list), parents_by_walking(list)) << "round " << round;
  }
}

// The tab tree as first built: parents resolved by walking each tab's chain, cards moved deepest
// first through a map of cards by tab id. The one in use must build the same group card.
sc::CanvasCard reference_space_cards(const records::SpaceSummary& space, const std::vector<records::TabSummary>& listed) {
  std::vector<records::TabSummary> tabs;
  std::unordered_set<std::string> seen;
  for (const auto& t : listed)
    if (seen.insert(t.id).second) tabs.push_back(t);
  const auto parents = sc::resolve_parent_tabs(tabs);
  std::unordered_map<std::string, std::size_t> index;
  std::vector<std::string> tab_ids;
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    index.emplace(tabs[i].id, i);
    tab_ids.push_back(tabs[i].id);
  }
  std::vector<sc::TabDepthEntry> order;
  sc::card_depths(tab_ids, parents, 0, order);
  sc::sort_tabs_deepest_first(order);
  auto by_tab = sc::map_cards_by_tab_id(tabs, sc::make_tab_cards(tabs, space.id, {}));
  std::unordered_map<std::size_t, std::vector<sc::IndexedCard>> left_for;
  for (const auto& [depth, i] : order) {
    const auto filed = by_tab.find(std::string_view(tabs[i].id));
    sc::CanvasCard card = std::move(filed->second);
    by_tab.erase(filed);
    if (auto kids = left_for.find(i); kids != left_for.end()) {
      sc::sort_child_cards_by_tab_index(kids->second);
      for (auto& [pos, kid] : kids->second) card.children.push_back(std::move(kid));
      left_for.erase(kids);
    }
    if (const auto& parent = parents.at(tabs[i].id)) left_for[index.at(*parent)].emplace_back(i, std::move(card));
    else by_tab.insert_or_assign(std::string_view(tabs[i].id), std::move(card));
  }
  return sc::make_group_card(space, sc::take_root_cards_in_tab_order(tabs, by_tab));
}

// Random tab lists: parents earlier or later in the list, missing, the tab itself, loops of any
// length with tabs hanging off them, ids listed twice, tabs of one pane and of several.
TEST(CanvasOrders, TabTreeAgreesWithTheDeepestFirstBuild) {
  std::mt19937 rng(88);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  records::SpaceSummary space;
  space.id = "s";
  for (int run = 0; run < 2000; ++run) {
    const std::size_t n = pick(25);
    std::vector<records::TabSummary> tabs;
    for (std::size_t i = 0; i < n; ++i) {
      const std::string id = "t" + std::to_string(pick(6) == 0 ? pick(n) : i);
      std::optional<std::string> parent;
      if (pick(4)) parent = "t" + std::to_string(pick(n + 2));
      tabs.push_back(tab(id, parent, 1 + (pick(3) == 0 ? pick(3) : 0)));
    }
    ASSERT_EQ(sc::build_space_cards(space, tabs, {}), reference_space_cards(space, tabs)) << "run " << run;
  }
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
  std::vector<sc::CanvasCard> row = {card("a"), card("b"), card("c"), card("d"), card("e"), card("f")};
  prov::permute_cards(row, std::vector<std::size_t>{3, 0, 4, 1, 2, 5});
  EXPECT_EQ(shape(row), "d a e b c f") << "two cycles and a card that stays";
}

// The provenance steps as first written, one card at a time: each creator looked for among all
// the cards, each tree searched by id as it stands. The steps in use must agree with them.
namespace reference {

std::optional<std::pair<const sc::CanvasCard*, std::size_t>> creator_card(const std::vector<sc::CanvasCard>& tops,
                                                                          std::size_t index) {
  const auto& creator = tops[index].creator;
  if (!creator) return std::nullopt;
  for (const auto& [card, top] : prov::list_nodes_with_top_index(tops))
    if (prov::matches_creator(*card, *creator)) {
      if (top == index) return std::nullopt;
      return std::pair{card, top};
    }
  return std::nullopt;
}

void below(std::size_t item, const std::vector<std::optional<std::size_t>>& parents, std::vector<std::uint8_t>& visited,
           std::vector<std::size_t>& out) {
  if (visited[item]) return;
  visited[item] = 1;
  out.push_back(item);
  for (std::size_t j = 0; j < parents.size(); ++j)
    if (parents[j] == item) below(j, parents, visited, out);
}

std::vector<std::string> order(const std::vector<sc::CanvasCard>& cards) {
  std::vector<std::optional<std::size_t>> parent(cards.size());
  for (std::size_t i = 0; i < cards.size(); ++i)
    if (const auto c = creator_card(cards, i)) parent[i] = c->second;
  std::vector<std::uint8_t> visited(cards.size(), 0);
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < cards.size(); ++i)
    if (!parent[i]) below(i, parent, visited, out);
  for (std::size_t i = 0; i < cards.size(); ++i) below(i, parent, visited, out);
  std::vector<std::string> ids;
  for (const auto i : out) ids.push_back(cards[i].id);
  return ids;
}

sc::CanvasCard* find_card(sc::CanvasCard& card, const std::string& id) {
  if (card.id == id) return &card;
  for (auto& child : card.children)
    if (auto* found = find_card(child, id)) return found;
  return nullptr;
}

std::pair<std::vector<sc::CanvasCard>, std::unordered_map<std::string, std::string>> nest(std::vector<sc::CanvasCard> cards) {
  const std::size_t n = cards.size();
  std::vector<std::optional<std::pair<std::string, std::size_t>>> creator(n);
  for (std::size_t i = 0; i < n; ++i)
    if (const auto c = creator_card(cards, i)) creator[i] = std::pair{c->first->id, c->second};
  std::vector<std::pair<std::size_t, std::uint64_t>> moves;
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<std::size_t> seen{i};
    std::uint64_t depth = 0;
    bool cycle = false;
    for (std::size_t at = i; creator[at];) {
      at = creator[at]->second;
      ++depth;
      if (std::ranges::find(seen, at) != seen.end()) {
        cycle = true;
        break;
      }
      seen.push_back(at);
    }
    if (!cycle && depth > 0) moves.emplace_back(i, depth);
  }
  std::ranges::stable_sort(moves, [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<std::optional<sc::CanvasCard>> slots(cards.begin(), cards.end());
  std::unordered_map<std::string, std::string> parents;
  for (const auto& [i, depth] : moves) {
    sc::CanvasCard taken = std::move(*slots[i]);
    slots[i].reset();
    auto* target = slots[creator[i]->second] ? find_card(*slots[creator[i]->second], creator[i]->first) : nullptr;
    if (!target) {
      slots[i] = std::move(taken);
      continue;
    }
    parents.insert_or_assign(taken.id, creator[i]->first);
    target->children.push_back(std::move(taken));
  }
  std::vector<sc::CanvasCard> roots;
  for (auto& s : slots)
    if (s) roots.push_back(std::move(*s));
  return {std::move(roots), std::move(parents)};
}

}  // namespace reference

// The tree arrangement nests the cards where they lie, hanging created spaces under their creator
// cards: laid out, with nothing folded and with `folded` folded, those trees must come out as the
// ones the moving nesting makes (`roots`, `parents`), card for card, line for line, link for link.
::testing::AssertionResult lays_out_as_moved(const std::vector<sc::CanvasCard>& cards,
                                             const std::vector<sc::CanvasCard>& roots,
                                             const std::unordered_map<std::string, std::string>& parents,
                                             const std::string& folded) {
  const auto nested = prov::nest_by_provenance(std::span<const sc::CanvasCard>(cards));
  for (const std::unordered_set<std::string>& collapsed : {std::unordered_set<std::string>{}, {folded}}) {
    const auto got = sc::layout_tree(nested.roots, nested.hung, collapsed, nested.parents, 1.7f);
    const auto want = sc::layout_tree(roots, collapsed, parents, 1.7f);
    const auto where = collapsed.empty() ? std::string("unfolded") : "with " + folded + " folded";
    if (got.cards.size() != want.cards.size()) return ::testing::AssertionFailure() << where << ": card count";
    // A placed card carries the card's own children; the moving nesting keeps the cards hung
    // under another card out of them, so the fields are compared without them.
    const auto fields = [](sc::CanvasCard card) {
      card.children.clear();
      return card;
    };
    for (std::size_t i = 0; i < got.cards.size(); ++i) {
      const auto &g = got.cards[i], &w = want.cards[i];
      if (!(fields(g.card) == fields(w.card)) || g.x != w.x || g.y != w.y || g.width != w.width || g.height != w.height ||
          g.depth != w.depth || g.child_count != w.child_count)
        return ::testing::AssertionFailure() << where << ": placed card " << i << " (" << w.card.id << ")";
    }
    if (got.connectors != want.connectors || got.edges != want.edges)
      return ::testing::AssertionFailure() << where << ": connectors";
    if (got.links != want.links) return ::testing::AssertionFailure() << where << ": links";
    if (got.rows.size() != want.rows.size() || got.width != want.width || got.height != want.height)
      return ::testing::AssertionFailure() << where << ": extent";
    for (std::size_t r = 0; r < got.rows.size(); ++r)
      if (got.rows[r].root_ids != want.rows[r].root_ids || got.rows[r].top != want.rows[r].top ||
          got.rows[r].bottom != want.rows[r].bottom)
        return ::testing::AssertionFailure() << where << ": row " << r;
  }
  return ::testing::AssertionSuccess();
}

// Random canvases: trees of any shape whose cards share conversations, panes and now and then ids,
// group cards among them, creators by conversation or pane (some matching nothing, some in their
// own tree), chains and loops of creators.
TEST(CanvasOrders, ProvenanceAgreesWithTheCardByCardSteps) {
  std::mt19937 rng(2024);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  for (int run = 0; run < 3000; ++run) {
    const std::size_t tops = pick(14);
    const std::size_t pool = 1 + pick(12);
    const bool share_ids = pick(3) == 0;
    std::size_t next_id = 0;
    auto make = [&](auto& self, std::size_t depth) -> sc::CanvasCard {
      sc::CanvasCard c;
      c.id = share_ids && pick(4) == 0 ? "card:" + std::to_string(pick(4)) : "card:n" + std::to_string(next_id++);
      c.kind = pick(5) == 0 ? sc::kGroupCard : (pick(2) ? sc::kAgentCard : sc::kPaneCard);
      if (pick(3)) c.conversation_id = "c" + std::to_string(pick(pool));
      if (pick(2)) c.pane_id = "p" + std::to_string(pick(pool));
      for (std::size_t k = depth < 3 ? pick(3) : 0; k > 0; --k) c.children.push_back(self(self, depth + 1));
      return c;
    };
    std::vector<sc::CanvasCard> cards;
    for (std::size_t i = 0; i < tops; ++i) {
      auto top = make(make, 0);
      if (pick(4)) {
        auto& creator = top.creator.emplace();
        if (pick(4)) creator.conversation_id = "c" + std::to_string(pick(pool + 1));
        else if (pick(3)) creator.pane_id = "p" + std::to_string(pick(pool + 1));
      }
      cards.push_back(std::move(top));
    }
    std::vector<std::string> ids;
    for (const auto& c : prov::order_by_provenance(cards)) ids.push_back(c.id);
    ASSERT_EQ(ids, reference::order(cards)) << "run " << run;
    const auto [roots, parents] = prov::nest_by_provenance(cards);
    const auto [want_roots, want_parents] = reference::nest(cards);
    ASSERT_EQ(shape(roots), shape(want_roots)) << "run " << run;
    ASSERT_TRUE(roots == want_roots) << "run " << run;
    ASSERT_EQ(parents, want_parents) << "run " << run;
    ASSERT_TRUE(lays_out_as_moved(cards, want_roots, want_parents, "card:n" + std::to_string(pick(next_id + 1))))
        << "run " << run;
    std::unordered_map<std::string, std::string> want_nested_parents;
    for (const auto& root : want_roots) prov::map_parents(root, want_nested_parents);
    ASSERT_EQ(prov::map_nested_parents(cards), want_nested_parents) << "run " << run;
  }
}

// Canvases far larger than the random ones, in the shapes that take the nesting's longest paths:
// chains of creators hundreds deep listed either way, a chain running into a loop, one agent that
// created every other space (equal depths), creators that match nothing, and trees of any depth.
TEST(CanvasOrders, ProvenanceAgreesOnLongChainsAndWideFans) {
  static constexpr std::size_t kSpaces = 300;
  std::mt19937 rng(77);
  struct Case {
    const char* what;
    std::function<std::optional<std::size_t>(std::size_t)> made_by;  // the space whose agent made space i
  } cases[] = {
      {"a chain, creators first", [](std::size_t i) { return i > 0 ? std::optional(i - 1) : std::nullopt; }},
      {"a chain, creators last", [](std::size_t i) { return i + 1 < kSpaces ? std::optional(i + 1) : std::nullopt; }},
      {"a chain closed into a loop", [](std::size_t i) { return std::optional((i + 1) % kSpaces); }},
      {"a chain running into a loop of ten",
       [](std::size_t i) { return std::optional(i < 10 ? (i + 1) % 10 : i - 1); }},
      {"one agent made every other space, some made by an agent gone",
       [](std::size_t i) { return i == 0 ? std::nullopt : i % 7 == 0 ? std::optional(kSpaces) : std::optional<std::size_t>(0); }},
      {"trees of any depth", [&](std::size_t i) { return i > 0 && rng() % 4 ? std::optional<std::size_t>(rng() % i) : std::nullopt; }},
      {"trees of any depth, listed anyhow",
       [&](std::size_t) { return rng() % 4 ? std::optional<std::size_t>(rng() % kSpaces) : std::nullopt; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<sc::CanvasCard> cards;
    for (std::size_t i = 0; i < kSpaces; ++i) {
      auto agent = card("tab:" + std::to_string(i));
      agent.conversation_id = "c" + std::to_string(i);
      cards.push_back(card("space:" + std::to_string(i), sc::kGroupCard, {agent}));
      if (const auto by = c.made_by(i)) cards.back().creator = by_conversation("c" + std::to_string(*by));
    }
    std::vector<std::string> ids;
    for (const auto& s : prov::order_by_provenance(cards)) ids.push_back(s.id);
    EXPECT_EQ(ids, reference::order(cards));
    const auto [roots, parents] = prov::nest_by_provenance(cards);
    const auto [want_roots, want_parents] = reference::nest(cards);
    EXPECT_EQ(shape(roots), shape(want_roots));
    EXPECT_TRUE(roots == want_roots);
    EXPECT_EQ(parents, want_parents);
    EXPECT_TRUE(lays_out_as_moved(cards, want_roots, want_parents, "tab:" + std::to_string(rng() % kSpaces)));
    std::unordered_map<std::string, std::string> want_nested_parents;
    for (const auto& root : want_roots) prov::map_parents(root, want_nested_parents);
    EXPECT_EQ(prov::map_nested_parents(cards), want_nested_parents);
  }
}

// Depths by the walk itself, node by node: follow the parents, each newly reached one adding 1,
// until a root or a node already reached.
std::vector<prov::ProvenanceDepth> walk_each_node(const std::vector<std::uint32_t>& parents) {
  std::vector<prov::ProvenanceDepth> out;
  for (std::uint32_t i = 0; i < parents.size(); ++i) {
    std::unordered_set<std::uint32_t> seen{i};
    prov::ProvenanceDepth d;
    for (std::uint32_t at = i; parents[at] != prov::kNoParent; at = parents[at]) {
      if (!seen.insert(parents[at]).second) {
        d.acyclic = false;
        break;
      }
      ++d.depth;
    }
    out.push_back(d);
  }
  return out;
}

TEST(CanvasOrders, ProvenanceDepths) {
  constexpr auto none = prov::kNoParent;
  const struct {
    const char* name;
    std::vector<std::uint32_t> parents;
    std::vector<prov::ProvenanceDepth> depths;
  } cases[] = {
      {"no nodes", {}, {}},
      {"a root", {none}, {{true, 0}}},
      {"three ancestors ending at a root", {1, 2, 3, none}, {{true, 3}, {true, 2}, {true, 1}, {true, 0}}},
      {"a -> b -> a", {1, 0}, {{false, 1}, {false, 1}}},
      {"a node pointing at itself", {0}, {{false, 0}}},
      {"a tail running into a loop", {1, 2, 1}, {{false, 2}, {false, 1}, {false, 1}}},
      {"a loop reached from its far end first", {none, 3, 1, 2}, {{true, 0}, {false, 2}, {false, 2}, {false, 2}}},
      {"a tree listed children first", {2, 2, none, 0}, {{true, 1}, {true, 1}, {true, 0}, {true, 2}}},
  };
  for (const auto& c : cases) EXPECT_EQ(prov::measure_depths(c.parents), c.depths) << c.name;

  // Each node walked once must give what walking every node on its own gives.
  std::mt19937 rng(7);
  for (int run = 0; run < 2000; ++run) {
    const std::size_t n = rng() % 12;
    std::vector<std::uint32_t> parents(n);
    for (auto& p : parents) p = rng() % 3 == 0 ? none : static_cast<std::uint32_t>(rng() % n);
    ASSERT_EQ(prov::measure_depths(parents), walk_each_node(parents)) << "run " << run;
  }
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
  // Each tree's cards carry the index of their own root, counted from 0.
  const std::vector<sc::CanvasCard> roots = {card("R0", sc::kAgentCard, {card("c")}), card("R1")};
  std::vector<std::pair<std::string, std::size_t>> with_root;
  for (const auto& [c, root] : prov::list_nodes_with_top_index(roots)) with_root.emplace_back(c->id, root);
  EXPECT_EQ(with_root, (std::vector<std::pair<std::string, std::size_t>>{{"R0", 0}, {"c", 0}, {"R1", 1}}));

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
  const std::vector<sc::ConnectorPath> paths = {sc::ConnectorPath{{sc::move_to({1, 0})}}, sc::ConnectorPath{{sc::move_to({2, 0})}},
                                                sc::ConnectorPath{{sc::move_to({3, 0})}}, sc::ConnectorPath{{sc::move_to({4, 0})}}};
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
