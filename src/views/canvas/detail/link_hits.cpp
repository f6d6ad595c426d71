/*
 * Turns link paths into straight-line points and finds which link lies closest to a point. A
 * search goes from nearest_link through distance_to_path, which flattens one path and hands the
 * polylines to AgentCanvas::distance_to_links for the smallest distance. Dashes play no part in
 * that search, so a point over a gap is as near as one over a dash. The functions keep no state
 * between calls.
 */
#include "views/canvas/detail/link_hits.hpp"

#include <cmath>
#include <functional>
#include <limits>

#include "views/canvas/agent_canvas.hpp"
#include "views/canvas/detail/canvas_provenance.hpp"

namespace state::canvas {

std::size_t TextPairHash::operator()(const TextPair& p) const {
  const std::size_t a = std::hash<std::string>{}(p.first), b = std::hash<std::string>{}(p.second);
  // Mixing in shifted copies of the first hash makes the order of the pair count, which a plain
  // xor of the two would lose.
  return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
}

// Repeated entries in the list collapse into one pair.
TextPairs collect_text_pairs(const std::string& text, std::span<const std::string> list) {
  TextPairs pairs(list.size());
  for (const auto& entry : list) pairs.emplace(text, entry);
  return pairs;
}

std::vector<state::canvas_provenance::Polyline> flatten_segments(std::span<const PathSegment> segments) {
  namespace prov = state::canvas_provenance;
  std::vector<prov::Polyline> out;
  for (const auto& s : segments) {
    if (s.kind == SegmentKind::Move) {
      out.push_back({{s.a, s.b}});
      continue;
    }
    // Nothing to draw from before the first move.
    if (out.empty()) continue;
    auto& line = out.back();
    if (s.kind == SegmentKind::Line) {
      line.push_back({s.a, s.b});
      continue;
    }
    // A copy, since push_back may move the points and every step needs the curve's start, not the
    // latest point. (a, b) is the control point and (c, d) the end: from (0,0) by (6,0) to (6,6),
    // k = 3 gives (4.5, 1.5).
    const prov::Point p0 = line.back();
    for (int k = 1; k <= 6; ++k) {
      const float t = static_cast<float>(k) / 6, u = 1 - t;
      line.push_back({u * u * p0.x + 2 * u * t * s.a + t * t * s.c, u * u * p0.y + 2 * u * t * s.b + t * t * s.d});
    }
  }
  return out;
}

// The pattern runs on around corners. A line from 0 to 10 with dash 4 and gap 2 gives 0-4 and
// 6-10.
std::vector<state::canvas_provenance::Polyline> split_dashes(std::span<const state::canvas_provenance::Point> points,
                                                             float dash, float gap) {
  namespace prov = state::canvas_provenance;
  std::vector<prov::Polyline> out;
  if (points.empty()) return out;
  // Nothing would ever advance along the line.
  if (dash <= 0 && gap <= 0) {
    if (points.size() >= 2) out.emplace_back(points.begin(), points.end());
    return out;
  }
  bool in_dash = true;
  float remaining = dash;
  prov::Polyline current{points.front()};
  for (std::size_t i = 1; i < points.size(); ++i) {
    const prov::Point a = points[i - 1], b = points[i];
    const float length = std::hypot(b.x - a.x, b.y - a.y);
    if (length == 0) continue;
    float walked = 0;
    while (remaining < length - walked) {
      walked += remaining;
      const prov::Point reached{a.x + (b.x - a.x) * walked / length, a.y + (b.y - a.y) * walked / length};
      if (in_dash) {
        current.push_back(reached);
        out.push_back(std::move(current));
        current.clear();
        remaining = gap;
      } else {
        current = {reached};
        remaining = dash;
      }
      in_dash = !in_dash;
    }
    // What is left of the dash or gap carries into the next segment.
    remaining -= length - walked;
    if (in_dash) current.push_back(b);
  }
  // Keeps a dash cut short by the line's end, but not a lone point.
  if (in_dash && current.size() >= 2) out.push_back(std::move(current));
  return out;
}

float distance_to_path(std::span<const PathSegment> segments, float x, float y) {
  // The same points the painter strokes, so that what is hovered is what is seen.
  return views::canvas::AgentCanvas::distance_to_links(x, y, flatten_segments(segments));
}

std::optional<std::size_t> nearest_link(std::span<const CardLink> links, CanvasPoint point, float reach) {
  std::optional<std::size_t> best;
  float best_distance = reach;
  for (std::size_t i = 0; i < links.size(); ++i) {
    const float d = distance_to_path(links[i].path.segments, point.x, point.y);
    // A link exactly at reach counts, and a tie keeps the earlier one: distances 6, 4, 4 with
    // reach 6 give index 1.
    if (d <= reach && (!best || d < best_distance)) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

}  // namespace state::canvas

namespace views::canvas {

float AgentCanvas::distance_to_links(float x, float y, std::span<const state::canvas_provenance::Polyline> lines) {
  // Without any segments the result stays infinite, beyond every finite reach.
  return state::canvas_provenance::fold_nearest_distance(lines, {x, y}, std::numeric_limits<float>::infinity());
}

}  // namespace views::canvas
