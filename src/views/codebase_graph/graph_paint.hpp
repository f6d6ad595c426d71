#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/pref_docs.hpp"
#include "theme/colors.hpp"
#include "ui/raster.hpp"
#include "ui/ui.hpp"
#include "views/codebase_graph/codebase_layout/codebase_model.hpp"

// The two canvases of the codebase graph: the dependency graph and the architecture diagram on a
// camera that pans and zooms, and the treemap that always fills its canvas. Both publish what
// they drew (the canvas rectangle, the camera of the first fit, the treemap's tiles) into cells
// that the view's pointer handlers read, so that what is hit is what is drawn.
namespace views::codebase_graph {

// The plane-to-canvas transform of the graph modes: a plane point p is drawn at pan + zoom × p
// (canvas pixels).
struct GraphCamera {
  double pan_x = 0, pan_y = 0, zoom = 1;
  bool operator==(const GraphCamera&) const = default;
};
using TransformCell = std::shared_ptr<std::optional<GraphCamera>>;
// The camera of the last fit and the canvas size it was fitted to: while the camera is still that
// one the user has not moved it, and a canvas of another size is fitted anew.
struct FittedCamera {
  GraphCamera camera;
  ui::Size canvas;
};
using FittedCell = std::shared_ptr<std::optional<FittedCamera>>;
using BoundsCell = std::shared_ptr<std::optional<ui::Bounds>>;

// One box of the treemap's picture: filled, its corners rounded by `radius`, or, when `frame` is
// over 0, only a border that wide inside its edges (all of it when nothing is left inside).
struct TileFill {
  ui::Bounds box;
  float radius = 0;
  float frame = 0;
  ui::Hsla colour;
};
// The boxes laid over one another in order into a clear picture of `area` (window px) at `scale`
// device pixels a px, looking as the same boxes painted one by one; none when it holds no pixel.
// Many boxes over many rows are laid in up to `most_bands` bands of rows at once (1: one pass).
std::shared_ptr<const ui::RenderImage> paint_tile_fills(std::span<const TileFill> fills, ui::Bounds area, float scale,
                                                        int most_bands = 4);

// The fills and frames of the treemap's tiles as one picture of the canvas, and what it was
// drawn from; another of any of them draws it again.
struct TilePicture {
  std::shared_ptr<const ui::RenderImage> image;
  ui::Bounds area;  // what it covers, in window px, on whole device pixels
  records::CodebaseGraphPaint paint = records::CodebaseGraphPaint::Changes;
  std::shared_ptr<const state::codebase_layout::FileAgents> agents;
  std::optional<std::size_t> hovered_agent;
  std::optional<std::size_t> focus;  // the file whose relations it shows
  std::shared_ptr<const theme::ThemeColors> colours;
  ui::Bounds canvas;
  float scale = 0;
  std::uint64_t tiles = 0;  // the `TileCache::serial` of the tiles it shows
};
// The tiles of a model's folder laid out in a canvas of `size`.
struct TileLayout {
  std::shared_ptr<const state::codebase_layout::CodebaseModel> model;
  std::string focus;
  ui::Size size;
  std::vector<state::codebase_layout::TreemapTile> tiles;
};
// The picture of a large treemap laid on another thread: whether one is being laid, and the last
// one laid and not taken yet; the same for the tiles of a treemap of very many files.
struct TileAside {
  std::mutex mutex;
  bool running = false;
  std::optional<TilePicture> made;
  bool laying = false;
  std::optional<TileLayout> laid;
};
// Whether `kept` still points to the object `now` owns: compared by owner, since an object made
// after the kept one was dropped may sit at its address.
template <typename W, typename S>
bool same_owner(const std::weak_ptr<W>& kept, const std::shared_ptr<S>& now) {
  return !kept.expired() && !kept.owner_before(now) && !now.owner_before(kept);
}

struct TileCache {
  std::string focus;
  ui::Size size;
  // The model the tiles were laid out for, by owner: a model made after that one was dropped may
  // sit at its address.
  std::weak_ptr<const state::codebase_layout::CodebaseModel> model;
  bool laid_for(const std::shared_ptr<const state::codebase_layout::CodebaseModel>& m) const {
    return m && same_owner(model, m);
  }
  std::vector<state::codebase_layout::TreemapTile> tiles;
  bool valid = false;
  std::uint64_t serial = 0;  // counts the tile sets laid out
  TilePicture picture;
  std::shared_ptr<TileAside> aside = std::make_shared<TileAside>();
  // What every frame would look through all the model's files for: the most importers a file
  // has, and the selected file's place, kept for the model (and the path) they were found in.
  std::weak_ptr<const state::codebase_layout::CodebaseModel> counted;
  std::uint64_t most_imported = 1;
  std::optional<std::string> selected_path;
  std::optional<std::size_t> selected_index;
};
using TileCell = std::shared_ptr<TileCache>;

// 6.1 pixels a character and 16 for the icon beside it.
double estimate_label_width(std::string_view text);
// The width of each label, in order.
std::vector<double> estimate_label_widths(const std::vector<std::string>& labels);
// The agent palette: agent n takes entry n mod 8.
std::size_t agent_colour_entry(std::size_t agent);
// The colour at position `entry` of the theme's list, with its alpha multiplied by `k`.
ui::Hsla theme_colour(const theme::ThemeColors& c, std::size_t entry, float k = 1);
// Where one painting's arrowheads gather before they are filled: one path per colour, so that
// many arrowheads of one colour are one fill.
struct ArrowHeads {
  std::vector<std::pair<ui::Hsla, ui::Path>> fills;
};
// The arrowhead of an edge that ends at `tip` coming from `from`: a triangle 7 long and 7 wide,
// in `colour`, added to `target`.
void fill_arrowhead(ui::Point tip, ui::Point from, ui::Hsla colour, ArrowHeads& target);
// One line of "Inter" text, shaped.
std::shared_ptr<const ui::TextLayout> label_layout(ui::App& app, std::string_view text, float size, int weight, ui::Hsla colour);

// What the canvases draw their labels, rings and links with. Positions given in window pixels
// carry the canvas origin already; graph points go through the camera first.
namespace graph_paint {

// A graph point on the window: (x × zoom + pan x + origin x, y × zoom + pan y + origin y).
ui::Point graph_point(ui::Point origin, const GraphCamera& t, double x, double y);

struct GraphPoint {
  double x = 0, y = 0;
};
// The link from `start` through its control point(s) to `end`, graph points through the camera,
// as a sub-path of its own appended to `path`.
void quadratic_edge(ui::Path& path, ui::Point origin, const GraphCamera& t, GraphPoint start, GraphPoint control,
                    GraphPoint end);
void cubic_edge(ui::Path& path, ui::Point origin, const GraphCamera& t, GraphPoint start, GraphPoint c1, GraphPoint c2,
                GraphPoint end);

inline constexpr int kCircleSteps = 96;
// A closed outline of the circle as a sub-path of its own: from angle 0, 96 straight steps round
// and back to the start.
void circle_path(ui::Path& path, ui::Point centre, float radius);

// One line of "Inter" text with its top-left at (x, y), or centred on x; an empty text draws
// nothing. A background draws first a box 3 pixels wider than the text on each side and as high
// as the line (the font size + 3), rounded by 4, at 85 % of the colour's alpha.
void draw_label(const ui::OpSink& ink, ui::App& app, std::string text, float x, float y, float size, int weight,
                ui::Hsla colour, bool centred = false, std::optional<ui::Hsla> background = std::nullopt);
void draw_label(ui::Window& window, ui::App& app, std::string text, float x, float y, float size, int weight,
                ui::Hsla colour, bool centred = false, std::optional<ui::Hsla> background = std::nullopt);

}  // namespace graph_paint

// What the dependency graph draws under its discs (the clusters and the links) as one picture,
// drawn while the user pans or zooms: it moves and scales with the camera instead of thousands of
// curves being stroked again every frame. It reaches past the canvas, so a pan shows what comes
// into sight; once the gesture settles they are painted as usual.
struct LinksPicture {
  std::shared_ptr<const ui::RenderImage> image;
  ui::Bounds area;        // what it covers, in window px, under `camera`
  GraphCamera camera;  // the camera it was drawn for
  // What it was drawn from; another of any of them draws it again.
  std::shared_ptr<const state::codebase_layout::DependencyLayout> layout;
  // The unit in focus; for the dependency graph, whose picture holds every link faint and leaves
  // the lit ones to each frame, `kAnyUnitInFocus` for whichever unit is.
  std::optional<std::size_t> focus;
  std::shared_ptr<const theme::ThemeColors> colours;
  ui::Bounds canvas;
  float scale = 0;
  std::shared_ptr<const state::codebase_layout::ArchitectureLayout> architecture;
};
using LinksCell = std::shared_ptr<LinksPicture>;
inline constexpr std::size_t kAnyUnitInFocus = SIZE_MAX;
// The links' picture of a large graph laid on another thread: whether one is being laid, and the
// last one laid and not taken yet.
struct LinksAside {
  std::mutex mutex;
  bool running = false;
  std::optional<LinksPicture> made;
  // The picture laid ahead for what a frame may ask for next (the dependency graph's links with a
  // unit in focus while none is, and the other way round), beside the one shown. Read and written
  // by the UI thread alone.
  std::optional<LinksPicture> spare;
};

// Where the picture lands under the camera `now` (window px); none when it no longer does for the
// canvas: scaled below half or past twice its size, or not covering the whole canvas.
std::optional<ui::Bounds> place_links_picture(const LinksPicture& picture, const GraphCamera& now, ui::Bounds canvas);

// How far the picture reaches past the canvas on each side, as a share of the canvas: half of it,
// less where that would hold more than 8 million device pixels.
float links_picture_reach(ui::Size canvas, float scale);

// What every frame of a graph mode works out again while its layout, camera zoom and focus stay:
// the units linked to the unit in focus and, for the dependency graph, its labels' widths and
// which of them show. Thousands of links are looked through for the one, thousands of labels
// weighed against one another for the other.
struct UnitMarks {
  std::weak_ptr<const void> layout;  // the layout they were worked out for
  std::optional<std::size_t> focus;
  std::vector<char> near;
  std::vector<double> widths, priorities;
  double zoom = 0;
  bool labels_valid = false;
  std::vector<bool> shown;
};

struct GraphPaintInputs {
  records::CodebaseGraphMode mode = records::CodebaseGraphMode::Dependencies;
  std::shared_ptr<const state::codebase_layout::DependencyLayout> dependencies;
  std::shared_ptr<const state::codebase_layout::ArchitectureLayout> architecture;
  std::shared_ptr<const state::codebase_layout::CodebaseModel> model;
  std::optional<std::size_t> focus;    // the selected unit, else the hovered one
  std::optional<std::size_t> hovered;
  TransformCell transform;
  BoundsCell bounds;
  // A pan or zoom is under way: the links are drawn from `links`.
  bool moving = false;
  LinksCell links;
  // Where a large graph's links are laid into `links` on another thread; none strokes them here.
  std::shared_ptr<LinksAside> links_aside;
  // At rest the dependency graph, over `ground` (the opaque colour the canvas lies on), is one
  // layer kept in `kept`: a frame that draws it as the one before shows it from the painter's
  // raster instead of stroking every link again.
  std::shared_ptr<ui::KeptLayer> kept;
  ui::Hsla ground;
  // The toolbar's height as last laid out: the graph is shown only below it, so that a pan or a
  // zoom never puts discs under the switches and the search field.
  float toolbar_height = 32;
  // Kept from frame to frame by the view; none works them out anew every frame.
  std::shared_ptr<UnitMarks> marks;
  FittedCell fitted;
};

struct TreemapPaintInputs {
  std::shared_ptr<const state::codebase_layout::CodebaseModel> model;
  std::string focus;  // the folder shown
  records::CodebaseGraphPaint paint = records::CodebaseGraphPaint::Changes;
  std::shared_ptr<const state::codebase_layout::FileAgents> agents;
  // The tile under the pointer, by its place in the tile list: a file there is the focus, and a
  // folder there has its header marked.
  std::optional<std::size_t> hovered;
  // The tile picked by a click, by its place in the tile list: a folder there has its header
  // marked, a file there is the focus when no file is under the pointer and it is still the
  // selected file's tile.
  std::optional<std::size_t> selected;
  std::optional<std::size_t> hovered_agent;
  // A file to focus when no file tile is under the pointer or picked (one revealed by its path).
  std::optional<std::string> selected_file;
  TileCell tiles;
  BoundsCell bounds;
};

// Below this width the search field cannot stand beside the view's switches: it takes a row of
// its own under them, and the treemap starts below both.
inline constexpr float kSearchBesideWidth = 880;
// The side panels' width, and the least width the treemap keeps beside an open file panel.
inline constexpr float kSidePanelWidth = 280;
inline constexpr float kMapBesidePanelWidth = 360;
// Where the area under the toolbar (and the search field when it has a row of its own) begins,
// from the top of the view: the treemap starts there and the graphs are shown from there down.
inline float below_toolbar(float toolbar_height, bool search_below) {
  return std::max(56.f, toolbar_height + 24) + (search_below ? 40.f : 0.f);
}

// The paint steps of the view's two canvases (CodebaseGraphView::paint_graph_canvas and
// CodebaseGraphView::paint_treemap_canvas hand their inputs on to these).
namespace graph_paint {
void paint_graph_canvas(const GraphPaintInputs& in, ui::Bounds bounds, ui::Window& window, ui::App& app);
void paint_treemap_canvas(const TreemapPaintInputs& in, ui::Bounds bounds, ui::Window& window, ui::App& app);
}  // namespace graph_paint

// The plane point under a window point, through the canvas last painted and its transform.
std::optional<ui::Point> to_plane(const BoundsCell& bounds, const TransformCell& transform, ui::Point window_point);

}  // namespace views::codebase_graph
