#include <gtest/gtest.h>

#include <unordered_map>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>
#include <set>

#include <fmt/format.h>

#include "../views/load_failure_look.hpp"  // NOLINT: the views harness is shared by folder
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "core/fs.hpp"
#include "support/fake_host_api.hpp"
#include "state/page_prefs.hpp"
#include "support/test_folder.hpp"
#include "views/menu/page_link.hpp"
#include "views/page_event.hpp"
#include "views/pages/graph/graph_layout/graph_layout.hpp"
#include "views/pages/graph/graph_page.hpp"

namespace {

namespace fs = std::filesystem;
namespace gl = state::graph_layout;
namespace gp = views::pages::graph;
using records::GraphNodeKind;
using test_support::Request;
using test_support::Response;

// The hidden names of graph.json as kinds: exact words only, in the legend's order whatever the
// file's, anything else left out.
TEST(GraphPageKinds, HiddenNamesGiveTheirKindsOnly) {
  EXPECT_EQ(gp::GraphPage::collect_hidden_kinds({"issue", "Document", "chart", "folder", "issue"}),
            (gp::HiddenKinds{false, true, false, false, true}));
  EXPECT_EQ(gp::GraphPage::collect_hidden_kinds({}), gp::HiddenKinds{});
  EXPECT_EQ(gp::GraphPage::collect_hidden_kinds({"other"}), gp::HiddenKinds{});
}

// The shared list's words come in kind order whatever the order of the clicks, and never name an
// issue: the page adds that word itself.
TEST(GraphPageKinds, HiddenKindNamesInKindOrder) {
  EXPECT_EQ(gp::collect_hidden_kind_names({GraphNodeKind::Folder, GraphNodeKind::Document, GraphNodeKind::Issue}),
            (std::vector<std::string>{"document", "folder"}));
  EXPECT_EQ(gp::collect_hidden_kind_names({GraphNodeKind::Space, GraphNodeKind::Group}),
            (std::vector<std::string>{"group", "space"}));
}

TEST(GraphLayout, StartsOnASpiralKeepsPlacedNodesAndRestsAtTheOrigin) {
  auto empty = gl::GraphLayout::make({}, {}, nullptr);
  EXPECT_EQ(empty.alpha, 1.0f);
  empty.settle();
  EXPECT_LT(empty.alpha, gl::kRestAlpha);

  auto one = gl::GraphLayout::make({"a"}, {}, nullptr);
  EXPECT_FLOAT_EQ(one.nodes[0].x, static_cast<float>(10 * std::sqrt(0.5)));
  EXPECT_FLOAT_EQ(one.nodes[0].y, 0);
  one.settle();
  EXPECT_NEAR(one.nodes[0].x, 0, 1e-4);
  EXPECT_NEAR(one.nodes[0].y, 0, 1e-4);

  // The edges by node place, those with an end that is no node dropped, the rest in order; previous
  // states by id, as far as the shorter list goes, a later id winning.
  {
    const std::unordered_map<std::string_view, std::uint32_t> places = {{"a", 0}, {"b", 1}, {"c", 2}};
    const std::vector<gl::EdgeEnds> edges = {{"a", "b"}, {"a", "gone"}, {"c", "a"}, {"gone", "b"}};
    EXPECT_EQ(gl::collect_edge_indices(edges, places), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 1}, {2, 0}}));
    const std::vector<std::string> ids = {"a", "b", "a", "c"};
    const std::vector<gl::NodeState> previous = {{1, 1, 0, 0}, {2, 2, 0, 0}, {3, 3, 0, 0}};
    const auto known = gl::index_previous_positions(ids, previous);
    EXPECT_EQ(known.size(), 2u);
    EXPECT_EQ(known.at("a"), (gl::NodeState{3, 3, 0, 0}));
  }

  // Edges to ids not laid out are dropped; a repeated id maps to its later place.
  auto three = gl::GraphLayout::make({"a", "b", "a", "c"}, {{"a", "b"}, {"b", "x"}, {"c", "c"}}, nullptr);
  EXPECT_EQ(three.links, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{2, 1}, {3, 3}}));
  three = gl::GraphLayout::make({"a", "b", "c", "e"}, {{"a", "b"}, {"b", "c"}}, nullptr);
  three.settle();

  // The same ids again: no tick runs, nothing moves.
  auto again = gl::GraphLayout::make(three.ids, {{"a", "b"}}, &three);
  EXPECT_LT(again.alpha, gl::kRestAlpha);
  again.settle();
  EXPECT_EQ(again.nodes, three.nodes);

  // One more: the placed ones stay exactly, the new one starts on the spiral and settles.
  auto more = gl::GraphLayout::make({"a", "b", "c", "e", "d"}, {{"d", "a"}}, &three);
  EXPECT_EQ(more.alpha, 1.0f);
  EXPECT_EQ(more.pinned, (std::vector<std::uint8_t>{1, 1, 1, 1, 0}));
  const double angle = 4 * 3.141592653589793 * 0.763932, r = 10 * std::sqrt(4.5);
  EXPECT_NEAR(more.nodes[4].x, r * std::cos(angle), 1e-3);
  more.settle();
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(more.nodes[i].x, three.nodes[i].x);
    EXPECT_EQ(more.nodes[i].y, three.nodes[i].y);
  }
  EXPECT_EQ(more.pinned, std::vector<std::uint8_t>(5, 0));
}

// Ids "n0" … and two links a node, most of them to one of the next few nodes.
// How far one tick's velocities lie from those of every pair pushing, relative to their size.
double relative_push_error(const gl::GraphLayout& quad, const gl::GraphLayout& exact) {
  double off = 0, size = 0;
  for (std::size_t i = 0; i < exact.nodes.size(); ++i) {
    off += std::pow(quad.nodes[i].vx - exact.nodes[i].vx, 2) + std::pow(quad.nodes[i].vy - exact.nodes[i].vy, 2);
    size += std::pow(exact.nodes[i].vx, 2) + std::pow(exact.nodes[i].vy, 2);
  }
  return std::sqrt(off / size);
}

std::pair<std::vector<std::string>, std::vector<gl::EdgeEnds>> linked_nodes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < n; ++i) ids.push_back("n" + std::to_string(i));
  std::vector<gl::EdgeEnds> edges;
  for (std::size_t k = 0; k < 2 * n; ++k) {
    const std::size_t a = rng() % n, b = k % 10 == 9 ? rng() % n : (a + 1 + rng() % 20) % n;
    edges.emplace_back(ids[a], ids[b]);
  }
  return {std::move(ids), std::move(edges)};
}

