#include "views/blocks/polyline.hpp"

#include "theme/theme.hpp"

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

}  // namespace

void paint_polyline_scaled(float width, std::vector<ui::Point> points, ui::Hsla color, ui::Window& window) {
  stroke(width * theme::ui_zoom_factor(window.app()), points, color, window);
}

void paint_polyline(float width, std::vector<ui::Point> points, ui::Hsla color, ui::Window& window) {
  stroke(width, points, color, window);
}

}  // namespace views::blocks
