#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "api/client.hpp"
#include "core/error.hpp"
#include "json/describe.hpp"
#include "records/graph.hpp"
#include "theme/colors.hpp"
#include "ui/ui.hpp"
#include "views/page_request.hpp"
#include "views/pages/graph/graph_layout/graph_layout.hpp"

// The graph page: a workspace's documents, their folders and the groups, spaces and issues they
// link, as a force-laid-out network the user pans, zooms, filters by kind and clicks through. It
// fetches the graph when it opens and again when the host says documents changed (or after a
// minute); the kinds switched off are kept in "graph.json".
namespace views::pages::graph {

// "graph.json" in the app's data folder: the words of the node kinds hidden on the graph page.
struct GraphPrefs {
  std::vector<std::string> hidden;
  bool operator==(const GraphPrefs&) const = default;

  static std::filesystem::path path();
  // Empty from a missing, unreadable or broken file; a file without "hidden" hides nothing.
  static GraphPrefs load(const std::filesystem::path& path);
  // Two-space indented, through "graph.json.tmp" that then replaces the file.
  [[nodiscard]] core::Result<void> save(const std::filesystem::path& path) const;
};
// The words of `kKinds` in its order.
inline constexpr std::array<std::string_view, 5> kGraphKindWords{"document", "folder", "group", "space", "issue"};
std::filesystem::path resolve_graph_path();
// The hidden kinds' words as the file lists them.
std::vector<std::string> load_hidden_graph_kinds(const std::filesystem::path& path);
// Writes the hidden kinds' words as given (the graph page gives them in the fixed kind order).
[[nodiscard]] core::Result<void> save_graph_prefs(std::vector<std::string> hidden, const std::filesystem::path& path);

using records::GraphNodeKind;
// The legend's kinds in its order; a node of a kind this client does not know is not shown.
inline constexpr std::array<GraphNodeKind, 5> kKinds = {GraphNodeKind::Document, GraphNodeKind::Folder,
                                                        GraphNodeKind::Group, GraphNodeKind::Space,
                                                        GraphNodeKind::Issue};
using HiddenKinds = std::array<bool, kKinds.size()>;
// "Documents", "Folders", ..., "Issues"; the theme entry of its swatch; the base radius of its nodes.
std::string_view kind_label(GraphNodeKind kind);
std::size_t kind_swatch(GraphNodeKind kind);
float base_radius(GraphNodeKind kind);
// √degree × 1.6 + the kind's base radius, in layout units.
float node_radius(const records::WorkspaceGraphNode& node);

// The hidden kinds as the shared list writes them: document, folder, group and space in that
// order, each when hidden.
std::vector<std::string> collect_hidden_kind_names(const std::set<GraphNodeKind>& hidden);

// What is drawn: the nodes of shown kinds and the edges between them.
records::WorkspaceGraph visible_graph(const records::WorkspaceGraph& graph, const HiddenKinds& hidden);


// Where the graph sits on screen: a layout point p is drawn at (p − centre) × scale + origin.
struct GraphTransform {
  ui::Point origin;
  ui::Point centre;
  float scale = 1;
  bool operator==(const GraphTransform&) const = default;
};
// The fit of the laid out graph to its canvas: the scale, the layout point drawn at the fitted
// middle, and how far that middle lies from the canvas's middle (none unless the graph had to
// move aside for the kinds legend).
struct GraphFit {
  float scale = 1;
  ui::Point centre;
  ui::Point shift;
  ui::Size canvas;  // the canvas it was fitted to
};
struct GraphCanvasState {
  ui::Point pan;
  std::shared_ptr<std::optional<GraphTransform>> fit = std::make_shared<std::optional<GraphTransform>>();
  std::shared_ptr<std::optional<GraphFit>> extent = std::make_shared<std::optional<GraphFit>>();
  std::shared_ptr<std::optional<GraphTransform>> applied = std::make_shared<std::optional<GraphTransform>>();
  float zoom = 1;
  bool dragging = false;
  ui::Point drag_start;
  ui::Point pan_at_drag_start;
  bool moved = false;
  // Raises the zoom to at least 2.5 and brings p to where the fitted centre sits; false before
  // the first paint.
  bool focus_on(ui::Point p);
};

// The kinds legend's corner of the canvas, from the canvas's top left to the legend's far corner,
// for a legend of `rows` kinds (none: an empty size) with the window's `rem`.
ui::Size legend_corner(std::size_t rows, float rem);

// The fit of the first `n` nodes at `positions`, of `radius` each in layout units, to a canvas of
// `canvas` size: scaled to leave 80 px on every side, its middle at the canvas's; unless that puts
// a node or its label under `corner` (the box at the canvas's top left that the kinds legend
// covers; empty without a legend), when it is fitted into the room right of the corner or the room
// under it, whichever shows it larger.
GraphFit fit_graph(const std::vector<state::graph_layout::NodeState>& positions, const std::vector<float>& radius,
                   std::size_t n, ui::Size canvas, ui::Size corner);

// What the paint step draws, shared by the frames until the layout or the shown graph changes, so
// that thousands of nodes and edges are not copied for every frame: the shown graph with each
// edge's ends by node index and the labels once shaped, by ink (kept while the graph settles and
// only its positions change), and the positions.
struct GraphShape {
  records::WorkspaceGraph visible;
  static constexpr std::uint32_t kNotDrawn = UINT32_MAX;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ends;  // kNotDrawn when an end is not a node
  std::vector<float> radius;  // each node's `node_radius`, worked out once
  struct Labels {
    std::shared_ptr<const theme::ThemeColors> colours;  // the labels below were shaped in these
    std::vector<std::array<std::shared_ptr<const ui::TextLayout>, 3>> by_ink;
  };
  mutable Labels labels;  // filled by the paint step on the UI thread
  explicit GraphShape(records::WorkspaceGraph graph);
};
struct GraphDrawing {
  std::shared_ptr<const GraphShape> shape;
  std::vector<state::graph_layout::NodeState> positions;
  static constexpr std::uint32_t kNotDrawn = GraphShape::kNotDrawn;
  GraphDrawing(std::shared_ptr<const GraphShape> of, std::vector<state::graph_layout::NodeState> at)
      : shape(std::move(of)), positions(std::move(at)) {}
};

// The whole drawing as one picture, painted while the user pans or zooms: thousands of links,
// nodes and labels move and scale with the camera as one image instead of being drawn again every
// frame. It reaches past the canvas, so a pan shows what comes into sight; once the gesture rests
// the graph is drawn as usual.
struct GraphPicture {
  std::shared_ptr<const ui::RenderImage> image;
  ui::Bounds area;         // what it covers, in window px, under `camera`
  GraphTransform camera;   // the transform it was drawn with
  // What it was drawn from; another of any of them draws it again.
  std::shared_ptr<const GraphDrawing> drawing;
  std::optional<std::string> hovered;
  std::shared_ptr<const theme::ThemeColors> colours;
  ui::Bounds canvas;
  float scale = 0;
};
// Where the picture lands under the transform `now` (window px); none when it no longer does for
// the canvas: another layout centre, scaled below half or past twice its size, or not covering the
// whole canvas.
std::optional<ui::Bounds> place_graph_picture(const GraphPicture& picture, const GraphTransform& now, ui::Bounds canvas);

// The graph as last drawn at rest, kept while it is shown: a frame of the page drawn again with
// nothing of the graph changed (the page's other parts, the window) gives the same ops without
// going over every node and link again.
struct GraphRestFrame {
  std::vector<ui::DrawOp> ops;
  std::shared_ptr<const GraphDrawing> drawing;
  std::optional<std::string> hovered;
  std::shared_ptr<const theme::ThemeColors> colours;
  GraphTransform camera;
  ui::Bounds canvas;
  float scale = 0;
};

// A label the paint step shapes and draws: its node, its ink (0 dimmed, 1 a group's or space's,
// 2 the others') and the point its line is centred under.
struct LabelSpot {
  std::uint32_t node = 0;
  std::uint8_t ink = 0;
  ui::Point at;  // the top centre of the label under its node
  // The bottom of the label over its node, where it goes when the place under the node is taken.
  float above = 0;
};

// The graph at rest drawn on another thread (a large one): whether a drawing is being made, and
// the last one made and not taken yet, its labels to be shaped on the UI thread.
struct GraphAside {
  std::mutex mutex;
  bool running = false;
  std::optional<GraphRestFrame> made;
  std::vector<LabelSpot> spots;
};

struct GraphPaint {
  std::shared_ptr<const GraphDrawing> drawing;
  std::optional<std::string> hovered;
  GraphCanvasState canvas;
  std::shared_ptr<const theme::ThemeColors> colours;
  // A pan or a wheel zoom is under way: the graph is drawn from `picture`.
  bool moving = false;
  std::shared_ptr<GraphPicture> picture;
  std::shared_ptr<GraphRestFrame> rest;
  std::shared_ptr<GraphAside> aside;
  // The kinds the legend lists over the canvas's top left (0: no legend), which the fit keeps free.
  std::size_t legend_rows = 0;
};

class GraphPage {
 public:
  static constexpr std::string_view kTypeName = "GraphPage";

