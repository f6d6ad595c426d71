#include "views/codebase_graph/graph_paint.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <thread>

#include "core/strings.hpp"
#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "ui/raster.hpp"
#include "views/common/canvas_fit.hpp"

namespace views::codebase_graph {

namespace cl = state::codebase_layout;
using records::CodebaseGraphMode;
using records::CodebaseGraphPaint;

namespace {

constexpr std::size_t AGENT_SWATCH_COLOURS[] = {13, 57, 59, 60, 61, 56, 26, 22};
// From this many tiles the treemap's picture is laid on another thread.
constexpr std::size_t kTilesAside = 2000;
// From this many files the treemap's tiles are laid out on another thread.
constexpr std::size_t kTreemapLaidAside = 20'000;
// From this many links a graph's links are laid into their picture on another thread.
constexpr std::size_t kLinksAside = 1000;
// A tile picture's rows are laid in bands at once from this many rows times boxes (a few hundred
// boxes over a canvas's height; below, starting the threads costs more than they save).
constexpr std::size_t kRowBoxesOnThreads = 100'000;

std::size_t char_count(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char ch : s) n += (ch & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

ui::draw::Quad rounded(ui::Bounds b, float radius, ui::Hsla fill) {
  ui::draw::Quad q;
  q.bounds = b;
  q.radii = {radius, radius, radius, radius};
  q.background = fill;
  return q;
}

void paint_dot(ui::Window& w, float x, float y, ui::Hsla fill, ui::Hsla ring) {
  auto q = rounded({{x, y}, {7, 7}}, 3.5f, fill);
  q.border_widths = {1.5f, 1.5f, 1.5f, 1.5f};
  q.border_color = ring;
  w.paint_quad(q);
}

ui::Point to_screen(ui::Bounds b, const GraphCamera& t, double x, double y) {
  return graph_paint::graph_point(b.origin, t, x, y);
}

using Ink = ui::OpSink;

// Links as hairlines. The platform's painter draws a line at most one device pixel wide straight
// into the pixels; a wider one it outlines and fills as a polygon, which for a long curve costs
// hundreds of times more, and a graph holds thousands of links: one frame took a second. So a link
// of width w is drawn as round(w × scale) hairlines one device pixel apart, side by side, and the
// links of one colour are one path. A link wholly outside the canvas is left out.
class Hairlines {
 public:
  // Graph points go through `camera` onto the window at `origin`.
  Hairlines(ui::Bounds canvas, float scale, ui::Point origin, const GraphCamera& camera)
      : canvas_(canvas), scale_(std::max(scale, 1.f)), origin_(origin), camera_(camera) {}

  void add_quad(graph_paint::GraphPoint a, graph_paint::GraphPoint c, graph_paint::GraphPoint b, float width, ui::Hsla colour,
                bool dashed = false) {
    add(a, c, c, b, width, colour, dashed, false);
  }
  void add_cubic(graph_paint::GraphPoint a, graph_paint::GraphPoint c1, graph_paint::GraphPoint c2, graph_paint::GraphPoint b,
                 float width, ui::Hsla colour, bool dashed = false) {
    add(a, c1, c2, b, width, colour, dashed, true);
  }
  void paint(const Ink& ink) {
    // A hair a whisker under one device pixel, so that rounding never tips it over.
    const float hair = 0.999f / scale_;
    for (auto& batch : batches_) {
      std::vector<float> dash;
      if (batch.dashed) dash = {4, 3};
      ink.stroke(std::move(batch.path), ui::PathStroke{hair, std::move(dash)}, batch.colour);
    }
    batches_.clear();
  }

 private:
  struct Batch {
    ui::Hsla colour;
    bool dashed = false;
    ui::Path path;
  };
  void add(graph_paint::GraphPoint ga, graph_paint::GraphPoint gc1, graph_paint::GraphPoint gc2, graph_paint::GraphPoint gb,
           float width, ui::Hsla colour, bool dashed, bool cubic) {
    auto on_window = [&](graph_paint::GraphPoint p) { return graph_paint::graph_point(origin_, camera_, p.x, p.y); };
    const ui::Point a = on_window(ga), c1 = on_window(gc1), c2 = on_window(gc2), b = on_window(gb);
    const int hairs = std::max(1, static_cast<int>(std::lround(width * scale_)));
    const float spread = static_cast<float>(hairs - 1) / (2 * scale_) + 1;
    // A curve lies within the hull of its points.
    const float l = std::min({a.x, c1.x, c2.x, b.x}) - spread, r = std::max({a.x, c1.x, c2.x, b.x}) + spread;
    const float t = std::min({a.y, c1.y, c2.y, b.y}) - spread, btm = std::max({a.y, c1.y, c2.y, b.y}) + spread;
    if (r < canvas_.left() || l > canvas_.right() || btm < canvas_.top() || t > canvas_.bottom()) return;
    // Alphas a 256th apart look the same: one path for them.
    colour.a = std::round(colour.a * 256) / 256;
    auto it = std::ranges::find_if(batches_, [&](const Batch& x) { return x.colour == colour && x.dashed == dashed; });
    if (it == batches_.end()) it = batches_.insert(batches_.end(), Batch{colour, dashed, {}});
    float nx = -(b.y - a.y), ny = b.x - a.x;
    const float len = std::hypot(nx, ny);
    if (len > 0) nx /= len, ny /= len;
    else nx = 0, ny = 1;
    // Each hair is the link again with the origin moved across the line.
    for (int k = 0; k < hairs; ++k) {
      const float d = (static_cast<float>(k) - static_cast<float>(hairs - 1) / 2) / scale_;
      const ui::Point o = origin_ + ui::Point{nx * d, ny * d};
      if (cubic) graph_paint::cubic_edge(it->path, o, camera_, ga, gc1, gc2, gb);
      else graph_paint::quadratic_edge(it->path, o, camera_, ga, gc1, gb);
    }
  }

  ui::Bounds canvas_;
  float scale_;
  ui::Point origin_;
  GraphCamera camera_;
  std::vector<Batch> batches_;
};

// Fills the arrowheads gathered, one fill per colour, and empties the gathering.
void paint_arrowheads(ArrowHeads& heads, const Ink& ink) {
  for (auto& [colour, path] : heads.fills) ink.fill(std::move(path), colour);
  heads.fills.clear();
}

// How a ring's outline is built: the 96-step outline of a group, or, for the border of every disc
// (dozens of them, painted anew each frame of a pan or zoom), four cubic quarter arcs: 96 steps
// there made those frames a sixth slower (the codebase graph pan and zoom benchmarks).
enum class RingOutline { Steps, Arcs };

void add_arc_circle(ui::Path& path, ui::Point centre, float r) {
  constexpr float kArc = 0.5522847f;  // a quarter circle as one cubic
  const float x = centre.x, y = centre.y, q = r * kArc;
  path.move_to({x + r, y})
      .cubic_to({x + r, y + q}, {x + q, y + r}, {x, y + r})
      .cubic_to({x - q, y + r}, {x - r, y + q}, {x - r, y})
      .cubic_to({x - r, y - q}, {x - q, y - r}, {x, y - r})
      .cubic_to({x + q, y - r}, {x + r, y - q}, {x + r, y});
}

// A ring of `width` pixels centred on `radius`, as concentric hairlines (see Hairlines).
void paint_hair_ring(const Ink& ink, float device_scale, ui::Point centre, float radius, float width, ui::Hsla colour,
                     RingOutline outline, bool dashed = false) {
  const float scale = std::max(device_scale, 1.f);
  const int hairs = std::max(1, static_cast<int>(std::lround(width * scale)));
  ui::Path path;
  for (int k = 0; k < hairs; ++k) {
    const float r = radius + (static_cast<float>(k) - static_cast<float>(hairs - 1) / 2) / scale;
    if (r <= 0) continue;
    if (outline == RingOutline::Steps) graph_paint::circle_path(path, centre, r);
    else add_arc_circle(path, centre, r);
  }
  if (path.empty()) return;
  std::vector<float> dash;
  if (dashed) dash = {4, 3};
  ink.stroke(std::move(path), ui::PathStroke{0.999f / scale, std::move(dash)}, colour);
}

// Which units share a link with `focus`, one flag per unit.
std::vector<char> neighbours_of(const std::vector<cl::UnitEdge>& edges, std::size_t units, std::optional<std::size_t> focus) {
  std::vector<char> out(units, 0);
  if (!focus) return out;
  for (const auto& e : edges) {
    if (e.from == *focus && e.to < units) out[e.to] = 1;
    if (e.to == *focus && e.from < units) out[e.from] = 1;
  }
  return out;
}

// The neighbours of the focus from `marks` when they were worked out for the same layout and
// focus (kept there anew otherwise); without marks, worked out for this frame alone.
const std::vector<char>& neighbours_kept(const std::shared_ptr<UnitMarks>& marks, const std::shared_ptr<const void>& layout,
                                         const std::vector<cl::UnitEdge>& edges, std::size_t units,
                                         std::optional<std::size_t> focus, std::vector<char>& own) {
  if (!marks || !layout) return own = neighbours_of(edges, units, focus);
  // By owner: a layout made after this one was dropped may sit at its address.
  const bool same = same_owner(marks->layout, layout);
  if (!same) {
    *marks = UnitMarks{};
    marks->layout = layout;
    marks->focus = focus;
    marks->near = neighbours_of(edges, units, focus);
  }
  else if (marks->focus != focus) {
    marks->focus = focus;
    marks->near = neighbours_of(edges, units, focus);
    marks->labels_valid = false;
  }
  return marks->near;
}

// Whether a box around a screen point of the given reach shows in the canvas.
bool on_canvas(ui::Bounds b, ui::Point p, float reach_x, float reach_y) {
  return p.x + reach_x >= b.left() && p.x - reach_x <= b.right() && p.y + reach_y >= b.top() && p.y - reach_y <= b.bottom();
}

// The treemap's fills and folder frames, a device pixel at a time, into one picture of the
// canvas. Ten thousand small rounded tiles cost the platform's painter a curve outline and an
// antialiased fill each, most of a frame; here each pixel is worked out once from the share of
// it a box covers (at a rounded corner, the curve's height across eight strips of the pixel) and
// laid over what lies beneath as the painter blends, so the picture looks as the boxes painted
// one by one.
class TilePixels {
 public:
  TilePixels(ui::Bounds area, float scale)
      : area_(area),
        scale_(std::max(scale, 1e-3f)),
        w_(std::max(0, static_cast<int>(std::lround(area.size.width * scale_)))),
        h_(std::max(0, static_cast<int>(std::lround(area.size.height * scale_)))),
        px_(ui::clear_pixels(static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_))),
        data_(px_.data()),
        row_to_(h_) {}
  // The same picture's rows [from, to) alone: boxes laid through it touch no other row, so that
  // bands of rows can be laid on threads of their own. It must not outlive the whole.
  TilePixels rows(int from, int to) const { return TilePixels(*this, std::max(from, 0), std::min(to, h_)); }
  int height() const { return h_; }

  // A filled box (window px) with all four corners rounded by `radius`.
  void box(ui::Bounds b, float radius, ui::Hsla colour) {
    const Box d = device(b);
    const std::uint32_t c = premultiplied(colour);
    if (c == 0 || d.r <= d.l || d.b <= d.t) return;
    cover(d, std::max(radius, 0.f) * scale_, c, nullptr);
  }
  // A border `width` px wide inside the box's edges; the whole box when nothing is left inside.
  void frame(ui::Bounds b, float width, ui::Hsla colour) {
    const Box d = device(b);
    const std::uint32_t c = premultiplied(colour);
    if (c == 0 || d.r <= d.l || d.b <= d.t) return;
    const float bw = width * scale_;
    const Box hole{d.l + bw, d.t + bw, d.r - bw, d.b - bw};
    cover(d, 0, c, hole.r > hole.l && hole.b > hole.t ? &hole : nullptr);
  }

  std::shared_ptr<const ui::RenderImage> image() && { return ui::image_from_pixels(std::move(px_), w_, h_); }

 private:
  struct Box {
    float l, t, r, b;
  };
  Box device(ui::Bounds b) const {
    return {(b.left() - area_.origin.x) * scale_, (b.top() - area_.origin.y) * scale_,
            (b.right() - area_.origin.x) * scale_, (b.bottom() - area_.origin.y) * scale_};
  }
  static float overlap(float lo, float hi, int cell) {
    return std::clamp(std::min(hi, static_cast<float>(cell + 1)) - std::max(lo, static_cast<float>(cell)),
                      0.f, 1.f);
  }
  // What share of the pixel at (x, y) the square-cornered box covers.
  static float coverage(const Box& d, int x, int y) { return overlap(d.l, d.r, x) * overlap(d.t, d.b, y); }
  // The box less `hole` (none: the whole box), blended over the pixels it reaches.
  void cover(const Box& d, float radius, std::uint32_t colour, const Box* hole) {
    const int x0 = std::max(0, static_cast<int>(std::floor(d.l))),
              x1 = std::min(w_, static_cast<int>(std::ceil(d.r)));
    const int y0 = std::max(row_from_, static_cast<int>(std::floor(d.t))),
              y1 = std::min(row_to_, static_cast<int>(std::ceil(d.b)));
    if (x1 <= x0 || y1 <= y0) return;
    const auto put = [&](std::uint32_t& px, float c) {
      if (c <= 0) return;
      const auto k = static_cast<std::uint32_t>(std::min(c, 1.f) * 255 + 0.5f);
      if (k > 0) blend(px, k >= 255 ? colour : byte_mul(colour, k));
    };
    if (hole) {
      // A frame: only the pixels its border reaches, those wholly inside the hole passed over.
      const int hx0 = static_cast<int>(std::ceil(hole->l)), hx1 = static_cast<int>(std::floor(hole->r));
      const int hy0 = static_cast<int>(std::ceil(hole->t)), hy1 = static_cast<int>(std::floor(hole->b));
      for (int y = y0; y < y1; ++y) {
        std::uint32_t* row = data_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(w_);
        const bool hole_row = y >= hy0 && y < hy1 && hx1 > hx0;
        for (int x = x0; x < x1; ++x) {
          if (hole_row && x == hx0) {
            x = hx1 - 1;
            continue;
          }
          put(row[x], coverage(d, x, y) - coverage(*hole, x, y));
        }
      }
      return;
    }
    // Columns clear of the rounded corners and the side edges: there a row's share is the same
    // in every pixel, laid on as one run. The columns at the sides are worked out once for all
    // rows: how far each strip of them starts and ends, and how far the corner's curve cuts in.
    const int mx0 = std::clamp(static_cast<int>(std::ceil(d.l + radius)), x0, x1);
    const int mx1 = std::clamp(static_cast<int>(std::floor(d.r - radius)), mx0, x1);
    side_.clear();
    const auto add_column = [&](int x) {
      Column col{x, overlap(d.l, d.r, x), {}};
      const auto fx = static_cast<float>(x);
      for (int k = 0; k < kStrips; ++k) {
        Strip& st = col.strips[static_cast<std::size_t>(k)];
        st.width = std::max(0.f, std::min(d.r, fx + static_cast<float>(k + 1) / kStrips) -
                                     std::max(d.l, fx + static_cast<float>(k) / kStrips));
        const float mid = fx + (static_cast<float>(k) + 0.5f) / kStrips;
        const float off = mid < d.l + radius   ? d.l + radius - mid
                          : mid > d.r - radius ? mid - (d.r - radius)
                                               : 0;
        st.inset = off > 0 ? radius - std::sqrt(std::max(radius * radius - off * off, 0.f)) : 0;
      }
      side_.push_back(col);
    };
    for (int x = x0; x < mx0; ++x) add_column(x);
    for (int x = mx1; x < x1; ++x) add_column(x);
    for (int y = y0; y < y1; ++y) {
      std::uint32_t* row = data_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(w_);
      const auto fy = static_cast<float>(y);
      const float down = overlap(d.t, d.b, y);
      const bool corner_row = radius > 0 && (fy < d.t + radius || fy + 1 > d.b - radius);
      for (const Column& col : side_) {
        float c = col.across * down;
        if (corner_row &&
            (static_cast<float>(col.x) < d.l + radius || static_cast<float>(col.x) + 1 > d.r - radius)) {
          c = 0;
          for (const Strip& st : col.strips)
            c += st.width *
                 std::clamp(std::min(d.b - st.inset, fy + 1) - std::max(d.t + st.inset, fy), 0.f, 1.f);
        }
        put(row[col.x], c);
      }
      const auto k = static_cast<std::uint32_t>(down * 255 + 0.5f);
      if (k > 0 && mx1 > mx0) run(row + mx0, row + mx1, k >= 255 ? colour : byte_mul(colour, k));
    }
  }
  // `s` laid over every pixel of [from, to), two pixels at a time.
  static void run(std::uint32_t* from, std::uint32_t* to, std::uint32_t s) {
    const std::uint64_t keep = 255 - (s >> 24), s2 = static_cast<std::uint64_t>(s) << 32 | s;
    constexpr std::uint64_t kMask = 0x00ff00ff00ff00ffull, kHalf = 0x0080008000800080ull;
    for (; from + 1 < to; from += 2) {
      std::uint64_t x;
      std::memcpy(&x, from, sizeof x);
      std::uint64_t t = (x & kMask) * keep;
      t = ((t + ((t >> 8) & kMask) + kHalf) >> 8) & kMask;
      std::uint64_t u = ((x >> 8) & kMask) * keep;
      u = (u + ((u >> 8) & kMask) + kHalf) & ~kMask;
      x = s2 + (u | t);
      std::memcpy(from, &x, sizeof x);
    }
    if (from < to) *from = s + byte_mul(*from, static_cast<std::uint32_t>(keep));
  }
  static constexpr int kStrips = 8;
  struct Strip {
    float width = 0, inset = 0;
  };
  struct Column {
    int x = 0;
    float across = 0;
    std::array<Strip, kStrips> strips;
  };
  std::vector<Column> side_;

  // Each byte of x times a / 255, as the painter rounds it.
  static std::uint32_t byte_mul(std::uint32_t x, std::uint32_t a) {
    std::uint32_t t = (x & 0xff00ffu) * a;
    t = ((t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a;
    x = (x + ((x >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return x | t;
  }
  static void blend(std::uint32_t& d, std::uint32_t s) { d = s + byte_mul(d, 255 - (s >> 24)); }
  static std::uint32_t premultiplied(ui::Hsla colour) {
    const ui::Rgba r = ui::to_rgba(colour);
    const auto byte = [](float v) {
      return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255));
    };
    const std::uint32_t a = byte(r.a);
    if (a == 0) return 0;
    return (byte_mul(byte(r.r) << 16 | byte(r.g) << 8 | byte(r.b), a) & 0xffffffu) | a << 24;
  }

  ui::Bounds area_;
  float scale_;
  int w_, h_;
  std::vector<std::uint32_t> px_;  // empty in a band of another's rows
  std::uint32_t* data_;
  int row_from_ = 0, row_to_;

  TilePixels(const TilePixels& whole, int from, int to)
      : area_(whole.area_), scale_(whole.scale_), w_(whole.w_), h_(whole.h_), data_(whole.data_), row_from_(from), row_to_(to) {}
};

void paint_svg_icon(ui::Window& w, ui::App& app, const std::string& path, ui::Bounds b, ui::Hsla tint) {
  auto bytes = app.load_asset(path);
  if (!bytes) return;
  w.paint_svg(b, *bytes, std::hash<std::string_view>()(**bytes), tint, 0);
}

// A module cluster's centre on the window and its radius there, under the camera `at`.
std::pair<ui::Point, float> cluster_on_window(const cl::ModuleCluster& cluster, ui::Point origin, const GraphCamera& at) {
  return {graph_paint::graph_point(origin, at, cluster.centre_x, cluster.centre_y), static_cast<float>(cluster.radius * at.zoom)};
}

// A cluster's faint disc and dashed ring (`g`: how strong, less with a unit in focus).
void cluster_circle(const theme::ThemeColors& c, float g, float scale, ui::Point centre, float r, const Ink& ink) {
  ink.quad(rounded({{centre.x - r, centre.y - r}, {2 * r, 2 * r}}, r, theme_colour(c, 12, std::min(1.f, 0.05f * g))));
  paint_hair_ring(ink, scale, centre, r, 1, theme_colour(c, 3, g), RingOutline::Steps, true);
}

// Which of the dependency graph's links a painting draws: all of them (those of the unit in focus
// over the others); every one faint, as the others are drawn while a unit is in focus or none is
// (what lies under the lit ones whichever unit is in focus); or only those of the unit in focus,
// lit, with their arrowheads.
enum class LinkSet : std::uint8_t { all, faint, lit };

// The dependency graph's links under the camera `at` (window px from `origin`), as far as they
// reach into `reach`, those of `set`. It reads only what it is given, so that another thread can
// draw them into a picture.
void dependency_links(const cl::DependencyLayout& l, const theme::ThemeColors& c, std::optional<std::size_t> F,
                      ui::Point origin, float scale, const GraphCamera& at, ui::Bounds reach, const Ink& ink,
                      LinkSet set = LinkSet::all) {
  std::uint64_t heaviest = 0;
  for (const auto& e : l.edges) heaviest = std::max(heaviest, e.count);
  if (heaviest == 0) heaviest = 1;
  const auto on_window = [&](double x, double y) { return graph_paint::graph_point(origin, at, x, y); };
  Hairlines links(reach, scale, origin, at), focus_links(reach, scale, origin, at);
  ArrowHeads heads;
  for (const auto& e : l.edges) {
    const auto& A = l.discs[e.from];
    const auto& B = l.discs[e.to];
    const double cx = (A.x + B.x) / 2 * 0.82, cy = (A.y + B.y) / 2 * 0.82;
    const double dx = B.x - cx, dy = B.y - cy, len = std::max(std::hypot(dx, dy), 1.0);
    const double ex = B.x - (B.radius + 2) * dx / len, ey = B.y - (B.radius + 2) * dy / len;
    const ui::Point control = on_window(cx, cy), end = on_window(ex, ey);
    const graph_paint::GraphPoint from{A.x, A.y}, bend{cx, cy}, to{ex, ey};
    const bool touching = set != LinkSet::faint && F && (e.from == *F || e.to == *F);
    if (set == LinkSet::lit && !touching) continue;
    const float root = static_cast<float>(std::sqrt(static_cast<double>(e.count)));
    if (!touching) {
      const double w8 = static_cast<double>(e.count);
      links.add_quad(from, bend, to, 0.8f + 0.35f * root,
                     theme_colour(c, 12, F ? 0.05f : static_cast<float>(0.18 + 0.4 * w8 / static_cast<double>(heaviest))));
      continue;
    }
    const ui::Hsla colour = theme_colour(c, e.from == *F ? 25 : 26, 0.9f);
    focus_links.add_quad(from, bend, to, 1.5f + 0.35f * root, colour);
    if (on_canvas(reach, end, 8, 8)) fill_arrowhead(end, control, colour, heads);
  }
  links.paint(ink);
  focus_links.paint(ink);
  paint_arrowheads(heads, ink);
}

// The architecture diagram's links under the camera `at`, as `dependency_links` for its cards:
// down the stack as S-curves, within a layer arched over it, up or sideways dashed round the right.
void architecture_links(const cl::ArchitectureLayout& l, const theme::ThemeColors& c, std::optional<std::size_t> F,
                        ui::Point origin, float scale, const GraphCamera& t, ui::Bounds reach, const Ink& ink) {
  std::uint64_t heaviest = 1;
  for (const auto& e : l.edges) heaviest = std::max(heaviest, e.count);
  const auto& boxes = l.layout.boxes;
  const auto on_window = [&](double x, double y) { return graph_paint::graph_point(origin, t, x, y); };
  Hairlines links(reach, scale, origin, t), focus_links(reach, scale, origin, t);
  ArrowHeads heads;
  for (const auto& e : l.edges) {
    const auto& a = boxes[e.from];
    const auto& bb = boxes[e.to];
    const std::size_t ra = a.layer, rb = bb.layer;
    const double w8 = static_cast<double>(e.count);
    const bool touching = F && (e.from == *F || e.to == *F);
    ui::Hsla colour;
    bool dashed = false;
    if (touching) {
      colour = theme_colour(c, e.from == *F ? 25 : 26, 0.95f);
    } else if (rb < ra) {
      colour = theme_colour(c, 12, F ? 0.05f : static_cast<float>(0.22 + 0.35 * w8 / static_cast<double>(heaviest)));
    } else {
      colour = theme_colour(c, 17, F ? 0.05f : 0.7f);
      dashed = true;
    }
    const float width = 0.8f + 0.45f * static_cast<float>(std::sqrt(w8));
    const double acx = a.x + a.width / 2, bcx = bb.x + bb.width / 2;
    double sx, sy, c1x, c1y, c2x, c2y, ex, ey;
    if (ra == rb) {
      sx = acx;
      sy = a.y;
      const double h = std::min(a.y, bb.y) - (std::abs(bb.y - a.y) / 2 + 0.18 * std::abs(bcx - acx) + 18);
      c1x = acx, c1y = h, c2x = bcx, c2y = h, ex = bcx, ey = bb.y - 3;
    } else if (rb < ra) {
      sx = acx;
      sy = a.y + a.height;
      const double m = (a.y + a.height + bb.y) / 2;
      c1x = acx, c1y = m, c2x = bcx, c2y = m, ex = bcx, ey = bb.y - 4;
    } else {
      sx = a.x + a.width;
      sy = a.y + a.height / 2;
      const double x = std::max(a.x + a.width, bb.x + bb.width) + 40 + 0.2 * std::abs(bb.y - a.y);
      c1x = x, c1y = sy, c2x = x, c2y = bb.y + bb.height / 2, ex = bb.x + bb.width + 4, ey = bb.y + bb.height / 2;
    }
    const ui::Point p2 = on_window(c2x, c2y), end = on_window(ex, ey);
    (touching ? focus_links : links).add_cubic({sx, sy}, {c1x, c1y}, {c2x, c2y}, {ex, ey}, width, colour, dashed);
    if (on_canvas(reach, end, 8, 8)) fill_arrowhead(end, p2, colour, heads);
  }
  links.paint(ink);
  focus_links.paint(ink);
  paint_arrowheads(heads, ink);
}

// What `links` draws under the camera into `area`, as ops inside a clip to it: the platform's
// painter strokes thousands of long hairlines several times faster inside a clip than without.
template <typename Links>
std::vector<ui::DrawOp> clipped_links(const Links& links, const GraphCamera& camera, ui::Bounds area) {
  std::vector<ui::DrawOp> ops{ui::draw::PushClip{area, {}}};
  links(camera, area, Ink{nullptr, &ops});
  ops.push_back(ui::draw::PopClip{});
  return ops;
}

// The links of a large graph from their picture, laid on another thread one picture at a time:
// the frames ask for the picture of what they show until it is in, showing meanwhile the last one
// laid for the same layout as far as it still covers the canvas (during a gesture, until it no
// longer does). `links` draws them under a camera into a reach; it runs on the other thread.
using DrawLinks = std::function<void(const GraphCamera&, ui::Bounds, const Ink&)>;
// The picture a frame may ask for next, laid ahead once the one it shows is in: what it is drawn
// for (as `LinksPicture::focus`) and how.
struct LinksAhead {
  std::optional<std::size_t> focus;
  DrawLinks links;
};
void paint_links_aside(const GraphPaintInputs& in, ui::Bounds b, const GraphCamera& t, ui::Window& w, ui::App& app,
                       const std::shared_ptr<const theme::ThemeColors>& colours, std::optional<std::size_t> F, DrawLinks links,
                       LinksAhead ahead = {}) {
  LinksPicture& picture = *in.links;
  LinksAside& aside = *in.links_aside;
  const bool deps = in.mode == CodebaseGraphMode::Dependencies;
  const float scale = w.scale_factor();
  const auto fits = [&](const LinksPicture& p) {
    return p.image && p.layout == (deps ? in.dependencies : nullptr) && p.architecture == (deps ? nullptr : in.architecture) &&
           p.canvas == b && p.scale == scale;
  };
  {
    const std::lock_guard lock(aside.mutex);
    if (aside.made) {
      LinksPicture made = *std::exchange(aside.made, std::nullopt);
      // One laid ahead waits beside the one shown until a frame asks for it.
      if (ahead.links && made.focus != F) {
        aside.spare = std::move(made);
      } else {
        if (ahead.links && fits(picture) && picture.focus != F) aside.spare = std::move(picture);
        picture = std::move(made);
      }
    }
  }
  if (!(fits(picture) && picture.focus == F) && aside.spare && fits(*aside.spare) && aside.spare->focus == F)
    std::swap(picture, *aside.spare);
  const bool usable = fits(picture);
  const auto at = usable ? place_links_picture(picture, t, b) : std::nullopt;
  const bool current = usable && picture.focus == F && picture.colours == colours;
  // Past the canvas on every side, on whole device pixels, so that a pan shows what comes in.
  const auto lay = [&](std::optional<std::size_t> focus, DrawLinks draw) {
    {
      const std::lock_guard lock(aside.mutex);
      if (aside.running) return false;
      aside.running = true;
    }
    const float reach = links_picture_reach(b.size, scale), k = std::max(scale, 1e-3f);
    const float x0 = std::floor((b.left() - reach * b.size.width) * k) / k;
    const float y0 = std::floor((b.top() - reach * b.size.height) * k) / k;
    const float x1 = std::ceil((b.right() + reach * b.size.width) * k) / k;
    const float y1 = std::ceil((b.bottom() + reach * b.size.height) * k) / k;
    LinksPicture next{nullptr, {{x0, y0}, {x1 - x0, y1 - y0}}, t, deps ? in.dependencies : nullptr, focus, colours, b, scale,
                      deps ? nullptr : in.architecture};
    auto job = [keep = in.links_aside, draw = std::move(draw), next = std::move(next)]() mutable {
      next.image = ui::rasterize_ops(clipped_links(draw, next.camera, next.area), next.area, next.scale);
      const std::lock_guard lock(keep->mutex);
      keep->made = std::move(next);
      keep->running = false;
    };
    app.background_executor().submit(std::move(job));
    return true;
  };
  if (!(current && at && (in.moving || picture.camera == t))) {
    lay(F, std::move(links));
    w.refresh();
  } else if (ahead.links && !in.moving) {
    // At rest with its picture in: the next one a frame may ask for is laid meanwhile, unless it is in already.
    const LinksPicture* spare = aside.spare ? &*aside.spare : nullptr;
    const bool ready = spare && fits(*spare) && spare->focus == ahead.focus && spare->colours == colours && spare->camera == t;
    if (!ready) lay(ahead.focus, std::move(ahead.links));
  }
  if (!at) return;
  w.scene_push_clip(b, {});
  w.paint_image(*at, picture.image, ui::ObjectFit::Fill, {}, false);
  w.scene_pop_clip();
}

void paint_dependencies(const GraphPaintInputs& in, const cl::DependencyLayout& l, ui::Bounds b, const GraphCamera& t,
                        ui::Window& w, ui::App& app, const std::shared_ptr<const theme::ThemeColors>& colours) {
  const theme::ThemeColors& c = *colours;
  const auto F = in.focus;
  const std::size_t n = l.units.size();
  std::vector<char> own_near;
  const auto& near = neighbours_kept(in.marks, in.dependencies, l.edges, n, F, own_near);
  auto factor = [&](std::size_t i) -> float { return !F || i == *F || near[i] ? 1.f : 0.18f; };
  const float s = static_cast<float>(t.zoom);
  const float g = F ? 0.4f : 1.f;
  const float scale = w.scale_factor();
  // What lies under the discs: the clusters, then the links, under the camera `at`, as far as
  // they reach into `reach`.
  auto draw_links = [&](const GraphCamera& at, ui::Bounds reach, const Ink& ink) {
    for (const auto& cluster : l.clusters) {
      const auto [centre, r] = cluster_on_window(cluster, b.origin, at);
      if (!on_canvas(reach, centre, r + 1, r + 20)) continue;
      cluster_circle(c, g, scale, centre, r, ink);
      graph_paint::draw_label(ink, app, cluster.key, centre.x, centre.y - r - 18, 12, 600, theme_colour(c, 11, g), true);
    }
    dependency_links(l, c, F, b.origin, scale, at, reach, ink);
  };
  // At rest the whole drawing is one layer, kept by the painter while it stays the same (as when
  // something else in the window changes). It begins with the ground, so that the raster holds
  // every pixel of it as the canvas shows them; on a ground that lets what is under it through,
  // the drawing is painted as it comes. While a unit is in focus in a graph whose links are laid
  // aside, the pointer moving from unit to unit changes the lit links and the discs all over the
  // canvas at every frame: weighing the layer's squares against those of its raster would only
  // add to a frame painted op by op anyway.
  const bool aside = in.links && in.links_aside && l.edges.size() >= kLinksAside;
  const bool layered = !(in.moving && in.links) && in.kept && in.ground.a >= 1 && !(aside && F);
  const std::size_t layer = layered ? w.begin_layer() : SIZE_MAX;
  if (layered) {
    // Clipped to what is shown within the layer too: the platform strokes a hairline under a clip a
    // shade apart from one without, so its raster and the screen stroke them alike.
    w.scene_push_clip(w.content_mask(), {});
    w.paint_quad(rounded(b, 0, in.ground));
  }
  if (aside) {
    // So many links take longer than a frame to stroke: they are laid into a picture on another
    // thread (the clusters under them stay painted as they come).
    // The clusters' names (their shaping needs this thread) go under the picture of the rest.
    for (const auto& cluster : l.clusters) {
      const auto [centre, r] = cluster_on_window(cluster, b.origin, t);
      if (on_canvas(b, centre, r + 1, r + 20))
        graph_paint::draw_label(w, app, cluster.key, centre.x, centre.y - r - 18, 12, 600, theme_colour(c, 11, g), true);
    }
    // The picture holds every link faint, as whichever unit is in focus shows them (or as none
    // does): a move of the pointer from one unit to another draws again only the few links it
    // lights, over the same picture, rather than laying tens of thousands of links anew.
    const auto faint_links = [layout = in.dependencies, colours, origin = b.origin, scale](std::optional<std::size_t> drawn_for) {
      const float g = drawn_for ? 0.4f : 1.f;
      return [=](const GraphCamera& at, ui::Bounds reach, const Ink& ink) {
        for (const auto& cluster : layout->clusters) {
          const auto [centre, r] = cluster_on_window(cluster, origin, at);
          if (on_canvas(reach, centre, r + 1, r + 20)) cluster_circle(*colours, g, scale, centre, r, ink);
        }
        dependency_links(*layout, *colours, drawn_for, origin, scale, at, reach, ink, LinkSet::faint);
      };
    };
    const std::optional<std::size_t> drawn_for = F ? std::optional<std::size_t>(kAnyUnitInFocus) : std::nullopt;
    const std::optional<std::size_t> other = F ? std::nullopt : std::optional<std::size_t>(kAnyUnitInFocus);
    paint_links_aside(in, b, t, w, app, colours, drawn_for, faint_links(drawn_for), LinksAhead{other, faint_links(other)});
    if (F) {
      w.scene_push_clip(b, {});
      dependency_links(l, c, F, b.origin, scale, t, b, Ink{&w, nullptr}, LinkSet::lit);
      w.scene_pop_clip();
    }
  } else if (!in.moving || !in.links) {
    draw_links(t, b, Ink{&w, nullptr});
  } else {
    LinksPicture& picture = *in.links;
    const bool same = picture.image && picture.layout == in.dependencies && picture.focus == F &&
                      picture.colours == colours && picture.canvas == b && picture.scale == scale;
    auto at = same ? place_links_picture(picture, t, b) : std::nullopt;
    if (!at) {
      // Drawn again for this camera, past the canvas on every side, on whole device pixels.
      const float reach = links_picture_reach(b.size, scale), k = std::max(scale, 1e-3f);
      const float x0 = std::floor((b.left() - reach * b.size.width) * k) / k;
      const float y0 = std::floor((b.top() - reach * b.size.height) * k) / k;
      const float x1 = std::ceil((b.right() + reach * b.size.width) * k) / k;
      const float y1 = std::ceil((b.bottom() + reach * b.size.height) * k) / k;
      const ui::Bounds area{{x0, y0}, {x1 - x0, y1 - y0}};
      picture = LinksPicture{ui::rasterize_ops(clipped_links(draw_links, t, area), area, scale), area, t, in.dependencies, F, colours, b, scale, nullptr};
      at = area;
    }
    if (picture.image) {
      w.scene_push_clip(b, {});
      w.paint_image(*at, picture.image, ui::ObjectFit::Fill, {}, false);
      w.scene_pop_clip();
    }
  }
  UnitMarks own_marks;
  UnitMarks& marks = in.marks && in.dependencies ? *in.marks : own_marks;
  if (marks.widths.size() != n) {
    marks.widths = estimate_label_widths(l.labels);
    marks.priorities.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) marks.priorities[i] = static_cast<double>(l.units[i].files.size());
    marks.labels_valid = false;
  }
  if (!marks.labels_valid || marks.zoom != t.zoom) {
    marks.shown = cl::visible_labels(l.discs, marks.widths, marks.priorities, t.zoom, 14, F, near);
    marks.zoom = t.zoom;
    marks.labels_valid = true;
  }
  const std::vector<double>& widths = marks.widths;
  const std::vector<bool>& shown = marks.shown;
  const bool dark = c.is_dark;
  for (std::size_t i = 0; i < n; ++i) {
    const auto& d = l.discs[i];
    const ui::Point p = to_screen(b, t, d.x, d.y);
    const float r = static_cast<float>(d.radius) * s, e = factor(i);
    if (!on_canvas(b, p, std::max(r, static_cast<float>(widths[i]) / 2) + 4, r + 18)) continue;
    // The ring as hairlines: a rounded border is clipped out of paths, anew for every size a zoom
    // gives the discs.
    w.paint_quad(rounded({{p.x - r, p.y - r}, {2 * r, 2 * r}}, r, theme_colour(c, 1, e)));
    const bool hovered = in.hovered == i;
    const float bw = hovered ? 2.f : 1.f;
    paint_hair_ring(Ink{&w, nullptr}, w.scale_factor(), p, r - bw / 2, bw, theme_colour(c, hovered ? 9 : 12, e),
                    RingOutline::Arcs);
    const auto& unit = l.units[i];
    const double share = unit.files.empty() ? 0 : static_cast<double>(unit.changed) / static_cast<double>(unit.files.size());
    if (share > 0) {
      const int segments = std::max(2, static_cast<int>(std::ceil(48 * share)));
      const float radius = std::max(r - 2, 0.5f);
      ui::Path wedge;
      wedge.move_to(p);
      for (int k = 0; k <= segments; ++k) {
        const double a = k * 2 * std::numbers::pi * share / segments;
        wedge.line_to({p.x + static_cast<float>(std::sin(a)) * radius, p.y - static_cast<float>(std::cos(a)) * radius});
      }
      wedge.close();
      w.paint_path(std::move(wedge), ui::Fill(theme_colour(c, 18, std::min(1.f, 0.55f * e))));
    }
    const auto& agents = l.agents[i];
    for (std::size_t k = 0; k < std::min<std::size_t>(agents.size(), 4); ++k)
      paint_dot(w, p.x + 0.75f * r - 7 * static_cast<float>(k) - 3.5f, p.y - 0.75f * r - 3.5f,
                theme_colour(c, agent_colour_entry(agents[k]), e), theme_colour(c, 1));
    if (r > 11)
      graph_paint::draw_label(w, app, std::to_string(unit.files.size()), p.x, p.y - 7, 10, 400, theme_colour(c, 11, e), true);
    if (!shown[i]) continue;
    const float lw = static_cast<float>(widths[i]);
    const float x0 = p.x - lw / 2, y = p.y + r + 2;
    if (in.model) {
      w.paint_quad(rounded({{x0 - 3, y}, {lw + 2, 14}}, 4, theme_colour(c, 0, std::min(1.f, 0.85f * e))));
      const std::size_t f = l.representative_files[i];
      const auto& colours = in.model->type_colours[f];
      const ui::Hsla tint = (dark ? colours.second : colours.first).value_or(theme_colour(c, 12));
      paint_svg_icon(w, app, in.model->file_types[f], {{x0, p.y + r + 3}, {12, 12}}, tint.scale_alpha(e));
    }
    graph_paint::draw_label(w, app, l.labels[i], x0 + 16, y, 11, 500, theme_colour(c, 9, e));
  }
  if (layered) {
    w.scene_pop_clip();
    w.end_layer(layer, *in.kept);
  }
}

void paint_architecture(const GraphPaintInputs& in, const cl::ArchitectureLayout& l, ui::Bounds b, const GraphCamera& t,
                        ui::Window& w, ui::App& app, const std::shared_ptr<const theme::ThemeColors>& colours) {
  const theme::ThemeColors& c = *colours;
  const auto F = in.focus;
  const float s = static_cast<float>(t.zoom), tt = std::min(s, 1.4f), q = std::max(12 * tt, 12.f);
  std::vector<char> own_near;
  const auto& near = neighbours_kept(in.marks, in.architecture, l.edges, l.units.size(), F, own_near);
  auto factor = [&](std::size_t i) -> float { return !F || i == *F || near[i] ? 1.f : 0.25f; };
  const double half = l.layout.width / 2;
  const std::size_t layers = l.layout.bands.size();
  for (std::size_t j = 0; j < layers; ++j) {
    const auto& band = l.layout.bands[j];
    const ui::Point a = to_screen(b, t, -half - 100, band.top), z = to_screen(b, t, half + 100, band.top + band.height);
    w.paint_quad(rounded({a, {z.x - a.x, z.y - a.y}}, 10 * s, theme_colour(c, 12, 0.05f)));
    const std::string label = j + 1 == layers ? "Base" : j == 0 ? "Top" : "Layer " + std::to_string(band.layer);
    const ui::Point at = to_screen(b, t, -half - 88, band.top + 8);
    graph_paint::draw_label(w, app, label, at.x, at.y, 11, 500, theme_colour(c, 12));
  }
  const auto& boxes = l.layout.boxes;
  if (in.links && in.links_aside && l.edges.size() >= kLinksAside) {
    paint_links_aside(in, b, t, w, app, colours, F,
                      [layout = in.architecture, colours, F, origin = b.origin, scale = w.scale_factor()](
                          const GraphCamera& at, ui::Bounds reach, const Ink& ink) {
                        architecture_links(*layout, *colours, F, origin, scale, at, reach, ink);
                      });
  } else {
    architecture_links(l, c, F, b.origin, w.scale_factor(), t, b, Ink{&w, nullptr});
  }
  for (std::size_t i = 0; i < l.units.size(); ++i) {
    const auto& box = boxes[i];
    const ui::Point p = to_screen(b, t, box.x, box.y);
    const float W = static_cast<float>(box.width) * s, H = static_cast<float>(box.height) * s, f = factor(i);
    if (!on_canvas(b, {p.x + W / 2, p.y + H / 2}, W / 2 + 4, H / 2 + 4)) continue;
    const bool hovered = in.hovered == i;
    auto card = rounded({p, {W, H}}, 8 * s, theme_colour(c, 1, f));
    const float bw = hovered ? 1.5f : 1.f;
    card.border_widths = {bw, bw, bw, bw};
    card.border_color = theme_colour(c, hovered ? 9 : 2, f);
    w.paint_quad(card);
    paint_svg_icon(w, app, "icons/folder.svg", {{p.x + 10 * s, p.y + 13 * s - q / 2}, {q, q}}, theme_colour(c, 11, f));
    const double budget = ((box.width - 70) * s - q) / tt;
    const auto& unit = l.units[i];
    graph_paint::draw_label(w, app, strings::fit_to_width(budget, unit.label), p.x + 10 * s + q + 5, p.y + 8 * s, 12 * tt, 600,
                theme_colour(c, 9, f));
    const std::string files = std::to_string(unit.files.size()) + " files";
    graph_paint::draw_label(w, app, files, p.x + W - 10 * s - 5.6f * tt * static_cast<float>(files.size()), p.y + 9 * s, 10 * tt, 400,
                theme_colour(c, 12, f));
    const std::string detail = unit.id == unit.label ? std::string() : unit.id;
    const std::string shown = strings::fit_to_width(budget, detail);
    graph_paint::draw_label(w, app, shown.empty() ? "\u00b7" : shown, p.x + 10 * s + q + 5, p.y + 25 * s, 10.5f * tt, 400,
                theme_colour(c, 12, f));
    const double span = box.width - 20, count = std::max<double>(static_cast<double>(unit.files.size()), 1);
    const ui::Point bar{p.x + 10 * s, p.y + 46 * s};
    w.paint_quad(rounded({bar, {static_cast<float>(std::max(span, 4.0)) * s, 5 * s}}, 2.5f * s,
                         theme_colour(c, 12, std::min(1.f, 0.15f * f))));
    if (unit.changed > 0)
      w.paint_quad(rounded({bar, {static_cast<float>(std::max(static_cast<double>(unit.changed) / count * span, 4.0)) * s, 5 * s}},
                           2.5f * s, theme_colour(c, 18, f)));
    if (unit.written > 0)
      w.paint_quad(rounded({bar, {static_cast<float>(std::max(static_cast<double>(unit.written) / count * span, 4.0)) * s, 5 * s}},
                           2.5f * s, theme_colour(c, 14, f)));
    const auto& agents = l.agents[i];
    for (std::size_t k = 0; k < std::min<std::size_t>(agents.size(), 5); ++k)
      paint_dot(w, p.x + W - (13 + 9 * static_cast<float>(k)) * s - 3.5f, p.y + 33 * s - 3.5f,
                theme_colour(c, agent_colour_entry(agents[k]), f), theme_colour(c, 1));
  }
}

}  // namespace

std::optional<ui::Bounds> place_links_picture(const LinksPicture& picture, const GraphCamera& now, ui::Bounds canvas) {
  if (!picture.image || !(picture.camera.zoom > 0) || !(now.zoom > 0)) return std::nullopt;
  const double r = now.zoom / picture.camera.zoom;
  if (!(r >= 0.5 && r <= 2)) return std::nullopt;
  // A window point s under the old camera lands at o + pan' + r (s − o − pan).
  const double ox = picture.canvas.origin.x, oy = picture.canvas.origin.y;
  double x = ox + now.pan_x + r * (picture.area.origin.x - ox - picture.camera.pan_x);
  double y = oy + now.pan_y + r * (picture.area.origin.y - oy - picture.camera.pan_y);
  // Moved without a zoom, it moves by whole device pixels and is drawn as it was made.
  if (r == 1 && picture.scale > 0) {
    x = std::round(x * picture.scale) / picture.scale;
    y = std::round(y * picture.scale) / picture.scale;
  }
  const ui::Bounds at{{static_cast<float>(x), static_cast<float>(y)},
                      {static_cast<float>(picture.area.size.width * r), static_cast<float>(picture.area.size.height * r)}};
  constexpr float kSlack = 0.5f;
  if (at.left() > canvas.left() + kSlack || at.top() > canvas.top() + kSlack || at.right() < canvas.right() - kSlack ||
      at.bottom() < canvas.bottom() - kSlack)
    return std::nullopt;
  return at;
}

float links_picture_reach(ui::Size canvas, float scale) {
  const double pixels = static_cast<double>(canvas.width) * canvas.height * scale * scale;
  if (!(pixels > 0)) return 0;
  const double side = std::sqrt(8e6 / pixels);  // 1 + 2 × reach, at most
  return static_cast<float>(std::clamp((side - 1) / 2, 0.0, 0.5));
}

std::shared_ptr<const ui::RenderImage> paint_tile_fills(std::span<const TileFill> fills, ui::Bounds area, float scale,
                                                        int most_bands) {
  TilePixels pixels(area, scale);
  auto lay = [&fills](TilePixels band) {
    for (const auto& f : fills) {
      if (f.frame > 0)
        band.frame(f.box, f.frame, f.colour);
      else
        band.box(f.box, f.radius, f.colour);
    }
  };
  // Each row's pixels depend on the boxes alone: bands of rows are laid on threads of their own,
  // every band taking every box in order, so that each pixel comes out as from one pass. A whole
  // canvas of them takes several milliseconds on one core, on the frame the treemap first shows.
  const int rows = pixels.height();
  const auto cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const bool many = static_cast<std::size_t>(rows) * fills.size() >= kRowBoxesOnThreads;
  const int bands = many ? std::clamp(std::min(cores, most_bands), 1, rows) : 1;
  {
    std::vector<std::jthread> others;
    const int per = (rows + bands - 1) / bands;
    for (int k = 1; k < bands; ++k) others.emplace_back(lay, pixels.rows(k * per, (k + 1) * per));
    lay(pixels.rows(0, per));
  }
  return std::move(pixels).image();
}

double estimate_label_width(std::string_view text) { return 6.1 * static_cast<double>(char_count(text)) + 16; }

std::vector<double> estimate_label_widths(const std::vector<std::string>& labels) {
  std::vector<double> out;
  out.reserve(labels.size());
  for (const auto& label : labels) out.push_back(estimate_label_width(label));
  return out;
}

std::size_t agent_colour_entry(std::size_t agent) { return AGENT_SWATCH_COLOURS[agent % 8]; }

ui::Hsla theme_colour(const theme::ThemeColors& c, std::size_t entry, float k) {
  return theme::to_ui(c.entries[std::min(entry, theme::kEntryCount - 1)]).scale_alpha(k);
}

void fill_arrowhead(ui::Point tip, ui::Point from, ui::Hsla colour, ArrowHeads& target) {
  auto it = std::ranges::find_if(target.fills, [&](const auto& h) { return h.first == colour; });
  if (it == target.fills.end()) it = target.fills.insert(target.fills.end(), {colour, ui::Path()});
  float dx = tip.x - from.x, dy = tip.y - from.y;
  const float len = std::max(std::hypot(dx, dy), 0.001f);
  dx /= len;
  dy /= len;
  const ui::Point base{tip.x - 7 * dx, tip.y - 7 * dy};
  it->second.move_to(tip)
      .line_to({base.x - 3.5f * dy, base.y + 3.5f * dx})
      .line_to({base.x + 3.5f * dy, base.y - 3.5f * dx})
      .close();
}

std::shared_ptr<const ui::TextLayout> label_layout(ui::App& app, std::string_view text, float size, int weight, ui::Hsla colour) {
  ui::TextLayoutRequest req;
  req.text = std::string(text);
  ui::TextRun run;
  run.len = req.text.size();
  run.font = ui::Font{"Inter", ui::FontWeight{weight}, ui::FontStyle::Normal};
  run.color = colour;
  req.runs.push_back(std::move(run));
  req.font_size = size;
  req.line_height = size + 3;
  return app.text_system().layout(req);
}

namespace graph_paint {

ui::Point graph_point(ui::Point origin, const GraphCamera& t, double x, double y) {
  return {static_cast<float>(x * t.zoom + t.pan_x + origin.x), static_cast<float>(y * t.zoom + t.pan_y + origin.y)};
}

void quadratic_edge(ui::Path& path, ui::Point origin, const GraphCamera& t, GraphPoint start, GraphPoint control,
                    GraphPoint end) {
  path.move_to(graph_point(origin, t, start.x, start.y))
      .quad_to(graph_point(origin, t, control.x, control.y), graph_point(origin, t, end.x, end.y));
}

void cubic_edge(ui::Path& path, ui::Point origin, const GraphCamera& t, GraphPoint start, GraphPoint c1, GraphPoint c2,
                GraphPoint end) {
  path.move_to(graph_point(origin, t, start.x, start.y))
      .cubic_to(graph_point(origin, t, c1.x, c1.y), graph_point(origin, t, c2.x, c2.y), graph_point(origin, t, end.x, end.y));
}

void circle_path(ui::Path& path, ui::Point centre, float radius) {
  path.move_to({centre.x + radius, centre.y});
  for (int i = 1; i <= kCircleSteps; ++i) {
    const double angle = static_cast<double>(i) / kCircleSteps * 2 * std::numbers::pi;
    path.line_to({centre.x + radius * static_cast<float>(std::cos(angle)), centre.y + radius * static_cast<float>(std::sin(angle))});
  }
}

void draw_label(const ui::OpSink& ink, ui::App& app, std::string text, float x, float y, float size, int weight,
                ui::Hsla colour, bool centred, std::optional<ui::Hsla> background) {
  if (text.empty()) return;
  auto layout = label_layout(app, text, size, weight, colour);
  if (centred) x -= layout->width / 2;
  if (background) ink.quad(rounded({{x - 3, y}, {layout->width + 6, size + 3}}, 4, background->scale_alpha(0.85f)));
  ink.text({x, y}, std::move(layout));
}

void draw_label(ui::Window& window, ui::App& app, std::string text, float x, float y, float size, int weight,
                ui::Hsla colour, bool centred, std::optional<ui::Hsla> background) {
  draw_label(ui::OpSink{&window, nullptr}, app, std::move(text), x, y, size, weight, colour, centred, background);
}

void paint_graph_canvas(const GraphPaintInputs& in, ui::Bounds bounds, ui::Window& window, ui::App& app) {
  // A new size can move the search under the switches: the view is drawn again to place it.
  if (*in.bounds && (*in.bounds)->size != bounds.size) window.refresh();
  *in.bounds = bounds;
  double vx = 0, vy = 0, vw = 1, vh = 1;
  bool deps = in.mode == CodebaseGraphMode::Dependencies;
  if (deps && in.dependencies) {
    vx = in.dependencies->view_x, vy = in.dependencies->view_y, vw = in.dependencies->view_width, vh = in.dependencies->view_height;
  } else if (!deps && in.architecture) {
    vx = in.architecture->view_x, vy = in.architecture->view_y, vw = in.architecture->view_width, vh = in.architecture->view_height;
  } else {
    return;
  }
  const float top = below_toolbar(in.toolbar_height, bounds.size.width < kSearchBesideWidth);
  if (*in.transform && in.fitted && *in.fitted &&
      views::ui::fit_anew((*in.fitted)->canvas, bounds.size, **in.transform != (*in.fitted)->camera))
    *in.transform = std::nullopt;
  if (!*in.transform) {
    // Fitted into what the toolbar leaves free, so that the clip below does not cut the drawing.
    const double head = top, aw = bounds.size.width, ah = bounds.size.height - head - 130, margin = deps ? 64 : 48;
    double scale = (ah - margin) / vh;
    const double wide = (aw - margin) / vw;
    scale = std::isnan(scale) ? wide : std::min(wide, scale);
    scale = std::clamp(scale, 0.05, 1.5);
    *in.transform = GraphCamera{aw / 2 - scale * (vw / 2 + vx), ah / 2 + head - scale * (vh / 2 + vy), scale};
    if (in.fitted) *in.fitted = FittedCamera{**in.transform, bounds.size};
    window.refresh();
  }
  const auto colours = theme::get_or_build_current(app);
  // The canvas lies under the toolbar; what the camera moves up there is cut off at its bottom
  // edge, on the screen and in the kept picture alike.
  const ui::Bounds shown = ui::Bounds::from_ltrb(bounds.left(), std::min(bounds.top() + top, bounds.bottom()), bounds.right(),
                                                 bounds.bottom());
  window.push_content_mask(shown);
  window.scene_push_clip(window.content_mask(), {});
  if (deps) paint_dependencies(in, *in.dependencies, bounds, **in.transform, window, app, colours);
  else paint_architecture(in, *in.architecture, bounds, **in.transform, window, app, colours);
  window.scene_pop_clip();
  window.pop_content_mask();
}

void paint_treemap_canvas(const TreemapPaintInputs& in, ui::Bounds bounds, ui::Window& window, ui::App& app) {
  const bool resized = !*in.bounds || (*in.bounds)->size != bounds.size;
  *in.bounds = bounds;
  if (!in.model) return;
  auto& cache = *in.tiles;
  const bool laid_for_now = cache.valid && cache.laid_for(in.model) && cache.focus == in.focus && cache.size == bounds.size;
  if (!laid_for_now && in.model->files.size() >= kTreemapLaidAside && cache.aside) {
    // So many files take longer than a frame to lay out: another thread does it, one layout at a
    // time, the frames asking until the one for now is in. Meanwhile the picture of the same
    // folder at the size before stays (a window being resized), or nothing is drawn.
    std::optional<TileLayout> laid;
    bool start = false;
    {
      const std::lock_guard lock(cache.aside->mutex);
      laid = std::exchange(cache.aside->laid, std::nullopt);
      start = !cache.aside->laying;
      cache.aside->laying = true;
    }
    if (laid && laid->model == in.model && laid->focus == in.focus && laid->size == bounds.size) {
      cache.tiles = std::move(laid->tiles);
      cache.focus = in.focus;
      cache.size = bounds.size;
      cache.model = in.model;
      cache.valid = true;
      ++cache.serial;
      const std::lock_guard lock(cache.aside->mutex);
      if (start) cache.aside->laying = false;
    } else {
      if (start)
        app.background_executor().submit([keep = cache.aside, model = in.model, focus = in.focus, size = bounds.size] {
          TileLayout out{model, focus, size, {}};
          cl::find_folder(model->root, focus).layout_treemap(0, 0, size.width, size.height, 0, std::nullopt, model->files,
                                                            out.tiles);
          const std::lock_guard lock(keep->mutex);
          keep->laid = std::move(out);
          keep->laying = false;
        });
      window.refresh();
      const bool same_folder = cache.valid && cache.laid_for(in.model) && cache.focus == in.focus;
      if (same_folder && cache.picture.image) window.paint_image(cache.picture.area, cache.picture.image, ui::ObjectFit::Fill, {}, false);
      if (!same_folder) cache.valid = false;
      return;
    }
  }
  if (!cache.valid || !cache.laid_for(in.model) || cache.focus != in.focus || cache.size != bounds.size) {
    cache.tiles.clear();
    const auto& node = cl::find_folder(in.model->root, in.focus);
    node.layout_treemap(0, 0, bounds.size.width, bounds.size.height, 0, std::nullopt, in.model->files, cache.tiles);
    cache.focus = in.focus;
    cache.size = bounds.size;
    cache.model = in.model;
    cache.valid = true;
    ++cache.serial;
  }
  if (resized) window.refresh();
  const auto colours = theme::get_or_build_current(app);
  const auto& c = *colours;
  const auto& m = *in.model;
  // By owner: a model read after this one was dropped may sit at its address.
  const bool same_model = same_owner(cache.counted, in.model);
  if (!same_model || cache.selected_path != in.selected_file) {
    if (!same_model) {
      cache.most_imported = 1;
      for (auto v : m.importer_counts) cache.most_imported = std::max(cache.most_imported, v);
    }
    cache.counted = in.model;
    cache.selected_path = in.selected_file;
    cache.selected_index.reset();
    if (in.selected_file)
      for (std::size_t i = 0; i < m.files.size(); ++i)
        if (m.files[i].path == *in.selected_file) {
          cache.selected_index = i;
          break;
        }
  }
  const cl::TreemapTile* hovered_tile = in.hovered && *in.hovered < cache.tiles.size() ? &cache.tiles[*in.hovered] : nullptr;
  const cl::TreemapTile* selected_tile = in.selected && *in.selected < cache.tiles.size() ? &cache.tiles[*in.selected] : nullptr;
  // The pick is kept by the tile's place, and a new layout (a resize folds small folders away) can
  // put another file there: the picked tile is the focus only while it is still the selected file's.
  const bool picked_selected = selected_tile && selected_tile->file && in.selected_file && selected_tile->path == *in.selected_file;
  const std::optional<std::size_t> focus = hovered_tile && hovered_tile->file ? hovered_tile->file
                                           : picked_selected                  ? selected_tile->file
                                                                              : cache.selected_index;
  auto in_list = [](const std::vector<std::size_t>& list, std::size_t k) { return std::ranges::find(list, k) != list.end(); };
  const std::uint64_t most = cache.most_imported;
  // The "agents" paint colours a file only when some agent wrote it.
  const std::vector<std::uint64_t> writers = in.paint == CodebaseGraphPaint::Agents && in.agents
                                                 ? count_writers_per_file(*in.agents, 0, m.files.size())
                                                 : std::vector<std::uint64_t>{};
  const ui::Point o = bounds.origin;
  // A file tile's colour, and how much it shows: a file unrelated to the selected one is faded.
  struct Look {
    ui::Hsla colour;
    double strength = 0.12;
    float q = 1;
  };
  const auto look_of = [&](std::size_t f) {
    const auto& file = m.files[f];
    Look l{theme_colour(c, 12)};
    switch (in.paint) {
      case CodebaseGraphPaint::Changes:
        if (file.written)
          l.colour = theme_colour(c, 14), l.strength = 0.7;
        else if (file.changed)
          l.colour = theme_colour(c, 18), l.strength = 0.6;
        break;
      case CodebaseGraphPaint::Agents: {
        l.strength = 0.1;
        if (f >= writers.size() || writers[f] == 0) break;
        const auto& agents = in.agents->at(f);
        if (!in.hovered_agent) {
          l.colour = theme_colour(c, agent_colour_entry(agents.front()));
          l.strength = 0.75;
        } else if (in_list(agents, *in.hovered_agent)) {
          l.colour = theme_colour(c, agent_colour_entry(*in.hovered_agent));
          l.strength = 0.75;
        }
        break;
      }
      case CodebaseGraphPaint::Language:
        l.colour =
            (c.is_dark ? m.type_colours[f].second : m.type_colours[f].first).value_or(theme_colour(c, 12));
        l.strength = 0.45;
        break;
      case CodebaseGraphPaint::Imported:
        l.colour = theme_colour(c, 26);
        l.strength =
            0.06 + 0.8 * std::sqrt(static_cast<double>(m.importer_counts[f]) / static_cast<double>(most));
        break;
    }
    const bool related = !focus || f == *focus || in_list(m.imports[*focus], f) || in_list(m.importers[*focus], f);
    l.q = related ? 1.f : 0.35f;
    return l;
  };
  const auto shown = [](const cl::TreemapTile& tile) {
    return tile.width >= 1 && tile.height >= 1 && tile.depth != 0;
  };
  const auto box_of = [&](const cl::TreemapTile& tile) {
    return ui::Bounds{{o.x + static_cast<float>(tile.x), o.y + static_cast<float>(tile.y)},
                      {static_cast<float>(tile.width), static_cast<float>(tile.height)}};
  };
  // The fills and frames go into one picture, kept while what they show stays; the outlines,
  // icons and labels are painted over it as they come, none of them under another tile's fill.
  const float scale = window.scale_factor();
  TilePicture& picture = cache.picture;
  const auto drawn_for_now = [&](const TilePicture& p) {
    return p.image && p.tiles == cache.serial && p.paint == in.paint && p.agents == in.agents &&
           p.hovered_agent == in.hovered_agent && p.focus == focus &&
           p.colours == colours && p.canvas == bounds && p.scale == scale;
  };
  if (!drawn_for_now(picture)) {
    // A picture taken from the other thread, newer than the one shown, even when it is not yet
    // the one for now.
    if (std::optional<TilePicture> made; cache.aside) {
      {
        const std::lock_guard lock(cache.aside->mutex);
        made = std::exchange(cache.aside->made, std::nullopt);
      }
      if (made) picture = std::move(*made);
    }
  }
  if (!drawn_for_now(picture)) {
    // So many tiles take longer than a frame to lay into their picture: another thread does it,
    // one picture at a time, the frames asking for more until it is in. Meanwhile the picture of
    // the same tiles stays; new tiles show once theirs is in.
    const bool aside = cache.tiles.size() >= kTilesAside && cache.aside;
    bool start = !aside;
    if (aside) {
      const std::lock_guard lock(cache.aside->mutex);
      start = !cache.aside->running;
      cache.aside->running = true;
    }
    if (start) {
      const float k = std::max(scale, 1e-3f);
      const float x0 = std::floor(bounds.left() * k) / k, y0 = std::floor(bounds.top() * k) / k;
      const float x1 = std::ceil(bounds.right() * k) / k, y1 = std::ceil(bounds.bottom() * k) / k;
      const ui::Bounds area{{x0, y0}, {x1 - x0, y1 - y0}};
      std::vector<TileFill> fills;
      fills.reserve(cache.tiles.size() * 2);
      for (const auto& tile : cache.tiles) {
        if (!shown(tile)) continue;
        const ui::Bounds b = box_of(tile);
        if (!tile.file) {
          fills.push_back({b, 0, 0, theme_colour(c, 12, 0.05f)});
          fills.push_back({b, 0, 1, theme_colour(c, 3)});
          continue;
        }
        const Look l = look_of(*tile.file);
        const float w = b.size.width, h = b.size.height;
        const ui::Bounds inner{{b.left() + 0.5f, b.top() + 0.5f},
                               {std::max(w - 1, 0.f), std::max(h - 1, 0.f)}};
        fills.push_back({inner, std::min({w / 4, h / 4, 2.f}), 0,
                         l.colour.scale_alpha(static_cast<float>(std::clamp(l.strength * l.q, 0.0, 1.0)))});
      }
      TilePicture next{nullptr, area,    in.paint, in.agents, in.hovered_agent,
                       focus,   colours, bounds,   scale,     cache.serial};
      if (!aside) {
        next.image = paint_tile_fills(fills, area, scale);
        picture = std::move(next);
      } else {
        app.background_executor().submit(
            [keep = cache.aside, fills = std::move(fills), next = std::move(next)]() mutable {
              next.image = paint_tile_fills(fills, next.area, next.scale);
              const std::lock_guard lock(keep->mutex);
              keep->made = std::move(next);
              keep->running = false;
            });
      }
    }
    if (aside) {
      window.refresh();
      if (!(picture.image && picture.tiles == cache.serial && picture.canvas == bounds &&
            picture.scale == scale))
        return;
    }
  }
  if (picture.image) window.paint_image(picture.area, picture.image, ui::ObjectFit::Fill, {}, false);
  for (std::size_t index = 0; index < cache.tiles.size(); ++index) {
    const auto& tile = cache.tiles[index];
    if (!shown(tile)) continue;
    const ui::Bounds b = box_of(tile);
    const float x = b.left(), y = b.top(), w = b.size.width, h = b.size.height;
    if (!tile.file) {
      if (!tile.titled) continue;
      if (&tile == hovered_tile || &tile == selected_tile) window.paint_quad(rounded({{x + 1, y + 1}, {w, 17}}, 0, theme_colour(c, 6)));
      const bool top = tile.depth == 1;
      const ui::Hsla head = theme_colour(c, top ? 9 : 11);
      float offset = 6;
      if (w > 60) {
        paint_svg_icon(window, app, "icons/folder.svg", {{x + 5, y + 3}, {12, 12}}, theme_colour(c, 11));
        offset = 21;
      }
      graph_paint::draw_label(window, app, strings::fit_to_width(w - offset - 6, tile.label), x + offset, y + 2, 11,
                              top ? 600 : 500, head);
      continue;
    }
    const std::size_t f = *tile.file;
    const auto& file = m.files[f];
    const bool related =
        !focus || f == *focus || in_list(m.imports[*focus], f) || in_list(m.importers[*focus], f);
    const float q = related ? 1.f : 0.35f;
    if (focus && related) {
      const ui::Bounds inner{{x + 0.5f, y + 0.5f}, {std::max(w - 1, 0.f), std::max(h - 1, 0.f)}};
      ui::draw::Quad outline = rounded(inner, 2, ui::Hsla{});
      outline.background = ui::Fill();
      outline.border_widths = {2, 2, 2, 2};
      outline.border_color = theme_colour(c, f == *focus ? 9 : in_list(m.imports[*focus], f) ? 25 : 26);
      window.paint_quad(outline);
    }
    if (w > 44 && h > 15) {
      float offset = 4;
      if (w > 60) {
        const ui::Hsla tint = (c.is_dark ? m.type_colours[f].second : m.type_colours[f].first).value_or(theme_colour(c, 12));
        paint_svg_icon(window, app, m.file_types[f], {{x + 4, y + 2.5f}, {12, 12}}, tint.scale_alpha(q));
        offset = 19;
      }
      graph_paint::draw_label(window, app, strings::fit_to_width(w - offset - 4, tile.label), x + offset, y + 2, 10.5f, 500, theme_colour(c, 9, q));
      if (h > 30) {
        graph_paint::draw_label(window, app, std::to_string(file.lines) + " lines", x + 4, y + 15, 10, 400,
                                theme_colour(c, 12, q));
      }
    }
  }
}

}  // namespace graph_paint

std::optional<ui::Point> to_plane(const BoundsCell& bounds, const TransformCell& transform, ui::Point p) {
  if (!*bounds || !*transform) return std::nullopt;
  const auto& t = **transform;
  return ui::Point{static_cast<float>((p.x - (*bounds)->origin.x - t.pan_x) / t.zoom),
                   static_cast<float>((p.y - (*bounds)->origin.y - t.pan_y) / t.zoom)};
}

}  // namespace views::codebase_graph
