#include "views/blocks/polyline.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "theme/theme.hpp"
#include "views/model/last_action/geometry_lists.hpp"

namespace views::ui {

namespace {

// The open path from the first point through each following one; none from fewer than two
// points, which make no line.
std::optional<ui::Path> build_polyline_path(const std::vector<ui::Point>& points) {
  if (points.size() < 2) return std::nullopt;
  ui::Path path;
  path.move_to(points.front());
  for (std::size_t i = 1; i < points.size(); ++i) path.line_to(points[i]);
  return path;
}

void stroke(float width, const std::vector<ui::Point>& points, ui::Hsla color, ui::Window& window) {
  const ui::PathStroke options{.width = width, .dash = {}, .miter_limit = 4, .tolerance = 0.1f};
  auto path = build_polyline_path(points);
  if (!path) return;
  window.paint_stroke(std::move(*path), options, color);
}

// Both rings sit in the square at the top-left of their bounds, the stroke of `width` inside
// its edge.
struct RingGeometry {
  ui::Point center;
  float radius;
};
RingGeometry ring_geometry(ui::Bounds b, float width) {
  const float e = std::min(b.size.width, b.size.height);
  return {{b.origin.x + e / 2, b.origin.y + e / 2}, std::max(0.0f, (e - width) / 2)};
}

// The filled arc: the fraction of a circle of `circle` segments, in as many of them as it
// reaches (at least one).
std::vector<ui::Point> arc(float fraction, std::uint32_t circle, const RingGeometry& g) {
  const auto n = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::ceil(fraction * static_cast<float>(circle))));
  return last_action::compute_ring_points(fraction, n, g.center, g.radius, 0, n);
}

}  // namespace

void paint_polyline(float width, std::vector<ui::Point> points, ui::Hsla color, ui::Window& window) {
  stroke(width, points, color, window);
}

void paint_polyline_scaled(float width, std::vector<ui::Point> points, ui::Hsla color, ui::Window& window) {
  stroke(width * theme::ui_zoom_factor(window.app()), points, color, window);
}

// The ring's square follows the zoom through its bounds; its stroke stays a pixel and a half.
void paint_progress_ring(const RingPaint& ring, ui::Bounds bounds, ui::Window& window) {
  const auto g = ring_geometry(bounds, 1.5f);
  const float f = ring.fraction;
  paint_polyline(1.5f, last_action::compute_ring_points(1, 48, g.center, g.radius, 0, 48), f >= 1 ? ring.fill : ring.track,
                 window);
  if (f > 0 && f < 1) paint_polyline(1.5f, arc(f, 48, g), ring.fill, window);
}

void paint_progress_ring_track_first(const TrackFirstRingPaint& ring, ui::Bounds bounds, ui::Window& window) {
  const auto g = ring_geometry(bounds, 1.5f);
  const float f = ring.fraction;
  paint_polyline(1.5f, last_action::compute_ring_points(1, 32, g.center, g.radius, 0, 32), ring.track, window);
  if (f > 0 && f < 1) paint_polyline(1.5f, arc(f, 32, g), ring.fill, window);
}

}  // namespace views::ui
