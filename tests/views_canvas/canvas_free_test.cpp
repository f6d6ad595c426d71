// The free arrangement of the agent canvas: a dragged card takes the cards below it along, a card
// without a place of its own follows the card it hangs from, and connectors keep their shape only
// while both of their ends moved alike.
#include <gtest/gtest.h>

#include <unordered_map>
#include <unordered_set>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

#include "views/canvas/agent_canvas.hpp"
#include "views/canvas/detail/canvas_provenance.hpp"
#include "views/canvas/provider_choices.hpp"
#include "views/canvas/detail/canvas_layout.hpp"
#include "views/canvas/detail/canvas_lists.hpp"
#include "views_canvas/canvas_cards.hpp"

namespace canvas_free_test {

namespace {

namespace sc = state::canvas;
using views::canvas::map_card_parents;
using sc::apply_free_positions;
using sc::positions_after_drag;

using canvas_cards::card;

// A group over tab a (with pane a1 below it) and tab b.
std::vector<sc::CanvasCard> tree() {
  return {card("space:s1", sc::kGroupCard,
               {card("tab:a", sc::kAgentCard, {card("pane:a1", sc::kPaneCard)}), card("tab:b", sc::kAgentCard)})};
}

const sc::PlacedCard& placed(const sc::CanvasLayout& layout, const std::string& id) {
  const auto it = std::find_if(layout.cards.begin(), layout.cards.end(), [&](const auto& p) { return p.card.id == id; });
  EXPECT_NE(it, layout.cards.end()) << id;
  return *it;
}

// Every card showing the conversation is marked, however deep; marking it again changes nothing.
TEST(CanvasFree, MarkingAConversationSeenReachesEveryCardShowingIt) {
  auto cards = tree();
  cards[0].children[0].conversation_id = "c1";
  cards[0].children[0].children[0].conversation_id = "c1";
  cards[0].children[1].conversation_id = "c2";
  EXPECT_TRUE(cards[0].mark_seen("c1"));
  EXPECT_TRUE(cards[0].children[0].seen);
  EXPECT_TRUE(cards[0].children[0].children[0].seen);
  EXPECT_FALSE(cards[0].children[1].seen);
  EXPECT_FALSE(cards[0].seen);
  EXPECT_FALSE(cards[0].mark_seen("c1")) << "already seen everywhere";
  EXPECT_FALSE(cards[0].mark_seen("gone"));
}

TEST(CanvasFree, ADraggedCardTakesTheCardsBelowItAlong) {
  const auto parents = map_card_parents(tree());
  EXPECT_EQ(parents.at("pane:a1"), "tab:a");
  EXPECT_EQ(parents.at("tab:a"), "space:s1");
  EXPECT_FALSE(parents.contains("space:s1"));

  const std::map<std::string, sc::CanvasPoint> at = {
      {"space:s1", {100.4f, 200.6f}}, {"tab:a", {10, 300}}, {"pane:a1", {20.25f, 400.5f}}, {"tab:b", {400, 300}}, {"gone", {1, 1}}};
  const std::unordered_set<std::string> known = {"space:s1", "tab:a", "pane:a1", "tab:b"};
  const auto moved = positions_after_drag(at, "space:s1", {100.4f, 200.6f}, {30, -12}, parents, known);
  EXPECT_EQ(moved.at("space:s1"), (sc::CanvasPoint{130, 189})) << "the dragged card lands on whole units";
  EXPECT_EQ(moved.at("tab:a"), (sc::CanvasPoint{40, 288}));
  EXPECT_EQ(moved.at("pane:a1"), (sc::CanvasPoint{50.25f, 388.5f})) << "those below it move exactly, unrounded";
  EXPECT_EQ(moved.at("tab:b"), (sc::CanvasPoint{430, 288}));
  EXPECT_FALSE(moved.contains("gone"));
  // Dragging a tab moves its pane, not its group or its sibling.
  const auto tab = positions_after_drag(at, "tab:a", {10, 300}, {5, 5}, parents, known);
  EXPECT_EQ(tab.at("pane:a1"), (sc::CanvasPoint{25.25f, 405.5f}));
  EXPECT_EQ(tab.at("tab:b"), (sc::CanvasPoint{400, 300}));
  EXPECT_EQ(tab.at("space:s1"), (sc::CanvasPoint{100.4f, 200.6f}));
}

TEST(CanvasFree, CardsFollowTheirParentsAndConnectorsBendWhereEndsMovedApart) {
  const auto roots = tree();
  const auto parents = map_card_parents(roots);
  const auto grid = sc::layout_grid(roots, {}, 1.7f);
  const auto& group = placed(grid, "space:s1");
  // A placed card is a full copy of the card, with the cards below it.
  EXPECT_EQ(group.card, sc::clone_card(roots[0]));
  EXPECT_EQ(placed(grid, "tab:a").card.children.size(), 1u);
  // Only the group has a place of its own: every card below it follows it.
  const auto shifted = apply_free_positions(grid, parents, {{"space:s1", {group.x + 50, group.y + 80}}});
  for (const char* id : {"tab:a", "pane:a1", "tab:b"}) {
    EXPECT_EQ(placed(shifted, id).x, placed(grid, id).x + 50) << id;
    EXPECT_EQ(placed(shifted, id).y, placed(grid, id).y + 80) << id;
  }
  ASSERT_EQ(shifted.connectors.size(), grid.connectors.size());
  for (std::size_t i = 0; i < grid.connectors.size(); ++i) {
    ASSERT_EQ(shifted.connectors[i].segments.size(), grid.connectors[i].segments.size()) << "the shape is kept";
    EXPECT_EQ(shifted.connectors[i].segments.front().end().x, grid.connectors[i].segments.front().end().x + 50);
    EXPECT_EQ(shifted.connectors[i].segments.back().end().y, grid.connectors[i].segments.back().end().y + 80);
  }

  // Tab b alone moves: its connector becomes a curve from the group's bottom centre to its top centre.
  const auto& b = placed(grid, "tab:b");
  const auto one = apply_free_positions(grid, parents, {{"tab:b", {b.x + 300, b.y + 200}}});
  std::size_t to_b = grid.edges.size();
  for (std::size_t i = 0; i < one.edges.size(); ++i)
    if (one.edges[i].second == "tab:b") to_b = i;
  ASSERT_LT(to_b, one.connectors.size());
  const auto& path = one.connectors[to_b];
  ASSERT_EQ(path.segments.size(), 3u);
  EXPECT_TRUE(path.segments[1].kind == sc::SegmentKind::Quad && path.segments[2].kind == sc::SegmentKind::Quad);
  EXPECT_EQ(path.segments[0], sc::move_to({group.x + group.width / 2, group.y + group.height}));
  EXPECT_EQ(path.segments[2].end(), (sc::CanvasPoint{b.x + 300 + b.width / 2, b.y + 200}));
  // With no places at all the cards and connectors are as they were.
  EXPECT_EQ(apply_free_positions(grid, parents, {}).connectors, grid.connectors);
}

TEST(CanvasFree, WithoutSavedPlacesOnlyTheContentBoxIsMeasuredAgain) {
  // An arrangement's box with room around its one card: the free step measures the card alone.
  sc::CanvasLayout laid;
  laid.cards.push_back(sc::PlacedCard{card("tab:a", sc::kAgentCard), 10, 20, 100, 50});
  laid.origin = {0, 0};
  laid.width = 500;
  laid.height = 400;
  const auto free = apply_free_positions(laid, {}, {});
  EXPECT_EQ(free.cards[0].x, 10.f);
  EXPECT_EQ(free.cards[0].y, 20.f);
  EXPECT_EQ((std::array{free.origin.x, free.origin.y, free.width, free.height}), (std::array{10.f, 20.f, 100.f, 50.f}));
  // No cards: an empty box at the origin.
  laid.cards.clear();
  const auto none = apply_free_positions(laid, {}, {{"tab:a", {5, 5}}});
  EXPECT_EQ((std::array{none.origin.x, none.origin.y, none.width, none.height}), (std::array{0.f, 0.f, 0.f, 0.f}));
}

TEST(CanvasFree, TheContentBoxTakesInCardsPlacedLeftOfAndAboveTheOrigin) {
  const auto roots = tree();
  const auto grid = sc::layout_grid(roots, {}, 1.7f);
  ASSERT_EQ(grid.origin.x, 0.f);
  ASSERT_EQ(grid.origin.y, 0.f);
  const auto moved = apply_free_positions(grid, map_card_parents(roots), {{"tab:b", {-300, -200}}});
  EXPECT_EQ(moved.origin.x, -300.f);
  EXPECT_EQ(moved.origin.y, -200.f);
  // The right and bottom edges are those of the farthest cards.
  float right = 0, bottom = 0;
  for (const auto& p : moved.cards) {
    right = std::max(right, p.x + p.width);
    bottom = std::max(bottom, p.y + p.height);
  }
  EXPECT_EQ(moved.origin.x + moved.width, right);
  EXPECT_EQ(moved.origin.y + moved.height, bottom);
  // Moved far right and down, the box starts at the nearest card, not at the old origin.
  const auto& group = placed(grid, "space:s1");
  const auto far = apply_free_positions(grid, map_card_parents(roots), {{"space:s1", {group.x + 5000, group.y + 4000}}});
  EXPECT_EQ(far.origin.x, grid.origin.x + 5000);
  EXPECT_EQ(far.origin.y, grid.origin.y + 4000);
  EXPECT_EQ(far.width, grid.width);
  EXPECT_EQ(far.height, grid.height);
}

TEST(CanvasFit, CameraShowsTheWholeContentBox) {
  using views::canvas::fit_camera;
  struct Case {
    const char* what;
    float left, top, width, height;
    ui::Size surface;
    bool expert, links;
    float zoom, x, y;
  };
  const Case cases[] = {
      // Wide content: the width decides, the free width is exactly 96 so it starts 48 in.
      {"simple, wider than the window", 0, 0, 2000, 500, {1200, 800}, false, false, 0.552f, 48, 284},
      {"simple, small content is centred at 100 %", 0, 0, 200, 100, {1200, 800}, false, false, 1, 500, 372},
      {"expert never zooms; large content starts 48 and 92 in", 0, 0, 2000, 1000, {1200, 800}, true, false, 1, 48, 92},
      {"a box left of and above the origin is brought in", -300, -200, 2000, 500, {1200, 800}, false, false, 0.552f,
       48 + 300 * 0.552f, 284 + 200 * 0.552f},
      {"links widen the box 12 left and 36 down", 0, 0, 200, 100, {1200, 800}, false, true, 1, 506, 354},
      {"a huge content stops at 10 %", 0, 0, 100000, 100, {1200, 800}, false, false, 0.1f, 48, 417},
      {"expert keeps 100 %, a large content starts 48 in and 92 down", 0, 0, 2000, 1000, {1200, 800}, true, false, 1, 48, 92},
      {"expert keeps 100 % on a surface narrower than one live card", 0, 0, 880, 540, {496, 500}, true, false, 1, 48, 92},
      {"expert centres a content with room to spare", 0, 0, 200, 100, {1200, 800}, true, false, 1, 500, 372},
      // A narrow surface shrinks a wide space and its tabs to (496 - 96) / 1128, whole.
      {"simple, a narrow surface shows wide content whole", 0, 0, 1128, 300, {496, 800}, false, false, 400.f / 1128, 48,
       44 + (756 - 300 * 400.f / 1128) / 2},
  };
  for (const auto& c : cases) {
    const auto camera = fit_camera(c.left, c.top, c.width, c.height, c.surface, c.expert, c.links);
    ASSERT_TRUE(camera) << c.what;
    EXPECT_NEAR(camera->zoom, c.zoom, 1e-4f) << c.what;
    EXPECT_NEAR(camera->pan.x, c.x, 0.01f) << c.what;
    EXPECT_NEAR(camera->pan.y, c.y, 0.01f) << c.what;
  }
  EXPECT_FALSE(fit_camera(0, 0, 0, 0, {1200, 800}, false, false)) << "no content: the camera stays";
  EXPECT_FALSE(fit_camera(0, 0, 200, 100, {0, 0}, false, false)) << "no surface yet";
}

TEST(CanvasResize, SiblingsDrawnLargeAreSizedTogether) {
  auto live = [](std::string id, std::uint8_t kind, std::vector<sc::CanvasCard> children = {}) {
    auto c = card(std::move(id), kind, std::move(children));
    c.pane_id = "p-" + c.id;
    return c;
  };
  auto file = live("tab:f", sc::kAgentCard);
  file.status = sc::CardStatus::FilePane;
  auto bare = card("tab:bare", sc::kAgentCard);  // neither a pane nor a conversation
  const std::vector<sc::CanvasCard> roots = {
      card("space:s1", sc::kGroupCard,
           {live("tab:a", sc::kAgentCard), live("tab:b", sc::kAgentCard), file, bare,
            card("tab:c", sc::kAgentCard, {live("pane:c1", sc::kPaneCard), live("pane:c2", sc::kPaneCard)})}),
      live("loose", sc::kAgentCard)};
  using sc::sibling_agent_ids;
  using Ids = std::vector<std::string>;
  EXPECT_EQ(sibling_agent_ids(roots, "tab:a"), (Ids{"tab:a", "tab:b"})) << "not the file pane, the bare card or the tab of panes";
  EXPECT_EQ(sibling_agent_ids(roots, "pane:c2"), (Ids{"pane:c1", "pane:c2"}));
  EXPECT_EQ(sibling_agent_ids(roots, "loose"), (Ids{"loose"})) << "a card without a parent is sized alone";
  EXPECT_EQ(sibling_agent_ids(roots, "nowhere"), (Ids{"nowhere"}));
  EXPECT_EQ(sibling_agent_ids(roots, "tab:f"), (Ids{"tab:a", "tab:b"})) << "a card that cannot be opened is not among them";
  EXPECT_TRUE(state::canvas_provenance::collect_resizable_child_ids(std::vector<sc::CanvasCard>{file, bare}).empty())
      << "children none of which is drawn large size nothing";
}

// A message between agents connects the first placed card of each end, by conversation or pane.
TEST(CanvasMessages, EachEndFindsItsFirstCard) {
  auto placed = [](std::string id, std::optional<std::string> conversation, std::optional<std::string> pane) {
    sc::PlacedCard p;
    p.card.id = std::move(id);
    p.card.conversation_id = std::move(conversation);
    p.card.pane_id = std::move(pane);
    return p;
  };
  const std::vector<sc::PlacedCard> cards = {placed("a", "c1", "p1"), placed("b", "c2", "p2"), placed("b2", "c2", "p3"),
                                             placed("group", std::nullopt, std::nullopt)};
  using End = sc::LinkEnd;
  struct Case {
    const char* what;
    End from, to;
    std::optional<std::pair<std::string, std::string>> cards;
  };
  const Case cases[] = {
      {"pane to conversation", {std::nullopt, "p1"}, {"c2", std::nullopt}, std::pair<std::string, std::string>{"a", "b"}},
      {"either id of an end matches", {"gone", "p3"}, {"c1", "nope"}, std::pair<std::string, std::string>{"b2", "a"}},
      {"both ends on one card", {"c1", std::nullopt}, {std::nullopt, "p1"}, std::nullopt},
      {"an end without ids", {std::nullopt, std::nullopt}, {"c1", std::nullopt}, std::nullopt},
      {"an end off the canvas", {"c1", std::nullopt}, {"c9", "p9"}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto found = sc::find_message_cards(sc::CanvasLinkRequest{c.from, c.to}, cards);
    ASSERT_EQ(found.has_value(), c.cards.has_value()) << c.what;
    if (found) {
      EXPECT_EQ((std::pair{found->first->card.id, found->second->card.id}), *c.cards) << c.what;
    }
  }
}

TEST(ProviderChoices, TheDefaultToolsProvidersComeFirst) {
  using views::canvas::ProviderChoice;
  using views::canvas::split_provider_choices;
  auto provider = [](std::string tool, std::string name, bool available, bool chat) {
    records::AgentProviderOption p;
    p.tool = std::move(tool);
    p.name = std::move(name);
    p.available = available;
    if (chat) p.chat = records::ChatOffer{};
    return p;
  };
  const std::vector<records::AgentProviderOption> providers = {
      provider("codex", "Codex", true, false), provider("claude", "Claude", true, true),
      provider("gemini", "Gemini", false, true), provider("claude", "Claude (work)", true, false),
      provider("opencode", "OpenCode", true, true)};
  using Choices = std::vector<ProviderChoice>;
  auto [defaults, others] = split_provider_choices(providers, "claude", false);
  EXPECT_EQ(defaults, (Choices{{"claude", "Claude", true}, {"claude", "Claude (work)", true}}));
  EXPECT_EQ(others, (Choices{{"codex", "Codex", false}, {"opencode", "OpenCode", false}})) << "not the one not installed";
  auto [chat_defaults, chat_others] = split_provider_choices(providers, "claude", true);
  EXPECT_EQ(chat_defaults, (Choices{{"claude", "Claude", true}}));
  EXPECT_EQ(chat_others, (Choices{{"opencode", "OpenCode", false}}));
  auto [none, rest] = split_provider_choices(providers, "Claude", false);
  EXPECT_TRUE(none.empty()) << "the tool is compared exactly";
  EXPECT_EQ(rest.size(), 4u);
  EXPECT_TRUE(split_provider_choices({provider("codex", "Codex", false, false)}, "codex", false).first.empty());
}

}  // namespace
}  // namespace canvas_free_test

#include "views/canvas/detail/canvas_provenance.hpp"

namespace canvas_free_test {

namespace {

namespace prov = state::canvas_provenance;

// A space's group card over one agent card of conversation `conversation` (pane `pane`), made by
// `creator` when given.
sc::CanvasCard space_card(const std::string& space, const std::string& conversation, std::optional<records::Creator> creator = {},
                          std::optional<std::string> pane = std::nullopt) {
  auto agent = card("tab:" + space, sc::kAgentCard);
  if (!conversation.empty()) agent.conversation_id = conversation;
  agent.pane_id = pane ? pane : std::optional("p-" + space);
  auto group = card("space:" + space, sc::kGroupCard, {agent});
  group.creator = std::move(creator);
  return group;
}
records::Creator by_conversation(std::string id) {
  records::Creator c;
  c.conversation_id = std::move(id);
  return c;
}
records::Creator by_pane(std::string id) {
  records::Creator c;
  c.pane_id = std::move(id);
  return c;
}
std::vector<std::string> ids(const std::vector<sc::CanvasCard>& cards) {
  std::vector<std::string> out;
  for (const auto& c : cards) out.push_back(c.id);
  return out;
}

TEST(CanvasProvenance, CreatedSpacesFollowAndNestUnderTheirCreators) {
  // C was made by A's agent; B has no creator.
  const std::vector<sc::CanvasCard> cards = {space_card("A", "c-a"), space_card("B", "c-b"),
                                             space_card("C", "c-c", by_conversation("c-a"))};
  EXPECT_EQ(ids(prov::order_by_provenance(cards)), (std::vector<std::string>{"space:A", "space:C", "space:B"}));
  const auto [nested, parents] = prov::nest_by_provenance(cards);
  EXPECT_EQ(ids(nested), (std::vector<std::string>{"space:A", "space:B"}));
  ASSERT_EQ(nested[0].children.size(), 1u);
  ASSERT_EQ(nested[0].children[0].children.size(), 1u) << "the last child of the exact card of the creating agent";
  EXPECT_EQ(nested[0].children[0].children[0].id, "space:C");
  EXPECT_EQ(parents.at("space:C"), "tab:A");

  // Three generations: C into B first, then B (holding C) into A.
  const std::vector<sc::CanvasCard> line = {space_card("C", "c-c", by_conversation("c-b")), space_card("A", "c-a"),
                                            space_card("B", "c-b", by_conversation("c-a"))};
  EXPECT_EQ(ids(prov::order_by_provenance(line)), (std::vector<std::string>{"space:A", "space:B", "space:C"}));
  const auto [top, map] = prov::nest_by_provenance(line);
  EXPECT_EQ(ids(top), (std::vector<std::string>{"space:A"}));
  EXPECT_EQ(top[0].children[0].children[0].id, "space:B");
  EXPECT_EQ(top[0].children[0].children[0].children[0].children[0].id, "space:C");
  EXPECT_EQ(map.at("space:B"), "tab:A");
  EXPECT_EQ(map.at("space:C"), "tab:B");

  // The nesting's parents and its top-level cards name every card of the canvas once, so a drag
  // knows each card wherever it now hangs.
  const std::unordered_set<std::string> known = views::canvas::AgentCanvas::collect_known_ids(top);
  std::unordered_set<std::string> every;
  auto walk = [&](auto& self, const std::vector<sc::CanvasCard>& level) -> void {
    for (const auto& c : level) {
      every.insert(c.id);
      self(self, c.children);
    }
  };
  walk(walk, line);
  EXPECT_EQ(known, every);
}

// In the tree a created space hangs under its creator's card; the connector to it is a link that
// carries the cards the same agent made, and no plain edge.
TEST(CanvasProvenance, TheTreeJoinsACreatedSpaceByALinkWithItsFacts) {
  auto made = space_card("C", "c-c", by_conversation("c-a"));
  made.children[0].creator = by_conversation("c-a");  // the agent made this tab too
  auto other = card("tab:C2", sc::kAgentCard);
  other.creator = by_conversation("c-x");
  made.children.push_back(other);
  const auto [roots, parents] = prov::nest_by_provenance({space_card("A", "c-a"), made});
  const auto tree = sc::layout_tree(roots, {}, parents, 1.7f);
  ASSERT_EQ(tree.links.size(), 1u);
  EXPECT_EQ(tree.links[0].id, "tab:A>space:C");
  EXPECT_EQ(tree.links[0].from, "tab:A");
  EXPECT_EQ(tree.links[0].to, "space:C");
  EXPECT_EQ(tree.links[0].facts, (std::vector<std::string>{"tab:C"}));
  const auto& maker = placed(tree, "tab:A");
  const auto& child = placed(tree, "space:C");
  EXPECT_EQ(tree.links[0].path, sc::parent_to_child_connector(maker.x + maker.width / 2, maker.y + maker.height,
                                                               child.x + child.width / 2, child.y));
  const auto plain = std::find(tree.edges.begin(), tree.edges.end(), std::pair<std::string, std::string>{"tab:A", "space:C"});
  EXPECT_EQ(plain, tree.edges.end()) << "the link stands in for the plain connector";
  EXPECT_EQ(tree.edges.size(), tree.connectors.size());
  // A collapsed created space shows no cards of its own: the link keeps no facts.
  const auto folded = sc::layout_tree(roots, {"space:C"}, parents, 1.7f);
  ASSERT_EQ(folded.links.size(), 1u);
  EXPECT_TRUE(folded.links[0].facts.empty());
  // Without the nesting's map the same tree draws plain connectors only.
  EXPECT_TRUE(sc::layout_tree(roots, {}, {}, 1.7f).links.empty());
}

// The two lookups over one tree: r holds x (holding d) and y (holding a second x and z).
TEST(CanvasProvenance, AncestorsAndParentsOfACard) {
  const sc::CanvasCard root = card("r", 0, {card("x", 1, {card("d", 2)}), card("y", 1, {card("x", 2), card("z", 2)})});
  struct Case {
    std::string target;
    bool found;
    std::vector<std::string> path;
    std::optional<std::string> parent;
  };
  const std::vector<Case> cases = {
      {"r", true, {}, std::nullopt},          // the root: no ancestors and no parent
      {"d", true, {"r", "x"}, "x"},           // root first, the target's parent last
      {"z", true, {"r", "y"}, "y"},
      {"x", true, {"r"}, "r"},                // a duplicate id: the first in pre-order, the parent nearest up
      {"gone", false, {"keep"}, std::nullopt},  // absent: the path as it was
  };
  for (const auto& c : cases) {
    std::vector<std::string> path = c.target == "gone" ? std::vector<std::string>{"keep"} : std::vector<std::string>{};
    EXPECT_EQ(prov::collect_ancestors(c.target, root, path), c.found) << c.target;
    EXPECT_EQ(path, c.path) << c.target;
    const sc::CanvasCard* parent = prov::find_parent(c.target, root);
    EXPECT_EQ(parent ? std::optional<std::string>(parent->id) : std::nullopt, c.parent) << c.target;
  }
}

// The drag's known ids come from the parent map's cards and the top-level cards: a card below a
// top-level card counts through the map alone, and what the set held before stays.
TEST(CanvasProvenance, NodeIdsAreTheParentMapsCardsThenTheTopLevelCards) {
  const std::vector<sc::CanvasCard> tops = {card("r", 0, {card("x", 1, {card("d", 2)})}), card("s", 0)};
  std::unordered_map<std::string, std::string> parents;
  for (const auto& top : tops) prov::map_parents(top, parents);
  std::unordered_set<std::string> ids{"kept"};
  prov::collect_node_ids(parents, tops, ids);
  EXPECT_EQ(ids, (std::unordered_set<std::string>{"kept", "x", "d", "r", "s"}));
  // Without the top-level cards, only the cards below one.
  std::unordered_set<std::string> below;
  prov::collect_node_ids(parents, {}, below);
  EXPECT_EQ(below, (std::unordered_set<std::string>{"x", "d"}));
}

TEST(CanvasProvenance, PositionsWithValueSkipAbsentAndZeroInsideTheRange) {
  using V = std::optional<std::uint64_t>;
  const std::vector<V> values = {3, V{}, 0, 1, 2, V{}, 7};
  EXPECT_EQ(prov::positions_with_value(values, 0, values.size()), (std::vector<std::size_t>{0, 3, 4, 6}));
  EXPECT_EQ(prov::positions_with_value(values, 1, 5), (std::vector<std::size_t>{3, 4}));
  EXPECT_TRUE(prov::positions_with_value(values, 2, 2).empty());
}

TEST(CanvasProvenance, CreatorsThatMatchNothingElsewhereLeaveCardsWhereTheyAre) {
  struct Case {
    const char* name;
    std::vector<sc::CanvasCard> cards;
    std::vector<std::string> order;
    std::size_t top_level;
  };
  const Case cases[] = {
      // Two spaces that made each other: after the others, in list order, and both stay top level.
      {"a cycle", {space_card("X", "c-x", by_conversation("c-y")), space_card("Z", "c-z"), space_card("Y", "c-y", by_conversation("c-x"))},
       {"space:Z", "space:X", "space:Y"}, 3},
      // The creating agent sits in the created space's own tree.
      {"own tree", {space_card("A", "c-a"), space_card("S", "c-s", by_conversation("c-s"))}, {"space:A", "space:S"}, 2},
      // A pane creator matches a pane card without a conversation only.
      {"pane with a conversation", {space_card("A", "c-a", {}, "p-1"), space_card("S", "c-s", by_pane("p-1"))},
       {"space:A", "space:S"}, 2},
      {"pane without one", {space_card("S", "c-s", by_pane("p-1")), space_card("A", "", {}, "p-1")}, {"space:A", "space:S"}, 1},
      {"no such agent", {space_card("S", "c-s", by_conversation("gone")), space_card("A", "c-a")}, {"space:S", "space:A"}, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ids(prov::order_by_provenance(c.cards)), c.order) << c.name;
    EXPECT_EQ(prov::nest_by_provenance(c.cards).first.size(), c.top_level) << c.name;
  }
}

}  // namespace

namespace {

std::vector<std::string> flat_ids(const std::vector<sc::CanvasCard>& cards) {
  std::vector<const sc::CanvasCard*> out;
  sc::flatten_cards(cards, out);
  std::vector<std::string> ids;
  for (const auto* c : out) ids.push_back(c->id);
  return ids;
}

TEST(CanvasCardOperations, FlattenAndSameCreator) {
  // A tab of panes stands for its panes; a tab of tabs, a pane and a group are drawn themselves.
  const std::vector<sc::CanvasCard> cards = {
      card("tab:1", sc::kAgentCard, {card("pane:1a", sc::kPaneCard), card("tab:2", sc::kAgentCard, {card("tab:3", sc::kAgentCard)})}),
      card("pane:x", sc::kPaneCard, {card("pane:y", sc::kPaneCard)}),
      card("space:g", sc::kGroupCard, {card("pane:z", sc::kPaneCard)}),
      card("tab:4", sc::kAgentCard)};
  EXPECT_EQ(flat_ids(cards), (std::vector<std::string>{"pane:1a", "tab:2", "tab:3", "pane:x", "pane:y", "space:g", "pane:z", "tab:4"}));

  records::Creator none;
  records::Creator conv;
  conv.conversation_id = "c1";
  records::Creator pane;
  pane.pane_id = "p1";
  auto made = [](std::string id, std::uint8_t kind, std::optional<records::Creator> creator) {
    auto c = card(std::move(id), kind);
    c.creator = std::move(creator);
    return c;
  };
  const std::unordered_set<std::string> ids = {"a", "g"};
  struct Case {
    const char* name;
    records::Creator reference;
    sc::CanvasCard card;
    bool same;
  };
  const Case cases[] = {
      {"both without anything", none, made("a", sc::kAgentCard, none), true},
      {"same conversation", conv, made("a", sc::kAgentCard, conv), true},
      {"reference without a conversation", none, made("a", sc::kAgentCard, conv), false},
      {"same pane", pane, made("a", sc::kPaneCard, pane), true},
      {"pane against none", none, made("a", sc::kAgentCard, pane), false},
      {"a group card", none, made("g", sc::kGroupCard, none), false},
      {"no creator", none, made("a", sc::kAgentCard, std::nullopt), false},
      {"not among the ids", none, made("b", sc::kAgentCard, none), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sc::is_same_creator_card(c.reference, ids, c.card), c.same) << c.name;
}

}  // namespace

namespace {

TEST(CanvasProvenance, LinksRunFromTheCreatingAgentToTheSpaceItMade) {
  const std::vector<sc::CanvasCard> cards = {state::canvas_provenance::order_by_provenance(
      {space_card("A", "c-a"), space_card("B", "c-b"), space_card("C", "c-c", by_conversation("c-a")),
       space_card("S", "c-s", by_conversation("c-s"))})};
  const auto grid = sc::layout_grid(cards, {}, 1.7f);
  const auto links = prov::compute_links(cards, grid.cards, grid.rows);
  ASSERT_EQ(links.size(), 1u) << "a creator inside the space's own tree draws nothing";
  EXPECT_EQ(links[0].id, "tab:A>space:C");
  const auto& maker = placed(grid, "tab:A");
  const auto& made = placed(grid, "space:C");
  EXPECT_EQ(links[0].path.segments.front(), sc::move_to({maker.x + maker.width, maker.y + 20})) << "out of the maker's right side";
  EXPECT_EQ(links[0].path.segments.back().end(), (sc::CanvasPoint{made.x, made.y + 20}))
      << "in at the left of a card that does not head its row, 20 below its top";
  // Both trees share the first grid row (its blocks reach 232): the link runs 36 below it.
  ASSERT_EQ(grid.rows[0].root_ids, (std::vector<std::string>{"space:A", "space:C"}));
  const bool below_row = std::any_of(links[0].path.segments.begin(), links[0].path.segments.end(),
                                     [&](const sc::PathSegment& s) { return s.end().y == grid.rows[0].bottom + 36; });
  EXPECT_TRUE(below_row) << "it runs along the gap below the row";
  // A creator whose card is not placed (folded away) draws nothing.
  const auto folded = sc::layout_grid(cards, {"space:A"}, 1.7f);
  EXPECT_TRUE(prov::compute_links(cards, folded.cards, folded.rows).empty());
}

// The route of a link through the pass's lanes, bands and gutters: which corridor it takes, where
// it climbs to the target and at what height it enters.
TEST(CanvasProvenance, ALinkRunsByItsLanesBandsAndGutters) {
  using P = std::vector<sc::CanvasPoint>;
  auto node = [](std::string id, float x, float y, bool fixed = true) {
    return prov::CanvasNode{std::move(id), x, y, 100, 50, fixed};
  };
  // m and its branch sibling m2 (reaching 250) in band 0; s (at 200, 200) and its band mate t in band 1.
  auto routing = [&](bool bands, bool s_fixed) {
    prov::LinkRouting r;
    for (auto n : {node("m", 0, 0), node("m2", 150, 0), node("s", 200, 200, s_fixed), node("t", 60, 260), node("u", -40, 400)})
      r.nodes.emplace(n.id, n);
    r.lane_of = {{"m", "b1"}, {"m2", "b1"}, {"s", "s"}, {"t", "t"}};
    if (bands) {
      r.band_of = prov::TextMap{{"m", "0"}, {"m2", "0"}, {"s", "1"}, {"t", "1"}};
      r.bands = {{"0", {"m", "m2"}}, {"1", {"s", "t"}}};
    }
    r.bottom_gutter = 478;
    r.left_gutter = -52;
    return r;
  };
  struct Case {
    const char* name;
    prov::LinkRouting routing;
    std::string from, to;
    P route;
  };
  const Case cases[] = {
      {"without bands along the bottom gutter, in at the fixed anchor", routing(false, true), "m", "s",
       P{{100, 20}, {262, 20}, {262, 478}, {188, 478}, {188, 220}, {200, 220}}},
      {"another band round by the left gutter and 36 above the target's band", routing(true, true), "m", "s",
       P{{100, 20}, {262, 20}, {262, 86}, {-52, 86}, {-52, 164}, {188, 164}, {188, 220}, {200, 220}}},
      {"a target without a fixed anchor from left of its band, at half its height", routing(true, false), "m", "s",
       P{{100, 20}, {262, 20}, {262, 86}, {-52, 86}, {-52, 164}, {48, 164}, {48, 225}, {200, 225}}},
      {"the same band 36 below it; a source alone in its lane leaves 12 right of itself", routing(true, true), "t", "s",
       P{{160, 280}, {172, 280}, {172, 346}, {188, 346}, {188, 220}, {200, 220}}},
      {"a target without a band along the bottom gutter, from left of the cards without one", routing(true, true), "m",
       "u", P{{100, 20}, {262, 20}, {262, 478}, {-52, 478}, {-52, 425}, {-40, 425}}},
  };
  for (const auto& c : cases) {
    auto r = c.routing;
    if (c.to == "u") r.nodes.at("u").fixed_anchor = false;
    std::vector<P> links{P{{1, 1}}};
    views::canvas::AgentCanvas::route_link(r, r.nodes.at(c.from), r.nodes.at(c.to), links);
    ASSERT_EQ(links.size(), 2u) << c.name << ": appended";
    EXPECT_EQ(links.back(), c.route) << c.name;
  }
}

// What a pass gives the routes: lanes by branch, bands by grid row with their leftmost card entered
// from the band's left, gutters from the placed cards alone.
TEST(CanvasProvenance, TheRoutingOfAPassHasLanesBandsAndGutters) {
  auto at = [](std::string id, float x, float y) {
    sc::PlacedCard p;
    p.card.id = std::move(id);
    p.x = x, p.y = y, p.width = 100, p.height = 50;
    return p;
  };
  const std::vector<sc::CanvasCard> cards{card("A", sc::kGroupCard, {card("a1", sc::kAgentCard, {card("a2", sc::kAgentCard)})}),
                                          card("B", sc::kGroupCard), card("C", sc::kGroupCard)};
  const std::vector<sc::PlacedCard> placed{at("A", 10, -300), at("a1", 10, -200), at("a2", 10, -120), at("B", 150, -300),
                                           at("C", 40, -60)};
  const std::vector<sc::LayoutRow> rows{{{"A", "B"}, -300, -70}, {{"C"}, -60, -10}};
  const auto r = prov::build_link_routing(cards, placed, rows);
  EXPECT_EQ(r.lane_of, (prov::TextMap{{"A", "A"}, {"a1", "a1"}, {"a2", "a1"}, {"B", "B"}, {"C", "C"}}));
  ASSERT_TRUE(r.band_of);
  EXPECT_EQ(*r.band_of, (prov::TextMap{{"A", "0"}, {"a1", "0"}, {"a2", "0"}, {"B", "0"}, {"C", "1"}}));
  EXPECT_EQ(r.bands.at("0"), (std::vector<std::string>{"A", "a1", "a2", "B"}));
  EXPECT_FALSE(r.nodes.at("A").fixed_anchor) << "the first of the leftmost cards heads its band";
  EXPECT_TRUE(r.nodes.at("a1").fixed_anchor);
  EXPECT_FALSE(r.nodes.at("C").fixed_anchor);
  EXPECT_EQ(r.bottom_gutter, 18) << "28 below the lowest card, above 0 as well";
  EXPECT_EQ(r.left_gutter, -12) << "12 left of 0 when every card is right of it";
  const auto free = prov::build_link_routing(cards, placed, {});
  EXPECT_FALSE(free.band_of) << "no rows, no bands";
  EXPECT_TRUE(free.nodes.at("A").fixed_anchor);
}

TEST(CanvasPaths, RoundingCleansTheRouteAndCapsTheRadius) {
  struct Case {
    const char* name;
    std::vector<sc::CanvasPoint> route;
    std::vector<sc::PathSegment> segments;
  };
  const Case cases[] = {
      {"a duplicate point is dropped", {{0, 0}, {0, 0.3f}, {10, 0}, {10, 10}},
       {sc::move_to({0, 0}), sc::line_to({5, 0}), sc::quad_to({10, 0}, {10, 5}), sc::line_to({10, 10})}},
      {"the middle of a straight run is dropped", {{0, 0}, {5, 0}, {10, 0}, {10, 20}},
       {sc::move_to({0, 0}), sc::line_to({5, 0}), sc::quad_to({10, 0}, {10, 5}), sc::line_to({10, 20})}},
      {"long legs get the full radius", {{0, 0}, {40, 0}, {40, 40}},
       {sc::move_to({0, 0}), sc::line_to({34, 0}), sc::quad_to({40, 0}, {40, 6}), sc::line_to({40, 40})}},
      {"one point is a move and a line to it", {{3, 4}}, {sc::move_to({3, 4}), sc::line_to({3, 4})}},
  };
  for (const auto& c : cases) {
    const auto path = prov::round_corners(c.route);
    EXPECT_EQ(path.segments, c.segments) << c.name;
  }
  EXPECT_TRUE(prov::round_corners({}).segments.empty());
}

TEST(CanvasPaths, FlatteningAndDashing) {
  using P = prov::Point;
  auto same = [](const std::vector<prov::Polyline>& got, const std::vector<std::vector<std::pair<float, float>>>& want) {
    if (got.size() != want.size()) return false;
    for (std::size_t i = 0; i < got.size(); ++i) {
      if (got[i].size() != want[i].size()) return false;
      for (std::size_t j = 0; j < got[i].size(); ++j)
        if (std::abs(got[i][j].x - want[i][j].first) > 1e-4f || std::abs(got[i][j].y - want[i][j].second) > 1e-4f)
          return false;
    }
    return true;
  };
  // A quarter curve adds six points ending at its end point.
  const std::vector<sc::PathSegment> quarter = {sc::move_to({0, 0}), sc::quad_to({10, 0}, {10, 10}),
                                                sc::line_to({10, 20})};
  const auto flat = sc::flatten_segments(quarter);
  ASSERT_EQ(flat.size(), 1u);
  ASSERT_EQ(flat[0].size(), 8u);
  EXPECT_NEAR(flat[0][3].x, 7.5f, 1e-4f);  // t = 1/2: (1/2)·10 + (1/4)·10
  EXPECT_NEAR(flat[0][3].y, 2.5f, 1e-4f);
  EXPECT_EQ(flat[0][6].x, 10);
  EXPECT_EQ(flat[0][6].y, 10);
  EXPECT_TRUE(sc::flatten_segments({}).empty());
  // Each move starts a stroke of its own; what comes before the first move is not drawn.
  const std::vector<sc::PathSegment> two = {sc::line_to({9, 9}), sc::quad_to({9, 0}, {9, 9}), sc::move_to({0, 0}),
                                            sc::line_to({1, 0}), sc::move_to({5, 5}), sc::line_to({5, 6})};
  EXPECT_TRUE(same(sc::flatten_segments(two), {{{0, 0}, {1, 0}}, {{5, 5}, {5, 6}}}));

  const std::vector<P> line{{0, 0}, {10, 0}};
  EXPECT_TRUE(same(sc::split_dashes(line, 4, 2), {{{0, 0}, {4, 0}}, {{6, 0}, {10, 0}}}));
  EXPECT_TRUE(same(sc::split_dashes(line, 4, 3), {{{0, 0}, {4, 0}}, {{7, 0}, {10, 0}}})) << "the last piece is kept";
  const std::vector<P> corner{{0, 0}, {3, 0}, {3, 0}, {3, 3}};
  EXPECT_TRUE(same(sc::split_dashes(corner, 4, 1), {{{0, 0}, {3, 0}, {3, 1}}, {{3, 2}, {3, 3}}}))
      << "a dash carries across the corner; the empty segment is skipped";
  EXPECT_TRUE(sc::split_dashes(std::vector<P>{{1, 1}}, 4, 2).empty());
  EXPECT_TRUE(sc::split_dashes(std::vector<P>{}, 4, 2).empty());
  // A pattern with no length would never move along the line: the line is drawn whole.
  EXPECT_TRUE(same(sc::split_dashes(line, 0, 0), {{{0, 0}, {10, 0}}}));
}

// The walks the canvas takes over its cards: a card found depth first, items listed below their
// parents with cycles caught by a second pass, and each card's parent.
TEST(CanvasProvenance, WalksFindNodesListDescendantsAndMapParents) {
  const std::vector<sc::CanvasCard> nodes = {card("a", sc::kGroupCard, {card("a1", sc::kAgentCard, {card("x", sc::kPaneCard)})}),
                                             card("x", sc::kAgentCard)};
  const auto* found = prov::find_node(nodes, "x");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found, &nodes[0].children[0].children[0]) << "a grandchild before a later sibling of its grandparent";
  EXPECT_EQ(prov::find_node(nodes, "nothing"), nullptr);

