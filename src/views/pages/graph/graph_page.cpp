#include "views/pages/graph/graph_page.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "api/client_code.hpp"
#include "api/failure.hpp"
#include "state/changes/changes.hpp"
#include "state/page_prefs.hpp"
#include "state/paths.hpp"
#include "state/store.hpp"
#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "ui/raster.hpp"
#include "views/open_page.hpp"
#include "views/blocks/buttons.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/load_failed.hpp"
#include "views/blocks/look.hpp"
#include "views/change_counters.hpp"
#include "views/codebase_graph/graph_paint.hpp"
#include "views/common/canvas_fit.hpp"
#include "views/host_session.hpp"
#include "views/menu/page_link.hpp"
#include "views/page_event.hpp"
#include "views/pages/graph/node_color.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/common/page_header.hpp"

namespace views::pages::graph {

using Cx = ui::Context<GraphPage>;
using records::WorkspaceGraph;
namespace gl = state::graph_layout;

namespace {

std::optional<std::size_t> kind_index(GraphNodeKind kind) {
  for (std::size_t i = 0; i < kKinds.size(); ++i)
    if (kKinds[i] == kind) return i;
  return std::nullopt;
}

ui::Hsla slot(const theme::ThemeColors& c, std::size_t entry, float k = 1) {
  return theme::to_ui(c.entries[std::min(entry, theme::kEntryCount - 1)]).scale_alpha(k);
}

// `ink` laid over the opaque `ground`, as one opaque colour.
ui::Hsla over(ui::Hsla ink, ui::Hsla ground) {
  const ui::Rgba f = ui::to_rgba(ink), g = ui::to_rgba(ground);
  const float a = std::clamp(f.a, 0.0f, 1.0f);
  return ui::to_hsla({f.r * a + g.r * (1 - a), f.g * a + g.g * (1 - a), f.b * a + g.b * (1 - a), 1});
}

ui::Point screen_of(const GraphTransform& t, float x, float y) {
  return {(x - t.centre.x) * t.scale + t.origin.x, (y - t.centre.y) * t.scale + t.origin.y};
}

}  // namespace

std::string_view kind_label(GraphNodeKind kind) {
  switch (kind) {
    case GraphNodeKind::Document: return "Documents";
    case GraphNodeKind::Folder: return "Folders";
    case GraphNodeKind::Group: return "Groups";
    case GraphNodeKind::Space: return "Spaces";
    case GraphNodeKind::Issue: return "Issues";
    case GraphNodeKind::Unknown: break;
  }
  return "Other";
}

std::size_t kind_swatch(GraphNodeKind kind) {
  switch (kind) {
    case GraphNodeKind::Document: return 10;
    case GraphNodeKind::Folder: return 12;
    case GraphNodeKind::Group: return 14;
    case GraphNodeKind::Space: return 16;
    case GraphNodeKind::Issue: return 22;
    case GraphNodeKind::Unknown: break;
  }
  return 12;
}

float base_radius(GraphNodeKind kind) {
  switch (kind) {
    case GraphNodeKind::Document: return 2.8f;
    case GraphNodeKind::Folder: return 3.0f;
    case GraphNodeKind::Group: return 5.5f;
    case GraphNodeKind::Space: return 4.5f;
    case GraphNodeKind::Issue: return 3.2f;
    case GraphNodeKind::Unknown: break;
  }
  return 2.5f;
}

float node_radius(const records::WorkspaceGraphNode& node) {
  return std::sqrt(static_cast<float>(node.degree)) * 1.6f + base_radius(node.kind);
}

WorkspaceGraph visible_graph(const WorkspaceGraph& graph, const HiddenKinds& hidden) {
  WorkspaceGraph out;
  out.nodes = GraphPage::collect_visible_nodes(graph.nodes, hidden);
  std::unordered_set<std::string_view> ids;
  for (const auto& node : out.nodes) ids.insert(node.id);
  out.edges = GraphPage::collect_visible_edges(graph.edges, ids);
  return out;
}

core::Result<WorkspaceGraph> GraphPage::fetch_graph(const api::client::Client& api, std::optional<std::string> workspace,
                                                   std::optional<std::vector<std::string>> workspaces) {
  std::vector<std::string> ids;
  if (workspaces) ids = std::move(*workspaces);
  else if (workspace) ids.push_back(std::move(*workspace));
  WorkspaceGraph merged;
  if (ids.empty()) return merged;
  bool any = false;
  std::optional<core::AppError> failure;
  for (const auto& id : ids) {
    auto answer = api::client::get_workspace_graph(api, id);
    // One workspace that does not answer leaves the others shown.
    if (!answer) {
      failure = std::move(answer.error());
      continue;
    }
    any = true;
    merged.nodes.insert(merged.nodes.end(), std::make_move_iterator(answer->nodes.begin()),
                        std::make_move_iterator(answer->nodes.end()));
    merged.edges.insert(merged.edges.end(), std::make_move_iterator(answer->edges.begin()),
                        std::make_move_iterator(answer->edges.end()));
  }
  // The last failure stays the cause, for the log.
  if (!any) return std::unexpected(api::worded_failure("Could not load the graph.", std::move(*failure)));
  return merged;
}

bool GraphCanvasState::focus_on(ui::Point p) {
  if (!*fit) return false;
  zoom = std::max(zoom, 2.5f);
  const float s = std::clamp((*fit)->scale * zoom, 0.05f, 20.0f);
  pan = {-(p.x - (*fit)->centre.x) * s, -(p.y - (*fit)->centre.y) * s};
  return true;
}

GraphShape::GraphShape(records::WorkspaceGraph graph) : visible(std::move(graph)) {
  const std::size_t n = visible.nodes.size();
  radius.reserve(n);
  for (const auto& node : visible.nodes) radius.push_back(node_radius(node));
  std::unordered_map<std::string_view, std::uint32_t> index;
  for (std::size_t i = 0; i < n; ++i) index.emplace(visible.nodes[i].id, static_cast<std::uint32_t>(i));
  ends.reserve(visible.edges.size());
  for (const auto& e : visible.edges) {
    const auto s = index.find(e.source), t = index.find(e.target);
    if (s == index.end() || t == index.end()) ends.emplace_back(kNotDrawn, kNotDrawn);
    else ends.emplace_back(s->second, t->second);
  }
}

namespace {

using Sink = ui::OpSink;

// A node drawn smaller than this radius (px) is a dot, without a label: a few pixels that the
// painter's rounded boxes would take far longer to draw alike.
constexpr float kDotRadius = 2.5f;
// Past this many links in sight they are drawn as pixels rather than stroked.
constexpr std::size_t kStrokedLinks = 2000;
// The device pixels of links drawn in one frame, and the length (device px) up to which a link is
// always drawn.
constexpr double kLinkPixels = 2e6;
constexpr float kShortLink = 48;
// The most nodes drawn as boxes, and labels, in one frame.
constexpr std::size_t kMostBoxes = 2000;
constexpr std::size_t kMostLabels = 300;
// From this many nodes the graph at rest is drawn on another thread.
constexpr std::size_t kDrawnAside = 20'000;

// The far-out graph's links and small nodes drawn a device pixel at a time into a picture of the
// area: a hundred thousand dots and two hundred thousand short lines take milliseconds here,
// where the painter's rounded boxes and antialiased strokes take a good part of a second.
class Dots {
 public:
  Dots(ui::Bounds area, float scale)
      : area_(area), scale_(std::max(scale, 1e-3f)),
        w_(std::max(0, static_cast<int>(std::lround(area.size.width * scale_)))),
        h_(std::max(0, static_cast<int>(std::lround(area.size.height * scale_)))),
        px_(ui::clear_pixels(static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_))) {}

  static std::uint32_t pack(ui::Hsla c) {
    const ui::Rgba r = ui::to_rgba(c);
    const auto b = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return 0xff000000u | b(r.r) << 16 | b(r.g) << 8 | b(r.b);
  }