// The push summed over the quadtree is the push of every pair, within 2 %, from the same
// state; a graph of a thousand nodes or fewer is pushed pair by pair. Settled, a small layout ends
// where the pair-by-pair one does, up to the rounding of sums, and a larger one with the same
// link lengths and spread; settling a slice at a time ends exactly where settling at once does.
TEST(GraphLayout, TheQuadtreePushesAsEveryPairDoes) {
  for (const std::size_t n : {3u, 12u, 300u, 3000u}) {
    SCOPED_TRACE(n);
    auto [ids, edges] = linked_nodes(n, static_cast<unsigned>(n));
    auto start = gl::GraphLayout::make(ids, edges, nullptr);
    for (int i = 0; i < 40; ++i) start.tick_exact();
    auto quad = start, exact = start;
    quad.tick();
    exact.tick_exact();
    EXPECT_LT(relative_push_error(quad, exact), n <= 1024 ? 1e-5 : 0.02);
  }

  // Mean link length and root mean square distance from the centre.
  const auto shape = [](const gl::GraphLayout& l) {
    double link = 0, radius = 0;
    for (const auto& [s, t] : l.links) link += std::hypot(l.nodes[s].x - l.nodes[t].x, l.nodes[s].y - l.nodes[t].y);
    for (const auto& n : l.nodes) radius += n.x * n.x + n.y * n.y;
    return std::pair{link / static_cast<double>(l.links.size()), std::sqrt(radius / static_cast<double>(l.nodes.size()))};
  };
  for (const std::size_t n : {300u, 1200u}) {
    SCOPED_TRACE(n);
    auto [ids, edges] = linked_nodes(n, 7);
    auto quad = gl::GraphLayout::make(ids, edges, nullptr), exact = quad;
    quad.settle();
    while (!exact.at_rest()) exact.tick_exact();
    const auto [quad_link, quad_radius] = shape(quad);
    const auto [exact_link, exact_radius] = shape(exact);
    EXPECT_NEAR(quad_link / exact_link, 1, 0.03);
    EXPECT_NEAR(quad_radius / exact_radius, 1, 0.03);
    if (n > 1024) continue;
    double apart = 0, spread = 0;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      apart += std::hypot(quad.nodes[i].x - exact.nodes[i].x, quad.nodes[i].y - exact.nodes[i].y);
      spread += std::hypot(exact.nodes[i].x, exact.nodes[i].y);
    }
    EXPECT_LT(apart / spread, 0.1) << "settled far from the pair-by-pair layout";
  }

  auto [ids, edges] = linked_nodes(3000, 5);
  auto whole = gl::GraphLayout::make(ids, edges, nullptr), sliced = whole;
  whole.settle();
  int slices = 0;
  while (!sliced.advance(std::chrono::nanoseconds(0))) ++slices;
  EXPECT_GT(slices, 100) << "a slice past its time runs one tick";
  EXPECT_EQ(sliced.nodes, whole.nodes);
  EXPECT_EQ(sliced.alpha, whole.alpha);
  EXPECT_TRUE(sliced.advance(std::chrono::nanoseconds(0))) << "at rest it stays at rest";
}

// A graph large enough for its tree to be built and walked on several threads pushes as every
// pair does, within 2 %, from a state the tree's own ticks reached.
TEST(GraphLayout, ATreeBuiltOnThreadsPushesAsEveryPairDoes) {
  auto [ids, edges] = linked_nodes(10000, 3);
  auto start = gl::GraphLayout::make(ids, edges, nullptr);
  for (int i = 0; i < 30; ++i) start.tick();
  auto quad = start, exact = start;
  quad.tick();
  exact.tick_exact();
  EXPECT_LT(relative_push_error(quad, exact), 0.02);
}

// Nodes on top of each other, and one far from all the others, push and are pushed as they would
// be pair by pair: the tree's cells stay apart.
TEST(GraphLayout, CoincidentAndFarNodesArePushedAsPairByPair) {
  std::vector<std::string> ids;
  for (int i = 0; i < 200; ++i) ids.push_back("n" + std::to_string(i));
  auto start = gl::GraphLayout::make(ids, {}, nullptr);
  for (int i = 0; i < 40; ++i) start.nodes[static_cast<std::size_t>(i)] = {5, 5, 0, 0};
  start.nodes[199] = {1e6f, -1e6f, 0, 0};
  auto quad = start, exact = start;
  quad.tick();
  exact.tick_exact();
  float largest = 0;
  for (const auto& s : exact.nodes) largest = std::max(largest, std::hypot(s.vx, s.vy));
  for (std::size_t i = 0; i < ids.size(); ++i) {
    EXPECT_NEAR(quad.nodes[i].vx, exact.nodes[i].vx, 0.02f * largest) << i;
    EXPECT_NEAR(quad.nodes[i].vy, exact.nodes[i].vy, 0.02f * largest) << i;
  }
  EXPECT_NEAR(quad.nodes[199].x, exact.nodes[199].x, 1e-3f * 1e6f);
}

TEST(GraphLayout, SeedsNumberNewNodesFromTheStartAndKeepAPlacedNodesWholeState) {
  const std::unordered_map<std::string_view, gl::NodeState> before = {{"kept", {3, 4, 0.5f, -0.5f}}};
  std::vector<gl::NodeState> out = {{9, 9, 9, 9}};  // what the list held stays before the seeds
  gl::seed_positions({"new", "kept"}, 1, before, out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], (gl::NodeState{9, 9, 9, 9}));
  // Node number 1 (the start): angle 2.39996 rad, radius 10 * sqrt(1.5), at rest.
  EXPECT_NEAR(out[1].x, 12.2474 * std::cos(2.39996), 1e-3);
  EXPECT_NEAR(out[1].y, 12.2474 * std::sin(2.39996), 1e-3);
  EXPECT_EQ(out[1].vx, 0);
  EXPECT_EQ(out[1].vy, 0);
  EXPECT_EQ(out[2], (gl::NodeState{3, 4, 0.5f, -0.5f}));
}

TEST(GraphPageRules, VisibleNodesAndEdgesFollowTheShownKinds) {
  records::WorkspaceGraph g;
  auto node = [](const char* id, GraphNodeKind kind) { return records::WorkspaceGraphNode{id, kind, id, "w1", 0, {}}; };
  g.nodes = {node("d1", GraphNodeKind::Document), node("f1", GraphNodeKind::Folder), node("u", GraphNodeKind::Unknown),
             node("i1", GraphNodeKind::Issue)};
  g.edges = {{"f1", "d1", records::GraphEdgeKind::Contains}, {"d1", "i1", records::GraphEdgeKind::Link},
             {"d1", "u", records::GraphEdgeKind::Link}, {"d1", "d1", records::GraphEdgeKind::Wiki},
             {"d1", "gone", records::GraphEdgeKind::Link}};
  const auto all = gp::visible_graph(g, {});
  EXPECT_EQ(all.nodes.size(), 3u) << "a kind this client does not know is never shown";
  EXPECT_EQ(all.edges.size(), 3u) << "nor an edge to it";
  const auto no_folders = gp::visible_graph(g, {false, true, false, false, false});
  EXPECT_EQ(no_folders.nodes.size(), 2u);
  EXPECT_EQ(no_folders.edges.size(), 2u) << "every edge touching a folder goes; the self link stays";
  const auto none = gp::visible_graph(g, {true, true, true, true, true});
  EXPECT_TRUE(none.nodes.empty());
  EXPECT_TRUE(none.edges.empty());
  struct Case {
    GraphNodeKind kind;
    std::uint32_t degree;
    float radius;
  };
  for (const Case& c : std::initializer_list<Case>{{GraphNodeKind::Document, 0, 2.8f},
                                                   {GraphNodeKind::Group, 4, 8.7f},
                                                   {GraphNodeKind::Unknown, 9, 7.3f}}) {
    records::WorkspaceGraphNode n;
    n.kind = c.kind;
    n.degree = c.degree;
    EXPECT_NEAR(gp::node_radius(n), c.radius, 1e-5);
  }
}