  GraphPage(api::client::Client api, std::filesystem::path prefs_path, ui::Context<GraphPage>& cx);

  ui::AnyElement render(ui::Window& window, ui::Context<GraphPage>& cx);

  // The graphs of the workspaces asked for, merged in order; an empty graph when none is asked;
  // the last call's failure when every call failed.
  static core::Result<records::WorkspaceGraph> fetch_graph(const api::client::Client& api,
                                                           std::optional<std::string> workspace,
                                                           std::optional<std::vector<std::string>> workspaces);
  // The canvas's paint step, run on every frame with what the render handed it.
  static void paint_graph(const GraphPaint& in, ui::Bounds bounds, ui::Window& window, ui::App& app);
  // One kind's row of the legend: its swatch (an empty ring while hidden), its label and how many
  // nodes of it the graph holds; a click shows or hides the kind. A kind without nodes has no row.
  static std::optional<ui::AnyElement> render_legend_chip(GraphNodeKind kind, std::size_t count, bool hidden,
                                                          ui::Context<GraphPage>& cx);

  // The workspaces whose graph is shown: the current one, or every listed one in the
  // all-workspaces scope. A new scope fetches at once.
  void set_scope(std::optional<std::string> workspace, std::optional<std::vector<std::string>> workspaces,
                 ui::Context<GraphPage>& cx);
  void apply_loaded_graph(records::WorkspaceGraph graph, ui::Context<GraphPage>& cx);
  void toggle_hidden_kind(GraphNodeKind kind, ui::Context<GraphPage>& cx);
  void open_hovered_node(ui::Context<GraphPage>& cx);
  void rebuild_layout(ui::Context<GraphPage>& cx);
  // The steps of choosing what is laid out. The nodes whose kind's legend entry is not hidden (a
  // kind this client does not know has none, so is never shown); the edges whose two ends are both
  // among the ids shown; the shown nodes' ids in node order, repeats kept.
  // The kinds, in `kKinds` order, whose word (`kGraphKindWords`) is one of
  // `names` exactly; other names are left out.
  static HiddenKinds collect_hidden_kinds(const std::vector<std::string>& names);
  static std::vector<records::WorkspaceGraphNode> collect_visible_nodes(
      std::span<const records::WorkspaceGraphNode> nodes, const HiddenKinds& hidden);
  static bool edge_has_both_ends(const records::WorkspaceGraphEdge& edge, const std::unordered_set<std::string_view>& shown);
  static std::vector<records::WorkspaceGraphEdge> collect_visible_edges(std::span<const records::WorkspaceGraphEdge> edges,
                                                                        const std::unordered_set<std::string_view>& shown);
  static std::vector<std::string> collect_node_ids(std::span<const records::WorkspaceGraphNode> nodes);
  // The (source, target) of each edge, in order, appended to `out`: what the layout links.
  static void collect_edge_ends(std::span<const records::WorkspaceGraphEdge> edges,
                                std::vector<state::graph_layout::EdgeEnds>& out);

