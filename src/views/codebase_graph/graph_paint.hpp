#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/pref_docs.hpp"
#include "theme/colors.hpp"
#include "ui/ui.hpp"
#include "views/codebase_graph/codebase_model.hpp"

// The two canvases of the codebase graph: the dependency graph and the architecture diagram on a
// camera that pans and zooms, and the treemap that always fills its canvas. Both publish what
// they drew (the canvas rectangle, the camera of the first fit, the treemap's tiles) into cells
// that the view's pointer handlers read, so that what is hit is what is drawn.
namespace views::codebase_graph {

// The plane-to-canvas transform of the graph modes: a plane point p is drawn at pan + zoom × p
// (canvas pixels).
struct GraphTransform {
  double pan_x = 0, pan_y = 0, zoom = 1;
  bool operator==(const GraphTransform&) const = default;
};
using TransformCell = std::shared_ptr<std::optional<GraphTransform>>;
using BoundsCell = std::shared_ptr<std::optional<ui::Bounds>>;

struct TileCache {
  std::string focus;
  ui::Size size;
  const state::codebase_layout::CodebaseModel* model = nullptr;
  std::vector<state::codebase_layout::TreemapTile> tiles;
  bool valid = false;
};
using TileCell = std::shared_ptr<TileCache>;

// "first (budget − 1) characters…" of a text cut to an estimated 6.1 pixels a character; the
// empty text when 3 characters or fewer would fit.
std::string fit_label(std::string_view text, double width);
// 6.1 pixels a character and 16 for the icon beside it.
double estimate_label_width(std::string_view text);
// The agent palette: agent n takes entry n mod 8.
std::size_t agent_colour_entry(std::size_t agent);
// The colour at position `entry` of the theme's list, with its alpha multiplied by `k`.
ui::Hsla theme_colour(const theme::ThemeColors& c, std::size_t entry, float k = 1);
void paint_arrowhead(ui::Window& window, ui::Point tip, ui::Point from, ui::Hsla colour);
// The same triangle added to `path`, so that many arrowheads of one colour are one fill.
void add_arrowhead(ui::Path& path, ui::Point tip, ui::Point from);
// One line of "Inter" text, shaped.
std::shared_ptr<const ui::TextLayout> label_layout(ui::App& app, std::string_view text, float size, int weight, ui::Hsla colour);
// One line of "Inter" text, its top-left at (x, y), or centred on x.
void paint_label(ui::Window& window, ui::App& app, std::string_view text, float x, float y, float size, int weight,
                 ui::Hsla colour, bool centred = false);

struct GraphPaintInputs {
  records::CodebaseGraphMode mode = records::CodebaseGraphMode::Dependencies;
  std::shared_ptr<const state::codebase_layout::DependencyLayout> dependencies;
  std::shared_ptr<const state::codebase_layout::ArchitectureLayout> architecture;
  std::shared_ptr<const state::codebase_layout::CodebaseModel> model;
  std::optional<std::size_t> focus;    // the selected unit, else the hovered one
  std::optional<std::size_t> hovered;
  TransformCell transform;
  BoundsCell bounds;
};
void paint_graph_canvas(const GraphPaintInputs& in, ui::Bounds bounds, ui::Window& window, ui::App& app);

struct TreemapPaintInputs {
  std::shared_ptr<const state::codebase_layout::CodebaseModel> model;
  std::string focus;  // the folder shown
  records::CodebaseGraphPaint paint = records::CodebaseGraphPaint::Changes;
  std::shared_ptr<const state::codebase_layout::FileAgents> agents;
  std::optional<std::size_t> hovered_agent;
  std::optional<std::string> selected_file;
  TileCell tiles;
  BoundsCell bounds;
};
void paint_treemap_canvas(const TreemapPaintInputs& in, ui::Bounds bounds, ui::Window& window, ui::App& app);

// The plane point under a window point, through the canvas last painted and its transform.
std::optional<ui::Point> to_plane(const BoundsCell& bounds, const TransformCell& transform, ui::Point window_point);

}  // namespace views::codebase_graph