TEST(GraphPageRules, ThePictureFollowsTheTransformUntilItNoLongerCoversTheCanvas) {
  gp::GraphPicture p;
  p.image = std::make_shared<ui::RenderImage>();
  p.canvas = {{100, 50}, {800, 400}};
  p.area = {{-300, -150}, {1600, 800}};  // half the canvas past each side
  p.camera = {{500, 250}, {0, 0}, 2};
  p.scale = 1;
  struct Case {
    gp::GraphTransform now;
    std::optional<ui::Bounds> at;
  };
  const Case cases[] = {
      {{{500, 250}, {0, 0}, 2}, ui::Bounds{{-300, -150}, {1600, 800}}},
      {{{540.4, 239.6}, {0, 0}, 2}, ui::Bounds{{-260, -160}, {1600, 800}}},  // a pan lands on whole pixels
      {{{900, 250}, {0, 0}, 2}, ui::Bounds{{100, -150}, {1600, 800}}},       // its left edge on the canvas's
      {{{900.6, 250}, {0, 0}, 2}, std::nullopt},                            // past it: drawn anew
      // Zoomed about the middle: a point s lands at origin' + r (s - origin).
      {{{500, 250}, {0, 0}, 4}, ui::Bounds{{-1100, -550}, {3200, 1600}}},
      {{{500, 250}, {0, 0}, 4.02f}, std::nullopt},  // past twice the size
      {{{500, 250}, {0, 0}, 1}, ui::Bounds{{100, 50}, {800, 400}}},  // half the size, just covering
      {{{500, 250}, {0, 0}, 0.98f}, std::nullopt},
      {{{500, 250}, {1, 0}, 2}, std::nullopt},  // another layout centre
  };
  for (const auto& c : cases) {
    const auto at = gp::place_graph_picture(p, c.now, p.canvas);
    ASSERT_EQ(at.has_value(), c.at.has_value()) << c.now.origin.x << " " << c.now.scale;
    if (!at) continue;
    EXPECT_NEAR(at->origin.x, c.at->origin.x, 1e-3);
    EXPECT_NEAR(at->origin.y, c.at->origin.y, 1e-3);
    EXPECT_NEAR(at->size.width, c.at->size.width, 1e-3);
    EXPECT_NEAR(at->size.height, c.at->size.height, 1e-3);
  }
  p.image.reset();
  EXPECT_FALSE(gp::place_graph_picture(p, p.camera, p.canvas));
}

constexpr const char* kGraphs = R"({"workspace-graph": {
  "w1": {"nodes": [
    {"id": "doc-1", "kind": "document", "label": "Roadmap", "workspaceId": "w1", "degree": 3},
    {"id": "doc-2", "kind": "document", "label": "Auth flow", "workspaceId": "w1", "degree": 1},
    {"id": "fold-1", "kind": "folder", "label": "Notes", "workspaceId": "w1", "degree": 1},
    {"id": "sp-1", "kind": "space", "label": "api", "workspaceId": "w1", "degree": 1},
    {"id": "is-1", "kind": "issue", "label": "Fix login", "workspaceId": "w1", "degree": 1, "status": "todo"}],
   "edges": [{"source": "fold-1", "target": "doc-1", "kind": "contains"},
             {"source": "doc-1", "target": "sp-1", "kind": "link"},
             {"source": "doc-1", "target": "doc-2", "kind": "wiki"},
             {"source": "doc-2", "target": "is-1", "kind": "link"}]},
  "w2": {"nodes": [{"id": "grp-1", "kind": "group", "label": "Platform", "workspaceId": "w2", "degree": 0}], "edges": []}}})";

class GraphPageTest : public ::testing::Test {
 protected:
  void open(std::optional<std::string> workspace, std::optional<std::vector<std::string>> workspaces = std::nullopt,
            ui::Size size = {900, 600}) {
    auto [w, v] = h.open<gp::GraphPage>([&](auto& cx) { return gp::GraphPage(views::host_api(h.app()), dir / "graph.json", cx); },
                                        size);
    window.emplace(std::move(w));
    view.emplace(v);
    recorder.emplace(h.app(), *view, opened);
    view->update(h.app(), [&](gp::GraphPage& p, auto& cx) { p.set_scope(workspace, workspaces, cx); });
  }
  const gp::GraphPage& page() { return view->read(h.app()); }
  bool settle(const std::function<bool()>& done) {
    return h.run_until([&] {
      window->draw();
      return done();
    });
  }
  bool laid_out() { return page().layout() && !page().settling() && page().canvas().applied->has_value(); }
  // Where the node of `id` is drawn.
  ui::Point node_point(const std::string& id) {
    const auto& p = page();
    const auto& t = **p.canvas().applied;
    for (std::size_t i = 0; i < p.visible()->nodes.size(); ++i)
      if (p.visible()->nodes[i].id == id)
        return {(p.layout()->nodes[i].x - t.centre.x) * t.scale + t.origin.x, (p.layout()->nodes[i].y - t.centre.y) * t.scale + t.origin.y};
    return {};
  }
  void save(const std::string& name) {
    window->draw();
    (void)window->save_png(VASDEL_BINARY_DIR "/views-graph-page-" + name + ".png");
  }

  test_support::TestFolder folder{"vasdel-graph-page-test"};
  const std::filesystem::path& dir = folder.path;
  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  std::optional<ui::View<gp::GraphPage>> view;
  std::vector<views::PageEvent> opened;
  std::optional<views_test::PageEventRecorder> recorder;
};