  // The graph last loaded; none before the first answer.
  const records::WorkspaceGraph* graph() const { return graph_.get(); }
  // Why the graph could not be loaded, in the user's words, while none is shown.
  const std::optional<std::string>& load_failure() const { return load_failure_; }
  // A failed or slow first load: the page asks again at once.
  void retry_load(ui::Context<GraphPage>& cx);
  const std::optional<records::WorkspaceGraph>& visible() const { return visible_; }
  const std::optional<state::graph_layout::GraphLayout>& layout() const { return layout_; }
  const std::optional<std::string>& hovered() const { return hovered_; }
  const GraphCanvasState& canvas() const { return canvas_; }
  // A pan past the threshold or a wheel zoom that has not rested yet.
  bool moving() const { return zooming_ || (canvas_.dragging && canvas_.moved); }
  const HiddenKinds& hidden() const { return hidden_; }
  bool settling() const { return settling_; }
  // What the canvas shows at rest: the ops last drawn and what they were drawn from.
  const GraphRestFrame& rest_frame() const { return *rest_; }
  // Graphs of over this many nodes have their shown part, first places and drawing made on another
  // thread (`placing`), when they arrive and when a kind is shown or hidden, what is shown staying
  // until they are in.
  static constexpr std::size_t kNodesPlacedAtOnce = 20'000;
  bool placing() const { return placing_.has_value(); }
  // A graph, its shown part and its first places, made on another thread.
  struct Placed {
    std::shared_ptr<const records::WorkspaceGraph> graph;
    records::WorkspaceGraph visible;
    state::graph_layout::GraphLayout next;
    std::shared_ptr<const GraphShape> shape;
    HiddenKinds hidden{};
  };

