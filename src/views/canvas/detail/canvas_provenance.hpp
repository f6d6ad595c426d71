#pragma once

#include <span>
#include <vector>

// How far the pointer is from the provenance links drawn between the agent canvas's cards.
namespace state::canvas_provenance {

struct Point {
  float x = 0, y = 0;
};
using Polyline = std::vector<Point>;

// The distance from `q` to each segment of a polyline (to its one point when it has one).
std::vector<float> segment_distances(const Polyline& line, Point q);
// The smallest of `best` and the distances to every segment of every polyline; NaN distances
// are passed over. The hit test starts it from positive infinity.
float fold_nearest_distance(std::span<const Polyline> lines, Point q, float best);

}  // namespace state::canvas_provenance