  // An antialiased line a device pixel wide, cut to the area: in 16.16 fixed point along its
  // longer axis, each step shared between the two pixels it passes between.
  void line(ui::Point a, ui::Point b, std::uint32_t colour) {
    float x0 = (a.x - area_.origin.x) * scale_, y0 = (a.y - area_.origin.y) * scale_;
    float x1 = (b.x - area_.origin.x) * scale_, y1 = (b.y - area_.origin.y) * scale_;
    // Cut to the area (with a pixel to spare) first, so that a long link costs what it shows.
    float t0 = 0, t1 = 1;
    const float dx = x1 - x0, dy = y1 - y0;
    const auto cut = [&](float p, float q) {
      if (p == 0) return q >= 0;
      const float r = q / p;
      if (p < 0) t0 = std::max(t0, r);
      else t1 = std::min(t1, r);
      return t0 <= t1;
    };
    if (!cut(-dx, x0 + 1) || !cut(dx, static_cast<float>(w_) + 1 - x0) || !cut(-dy, y0 + 1) ||
        !cut(dy, static_cast<float>(h_) + 1 - y0))
      return;
    x1 = x0 + dx * t1, y1 = y0 + dy * t1;
    x0 += dx * t0, y0 += dy * t0;
    const bool steep = std::abs(y1 - y0) > std::abs(x1 - x0);
    if (steep) {
      std::swap(x0, y0);
      std::swap(x1, y1);
    }
    if (x0 > x1) {
      std::swap(x0, x1);
      std::swap(y0, y1);
    }
    const int major = steep ? h_ : w_, minor = steep ? w_ : h_;
    const float slope = x1 - x0 > 1e-6f ? (y1 - y0) / (x1 - x0) : 0;
    const int from = std::max(0, static_cast<int>(std::floor(x0))), to = std::min(major - 1, static_cast<int>(std::floor(x1)));
    if (from > to) return;
    auto y = static_cast<std::int32_t>((y0 + slope * (static_cast<float>(from) + 0.5f - x0) - 0.5f) * 65536);
    const auto step = static_cast<std::int32_t>(slope * 65536);
    drawn_ = true;
    for (int x = from; x <= to; ++x, y += step) {
      const int iy = y >> 16;
      const auto f = static_cast<std::uint32_t>((y >> 8) & 0xff);
      if (iy >= 0 && iy < minor) mix(steep ? at(iy, x) : at(x, iy), colour, 256 - f);
      if (iy + 1 >= 0 && iy + 1 < minor) mix(steep ? at(iy + 1, x) : at(x, iy + 1), colour, f);
    }
  }

  // A node as a disc (or, `square`, a box) of its size, at least a device pixel, its edge pixels
  // covered in part.
  void dot(ui::Point c, float radius, std::uint32_t colour, bool square) {
    const float r = std::max(radius * scale_, 0.5f);
    const float cx = (c.x - area_.origin.x) * scale_, cy = (c.y - area_.origin.y) * scale_;
    const float l = cx - r, t = cy - r, rt = cx + r, bt = cy + r;
    for (int y = static_cast<int>(std::floor(t)); y < static_cast<int>(std::ceil(bt)); ++y) {
      const float cover_y = std::min(bt, y + 1.0f) - std::max(t, static_cast<float>(y));
      for (int x = static_cast<int>(std::floor(l)); x < static_cast<int>(std::ceil(rt)); ++x) {
        float cover = cover_y * (std::min(rt, x + 1.0f) - std::max(l, static_cast<float>(x)));
        if (!square && r > 1) cover = std::min(cover, std::clamp(r + 0.5f - std::hypot(x + 0.5f - cx, y + 0.5f - cy), 0.0f, 1.0f));
        blend(x, y, colour, cover);
      }
    }
  }

  bool empty() const { return !drawn_; }
  void paint(const Sink& sink) {
    if (drawn_) sink.image(area_, ui::image_from_pixels(std::move(px_), w_, h_));
  }

 private:
  std::uint32_t& at(int x, int y) { return px_[static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x)]; }
  // `colour` laid over the pixel at k/256. Two channels at a time: red and blue, then alpha and
  // green, each in its own 16 bits.
  static void mix(std::uint32_t& d, std::uint32_t colour, std::uint32_t k) {
    if (k >= 255) {
      d = colour;
      return;
    }
    const std::uint32_t rest = 256 - k;
    const std::uint32_t rb = (((colour & 0xff00ffu) * k + (d & 0xff00ffu) * rest) >> 8) & 0xff00ffu;
    const std::uint32_t ag = (((colour >> 8) & 0xff00ffu) * k + ((d >> 8) & 0xff00ffu) * rest) & 0xff00ff00u;
    d = rb | ag;
  }
  void blend(int x, int y, std::uint32_t colour, float a) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || a <= 0.004f) return;
    drawn_ = true;
    mix(at(x, y), colour, static_cast<std::uint32_t>(std::min(a, 1.0f) * 256));
  }

  ui::Bounds area_;
  float scale_;
  int w_, h_;
  std::vector<std::uint32_t> px_;
  bool drawn_ = false;
};

