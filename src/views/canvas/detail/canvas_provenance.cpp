#include "views/canvas/detail/canvas_provenance.hpp"

#include <algorithm>
#include <cmath>

namespace state::canvas_provenance {

std::vector<float> segment_distances(const Polyline& line, Point q) {
  std::vector<float> out;
  if (line.empty()) return out;
  if (line.size() == 1) {
    out.push_back(std::hypot(q.x - line[0].x, q.y - line[0].y));
    return out;
  }
  out.reserve(line.size() - 1);
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const Point p0 = line[i], p1 = line[i + 1];
    const float dx = p1.x - p0.x, dy = p1.y - p0.y;
    const float len = dx * dx + dy * dy;
    const float t = len != 0 ? std::clamp(((q.x - p0.x) * dx + (q.y - p0.y) * dy) / len, 0.0f, 1.0f) : 0.0f;
    out.push_back(std::hypot(q.x - (p0.x + t * dx), q.y - (p0.y + t * dy)));
  }
  return out;
}

float fold_nearest_distance(std::span<const Polyline> lines, Point q, float best) {
  for (const auto& line : lines)
    for (float d : segment_distances(line, q))
      if (!std::isnan(d) && d < best) best = d;
  return best;
}

}  // namespace state::canvas_provenance