 private:
  void run_refresh_loop(ui::Context<GraphPage>& cx);
  void count_kinds();
  // Shows the shown part and its first places, and settles them on the background executor.
  void place_layout(records::WorkspaceGraph visible, state::graph_layout::GraphLayout next, ui::Context<GraphPage>& cx,
                    std::shared_ptr<const GraphShape> shape = nullptr);
  void place_in_background(std::shared_ptr<const records::WorkspaceGraph> graph, ui::Context<GraphPage>& cx);
  // A left press on the graph: a drag may begin there (it pans once the pointer moves 4 pixels).
  void begin_pan(ui::Point press, ui::Context<GraphPage>& cx);
  // The left button let go over the graph, or anywhere else: the drag ends; whether it moved the
  // view stays known to the click that follows.
  void end_pan(ui::Context<GraphPage>& cx);
  void end_pan_outside(ui::Context<GraphPage>& cx);
  void handle_mouse_move(const ui::MouseMoveEvent& e, ui::Context<GraphPage>& cx);
  void hover_at(ui::Point p, ui::Context<GraphPage>& cx);
  void zoom_at_cursor(const ui::ScrollWheelEvent& e, ui::Context<GraphPage>& cx);
  ui::AnyElement render_legend(ui::Context<GraphPage>& cx);
  // The title crumb: the root view opens the graph page.
  void emit_open_graph(ui::Context<GraphPage>& cx);

  api::client::Client api_;
  std::filesystem::path prefs_path_;
  std::optional<std::string> workspace_;
  std::optional<std::vector<std::string>> workspaces_;
  std::shared_ptr<const records::WorkspaceGraph> graph_;
  std::optional<std::string> load_failure_;
  std::optional<records::WorkspaceGraph> visible_;
  std::optional<state::graph_layout::GraphLayout> layout_;
  std::shared_ptr<const GraphShape> shape_;      // of visible_, made at the next render unless placing made it
  std::shared_ptr<const GraphDrawing> drawing_;  // of shape_ and layout_, made at the next render
  std::optional<std::string> hovered_;
  GraphCanvasState canvas_;
  HiddenKinds hidden_{};
  // The simulation runs on the background executor a slice at a time, the page drawing the
  // positions of each slice; a newer rebuild makes an older one moot.
  std::uint64_t generation_ = 0;
  bool settling_ = false;
  // The page's first layout is fitted to the canvas again after each slice while the user has
  // not moved the camera, so that the graph stays in view as it spreads out.
  bool refit_while_settling_ = false;
  // The wheel turned less than 200 ms ago: the graph moves as one picture until it rests.
  bool zooming_ = false;
  std::shared_ptr<GraphPicture> picture_ = std::make_shared<GraphPicture>();
  std::shared_ptr<GraphRestFrame> rest_ = std::make_shared<GraphRestFrame>();
  std::shared_ptr<GraphAside> aside_ = std::make_shared<GraphAside>();
  // How many nodes of each of `kKinds` the loaded graph holds, for the legend.
  std::array<std::size_t, kKinds.size()> kind_counts_{};
  ui::Task<> refresh_, settle_, zoom_rest_, place_, place_before_;
  std::optional<std::uint64_t> placing_;
  std::uint64_t placing_serial_ = 0;
};

std::optional<ui::AnyView> build_graph_page(const PageRequest& request, ui::App& app);


}  // namespace views::pages::graph

template <>
inline constexpr auto json::description<views::pages::graph::GraphPrefs> =
    json::record("GraphPrefs", json::defaulted("hidden", &views::pages::graph::GraphPrefs::hidden));