// The links and nodes under the transform `view`, as far as they reach into `bounds`, at `scale`
// device pixels a px, and where their labels go (`spots`, drawn by `draw_labels`). Only what is
// in sight is drawn; far out, where nodes are smaller than a pixel or two, they are dots without
// labels and crowded links are pixels. It reads only the drawing, so another thread may run it.
void draw_graph(const GraphPaint& in, const GraphTransform& view, ui::Bounds bounds, float scale,
                const Sink& sink, std::vector<LabelSpot>& spots) {
  const auto& c = *in.colours;
  const GraphDrawing& drawing = *in.drawing;
  const GraphShape& shape = *drawing.shape;
  const auto& nodes = shape.visible.nodes;
  const auto& positions = drawing.positions;
  const std::size_t n = std::min(nodes.size(), positions.size());
  const float zoom = view.scale;
  // The hovered node and its neighbours, by index.
  const bool hovering = in.hovered.has_value();
  std::optional<std::uint32_t> hovered;
  if (hovering)
    for (std::size_t i = 0; i < n; ++i)
      if (nodes[i].id == *in.hovered) hovered = static_cast<std::uint32_t>(i);
  std::vector<char> near;
  if (hovered) {
    near.assign(n, 0);
    for (const auto& [s, t] : shape.ends) {
      if (s == *hovered && t < n) near[t] = 1;
      if (t == *hovered && s < n) near[s] = 1;
    }
  }
  std::vector<ui::Point> at(n);
  for (std::size_t i = 0; i < n; ++i) at[i] = screen_of(view, positions[i].x, positions[i].y);
  // What shows: a margin of a label's reach around the canvas.
  const ui::Bounds seen{{bounds.origin.x - 200, bounds.origin.y - 40}, {bounds.size.width + 400, bounds.size.height + 80}};
  Dots dots(bounds, scale);
  // Edges of one look go into one path: twenty thousand links are a handful of strokes. The
  // hovered node's own edges are stroked last, over the dimmed ones; an edge wholly off the
  // canvas is left out.
  enum Look : std::uint8_t { Dimmed, Link, Wiki, Contains, Touching, kLooks };
  std::vector<std::pair<std::uint32_t, Look>> shown;
  for (std::size_t k = 0; k < shape.visible.edges.size(); ++k) {
    const auto [s, t] = shape.ends[k];
    if (s >= n || t >= n) continue;
    const auto& e = shape.visible.edges[k];
    const ui::Point a = at[s], b = at[t];
    if (std::max(a.x, b.x) < bounds.left() || std::min(a.x, b.x) > bounds.right() || std::max(a.y, b.y) < bounds.top() ||
        std::min(a.y, b.y) > bounds.bottom())
      continue;
    Look look = Wiki;
    if (hovered && (s == *hovered || t == *hovered)) look = Touching;
    else if (hovering) look = Dimmed;
    else if (e.kind == records::GraphEdgeKind::Link) look = Link;
    else if (e.kind == records::GraphEdgeKind::Contains) look = Contains;
    shown.emplace_back(static_cast<std::uint32_t>(k), look);
  }
  // In opaque colours, laid over the page's ground: the painter strokes a translucent path by
  // outlining and filling it whole, several times slower than an opaque one.
  const ui::Hsla ground = slot(c, 0);
  const std::array<std::pair<ui::Hsla, float>, kLooks> looks{
      std::pair{over(slot(c, 3, 0.5f), ground), 1.0f}, std::pair{over(slot(c, 14, 0.45f), ground), 1.0f},
      std::pair{over(slot(c, 12, 0.6f), ground), 1.0f}, std::pair{over(slot(c, 3), ground), 1.0f},
      std::pair{over(slot(c, 14), ground), 1.5f}};
  const bool pixel_links = shown.size() > kStrokedLinks;
  std::array<std::uint32_t, kLooks> packed{};
  for (std::size_t k = 0; k < kLooks; ++k) packed[k] = Dots::pack(looks[k].first);
  // Past a few million pixels of links the canvas is covered many times over: the long links are
  // thinned to a share that fits, the same ones every frame, and the short ones all kept.
  const float span = std::max(bounds.size.width, bounds.size.height);
  const auto pixels_of = [&](std::uint32_t k) {
    const auto [s, t] = shape.ends[k];
    return std::min(std::max(std::abs(at[s].x - at[t].x), std::abs(at[s].y - at[t].y)), span) * scale;
  };
  double long_pixels = 0, short_pixels = 0;
  if (pixel_links)
    for (const auto& [k, look] : shown) (pixels_of(k) > kShortLink ? long_pixels : short_pixels) += pixels_of(k);
  const double keep = long_pixels > 0 ? std::clamp((kLinkPixels - short_pixels) / long_pixels, 0.02, 1.0) : 1.0;
  const auto kept = [&](std::uint32_t k) {
    if (keep >= 1 || pixels_of(k) <= kShortLink) return true;
    std::uint32_t x = k * 0x9e3779b9u;
    x ^= x >> 15;
    x *= 0x2c1b3c6du;
    x ^= x >> 12;
    return static_cast<double>(x % 4096) < keep * 4096;
  };
  std::array<ui::Path, kLooks> paths;
  for (const auto& [k, look] : shown) {
    const auto [s, t] = shape.ends[k];
    if (pixel_links && look != Touching) {
      if (kept(k)) dots.line(at[s], at[t], packed[look]);
    } else {
      paths[look].move_to(at[s]).line_to(at[t]);
    }
  }
  // The pixel links share the dots' picture, under them; the hovered node's links are stroked
  // over it.
  for (std::size_t k = 0; k < kLooks; ++k)
    if (!paths[k].empty())
      sink.stroke(std::move(paths[k]), ui::PathStroke{looks[k].second, {}}, looks[k].first);
  // Dots go into one picture under the nodes drawn as boxes: the small ones, and every one when
  // so many are in sight that boxes would hold the frame.
  const auto radius_at = [&](std::size_t i) { return shape.radius[i] * zoom; };
  const auto in_sight = [&](ui::Point p, float w) {
    return p.x + w >= bounds.left() && p.x - w <= bounds.right() && p.y + w >= bounds.top() && p.y - w <= bounds.bottom();
  };
  std::size_t boxed = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const float w = radius_at(i);
    boxed += w >= kDotRadius && in_sight(at[i], w);
  }
  const bool crowded = boxed > kMostBoxes;
  // A dot's colour laid over the ground, by its theme colour: a dozen of them among all the nodes.
  std::vector<std::pair<theme::Color, std::uint32_t>> dot_colours;
  const auto dot_colour = [&](const theme::Color& colour) {
    for (const auto& [seen_colour, packed_colour] : dot_colours)
      if (seen_colour == colour) return packed_colour;
    return dot_colours.emplace_back(colour, Dots::pack(over(theme::to_ui(colour), ground))).second;
  };
  const std::uint32_t dimmed_dot = Dots::pack(over(slot(c, 3), ground));
  std::vector<std::uint32_t> boxes, named;
  for (std::size_t i = 0; i < n; ++i) {
    const auto& node = nodes[i];
    const ui::Point p = at[i];
    const float w = radius_at(i);
    const bool is_hovered = hovered == i;
    const bool neighbour = hovering && hovered && near[i];
    const bool highlighted = !hovering || is_hovered || neighbour;
    if ((w < kDotRadius || crowded) && !is_hovered) {
      if (!in_sight(p, w)) continue;
      dots.dot(p, w, hovering && !neighbour ? dimmed_dot : dot_colour(node_color(node, c)), node.kind == GraphNodeKind::Folder);
      if (w < kDotRadius) continue;
    } else {
      if (!seen.contains(p) && !in_sight(p, w)) continue;
      boxes.push_back(static_cast<std::uint32_t>(i));
    }
    const bool prominent = node.kind == GraphNodeKind::Group || node.kind == GraphNodeKind::Space;
    if (!(prominent || zoom > 1.2f || is_hovered || (hovering && highlighted))) continue;
    if (node.label.empty()) continue;
    named.push_back(static_cast<std::uint32_t>(i));
  }
  dots.paint(sink);
  for (const std::uint32_t i : boxes) {
    const auto& node = nodes[i];
    const ui::Point p = at[i];
    const float w = radius_at(i);
    const bool is_hovered = hovered == i;
    const bool neighbour = hovering && hovered && near[i];
    ui::Hsla fill = theme::to_ui(node_color(node, c));
    if (is_hovered) fill = slot(c, 14);
    else if (hovering && !neighbour) fill = slot(c, 3);
    const bool folder = node.kind == GraphNodeKind::Folder;
    ui::draw::Quad q;
    q.bounds = {{p.x - w, p.y - w}, {2 * w, 2 * w}};
    const float corner = folder ? w * 0.45f : w;
    q.radii = {corner, corner, corner, corner};
    q.background = fill;
    sink.quad(q);
    if (folder && w > 3) {
      ui::draw::Quad inner;
      inner.bounds = {{p.x - 0.55f * w, p.y - 0.55f * w}, {1.1f * w, 1.1f * w}};
      const float r = 0.55f * w * 0.45f;
      inner.radii = {r, r, r, r};
      inner.background = slot(c, 1);
      sink.quad(inner);
    }
  }
  // Past a few hundred labels in sight they only cover one another (and shaping them holds the
  // frame): the largest nodes keep theirs, the hovered one and its neighbours first.
  const auto rank = [&](std::uint32_t i) {
    return (hovered == i ? 2e9f : hovered && near[i] ? 1e9f : 0.0f) + shape.radius[i];
  };
  if (named.size() > kMostLabels) {
    std::ranges::nth_element(named, named.begin() + kMostLabels, std::ranges::greater{}, rank);
    named.resize(kMostLabels);
  }
  // In that order too they take their places: a label that would cover one placed before it is
  // left out (its node shows it when hovered).
  std::ranges::stable_sort(named, std::ranges::greater{}, rank);
  for (const std::uint32_t i : named) {
    const auto& node = nodes[i];
    const ui::Point p = at[i];
    const float w = shape.radius[i] * zoom;
    const bool prominent = node.kind == GraphNodeKind::Group || node.kind == GraphNodeKind::Space;
    const bool highlighted = !hovering || hovered == i || (hovered && near[i]);
    const std::uint8_t ink = !highlighted ? 0 : prominent ? 1 : 2;
    spots.push_back({i, ink, {p.x, p.y + w + 3}, p.y - w - 3});
  }
}

// The labels at their spots, each line centred on its spot, shaped once for the drawing's shape.
void draw_labels(const GraphDrawing& drawing, const std::shared_ptr<const theme::ThemeColors>& colours,
                 const std::vector<LabelSpot>& spots, const Sink& sink, ui::App& app) {
  const GraphShape& shape = *drawing.shape;
  auto& labels = shape.labels;
  if (labels.colours != colours) labels = {colours, {}};
  labels.by_ink.resize(shape.visible.nodes.size());
  // Two labels drawn over each other can be read as neither: one that would reach into a label
  // already drawn (the spots come first to last in rank) goes over its node instead, and is left
  // out only when that place is taken too.
  std::vector<ui::Bounds> placed;
  placed.reserve(spots.size());
  for (const auto& spot : spots) {
    if (spot.node >= labels.by_ink.size()) continue;
    auto& layout = labels.by_ink[spot.node][spot.ink];
    if (!layout)
      layout = codebase_graph::label_layout(app, shape.visible.nodes[spot.node].label, 11, 500,
                                            slot(*colours, spot.ink == 0   ? 3
                                                           : spot.ink == 1 ? 9
                                                                           : 10));
    const auto free_at = [&](float top) -> std::optional<ui::Bounds> {
      const ui::Bounds box{{spot.at.x - layout->width / 2, top}, {layout->width, layout->line_height}};
      const ui::Bounds reach{{box.origin.x - 2, box.origin.y}, {box.size.width + 4, box.size.height}};
      if (std::ranges::any_of(placed, [&](const ui::Bounds& b) { return b.intersects(reach); })) return std::nullopt;
      return box;
    };
    auto found = free_at(spot.at.y);
    if (!found) found = free_at(spot.above - layout->line_height);
    if (!found) continue;
    const ui::Bounds box = *found;
    placed.push_back(box);
    sink.text(box.origin, layout);
  }
}

