#include "views/blocks/polyline.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>


namespace views::blocks {

namespace {

void stroke(float width, const std::vector<ui::Point>& points, ui::Hsla color, ui::Window& window) {
  // No path to build from fewer than two points: nothing is painted.
  if (points.size() < 2) return;
  ui::Path path;
  path.move_to(points.front());
  for (std::size_t i = 1; i < points.size(); ++i) path.line_to(points[i]);
  window.paint_stroke(std::move(path), ui::PathStroke{width, {}}, color);
}

// Both rings sit in the square at the top-left of their bounds, the stroke inside its edge.
struct RingGeometry {
  ui::Point center;
  float radius;
};
RingGeometry ring_geometry(ui::Bounds b) {
  const float e = std::min(b.size.width, b.size.height);
  return {{b.origin.x + e / 2, b.origin.y + e / 2}, (e - 1.5f) / 2};
}

std::uint32_t arc_segments(float fraction, std::uint32_t circle) {
  return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::ceil(fraction * static_cast<float>(circle))));
}

}  // namespace

void paint_polyline(float width, std::vector<ui::Point> points, ui::Hsla color, ui::Window& window) {
  stroke(width, points, color, window);
}

std::vector<ui::Point> ring_arc_points(ui::Point center, float radius, float fraction, std::uint32_t segments) {
  std::vector<ui::Point> out;
  out.reserve(segments + 1);
  for (std::uint32_t i = 0; i <= segments; ++i) {
    const float a = fraction * 2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(segments);
    out.push_back({center.x + radius * std::sin(a), center.y - radius * std::cos(a)});
  }
  return out;
}

void paint_progress_ring(const RingPaint& ring, ui::Bounds bounds, ui::Window& window) {
  const auto g = ring_geometry(bounds);
  const float f = ring.fraction;
  paint_polyline(1.5f, ring_arc_points(g.center, g.radius, 1, 48), f >= 1 ? ring.fill : ring.track, window);
  if (f > 0 && f < 1) paint_polyline(1.5f, ring_arc_points(g.center, g.radius, f, arc_segments(f, 48)), ring.fill, window);
}

void paint_progress_ring_track_first(const TrackFirstRingPaint& ring, ui::Bounds bounds, ui::Window& window) {
  const auto g = ring_geometry(bounds);
  const float f = ring.fraction;
  paint_polyline(1.5f, ring_arc_points(g.center, g.radius, 1, 32), ring.track, window);
  if (f > 0 && f < 1) paint_polyline(1.5f, ring_arc_points(g.center, g.radius, f, arc_segments(f, 32)), ring.fill, window);
}

}  // namespace views::blocks