  // 0 is a root over 2 and 3 (3 over 4); 1 and 5 name each other.
  const std::vector<std::optional<std::size_t>> parents = {std::nullopt, 5, 0, 0, 3, 1};
  const auto children = prov::index_children(parents);
  std::vector<std::uint8_t> visited(parents.size(), 0);
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < parents.size(); ++i)
    if (!parents[i]) prov::collect_descendants(i, children, visited, out);
  EXPECT_EQ(out, (std::vector<std::size_t>{0, 2, 3, 4}));
  for (std::size_t i = 0; i < parents.size(); ++i) prov::collect_descendants(i, children, visited, out);
  EXPECT_EQ(out, (std::vector<std::size_t>{0, 2, 3, 4, 1, 5})) << "the cycle's two items once each";

  std::unordered_map<std::string, std::string> map{{"a1", "stale"}};
  prov::map_parents(nodes[0], map);
  EXPECT_EQ(map, (std::unordered_map<std::string, std::string>{{"a1", "a"}, {"x", "a1"}}));
}

TEST(CanvasLinks, DistanceToADrawnPath) {
  using Segments = std::vector<sc::PathSegment>;
  const Segments dot{sc::move_to({3, 4})};
  const Segments line{sc::move_to({0, 0}), sc::line_to({10, 0})};
  // A quarter turn from (0, 0) to (10, 10) over the corner (10, 0): drawn through six points.
  const Segments bend{sc::move_to({0, 0}), sc::quad_to({10, 0}, {10, 10})};
  // Two strokes: the point is measured to the nearer.
  const Segments strokes{sc::move_to({0, 0}), sc::line_to({10, 0}), sc::move_to({0, 20}), sc::line_to({10, 20})};
  struct Case {
    const char* name;
    const Segments& path;
    sc::CanvasPoint at;
    float distance;
  };
  const Case cases[] = {
      {"a single move", dot, {0, 0}, 5},
      {"the nearer of two strokes", strokes, {5, 18}, 2},
      {"onto the piece", line, {4, 3}, 3},
      {"beyond its end, to the end", line, {13, 4}, 5},
      {"before its start, to the start", line, {-3, -4}, 5},
      {"on the curve's last point", bend, {10, 10}, 0},
      {"inside the bend, to the nearest drawn point", bend, {10, 0}, 3.536f},
  };
  for (const auto& c : cases) EXPECT_NEAR(sc::distance_to_path(c.path, c.at.x, c.at.y), c.distance, 0.05f) << c.name;
  // The curve's middle point (t = 1/2) is one the painter draws through.
  EXPECT_NEAR(sc::distance_to_path(bend, 7.5f, 2.5f), 0, 1e-4f);
  EXPECT_EQ(sc::distance_to_path({}, 1, 1), std::numeric_limits<float>::infinity()) << "an empty path";
  EXPECT_EQ(sc::distance_to_path(Segments{sc::line_to({1, 1})}, 1, 1), std::numeric_limits<float>::infinity())
      << "a line before any move is not drawn";
}

TEST(CanvasLinks, TheNearestLinkWithinReachIsHoveredAndASelectedOneLightsItsCards) {
  auto link = [](std::string id, float y) {
    return sc::CardLink{id, "from", "to", {}, sc::ConnectorPath{{sc::move_to({0, y}), sc::line_to({100, y})}}};
  };
  const std::vector<sc::CardLink> links = {link("far", 0), link("near", 10), link("tie", 14)};
  EXPECT_EQ(sc::nearest_link(links, {50, 11}, 6), 1u);
  EXPECT_EQ(sc::nearest_link(links, {50, 12}, 6), 1u) << "on equal distance the earlier link";
  EXPECT_EQ(sc::nearest_link(links, {50, 5}, 6), 0u) << "again the earlier on a tie";
  EXPECT_EQ(sc::nearest_link(links, {50, 30}, 6), std::nullopt) << "none beyond 6 units";
  EXPECT_EQ(sc::nearest_link({}, {0, 0}, 6), std::nullopt);

  const sc::CardLink picked{"tab:A>space:C", "tab:A", "space:C", {"tab:C1", "tab:C2"}, {}};
  const auto [cards, edges] = views::canvas::AgentCanvas::link_highlight_sets(picked);
  EXPECT_EQ(cards, (std::unordered_set<std::string>{"tab:A", "space:C", "tab:C1", "tab:C2"}));
  EXPECT_EQ(edges, (sc::TextPairs{{"space:C", "tab:C1"}, {"space:C", "tab:C2"}}));
  EXPECT_EQ(sc::collect_text_pairs("a", {}), sc::TextPairs{});
}

// A link's facts: the placed cards of the created space, groups aside, that the same agent made,
// in pre-order.
TEST(CanvasProvenance, ALinkCarriesTheCardsOfTheSpaceTheSameAgentMade) {
  auto made = space_card("C", "c-c", by_conversation("c-a"));
  auto by_a = card("tab:C2", sc::kAgentCard);
  by_a.creator = by_conversation("c-a");
  auto by_other = card("tab:C3", sc::kAgentCard);
  by_other.creator = by_conversation("c-b");
  made.children[0].creator = by_conversation("c-a");
  made.children.push_back(by_a);
  made.children.push_back(by_other);
  const std::vector<sc::CanvasCard> cards = prov::order_by_provenance({space_card("A", "c-a"), made});
  const auto grid = sc::layout_grid(cards, {}, 1.7f);
  const auto links = prov::compute_links(cards, grid.cards, grid.rows);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].facts, (std::vector<std::string>{"tab:C", "tab:C2"}));
}