// Draws the graph and its labels into `sink`.
void draw_all(const GraphPaint& in, const GraphTransform& view, ui::Bounds bounds, float scale,
              const Sink& sink, ui::App& app) {
  std::vector<LabelSpot> spots;
  draw_graph(in, view, bounds, scale, sink, spots);
  draw_labels(*in.drawing, in.colours, spots, sink, app);
}

void paint_ops_to(ui::Window& window, const std::vector<ui::DrawOp>& ops) {
  for (const auto& op : ops) {
    if (const auto* q = std::get_if<ui::draw::Quad>(&op))
      window.paint_quad(*q);
    else if (const auto* t = std::get_if<ui::draw::Text>(&op))
      window.paint_text(t->origin, t->layout);
    else if (const auto* i = std::get_if<ui::draw::Image>(&op))
      window.paint_image(i->bounds, i->image, i->fit, i->radii, i->grayscale);
    else if (const auto* l = std::get_if<ui::draw::PathLine>(&op))
      window.paint_stroke(l->path, l->stroke, l->color);
    else if (const auto* f = std::get_if<ui::draw::PathFill>(&op))
      window.paint_path(f->path, f->fill);
  }
}

}  // namespace

GraphFit fit_graph(const std::vector<gl::NodeState>& positions, const std::vector<float>& radius, std::size_t n,
                   ui::Size canvas, ui::Size corner) {
  float min_x = -1, min_y = -1, max_x = 1, max_y = 1;
  if (n > 0) {
    min_x = min_y = INFINITY;
    max_x = max_y = -INFINITY;
    for (std::size_t i = 0; i < n; ++i) {
      const auto& s = positions[i];
      min_x = std::min(min_x, s.x - radius[i]);
      min_y = std::min(min_y, s.y - radius[i]);
      max_x = std::max(max_x, s.x + radius[i]);
      max_y = std::max(max_y, s.y + radius[i]);
    }
  }
  const ui::Point middle{(min_x + max_x) / 2, (min_y + max_y) / 2};
  // Fitted into the room of the canvas from (left, top) to its far corner: 80 px from the canvas's
  // edges, a smaller gap from the legend's.
  constexpr float kMargin = 80, kLegendGap = 24;
  const auto into = [&](float left, float top) {
    const float x0 = left > 0 ? left + kLegendGap : kMargin, y0 = top > 0 ? top + kLegendGap : kMargin;
    const float x1 = canvas.width - kMargin, y1 = canvas.height - kMargin;
    float scale = std::min((x1 - x0) / std::max(max_x - min_x, 1.0f), (y1 - y0) / std::max(max_y - min_y, 1.0f));
    // As far out as the wheel can go, so that a large graph lands whole in a narrow pane.
    scale = std::clamp(scale, 0.05f, 4.0f);
    return GraphFit{scale, middle, {(x0 + x1 - canvas.width) / 2, (y0 + y1 - canvas.height) / 2}, canvas};
  };
  const GraphFit whole = into(0, 0);
  if (corner.width <= 0 || corner.height <= 0) return whole;
  // A node is under the legend when it, a few px around it or its label (centred under it, about
  // as wide as the label of a short name) reaches in.
  constexpr float kAround = 8, kHalfLabel = 28;
  const auto clear = [&](const GraphFit& fit) {
    for (std::size_t i = 0; i < n; ++i) {
      const float x = (positions[i].x - middle.x) * fit.scale + canvas.width / 2 + fit.shift.x;
      const float y = (positions[i].y - middle.y) * fit.scale + canvas.height / 2 + fit.shift.y;
      const float r = radius[i] * fit.scale;
      if (x - std::max(r, kHalfLabel) - kAround < corner.width && y - r - kAround < corner.height) return false;
    }
    return true;
  };
  if (clear(whole)) return whole;
  const GraphFit beside = into(corner.width, 0), under = into(0, corner.height);
  return beside.scale >= under.scale ? beside : under;
}

void GraphPage::paint_graph(const GraphPaint& in, ui::Bounds bounds, ui::Window& window, ui::App& app) {
  const GraphDrawing& drawing = *in.drawing;
  const auto& nodes = drawing.shape->visible.nodes;
  const auto& positions = drawing.positions;
  const std::size_t n = std::min(nodes.size(), positions.size());
  auto& extent = *in.canvas.extent;
  if (extent && views::ui::fit_anew(extent->canvas, bounds.size, in.canvas.zoom != 1 || in.canvas.pan != ui::Point{}))
    extent.reset();
  if (!extent) {
    const GraphFit fitted = fit_graph(positions, drawing.shape->radius, n, bounds.size,
                                      legend_corner(in.legend_rows, window.rem_size()));
    // An empty graph is fitted again on the next paint; the first one with nodes decides.
    if (n > 0) extent = fitted;
    else {
      *in.canvas.fit = GraphTransform{{bounds.origin.x + bounds.size.width / 2, bounds.origin.y + bounds.size.height / 2},
                                      fitted.centre, fitted.scale};
      *in.canvas.applied = std::nullopt;
      return;
    }
  }
  const ui::Point centre{bounds.origin.x + bounds.size.width / 2 + extent->shift.x,
                         bounds.origin.y + bounds.size.height / 2 + extent->shift.y};
  const float zoom = std::clamp(extent->scale * in.canvas.zoom, 0.05f, 20.0f);
  *in.canvas.fit = GraphTransform{centre, extent->centre, extent->scale};
  const GraphTransform view{{centre.x + in.canvas.pan.x, centre.y + in.canvas.pan.y}, extent->centre, zoom};
  *in.canvas.applied = view;

  if (!in.moving || !in.picture) {
    const float scale = window.scale_factor();
    if (!in.rest) {
      if (in.picture) *in.picture = {};
      draw_all(in, view, bounds, scale, Sink{&window, nullptr}, app);
      return;
    }
    GraphRestFrame& rest = *in.rest;
    const auto drawn_for_now = [&] {
      return rest.drawing == in.drawing && rest.hovered == in.hovered && rest.colours == in.colours &&
             rest.camera == view && rest.canvas == bounds && rest.scale == scale;
    };
    if (!drawn_for_now() && in.aside && n >= kDrawnAside) {
      // Drawing this many nodes takes longer than a frame: another thread draws it, one drawing
      // at a time, while the frames show the last one made (or the gesture's picture, where the
      // camera moved since), asking for frames until it is in.
      GraphAside& aside = *in.aside;
      std::optional<GraphRestFrame> made;
      std::vector<LabelSpot> spots;
      {
        const std::lock_guard lock(aside.mutex);
        if (aside.made) {
          made = std::exchange(aside.made, std::nullopt);
          spots = std::move(aside.spots);
        }
      }
      if (made) {
        rest = std::move(*made);
        draw_labels(*rest.drawing, rest.colours, spots, Sink{nullptr, &rest.ops}, app);
      }
      if (!drawn_for_now()) {
        bool start = false;
        {
          const std::lock_guard lock(aside.mutex);
          start = !aside.running;
          aside.running = true;
        }
        if (start) {
          GraphPaint job;
          job.drawing = in.drawing;
          job.hovered = in.hovered;
          job.colours = in.colours;
          app.background_executor().submit([job = std::move(job), keep = in.aside, view, bounds, scale] {
            GraphRestFrame frame{{}, job.drawing, job.hovered, job.colours, view, bounds, scale};
            std::vector<LabelSpot> at;
            draw_graph(job, view, bounds, scale, Sink{nullptr, &frame.ops}, at);
            const std::lock_guard lock(keep->mutex);
            keep->made = std::move(frame);
            keep->spots = std::move(at);
            keep->running = false;
          });
        }
        window.refresh();
        if (in.picture) {
          const GraphPicture& picture = *in.picture;
          const auto at = picture.image && picture.canvas == bounds && picture.scale == scale
                              ? place_graph_picture(picture, view, bounds)
                              : std::nullopt;
          if (at) {
            window.scene_push_clip(bounds, {});
            window.paint_image(*at, picture.image, ui::ObjectFit::Fill, {}, false);
            window.scene_pop_clip();
            return;
          }
        }
        if (rest.canvas == bounds && rest.scale == scale) paint_ops_to(window, rest.ops);
        return;
      }
    } else if (!drawn_for_now()) {
      rest = GraphRestFrame{{}, in.drawing, in.hovered, in.colours, view, bounds, scale};
      draw_all(in, view, bounds, scale, Sink{nullptr, &rest.ops}, app);
    }
    // At rest the gesture's picture is let go once the graph is drawn for the camera; the next
    // gesture draws its own.
    if (in.picture) *in.picture = {};
    paint_ops_to(window, rest.ops);
    return;
  }
  // A gesture draws its own picture: the one kept at rest is let go.
  if (in.rest) *in.rest = {};
  GraphPicture& picture = *in.picture;
  const float scale = window.scale_factor();
  const bool same = picture.image && picture.drawing == in.drawing && picture.hovered == in.hovered &&
                    picture.colours == in.colours && picture.canvas == bounds && picture.scale == scale;
  auto at = same ? place_graph_picture(picture, view, bounds) : std::nullopt;
  if (!at) {
    // Drawn again for this transform, past the canvas on every side, on whole device pixels.
    const float reach = codebase_graph::links_picture_reach(bounds.size, scale), k = std::max(scale, 1e-3f);
    const float x0 = std::floor((bounds.left() - reach * bounds.size.width) * k) / k;
    const float y0 = std::floor((bounds.top() - reach * bounds.size.height) * k) / k;
    const float x1 = std::ceil((bounds.right() + reach * bounds.size.width) * k) / k;
    const float y1 = std::ceil((bounds.bottom() + reach * bounds.size.height) * k) / k;
    const ui::Bounds area{{x0, y0}, {x1 - x0, y1 - y0}};
    // On the page's own background: text drawn over clear pixels comes out thinner than on the page.
    std::vector<ui::DrawOp> ops;
    ui::draw::Quad ground;
    ground.bounds = area;
    ground.background = slot(*in.colours, 0);
    ops.push_back(ground);
    draw_all(in, view, area, scale, Sink{nullptr, &ops}, app);
    picture = GraphPicture{ui::rasterize_ops(ops, area, scale), area, view, in.drawing, in.hovered, in.colours, bounds, scale};
    at = area;
  }
  if (picture.image) {
    window.scene_push_clip(bounds, {});
    window.paint_image(*at, picture.image, ui::ObjectFit::Fill, {}, false);
    window.scene_pop_clip();
  }
}