// The fit leaves the kinds legend's corner free: a graph that would have a node or its label under
// it is fitted into the room beside the legend or under it, whichever shows it larger; one that
// leaves the corner empty, or a canvas without a legend, keeps the whole canvas.
TEST(GraphPageRules, TheFitLeavesTheLegendsCornerFree) {
  const ui::Size canvas{500, 550};
  const ui::Size corner = gp::legend_corner(4, 16);
  EXPECT_FLOAT_EQ(corner.width, 12 + 156);
  EXPECT_FLOAT_EQ(corner.height, 12 + 2 * (4 + 1) + 4 * 24);
  EXPECT_EQ(gp::legend_corner(0, 16).width, 0) << "no kinds, no legend";
  struct Case {
    const char* name;
    std::vector<gl::NodeState> at;
    ui::Size corner;
    bool moved;
  };
  const std::vector<gl::NodeState> square = {{-100, -100}, {100, -100}, {-100, 100}, {100, 100}, {0, 0}};
  const std::vector<gl::NodeState> diamond = {{0, -100}, {100, 0}, {0, 100}, {-100, 0}};
  const Case cases[] = {
      {"a square's corner node under the legend", square, corner, true},
      {"a diamond leaves the corner empty", diamond, corner, false},
      {"no legend", square, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<float> radius(c.at.size(), 6);
    const gp::GraphFit fit = gp::fit_graph(c.at, radius, c.at.size(), canvas, c.corner);
    const float whole = std::min((canvas.width - 160) / 212, (canvas.height - 160) / 212);
    EXPECT_FLOAT_EQ(fit.centre.x, 0);
    EXPECT_FLOAT_EQ(fit.centre.y, 0);
    if (!c.moved) {
      EXPECT_FLOAT_EQ(fit.scale, whole);
      EXPECT_EQ(fit.shift, ui::Point{});
      continue;
    }
    EXPECT_LT(fit.scale, whole);
    // The larger of the two rooms: beside the legend it is 500 - 168 - 24 - 80 wide.
    EXPECT_FLOAT_EQ(fit.scale, std::max(std::min((canvas.width - corner.width - 24 - 80) / 212, (canvas.height - 160) / 212),
                                        std::min((canvas.width - 160) / 212, (canvas.height - corner.height - 24 - 80) / 212)));
    for (std::size_t i = 0; i < c.at.size(); ++i) {
      const float x = c.at[i].x * fit.scale + canvas.width / 2 + fit.shift.x;
      const float y = c.at[i].y * fit.scale + canvas.height / 2 + fit.shift.y;
      EXPECT_FALSE(x - 6 * fit.scale < corner.width && y - 6 * fit.scale < corner.height) << "node " << i << " is under the legend";
      EXPECT_GE(x - 6 * fit.scale, 0);
      EXPECT_LE(x + 6 * fit.scale, canvas.width);
      EXPECT_GE(y - 6 * fit.scale, 0);
      EXPECT_LE(y + 6 * fit.scale, canvas.height);
    }
  }
}

// A workspace's graph of fifteen nodes: two folders of documents, issues linked to some, a space.
std::string planning_graph() {
  std::string nodes, edges;
  for (int i = 0; i < 7; ++i) {
    nodes += fmt::format(R"({{"id": "doc-{0}", "kind": "document", "label": "Doc {0}", "workspaceId": "w1", "degree": 1}},)", i);
    edges += fmt::format(R"({{"source": "fold-{}", "target": "doc-{}", "kind": "contains"}},)", i % 2, i);
  }
  for (int i = 0; i < 4; ++i) {
    nodes += fmt::format(R"({{"id": "is-{0}", "kind": "issue", "label": "Issue {0}", "workspaceId": "w1", "degree": 1, "status": "todo"}},)", i);
    edges += fmt::format(R"({{"source": "doc-{0}", "target": "is-{0}", "kind": "link"}},)", i);
  }
  nodes += R"({"id": "fold-0", "kind": "folder", "label": "Planning", "workspaceId": "w1", "degree": 4},)"
           R"({"id": "fold-1", "kind": "folder", "label": "Notes", "workspaceId": "w1", "degree": 3},)"
           R"({"id": "sp-1", "kind": "space", "label": "api", "workspaceId": "w1", "degree": 1})";
  edges += R"({"source": "doc-0", "target": "sp-1", "kind": "link"})";
  return R"({"workspace-graph": {"w1": {"nodes": [)" + nodes + R"(], "edges": [)" + edges + "]}}}";
}

// Whether every node of the graph as drawn lies inside the canvas and clear of the kinds legend.
testing::AssertionResult every_node_in_sight(const gp::GraphPage& page, ui::harness::TestWindow& window,
                                             const std::function<ui::Point(const std::string&)>& point_of) {
  const auto legend = window.bounds("graph-legend");
  const auto canvas = window.bounds("graph");
  if (!legend || !canvas) return testing::AssertionFailure() << "no legend or canvas";
  const float scale = (*page.canvas().applied)->scale;
  for (const auto& node : page.visible()->nodes) {
    const ui::Point at = point_of(node.id);
    const float r = gp::node_radius(node) * scale;
    if (at.x - r < legend->right() && at.y - r < legend->bottom()) return testing::AssertionFailure() << node.id << " is under the legend";
    if (at.x - r < canvas->left() || at.x + r > canvas->right() || at.y - r < canvas->top() || at.y + r > canvas->bottom())
      return testing::AssertionFailure() << node.id << " is out of the canvas";
  }
  return testing::AssertionSuccess();
}

// In a canvas as narrow as a 760 px window leaves beside the sidebar, no node of the fitted graph
// lies under the kinds legend.
TEST_F(GraphPageTest, ANarrowCanvasKeepsItsNodesFromUnderTheLegend) {
  ASSERT_TRUE(h.host.seed(planning_graph()));
  open("w1", std::nullopt, {500, 555});
  ASSERT_TRUE(settle([&] { return laid_out(); }));
  save("narrow-legend");
  EXPECT_TRUE(every_node_in_sight(page(), *window, [&](const std::string& id) { return node_point(id); }));
}

// The sample's graph, in canvases as wide as a 760 px window leaves beside the sidebar and wider,
// zoomed in so that every node is named: no two labels are drawn over each other, nor with a
// node hovered.
TEST_F(GraphPageTest, NoTwoLabelsAreDrawnOverEachOther) {
  ASSERT_TRUE(test_support::seed_sample_host(h.host));
  const auto overlaps = [&]() -> std::string {
    window->draw();
    std::set<std::string> names;
    for (const auto& node : page().visible()->nodes) names.insert(node.label);
    std::vector<std::pair<std::string, ui::Bounds>> drawn;
    for (const auto& op : window->window().scene().ops())
      if (const auto* t = std::get_if<ui::draw::Text>(&op); t && t->layout && names.contains(t->layout->text))
        drawn.push_back({t->layout->text, {t->origin, {t->layout->width, t->layout->line_height}}});
    if (drawn.size() < 4) return "fewer than four labels drawn";
    for (std::size_t i = 0; i < drawn.size(); ++i)
      for (std::size_t j = i + 1; j < drawn.size(); ++j)
        if (drawn[i].second.intersects(drawn[j].second)) return drawn[i].first + " over " + drawn[j].first;
    return "";
  };
  for (const ui::Size size : {ui::Size{495, 547}, ui::Size{560, 600}, ui::Size{1175, 847}}) {
    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
    open("w-acme", std::nullopt, size);
    ASSERT_TRUE(settle([&] { return laid_out(); }));
    // Every scale from the one that names every node to twice it, a wheel step at a time.
    const auto canvas = *window->bounds("graph");
    const auto scale = [&] { return (*page().canvas().applied)->scale; };
    for (int i = 0; i < 60 && scale() < 2.6f; ++i) {
      window->scroll_lines(canvas.center(), {0, 0.5f});
      ASSERT_TRUE(settle([&] { return !page().moving(); }));
      if (scale() > 1.25f) {
        EXPECT_EQ(overlaps(), "") << "at " << scale();
      }
    }
    save(fmt::format("labels-{}", size.width));
    for (const auto& node : page().visible()->nodes) {
      window->mouse_move(node_point(node.id));
      EXPECT_EQ(overlaps(), "") << "hovering " << node.label;
    }
  }
}

// In the canvas a 760 px window leaves beside the sidebar, the sample's graph zoomed to where
// labels show names every node: a label whose place under its node another label took goes over the node instead
// of being left out.
TEST_F(GraphPageTest, ANarrowCanvasNamesEveryNodeOfTheSample) {
  ASSERT_TRUE(test_support::seed_sample_host(h.host));
  open("w-acme", std::nullopt, ui::Size{495, 547});
  ASSERT_TRUE(settle([&] { return laid_out(); }));
  // Zoomed in as far as names every node.
  const auto canvas = *window->bounds("graph");
  for (int i = 0; i < 20 && (*page().canvas().applied)->scale <= 1.25f; ++i) {
    window->scroll_lines(canvas.center(), {0, 0.5f});
    ASSERT_TRUE(settle([&] { return !page().moving(); }));
  }
  window->draw();
  std::vector<std::pair<std::string, ui::Bounds>> drawn;
  for (const auto& op : window->window().scene().ops())
    if (const auto* t = std::get_if<ui::draw::Text>(&op); t && t->layout)
      drawn.push_back({t->layout->text, {t->origin, {t->layout->width, t->layout->line_height}}});
  for (const auto& node : page().visible()->nodes)
    EXPECT_TRUE(std::ranges::any_of(drawn, [&](const auto& d) { return d.first == node.label; })) << node.label;
  for (std::size_t i = 0; i < drawn.size(); ++i)
    for (std::size_t j = i + 1; j < drawn.size(); ++j)
      EXPECT_FALSE(drawn[i].second.intersects(drawn[j].second)) << drawn[i].first << " over " << drawn[j].first;
}

// A resized window fits the graph to its canvas again, narrowed or widened, until the user pans
// or zooms it: from then on the view they chose stays.
TEST_F(GraphPageTest, AResizeFitsTheGraphAgainUntilTheUserMovesIt) {
  ASSERT_TRUE(h.host.seed(planning_graph()));
  const ui::Size wide{1200, 800}, narrow{500, 555};
  open("w1", std::nullopt, wide);
  ASSERT_TRUE(settle([&] { return laid_out(); }));
  const auto scale = [&] { return (*page().canvas().applied)->scale; };
  const float wide_scale = scale();
  const auto in_sight = [&] { return every_node_in_sight(page(), *window, [&](const std::string& id) { return node_point(id); }); };
  for (const ui::Size size : {narrow, wide, narrow}) {
    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
    window->resize(size);
    window->draw();
    EXPECT_TRUE(in_sight());
    if (size == wide) EXPECT_FLOAT_EQ(scale(), wide_scale);
    else EXPECT_LT(scale(), wide_scale);
  }
  // Panned by the user from an empty corner of the canvas: a resize keeps the scale and the pan.
  const auto canvas = *window->bounds("graph");
  const ui::Point from{canvas.right() - 20, canvas.bottom() - 20};
  window->mouse_down(from);
  for (int k = 1; k <= 4; ++k) window->mouse_move({from.x - 10.f * k, from.y - 5.f * k}, ui::MouseButton::Left);
  window->mouse_up({from.x - 40, from.y - 20});
  window->draw();
  const float panned_scale = scale();
  const ui::Point pan = page().canvas().pan;
  ASSERT_NE(pan, ui::Point{});
  window->resize(wide);
  window->draw();
  EXPECT_FLOAT_EQ(scale(), panned_scale);
  EXPECT_EQ(page().canvas().pan, pan);
}

TEST_F(GraphPageTest, DrawsTheGraphFiltersKindsAndOpensNodes) {
  ASSERT_TRUE(h.host.seed(kGraphs));
  open("w1");
  ASSERT_TRUE(settle([&] { return laid_out(); }));
  EXPECT_TRUE(window->find_text("2 documents \u00b7 4 links"));
  for (const char* chip : {"legend-Documents", "legend-Folders", "legend-Spaces", "legend-Issues"}) EXPECT_TRUE(window->find(chip)) << chip;
  EXPECT_FALSE(window->find("legend-Groups")) << "a kind without nodes has no chip";
  EXPECT_FALSE(window->find("graph-empty-card"));
  save("dark");

  // Hover a document and click it: its page opens.
  window->mouse_move(node_point("doc-2"));
  window->draw();
  EXPECT_EQ(page().hovered(), "doc-2");
  window->click(node_point("doc-2"));
  ASSERT_EQ(opened.size(), 1u);
  const auto* open = std::get_if<views::page_event::Open>(&opened[0].event);
  ASSERT_TRUE(open);
  EXPECT_EQ(open->location, views::PageLocation(views::page_location::Document{"doc-2"}));

  // A folder is brought to the middle, zoomed in.
  window->mouse_move(node_point("fold-1"));
  window->click(node_point("fold-1"));
  window->draw();
  EXPECT_GE(page().canvas().zoom, 2.5f);
  EXPECT_EQ(opened.size(), 1u);

  // A drag past 4 pixels pans and its click does nothing.
  const ui::Point from{450, 350};
  const auto pan = page().canvas().pan;
  window->drag(from, {from.x + 40, from.y});
  window->draw();
  EXPECT_NEAR(page().canvas().pan.x, pan.x + 40, 0.5);
  EXPECT_EQ(opened.size(), 1u);

  // The wheel zooms about the pointer, drawn scale held within 0.05 … 20.
  for (int i = 0; i < 30; ++i) window->scroll_lines(from, {0, 5});
  window->draw();
  EXPECT_NEAR((*page().canvas().applied)->scale, 20, 1e-3);

  // Hiding folders keeps the other nodes where they were and writes the kinds in their order.
  const auto before = page().layout()->nodes[0];
  ASSERT_TRUE(window->click("legend-Spaces"));
  ASSERT_TRUE(window->click("legend-Folders"));
  ASSERT_TRUE(settle([&] { return laid_out() && page().visible()->nodes.size() == 3; }));
  EXPECT_EQ(page().layout()->nodes[0].x, before.x);
  EXPECT_EQ(gp::GraphPage::collect_hidden_kinds(gp::load_hidden_graph_kinds(dir / "graph.json")), (gp::HiddenKinds{false, true, false, true, false}));
  EXPECT_TRUE(core::read_file(dir / "graph.json").value().find(R"(["folder", "space"])") != std::string::npos ||
              core::read_file(dir / "graph.json").value().find("\"folder\",\n    \"space\"") != std::string::npos);
  EXPECT_TRUE(window->find("legend-Folders")) << "a hidden kind keeps its chip";
  // Hidden issues are stored too, last in kind order, and shown again are dropped from the list.
  const auto toggle_issues = [&] {
    (void)view->update(h.app(), [](gp::GraphPage& p, ui::Context<gp::GraphPage>& cx) {
      p.toggle_hidden_kind(records::GraphNodeKind::Issue, cx);
    });
    window->draw();
  };
  toggle_issues();
  EXPECT_TRUE(page().hidden()[4]);
  EXPECT_EQ(gp::GraphPage::collect_hidden_kinds(gp::load_hidden_graph_kinds(dir / "graph.json")), (gp::HiddenKinds{false, true, false, true, true}));
  EXPECT_TRUE(core::read_file(dir / "graph.json").value().find("\"space\",\n    \"issue\"") != std::string::npos);
  toggle_issues();
  EXPECT_FALSE(page().hidden()[4]);
  EXPECT_EQ(core::read_file(dir / "graph.json").value().find("issue"), std::string::npos);
  EXPECT_TRUE(window->find_text("2 documents \u00b7 4 links")) << "the counts are of the whole graph";
  save("filtered");

  // The title stands for the page: a middle click on it opens the graph in a new tab.
  std::vector<records::SavedPage> tabs;
  views::page_link::register_page_opener(window->window(), [&](records::SavedPage p, ui::Window&, ui::App&) { tabs.push_back(std::move(p)); });
  const auto title = window->bounds("crumb-0-Graph");
  ASSERT_TRUE(title);
  window->mouse_move(title->center());
  window->mouse_down(title->center(), ui::MouseButton::Middle);
  window->mouse_up(title->center(), ui::MouseButton::Middle);
  ASSERT_TRUE(settle([&] { return !tabs.empty(); }));
  EXPECT_TRUE(std::holds_alternative<records::saved_page::Graph>(tabs.back()));
}

// While a pan or a wheel zoom lasts the graph is one picture that moves with the camera, and what
// it shows is what the graph draws; once the gesture ends it is drawn again as links and nodes.
TEST_F(GraphPageTest, APanOrZoomMovesTheGraphAsOnePictureThatMatchesItsDrawing) {
  ASSERT_TRUE(h.host.seed(kGraphs));
  open("w1");
  ASSERT_TRUE(settle([&] { return laid_out(); }));
  auto count = [&](auto kind) {
    std::size_t n = 0;
    for (const auto& op : window->window().scene().ops()) n += std::holds_alternative<decltype(kind)>(op);
    return n;
  };
  window->draw();
  const std::size_t settled_strokes = count(ui::draw::PathLine{}), settled_images = count(ui::draw::Image{});
  ASSERT_GT(settled_strokes, 0u);

  // From an empty corner: the press pans rather than hovering a node.
  const auto canvas = *window->bounds("graph");
  const ui::Point from{canvas.origin.x + 200, canvas.origin.y + canvas.size.height - 20};
  window->mouse_down(from);
  for (int k = 1; k <= 4; ++k) window->mouse_move({from.x + 10.f * k, from.y - 5.f * k}, ui::MouseButton::Left);
  window->draw();
  EXPECT_TRUE(page().moving());
  EXPECT_EQ(count(ui::draw::Image{}), settled_images + 1);
  EXPECT_LT(count(ui::draw::PathLine{}), settled_strokes);
  const auto moving = window->pixels();
  window->mouse_up({from.x + 40, from.y - 20});
  window->draw();
  EXPECT_FALSE(page().moving());
  EXPECT_EQ(count(ui::draw::Image{}), settled_images);
  EXPECT_EQ(count(ui::draw::PathLine{}), settled_strokes);
  const auto settled = window->pixels();
  ASSERT_EQ(moving.rgba.size(), settled.rgba.size());
  EXPECT_LT(views_test::pixels_apart(moving, settled, 6), settled.rgba.size() / 4 / 1000) << "the picture is drawn where the graph lies";

  // A wheel turn zooms the picture; when the wheel rests the graph is drawn anew.
  window->scroll_lines({canvas.origin.x + canvas.size.width / 2, canvas.origin.y + canvas.size.height / 2}, {0, 1});
  window->draw();
  EXPECT_EQ(count(ui::draw::Image{}), settled_images + 1);
  EXPECT_TRUE(settle([&] { return !page().moving() && count(ui::draw::Image{}) == settled_images && count(ui::draw::PathLine{}) > 0; }));
}

// At rest the graph as last drawn is drawn again while nothing of it changed, and drawn anew for
// a hovered node, a pan and the hover's end: the frame kept must never show a state gone by.
TEST_F(GraphPageTest, AFrameAtRestRepeatsTheGraphUntilAHoverOrThePanChangesIt) {
  ASSERT_TRUE(h.host.seed(kGraphs));
  open("w1");
  ASSERT_TRUE(settle([&] { return laid_out(); }));
  const auto ops = [&] { return window->window().scene().ops(); };
  window->draw();
  const auto rest = ops();
  const auto canvas = *window->bounds("graph");
  const ui::Point empty{canvas.origin.x + 10, canvas.origin.y + canvas.size.height - 10};
  struct Step {
    const char* what;
    std::function<void()> act;
    bool same_as_rest;
  };
  const std::vector<Step> steps = {
      {"drawn again unchanged", [&] { view->update(h.app(), [](auto&, auto& cx) { cx.notify(); }); }, true},
      {"a node hovered", [&] { window->mouse_move(node_point("doc-1")); }, false},
      {"the hover ended", [&] { window->mouse_move(empty); }, true},
      {"panned", [&] {
         window->drag(empty, {empty.x + 30, empty.y});
         ASSERT_TRUE(settle([&] { return !page().moving(); }));
       }, false},
  };
  for (const auto& step : steps) {
    step.act();
    window->draw();
    EXPECT_EQ(ops() == rest, step.same_as_rest) << step.what;
  }
}

TEST_F(GraphPageTest, MergesWorkspacesSkipsOneThatFailsAndShowsTheEmptyStates) {
  ASSERT_TRUE(h.host.seed(kGraphs));
  h.host.route("GET", "/api/graph", [](const Request& r) {
    if (r.query_value("workspace") == "w1") return Response::error(500, "busy");
    return Response::json(R"({"nodes": [{"id": "grp-1", "kind": "group", "label": "Platform", "workspaceId": "w2", "degree": 0}], "edges": []})");
  });
  open(std::nullopt, std::vector<std::string>{"w1", "w2"});
  ASSERT_TRUE(settle([&] { return laid_out(); }));
  EXPECT_EQ(page().graph()->nodes.size(), 1u);
  ASSERT_TRUE(window->find("graph-empty-card")) << "groups but no document";
  EXPECT_TRUE(window->find("legend-Groups"));
  EXPECT_TRUE(window->find_text("No documents yet."));
  ASSERT_TRUE(window->click("graph-new-document"));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<views::page_event::NewDocument>(opened[0].event));
  save("no-documents");

  // Every call failing keeps the graph shown.
  h.host.route("GET", "/api/graph", [](const Request&) { return Response::json("{\"nodes\": [oops"); });
  const auto asked = h.requests_to("GET /api/graph");
  view->update(h.app(), [](gp::GraphPage& p, auto& cx) { p.set_scope(std::string("w1"), std::nullopt, cx); });
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/graph") > asked; }));
  window->draw();
  EXPECT_EQ(page().graph()->nodes.size(), 1u);
}