// The top bar's counts: every card under the top-level cards (a tab of panes as its panes) but
// those with no activity and file panes; a closed terminal still counts.
TEST(CanvasCards, TheAgentCountsLeaveOutIdlePanesAndFiles) {
  auto with = [](std::string id, std::uint8_t kind, sc::CardStatus status) {
    auto c = card(std::move(id), kind);
    c.status = status;
    return c;
  };
  const std::vector<sc::CanvasCard> cards = {
      card("space:a", sc::kGroupCard,
           {with("tab:1", sc::kAgentCard, sc::CardStatus::Working),
            card("tab:2", sc::kAgentCard, {with("pane:2a", sc::kPaneCard, sc::CardStatus::Blocked), with("pane:2b", sc::kPaneCard, sc::CardStatus::NoActivity)}),
            with("tab:3", sc::kAgentCard, sc::CardStatus::TerminalClosed)}),
      card("space:b", sc::kGroupCard, {with("tab:f", sc::kAgentCard, sc::CardStatus::FilePane)}),
  };
  const auto all = sc::summarize_agents(cards);
  EXPECT_EQ(all.active, 3u);
  EXPECT_EQ(all.working, 1u);
  ASSERT_EQ(all.needs_you.size(), 1u);
  EXPECT_EQ(all.needs_you[0]->id, "pane:2a");
  EXPECT_EQ(sc::summarize_agents({cards[1]}).active, 0u) << "a group whose only card is a file";
}

}  // namespace