std::optional<ui::Bounds> place_graph_picture(const GraphPicture& picture, const GraphTransform& now, ui::Bounds canvas) {
  if (!picture.image || !(picture.camera.scale > 0) || !(now.scale > 0) || picture.camera.centre != now.centre) return std::nullopt;
  const float r = now.scale / picture.camera.scale;
  if (!(r >= 0.5f && r <= 2)) return std::nullopt;
  // A window point s drawn under the old transform lands at origin' + r (s − origin).
  float x = now.origin.x + r * (picture.area.origin.x - picture.camera.origin.x);
  float y = now.origin.y + r * (picture.area.origin.y - picture.camera.origin.y);
  // Moved without a zoom, it moves by whole device pixels and is drawn as it was made.
  if (r == 1 && picture.scale > 0) {
    x = std::round(x * picture.scale) / picture.scale;
    y = std::round(y * picture.scale) / picture.scale;
  }
  const ui::Bounds at{{x, y}, {picture.area.size.width * r, picture.area.size.height * r}};
  constexpr float kSlack = 0.5f;
  if (at.left() > canvas.left() + kSlack || at.top() > canvas.top() + kSlack || at.right() < canvas.right() - kSlack ||
      at.bottom() < canvas.bottom() - kSlack)
    return std::nullopt;
  return at;
}

// ---- The page.

std::filesystem::path GraphPrefs::path() { return state::app_state_file("graph.json"); }

GraphPrefs GraphPrefs::load(const std::filesystem::path& path) {
  return state::store::load_or_default<GraphPrefs>(path);
}

core::Result<void> GraphPrefs::save(const std::filesystem::path& path) const {
  return state::store::save_record(path, *this);
}

std::filesystem::path resolve_graph_path() { return GraphPrefs::path(); }

std::vector<std::string> load_hidden_graph_kinds(const std::filesystem::path& path) {
  return GraphPrefs::load(path).hidden;
}

core::Result<void> save_graph_prefs(std::vector<std::string> hidden, const std::filesystem::path& path) {
  return GraphPrefs{std::move(hidden)}.save(path);
}

static_assert(kGraphKindWords.size() == kKinds.size());

HiddenKinds GraphPage::collect_hidden_kinds(const std::vector<std::string>& names) {
  HiddenKinds hidden{};
  for (std::size_t i = 0; i < hidden.size(); ++i)
    hidden[i] = std::ranges::find(names, kGraphKindWords[i]) != names.end();
  return hidden;
}

GraphPage::GraphPage(api::client::Client api, std::filesystem::path prefs_path, Cx& cx)
    : api_(std::move(api)), prefs_path_(std::move(prefs_path)) {
  if (!prefs_path_.empty()) hidden_ = collect_hidden_kinds(load_hidden_graph_kinds(prefs_path_));
  run_refresh_loop(cx);
}

void GraphPage::run_refresh_loop(Cx& cx) {
  refresh_ = tasks::spawn_view_task(
      cx, [api = api_, workspace = workspace_, workspaces = workspaces_](tasks::ViewTask<GraphPage> task) -> ui::Task<> {
        const std::vector<state::changes::ChangeTopic> topics{state::changes::ChangeTopic::documents};
        for (;;) {
          auto job = task.background([api, workspace, workspaces] { return fetch_graph(api, workspace, workspaces); });
          auto answer = co_await job;
          // A failed fetch keeps what is shown (else says why) and tries again at the next change.
          const bool alive = answer ? task.update([&](GraphPage& p, Cx& pcx) { p.apply_loaded_graph(std::move(*answer), pcx); })
                                    : task.update([&](GraphPage& p, Cx& pcx) {
                                        if (p.graph_) return;
                                        p.load_failure_ = answer.error().message();
                                        pcx.notify();
                                      });
          if (!alive) co_return;
          co_await state::changes::wait_for_change(std::chrono::seconds(60), topics);
        }
      });
}

void GraphPage::set_scope(std::optional<std::string> workspace, std::optional<std::vector<std::string>> workspaces, Cx& cx) {
  if (workspace == workspace_ && workspaces == workspaces_) return;
  workspace_ = std::move(workspace);
  workspaces_ = std::move(workspaces);
  run_refresh_loop(cx);
}

void GraphPage::retry_load(Cx& cx) {
  load_failure_.reset();
  run_refresh_loop(cx);
  cx.notify();
}

void GraphPage::apply_loaded_graph(WorkspaceGraph graph, Cx& cx) {
  if (load_failure_) {
    load_failure_.reset();
    cx.notify();
  }
  if (graph_ && *graph_ == graph) return;
  auto shared = std::make_shared<const WorkspaceGraph>(std::move(graph));
  if (shared->nodes.size() > kNodesPlacedAtOnce) {
    place_in_background(std::move(shared), cx);
    return;
  }
  placing_.reset();
  place_ = {};
  graph_ = std::move(shared);
  count_kinds();
  rebuild_layout(cx);
  cx.notify();
}