// A node of a kind this client does not know is neither drawn, nor counted in the legend, nor
// linked: the legend offers the five kinds it knows only.
TEST_F(GraphPageTest, AKindTheClientDoesNotKnowIsNotShown) {
  ASSERT_TRUE(h.host.seed(R"({"workspace-graph": {"w1": {"nodes": [
    {"id": "doc-1", "kind": "document", "label": "Roadmap", "workspaceId": "w1", "degree": 1},
    {"id": "tag-1", "kind": "tag", "label": "release", "workspaceId": "w1", "degree": 1}],
   "edges": [{"source": "doc-1", "target": "tag-1", "kind": "link"}]}}})"));
  open("w1");
  ASSERT_TRUE(settle([&] { return laid_out(); }));
  EXPECT_EQ(page().visible()->nodes.size(), 1u);
  EXPECT_TRUE(page().visible()->edges.empty());
  EXPECT_TRUE(window->find("legend-Documents"));
  EXPECT_FALSE(window->find("legend-Other"));
}

// A graph too large to settle at once is drawn as it spreads out: the positions of each slice of
// the simulation are drawn while it still runs, kept in view, and the settled graph fits the
// canvas.
TEST_F(GraphPageTest, ALargeGraphIsDrawnWhileItSettles) {
  std::string body = R"({"nodes": [)";
  auto [ids, edges] = linked_nodes(5000, 11);
  for (std::size_t i = 0; i < ids.size(); ++i)
    body += (i ? "," : "") + std::string(R"({"id": ")") + ids[i] + R"(", "kind": "document", "label": "", "workspaceId": "w1", "degree": 2})";
  body += R"(], "edges": [)";
  for (std::size_t k = 0; k < edges.size(); ++k)
    body += (k ? "," : "") + std::string(R"({"source": ")") + edges[k].first + R"(", "target": ")" + edges[k].second + R"(", "kind": "link"})";
  body += "]}";
  h.host.route("GET", "/api/graph", [body](const Request&) { return Response::json(body); });
  open("w1");
  auto count = [&](auto kind) {
    std::size_t n = 0;
    for (const auto& op : window->window().scene().ops()) n += std::holds_alternative<decltype(kind)>(op);
    return n;
  };
  const auto quads = [&] { return count(ui::draw::Quad{}); };
  ASSERT_TRUE(settle([&] { return page().layout() && page().settling(); }));
  const auto start = page().layout()->nodes;
  ASSERT_TRUE(settle([&] { return !page().settling() || page().layout()->nodes != start; }));
  ASSERT_TRUE(page().settling()) << "settled in one slice";
  window->draw();
  const auto canvas = *window->bounds("graph");
  const float far = (*page().canvas().applied)->scale;
  // Far out a node is smaller than a pixel or two: the nodes are dots in one picture, not boxes.
  if (far * gp::node_radius(page().visible()->nodes[0]) < 2.5f) {
    EXPECT_LT(quads(), 100u);
    EXPECT_GE(count(ui::draw::Image{}), 1u) << "the nodes are drawn while they settle";
  } else {
    EXPECT_GT(quads(), 1000u) << "the nodes are drawn while they settle";
  }
  const float alpha = page().layout()->alpha;
  EXPECT_GT(alpha, gl::kRestAlpha);
  EXPECT_LT(alpha, 1.0f);

  ASSERT_TRUE(settle([&] { return laid_out(); }));
  EXPECT_EQ(page().layout()->pinned, std::vector<std::uint8_t>(5000, 0));
  // Fitted to where the nodes came to rest, not to where they started.
  float min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const auto& n = page().layout()->nodes[i];
    const float r = gp::node_radius(page().visible()->nodes[i]);
    min_x = std::min(min_x, n.x - r);
    max_x = std::max(max_x, n.x + r);
    min_y = std::min(min_y, n.y - r);
    max_y = std::max(max_y, n.y + r);
  }
  const auto& fit = *page().canvas().extent;
  ASSERT_TRUE(fit);
  EXPECT_NEAR(fit->centre.x, (min_x + max_x) / 2, 0.01f);
  EXPECT_NEAR(fit->centre.y, (min_y + max_y) / 2, 0.01f);
  // And whole inside the canvas, however many nodes it takes.
  EXPECT_LE((max_x - min_x) * fit->scale, canvas.size.width) << "the graph lands wider than its pane";
  EXPECT_LE((max_y - min_y) * fit->scale, canvas.size.height) << "the graph lands taller than its pane";

  // Zoomed in, only the nodes in sight are drawn, each a box.
  window->scroll_lines(canvas.center(), {0, 15});
  ASSERT_TRUE(settle([&] { return !page().moving(); }));
  window->draw();
  EXPECT_GT((*page().canvas().applied)->scale * gp::node_radius(page().visible()->nodes[0]), 2.5f);
  EXPECT_GT(quads(), 0u);
  EXPECT_LT(quads(), 2500u) << "the nodes out of sight are left out";
}

// Before the first graph the page says it is coming; whatever way the answer fails, the page
// says the graph could not be loaded, and Retry asks again.
TEST_F(GraphPageTest, TheFirstLoadShowsItIsComingThenThatItFailedAndRetries) {
  struct Case {
    const char* name;
    Response answer;
    const char* shown;
  };
  Response cut;
  cut.raw = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 400\r\n\r\n{\"nodes\": [{\"id\": \"doc-1\"";
  const Case cases[] = {
      {"cut short", cut, "Could not load the graph."},
      {"truncated JSON", Response::json(R"({"nodes": [{"id": "doc-1", "kind": "docu)"),
       "Could not load the graph."},
      {"wrong types", Response::json(R"({"nodes": 5, "edges": "none"})"),
       "Could not load the graph."},
      {"an error of the host's", Response::error(503, "starting"), "Could not load the graph."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    views_test::ViewHarness local;
    local.host.route("GET", "/api/graph", [answer = c.answer](const Request&) { return answer; });
    auto [w, v] = local.open<gp::GraphPage>(
        [&](auto& cx) { return gp::GraphPage(views::host_api(local.app()), dir / "graph.json", cx); }, {900, 600});
    v.update(local.app(), [](gp::GraphPage& p, auto& cx) { p.set_scope(std::string("w1"), std::nullopt, cx); });
    // The answer cannot have been taken before the loop runs again.
    w.draw();
    EXPECT_TRUE(w.find("graph-loading").has_value());
    ASSERT_TRUE(local.run_until([&] {
      w.draw();
      return w.find_text(c.shown).has_value();
    }));
    EXPECT_FALSE(w.find("graph-loading").has_value());
    // As every page that could not load says it.
    EXPECT_TRUE(views_test::said_like_a_load_failure(w, c.shown, "load-failed-retry", *w.bounds("graph")));
    (void)w.save_png(std::string(VASDEL_BINARY_DIR) + "/views-graph-page-failed-" + std::string(c.name) + ".png");
    local.host.route("GET", "/api/graph", [](const Request&) {
      return Response::json(R"({"nodes": [{"id": "doc-1", "kind": "document", "label": "Roadmap", "workspaceId": "w1", "degree": 0}], "edges": []})");
    });
    ASSERT_TRUE(w.click("load-failed-retry"));
    ASSERT_TRUE(local.run_until([&] {
      w.draw();
      return v.read(local.app()).graph() != nullptr;
    }));
    EXPECT_FALSE(w.find("load-failed").has_value());
  }
}

// A graph of over twenty thousand nodes has its shown part and first places made on another
// thread: the page says it is coming meanwhile, and a kind hidden before they are in is left out;
// a kind shown again later is placed there too, and the graph is drawn there.
TEST(GraphPageLarge, ALargeGraphIsPlacedOnAnotherThreadForTheKindsAsTheyAre) {
  views_test::ViewHarness h;
  h.host.route("GET", "/api/graph", [](const Request&) { return Response::hang(); });
  auto [w, v] = h.open<gp::GraphPage>([&](auto& cx) { return gp::GraphPage(views::host_api(h.app()), {}, cx); }, {900, 600});
  v.update(h.app(), [](gp::GraphPage& p, auto& cx) { p.set_scope(std::string("w1"), std::nullopt, cx); });
  records::WorkspaceGraph graph;
  const std::size_t count = gp::GraphPage::kNodesPlacedAtOnce + 1000;
  std::size_t folders = 0;
  for (std::size_t i = 0; i < count; ++i) {
    auto& node = graph.nodes.emplace_back();
    node.id = "n" + std::to_string(i);
    node.kind = i % 5 == 0 ? GraphNodeKind::Folder : GraphNodeKind::Document;
    node.workspace_id = "w1";
    folders += i % 5 == 0 ? 1 : 0;
    if (i > 0) graph.edges.push_back({"n" + std::to_string(i - 1), node.id, records::GraphEdgeKind::Link});
  }
  v.update(h.app(), [&](gp::GraphPage& p, auto& cx) { p.apply_loaded_graph(graph, cx); });
  w.draw();
  EXPECT_TRUE(v.read(h.app()).placing());
  EXPECT_TRUE(w.find("graph-loading").has_value());

  v.update(h.app(), [](gp::GraphPage& p, auto& cx) { p.toggle_hidden_kind(GraphNodeKind::Folder, cx); });
  ASSERT_TRUE(h.run_until_drawn(w, [&] { return !v.read(h.app()).placing() && v.read(h.app()).layout().has_value(); }));
  const auto& page = v.read(h.app());
  EXPECT_EQ(page.graph()->nodes.size(), count);
  ASSERT_EQ(page.visible()->nodes.size(), count - folders);
  EXPECT_EQ(page.layout()->nodes.size(), count - folders);
  for (const auto& node : page.visible()->nodes) EXPECT_NE(node.kind, GraphNodeKind::Folder) << node.id;
  EXPECT_FALSE(w.find("graph-loading").has_value());

  // Shown again, the folders are placed on another thread too, the graph shown staying meanwhile.
  v.update(h.app(), [](gp::GraphPage& p, auto& cx) { p.toggle_hidden_kind(GraphNodeKind::Folder, cx); });
  w.draw();
  EXPECT_TRUE(v.read(h.app()).placing());
  EXPECT_EQ(v.read(h.app()).visible()->nodes.size(), count - folders);
  EXPECT_FALSE(w.find("graph-loading").has_value());
  ASSERT_TRUE(h.run_until_drawn(w, [&] { return !v.read(h.app()).placing() && v.read(h.app()).visible()->nodes.size() == count; }));
  EXPECT_EQ(v.read(h.app()).layout()->nodes.size(), count);
  // So many nodes are drawn on another thread: the frames show the last drawing and ask for more
  // until the one of all the nodes is in, the nodes far out as dots in one picture.
  const auto all_drawn = [&] {
    const auto& rest = v.read(h.app()).rest_frame();
    return rest.drawing && rest.drawing->shape->visible.nodes.size() == count &&
           std::ranges::any_of(rest.ops,
                               [](const auto& op) { return std::holds_alternative<ui::draw::Image>(op); });
  };
  ASSERT_TRUE(h.run_until_drawn(w, all_drawn));
}

// The sample host's other faults on the graph: a web page or an answer over the limit says so
// over Retry, a slow answer shows the graph coming until it is whole, one that never comes leaves
// it coming with nothing said to fail.
TEST_F(GraphPageTest, EachOtherFaultOfTheHostIsToldOrWaitedFor) {
  struct Case {
    const char* fault;
    const char* said;  // the start of what the page says; nothing when the graph comes or stays coming
  };
  const Case cases[] = {
      {"not-json", "Could not load the graph."},
      {"huge", "Could not load the graph."},
      {"status:404:no such workspace", "Could not load the graph."},
      {"slow:2000", nullptr},
      {"never", nullptr},
  };
  const auto shows_starting = [](ui::harness::TestWindow& w, std::string_view start) {
    for (const auto& e : w.all())
      if (e.text.starts_with(start)) return true;
    return false;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    views_test::ViewHarness local;
    local.host.route("GET", "/api/graph", [](const Request&) {
      return Response::json(R"({"nodes": [{"id": "doc-1", "kind": "document", "label": "Roadmap", "workspaceId": "w1", "degree": 0}], "edges": []})");
    });
    ASSERT_EQ(local.host.set_faults(std::string("GET /api/graph=") + c.fault), "");
    auto [w, v] = local.open<gp::GraphPage>(
        [&](auto& cx) { return gp::GraphPage(views::host_api(local.app()), dir / "graph.json", cx); }, {900, 600});
    v.update(local.app(), [](gp::GraphPage& p, auto& cx) { p.set_scope(std::string("w1"), std::nullopt, cx); });
    w.draw();
    EXPECT_TRUE(w.find("graph-loading").has_value());
    if (!c.said) {
      if (std::string_view(c.fault) == "never") {
        ASSERT_TRUE(local.run_until([&] { return local.requests_to("GET /api/graph") > 0; }));
        w.draw();
        EXPECT_TRUE(w.find("graph-loading").has_value());
        EXPECT_FALSE(w.find("load-failed").has_value());
        continue;
      }
      ASSERT_TRUE(local.run_until([&] {
        w.draw();
        return v.read(local.app()).graph() != nullptr;
      }));
      continue;
    }
    ASSERT_TRUE(local.run_until([&] {
      w.draw();
      return shows_starting(w, c.said);
    }));
    EXPECT_FALSE(shows_starting(w, "Could not load the graph: the server did not answer"));
    ASSERT_EQ(local.host.set_faults(""), "");
    ASSERT_TRUE(w.click("load-failed-retry"));
    ASSERT_TRUE(local.run_until([&] {
      w.draw();
      return v.read(local.app()).graph() != nullptr;
    }));
    EXPECT_FALSE(w.find("load-failed").has_value());
  }
}

TEST_F(GraphPageTest, NoWorkspaceAsksNothingAndShowsTheEmptyPage) {
  open(std::nullopt);
  ASSERT_TRUE(settle([&] { return window->find("graph-empty-new-document").has_value(); }));
  EXPECT_EQ(h.requests_to("GET /api/graph"), 0u);
  EXPECT_TRUE(window->find_text("No documents yet"));
  EXPECT_TRUE(window->find_text("0 documents \u00b7 0 links"));
  EXPECT_FALSE(window->find("graph-legend")) << "no kinds to list";
  save("empty");
}

}  // namespace