// The single-pass steps the arrangements are built from.
TEST(CanvasSteps, ExtentsOffsetsAndTranslatedPaths) {
  // A card whose entries lie within its width keeps its width; one reaching further widens the
  // column by 40 a level; what a collapsed card holds is not listed.
  sc::CardSizes sizes;
  auto sized = [&sizes](std::string id, float width, std::vector<sc::CanvasCard> children = {}) {
    sizes.insert_or_assign(id, std::pair{width, 50.f});
    return card(std::move(id), sc::kAgentCard, std::move(children));
  };
  const sc::CanvasCard narrow = sized("a", 300, {sized("a1", 200), sized("a2", 260)});
  const sc::CanvasCard deep = sized("b", 200, {sized("b1", 200, {sized("b2", 220)})});
  const sc::CanvasCard odd = sized("c", 100, {sized("c1", std::numeric_limits<float>::quiet_NaN())});
  const std::vector<const sc::CanvasCard*> heads{&narrow, &deep, &odd};
  const sc::LayoutContext canvas{&sizes};
  const auto open = sc::measure_card_extents(heads, {}, canvas);
  ASSERT_EQ(open.size(), 3u);
  EXPECT_EQ(open[0].extent, 300) << "40 + 260 stays within 300";
  EXPECT_EQ(open[1].extent, 300) << "b2 lies two levels in: 80 + 220";
  EXPECT_EQ(open[2].extent, 100) << "a reach that is not a number is skipped";
  EXPECT_EQ(open[1].card, &deep);
  EXPECT_EQ(std::pair(open[1].width, open[1].height), std::pair(200.f, 50.f));
  ASSERT_EQ(open[1].entries.size(), 2u);
  EXPECT_EQ(open[1].entries[1].card->id, "b2");
  EXPECT_EQ(open[1].entries[1].depth, 2u);
  EXPECT_EQ(open[1].entries[1].parent, 0u);
  const auto folded = sc::measure_card_extents(heads, {"b1"}, canvas);
  EXPECT_EQ(folded[1].entries.size(), 1u);
  EXPECT_EQ(folded[1].extent, 240);

  // Offsets by id; a card without one stays.
  std::vector<sc::PlacedCard> cards(2);
  cards[0].card.id = "moved", cards[0].x = 10, cards[0].y = 20;
  cards[1].card.id = "kept", cards[1].x = 5, cards[1].y = 6;
  const auto shifted = sc::shift_cards(cards, {{"moved", {3, -4}}, {"gone", {100, 100}}});
  EXPECT_EQ(std::pair(shifted[0].x, shifted[0].y), std::pair(13.f, 16.f));
  EXPECT_EQ(std::pair(shifted[1].x, shifted[1].y), std::pair(5.f, 6.f));

  // Every point moves; the floats a move or a line does not use stay zero.
  const sc::ConnectorPath path{{sc::move_to({1, 2}), sc::line_to({1, 10}), sc::quad_to({1, 12}, {3, 12})}};
  const auto moved = sc::translate_shapes(path, 10, 100);
  EXPECT_EQ(moved, (sc::ConnectorPath{{sc::move_to({11, 102}), sc::line_to({11, 110}), sc::quad_to({11, 112}, {13, 112})}}));
  EXPECT_EQ((std::array{moved.segments[1].c, moved.segments[1].d}), (std::array{0.f, 0.f}));
  EXPECT_EQ((std::array{moved.segments[2].a, moved.segments[2].b, moved.segments[2].c, moved.segments[2].d}),
            (std::array{11.f, 112.f, 13.f, 112.f}));
}

}  // namespace canvas_free_test