void GraphPage::place_in_background(std::shared_ptr<const WorkspaceGraph> graph, Cx& cx) {
  // Choosing the shown part of a hundred thousand nodes, their first places and what the paint
  // step draws them from takes longer than a frame: another thread does it, from the graph and
  // the places the nodes hold now, while what is shown stays (or the page says the graph is
  // coming). A newer graph or filter starts another run.
  const std::uint64_t placing = ++placing_serial_;
  placing_ = placing;
  std::optional<gl::GraphLayout> previous;
  if (layout_) {
    previous.emplace();
    previous->ids = layout_->ids;
    previous->nodes = layout_->nodes;
    previous->alpha = layout_->alpha;
  }
  // A filter changed while the last run was out starts this one from inside that run's last step:
  // its task is kept until then rather than ended under it.
  place_before_ = std::move(place_);
  place_ = tasks::start_view_task(
      cx,
      [graph = std::move(graph), hidden = hidden_, previous = std::move(previous)]() mutable {
        auto made = std::make_shared<Placed>();
        made->visible = visible_graph(*graph, hidden);
        std::vector<gl::EdgeEnds> ends;
        GraphPage::collect_edge_ends(made->visible.edges, ends);
        made->next = gl::GraphLayout::make(GraphPage::collect_node_ids(made->visible.nodes), ends,
                                           previous ? &*previous : nullptr);
        made->shape = std::make_shared<const GraphShape>(made->visible);
        made->graph = std::move(graph);
        made->hidden = hidden;
        return made;
      },
      [placing](GraphPage& p, std::shared_ptr<Placed> made, Cx& pcx) {
        if (p.placing_ != placing) return;
        p.placing_.reset();
        const bool same_graph = p.graph_ == made->graph;
        p.graph_ = std::move(made->graph);
        if (!same_graph) p.count_kinds();
        // A kind shown or hidden meanwhile chooses the shown part again.
        if (p.hidden_ != made->hidden) p.rebuild_layout(pcx);
        else p.place_layout(std::move(made->visible), std::move(made->next), pcx, std::move(made->shape));
        pcx.notify();
      });
}

void GraphPage::count_kinds() {
  kind_counts_ = {};
  for (const auto& node : graph_->nodes)
    if (const auto k = kind_index(node.kind)) ++kind_counts_[*k];
}

namespace {

// How often the page takes the positions the simulation has reached.
constexpr std::chrono::milliseconds kSettleSlice{50};

// Where the simulation has got to, handed from the background to the page: the positions and
// alpha of the last slice not taken yet, and whether that is rest. The page's task going (a newer
// rebuild, the page closed) stops the simulation at its next slice.
struct SettleShare {
  std::mutex mutex;
  std::optional<std::vector<gl::NodeState>> nodes;
  float alpha = 0;
  bool at_rest = false;
  std::atomic<bool> dropped{false};
};

// Tells the simulation to stop when the task that follows it goes.
struct DropOnExit {
  std::shared_ptr<SettleShare> share;
  ~DropOnExit() { share->dropped = true; }
};

}  // namespace

std::vector<records::WorkspaceGraphNode> GraphPage::collect_visible_nodes(std::span<const records::WorkspaceGraphNode> nodes,
                                                                          const HiddenKinds& hidden) {
  return records::WorkspaceGraph::select_shown_nodes(nodes, hidden);
}

bool GraphPage::edge_has_both_ends(const records::WorkspaceGraphEdge& edge, const std::unordered_set<std::string_view>& shown) {
  return shown.contains(edge.source) && shown.contains(edge.target);
}

std::vector<records::WorkspaceGraphEdge> GraphPage::collect_visible_edges(std::span<const records::WorkspaceGraphEdge> edges,
                                                                          const std::unordered_set<std::string_view>& shown) {
  return records::WorkspaceGraph::select_shown_edges(edges, shown);
}

std::vector<std::string> GraphPage::collect_node_ids(std::span<const records::WorkspaceGraphNode> nodes) {
  std::vector<std::string> ids;
  ids.reserve(nodes.size());
  for (const auto& node : nodes) ids.push_back(node.id);
  return ids;
}

void GraphPage::collect_edge_ends(std::span<const records::WorkspaceGraphEdge> edges, std::vector<gl::EdgeEnds>& out) {
  out.reserve(out.size() + edges.size());
  for (const auto& edge : edges) out.emplace_back(edge.source, edge.target);
}

void GraphPage::rebuild_layout(Cx& cx) {
  if (!graph_) return;
  if (graph_->nodes.size() > kNodesPlacedAtOnce) {
    place_in_background(graph_, cx);
    return;
  }
  auto visible = visible_graph(*graph_, hidden_);
  std::vector<gl::EdgeEnds> ends;
  collect_edge_ends(visible.edges, ends);
  auto next = gl::GraphLayout::make(collect_node_ids(visible.nodes), ends, layout_ ? &*layout_ : nullptr);
  place_layout(std::move(visible), std::move(next), cx);
}

void GraphPage::place_layout(WorkspaceGraph visible, gl::GraphLayout next, Cx& cx, std::shared_ptr<const GraphShape> shape) {
  const bool first = !layout_;
  const std::uint64_t generation = ++generation_;
  visible_ = std::move(visible);
  shape_ = std::move(shape);
  drawing_.reset();
  if (next.at_rest()) {
    // Nothing new to place: the remaining nodes stay where they are, at once.
    next.settle();
    layout_ = std::move(next);
    settle_ = {};
    settling_ = false;
    cx.notify();
    return;
  }
  // The simulation runs on the background executor, the page taking the positions it has reached
  // every slice and drawing them, so a large graph is seen spreading out instead of a blank
  // canvas; neither waits for the other. The page keeps the ids; the simulation works on the rest.
  auto work = std::make_shared<gl::GraphLayout>();
  work->nodes = next.nodes;
  work->links = next.links;
  work->pinned = next.pinned;
  work->alpha = next.alpha;
  layout_ = std::move(next);
  settling_ = true;
  refit_while_settling_ = first || refit_while_settling_;
  auto share = std::make_shared<SettleShare>();
  settle_ = tasks::spawn_view_task(
      cx, [ticket = tasks::InFlight(), generation, share, work](tasks::ViewTask<GraphPage> task) mutable -> ui::Task<> {
        const DropOnExit drop{share};
        auto job = task.background([share, work] {
          for (;;) {
            const bool rest = work->advance(kSettleSlice);
            std::lock_guard lock(share->mutex);
            share->nodes = work->nodes;
            share->alpha = work->alpha;
            share->at_rest = rest;
            if (rest || share->dropped) return rest;
          }
        });
        for (;;) {
          auto wait = task.timer(kSettleSlice);
          co_await wait;
          std::optional<std::vector<gl::NodeState>> nodes;
          float alpha = 0;
          bool rest = false;
          {
            std::lock_guard lock(share->mutex);
            nodes = std::exchange(share->nodes, std::nullopt);
            alpha = share->alpha;
            rest = share->at_rest;
          }
          if (!nodes) continue;
          const bool applied = task.update([&](GraphPage& p, Cx& pcx) {
            if (generation != p.generation_ || !p.layout_) return;
            p.layout_->nodes = std::move(*nodes);
            p.layout_->alpha = alpha;
            if (rest) {
              std::ranges::fill(p.layout_->pinned, std::uint8_t{0});
              p.settling_ = false;
            }
            p.drawing_.reset();
            // While the camera has not been moved, the first layout is fitted anew as it spreads.
            if (p.refit_while_settling_) {
              if (p.canvas_.zoom == 1 && p.canvas_.pan == ui::Point{}) *p.canvas_.extent = std::nullopt;
              if (rest) p.refit_while_settling_ = false;
            }
            pcx.notify();
          });
          if (!applied || rest) break;
        }
        ticket.end();
      });
  cx.notify();
}

std::vector<std::string> collect_hidden_kind_names(const std::set<GraphNodeKind>& hidden) {
  static constexpr std::pair<GraphNodeKind, std::string_view> kStored[] = {{GraphNodeKind::Document, "document"},
                                                                           {GraphNodeKind::Folder, "folder"},
                                                                           {GraphNodeKind::Group, "group"},
                                                                           {GraphNodeKind::Space, "space"}};
  std::vector<std::string> out;
  for (const auto& [kind, name] : kStored)
    if (hidden.contains(kind)) out.emplace_back(name);
  return out;
}

void GraphPage::toggle_hidden_kind(GraphNodeKind kind, Cx& cx) {
  const auto k = kind_index(kind);
  if (!k) return;
  hidden_[*k] = !hidden_[*k];
  // Every hidden kind is written, in kind order, so that the next page starts with the same
  // filter; issues come last in that order, after the four kinds of the shared name list. A
  // failed write keeps the filter for the life of the page.
  if (!prefs_path_.empty()) {
    std::set<GraphNodeKind> hidden;
    for (std::size_t i = 0; i < kKinds.size(); ++i)
      if (hidden_[i]) hidden.insert(kKinds[i]);
    auto names = collect_hidden_kind_names(hidden);
    if (hidden.contains(GraphNodeKind::Issue)) names.emplace_back("issue");
    (void)save_graph_prefs(std::move(names), prefs_path_);
  }
  hovered_.reset();
  rebuild_layout(cx);
  cx.notify();
}

void GraphPage::open_hovered_node(Cx& cx) {
  if (canvas_.moved) {
    canvas_.moved = false;
    return;
  }
  if (!hovered_ || !visible_) return;
  const auto& nodes = visible_->nodes;
  const auto it = std::ranges::find_if(nodes, [&](const auto& n) { return n.id == *hovered_; });
  if (it == nodes.end()) return;
  switch (it->kind) {
    case GraphNodeKind::Document: ui::emit_open_document_page(it->id, cx); return;
    case GraphNodeKind::Space: cx.emit(PageEvent{page_event::Open{page_location::Space{it->id}}}); return;
    case GraphNodeKind::Issue: ui::emit_open_issue_page(it->id, cx); return;
    case GraphNodeKind::Folder:
    case GraphNodeKind::Group: {
      const auto i = static_cast<std::size_t>(it - nodes.begin());
      if (!layout_ || i >= layout_->nodes.size()) return;
      if (canvas_.focus_on({layout_->nodes[i].x, layout_->nodes[i].y})) cx.notify();
      return;
    }
    case GraphNodeKind::Unknown: return;
  }
}

void GraphPage::hover_at(ui::Point m, Cx& cx) {
  if (!visible_ || !layout_ || !*canvas_.applied) return;
  const auto& t = **canvas_.applied;
  std::optional<std::string> hit;
  const std::size_t n = std::min(visible_->nodes.size(), layout_->nodes.size());
  for (std::size_t i = 0; i < n; ++i) {
    const float r = node_radius(visible_->nodes[i]) * t.scale + 3;
    const ui::Point q = screen_of(t, layout_->nodes[i].x, layout_->nodes[i].y);
    const float dx = m.x - q.x, dy = m.y - q.y;
    if (dx * dx + dy * dy <= r * r) {
      hit = visible_->nodes[i].id;
      break;
    }
  }
  if (hit == hovered_) return;
  hovered_ = std::move(hit);
  cx.notify();
}

void GraphPage::begin_pan(ui::Point press, Cx&) {
  canvas_.dragging = true;
  canvas_.drag_start = press;
  canvas_.pan_at_drag_start = canvas_.pan;
  canvas_.moved = false;
}

void GraphPage::end_pan(Cx& cx) {
  canvas_.dragging = false;
  cx.notify();
}

void GraphPage::end_pan_outside(Cx&) { canvas_.dragging = false; }

void GraphPage::handle_mouse_move(const ui::MouseMoveEvent& e, Cx& cx) {
  if (canvas_.dragging) {
    if (e.pressed_button == ui::MouseButton::Left) {
      const float dx = e.position.x - canvas_.drag_start.x, dy = e.position.y - canvas_.drag_start.y;
      if (!canvas_.moved && std::hypot(dx, dy) <= 4) return;
      canvas_.moved = true;
      canvas_.pan = {canvas_.pan_at_drag_start.x + dx, canvas_.pan_at_drag_start.y + dy};
      hovered_.reset();
      cx.notify();
      return;
    }
    canvas_.dragging = false;
  }
  hover_at(e.position, cx);
}

void GraphPage::zoom_at_cursor(const ui::ScrollWheelEvent& e, Cx& cx) {
  if (!*canvas_.fit || !*canvas_.applied) return;
  const auto& fit = **canvas_.fit;
  const auto& applied = **canvas_.applied;
  const float k = e.delta.unit == ui::ScrollDelta::Unit::Lines ? 0.2f : 0.002f;
  const float factor = std::pow(2.0f, k * e.delta.delta.y);
  const float s = std::clamp(applied.scale * factor, 0.05f, 20.0f);
  canvas_.zoom = s / fit.scale;
  const ui::Point m = e.position;
  const float ratio = s / applied.scale;
  canvas_.pan = {m.x - ratio * (m.x - applied.origin.x) - fit.origin.x, m.y - ratio * (m.y - applied.origin.y) - fit.origin.y};
  // The graph moves as one picture while the wheel turns, and is drawn anew once it rests.
  zooming_ = true;
  zoom_rest_ = tasks::spawn_view_task(cx, [](tasks::ViewTask<GraphPage> task) -> ui::Task<> {
    co_await task.timer(std::chrono::milliseconds(200));
    (void)task.update([](GraphPage& p, Cx& pcx) {
      p.zooming_ = false;
      pcx.notify();
    });
  });
  cx.notify();
}

namespace {

// The legend's box: its inset from the canvas's corner and its padding (rem), its width and a row's
// height (px).
constexpr float kLegendInset = 0.75f, kLegendPadding = 0.25f, kLegendWidth = 156, kLegendRow = 24;

}  // namespace

ui::Size legend_corner(std::size_t rows, float rem) {
  if (rows == 0) return {};
  // Its 1 px border on each side.
  return {kLegendInset * rem + kLegendWidth,
          kLegendInset * rem + 2 * (kLegendPadding * rem + 1) + kLegendRow * static_cast<float>(rows)};
}

std::optional<ui::AnyElement> GraphPage::render_legend_chip(GraphNodeKind kind, std::size_t count, bool hidden,
                                                            ui::Context<GraphPage>& cx) {
  if (count == 0) return std::nullopt;
  const ui::Look look(cx.app());
  const auto& c = look.c();
  auto dot = ui::div().w(ui::px(8)).h(ui::px(8)).flex_none().rounded(ui::px(9999));
  dot = hidden ? std::move(dot).border_1().border_color(slot(c, 12)) : std::move(dot).bg(slot(c, kind_swatch(kind)));
  return ui::AnyElement(
      ui::div()
          .id("legend-" + std::string(kind_label(kind)))
          .h(ui::px(kLegendRow))
          .px(ui::rems(0.5f))
          .gap(ui::rems(0.5f))
          .flex_row()
          .items_center()
          .rounded(ui::px(6))
          .cursor_pointer()
          .hover(ui::HoverStyle().bg(slot(c, 6)))
          .text_size(look.px(12))
          .text_color(slot(c, hidden ? 12 : 10))
          .on_click(cx.listener([kind](GraphPage& p, const ui::ClickEvent&, ui::Window&, ui::Context<GraphPage>& pcx) {
            p.toggle_hidden_kind(kind, pcx);
          }))
          .child(std::move(dot))
          .child(std::string(kind_label(kind)))
          .child(ui::div().text_color(slot(c, 12)).child(std::to_string(count))));
}

void GraphPage::emit_open_graph(Cx& cx) { cx.emit(PageEvent{page_event::Open{page_location::Graph{}}}); }

ui::AnyElement GraphPage::render_legend(Cx& cx) {
  const ui::Look look(cx.app());
  const auto& c = look.c();
  auto legend = ui::div()
                    .id("graph-legend")
                    .absolute()
                    .top(ui::rems(kLegendInset))
                    .left(ui::rems(kLegendInset))
                    .w(ui::px(kLegendWidth))
                    .p(ui::rems(kLegendPadding))
                    .flex_col()
                    .rounded(ui::px(8))
                    .border_1()
                    .border_color(slot(c, 2))
                    .bg(slot(c, 1))
                    .on_mouse_down(ui::MouseButton::Left, [](const ui::MouseDownEvent&, ui::Window& w, ui::App&) { w.stop_propagation(); });
  for (std::size_t k = 0; k < kKinds.size(); ++k)
    if (auto chip = render_legend_chip(kKinds[k], kind_counts_[k], hidden_[k], cx)) legend = std::move(legend).child(std::move(*chip));
  return legend;
}

ui::AnyElement GraphPage::render(ui::Window&, Cx& cx) {
  auto& app = cx.app();
  const ui::Look look(app);
  const auto& c = look.c();
  auto weak = cx.weak_view();
  ui::BreadcrumbItem title{"Graph",
                      [weak](ui::Window&, ui::App& a) {
                        (void)weak.update(a, [](GraphPage& p, Cx& pcx) { p.emit_open_graph(pcx); });
                      },
                      // It stands for the page: it drags as it, and a middle click opens it in a new tab.
                      page_location::Graph{}};
  ui::AnyElement subtitle = ui::div();
  if (graph_) {
    const auto docs = std::ranges::count_if(graph_->nodes, [](const auto& n) { return n.kind == GraphNodeKind::Document; });
    const auto links = graph_->edges.size();
    subtitle = ui::div().id("graph-subtitle").text_size(look.px(12)).text_color(slot(c, 11)).child(
        std::to_string(docs) + " document" + (docs == 1 ? "" : "s") + " \u00b7 " + std::to_string(links) + " link" +
        (links == 1 ? "" : "s"));
  }
  ui::Cursor cursor = ui::Cursor::OpenHand;
  if (canvas_.dragging && canvas_.moved) cursor = ui::Cursor::ClosedHand;
  else if (hovered_) cursor = ui::Cursor::PointingHand;
  auto body = ui::div()
                  .id("graph")
                  .relative()
                  .flex_1()
                  .min_h(ui::px(0))
                  .overflow_hidden()
                  .cursor(cursor)
                  .on_mouse_move(cx.listener([](GraphPage& p, const ui::MouseMoveEvent& e, ui::Window&, Cx& pcx) { p.handle_mouse_move(e, pcx); }))
                  .on_mouse_down(ui::MouseButton::Left, cx.listener([](GraphPage& p, const ui::MouseDownEvent& e, ui::Window&, Cx& pcx) {
                                   p.begin_pan(e.position, pcx);
                                 }))
                  .on_mouse_up(ui::MouseButton::Left, cx.listener([](GraphPage& p, const ui::MouseUpEvent&, ui::Window&, Cx& pcx) {
                                 p.end_pan(pcx);
                               }))
                  .on_mouse_up_out(ui::MouseButton::Left, cx.listener([](GraphPage& p, const ui::MouseUpEvent&, ui::Window&, Cx& pcx) {
                                     p.end_pan_outside(pcx);
                                   }))
                  .on_scroll_wheel(cx.listener([](GraphPage& p, const ui::ScrollWheelEvent& e, ui::Window&, Cx& pcx) { p.zoom_at_cursor(e, pcx); }))
                  .on_click(cx.listener([](GraphPage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) { p.open_hovered_node(pcx); }));
  if (visible_ && layout_) {
    if (!shape_) shape_ = std::make_shared<const GraphShape>(*visible_);
    if (!drawing_) drawing_ = std::make_shared<const GraphDrawing>(shape_, layout_->nodes);
    // The legend stands over the graph only while it has kinds to list (below).
    const auto listed = [](std::size_t k) { return k > 0; };
    const std::size_t legend_rows = graph_ ? static_cast<std::size_t>(std::ranges::count_if(kind_counts_, listed)) : 0;
    GraphPaint in{drawing_, hovered_, canvas_, look.colors, moving(), picture_, rest_, aside_, legend_rows};
    body = std::move(body).child(ui::canvas([in = std::move(in)](ui::Bounds b, ui::Window& w, ui::App& a) { paint_graph(in, b, w, a); })
                                     .absolute()
                                     .size_full());
  }
  if (graph_) {
    // A graph with no nodes has no kinds to list: no empty box over its empty state.
    if (std::ranges::any_of(kind_counts_, [](std::size_t n) { return n > 0; })) body = std::move(body).child(render_legend(cx));
    const bool any_document = std::ranges::any_of(graph_->nodes, [](const auto& n) { return n.kind == GraphNodeKind::Document; });
    auto new_document = [](GraphPage&, const ui::ClickEvent&, ui::Window&, Cx& pcx) { views::emit_new_document_request(pcx); };
    if (!any_document && graph_->nodes.empty()) {
      std::vector<ui::AnyElement> actions;
      actions.push_back(ui::render_button(app, "graph-empty-new-document", "plus", "New document", ui::ButtonStyle::Accent)
                            .on_click(cx.listener(new_document)));
      body = std::move(body).child(
          ui::div().absolute().size_full().flex_col().items_center().justify_center().child(ui::render_empty_state(
              app, "graph", "No documents yet",
              {"Documents, their folders and the groups, spaces and issues they link show up here, connected."},
              std::move(actions))));
    } else if (!any_document) {
      body = std::move(body).child(
          ui::div().absolute().left(ui::px(0)).right(ui::px(0)).bottom(ui::rems(1)).flex_row().justify_center().child(
              ui::div()
                  .id("graph-empty-card")
                  .flex_row()
                  .items_center()
                  .gap(ui::rems(0.75f))
                  .p(ui::px(6))
                  .pl(ui::rems(0.75f))
                  .rounded(ui::px(8))
                  .border_1()
                  .border_color(slot(c, 2))
                  .bg(slot(c, 1))
                  .shadow_sm()
                  .on_mouse_down(ui::MouseButton::Left, [](const ui::MouseDownEvent&, ui::Window& w, ui::App&) { w.stop_propagation(); })
                  .child(ui::div().text_size(look.px(12)).text_color(slot(c, 11)).child("No documents yet."))
                  .child(ui::div()
                             .id("graph-new-document")
                             .h(ui::px(28))
                             .px(ui::px(10))
                             .flex_row()
                             .items_center()
                             .rounded(ui::px(8))
                             .cursor_pointer()
                             .bg(slot(c, 13))
                             .text_color(slot(c, 15))
                             .font_weight(500)
                             .text_size(look.px(12))
                             .on_click(cx.listener(new_document))
                             .child("New document"))));
    }
  }
  if (!graph_) {
    // Until the first answer: that it is on its way, or why it did not come and a way to ask again.
    auto centred = ui::div().absolute().size_full().flex_col().items_center().justify_center();
    if (load_failure_) {
      // Near the top, as every page that could not load says it.
      body = std::move(body).child(ui::div().absolute().top(ui::px(0)).left(ui::px(0)).w_full().child(
          ui::render_failed_note(app, *load_failure_,
                                     cx.listener([](GraphPage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
                                       p.retry_load(pcx);
                                     }),
                                     "load-failed", "load-failed-retry")));
    } else {
      body = std::move(body).child(std::move(centred).child(
          ui::div().id("graph-loading").text_size(look.px(13)).text_color(slot(c, 11)).child("Loading the graph\u2026")));
    }
  }
  std::vector<ui::BreadcrumbItem> crumbs;
  crumbs.push_back(std::move(title));
  return ui::div()
      .id("graph-page")
      .size_full()
      .flex_col()
      .bg(slot(c, 0))
      .child(ui::render_page_header(app, std::move(crumbs), std::move(subtitle), ui::AnyElement()))
      .child(std::move(body));
}

std::optional<ui::AnyView> build_graph_page(const PageRequest& request, ui::App& app) {
  if (!std::holds_alternative<page_location::Graph>(request.location)) return std::nullopt;
  return ui::AnyView(app.new_view<GraphPage>(
      [&](auto& cx) { return GraphPage(host_api(app), resolve_graph_path(), cx); }));
}

}  // namespace views::pages::graph

std::vector<records::WorkspaceGraphNode> records::WorkspaceGraph::select_shown_nodes(
    std::span<const WorkspaceGraphNode> nodes, const std::array<bool, 5>& hidden) {
  static_assert(std::tuple_size_v<views::pages::graph::HiddenKinds> == 5);
  std::vector<WorkspaceGraphNode> out;
  for (const auto& node : nodes) {
    const auto k = views::pages::graph::kind_index(node.kind);
    if (!k || hidden[*k]) continue;
    out.push_back(node);
  }
  return out;
}

std::vector<records::WorkspaceGraphEdge> records::WorkspaceGraph::select_shown_edges(
    std::span<const WorkspaceGraphEdge> edges, const std::unordered_set<std::string_view>& shown) {
  std::vector<WorkspaceGraphEdge> out;
  for (const auto& edge : edges)
    if (views::pages::graph::GraphPage::edge_has_both_ends(edge, shown)) out.push_back(edge);
  return out;
}
