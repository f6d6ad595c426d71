#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Lists of numbers the views paint or lay out from: the progress ring's points, the canvas's
// link curves as they draw in, and the codebase graph's label widths, edge strengths, scaled
// sizes, writer counts and group representatives. One entry per input, in input order.
namespace state::geometry {

struct Point {
  float x = 0;
  float y = 0;
  bool operator==(const Point&) const = default;
};

// The points at indices first..last (inclusive) of a ring of `segments` steps covering
// `fraction` of the circle, index 0 at the top, running clockwise. None when last < first.
std::vector<Point> compute_ring_points(float fraction, std::uint32_t segments, Point centre, float radius,
                                       std::uint32_t first, std::uint32_t last);

// A link curve between two canvas cards and when it was added.
struct TimedCurve {
  std::array<Point, 4> points;
  std::chrono::steady_clock::time_point added;
};
inline constexpr std::chrono::milliseconds kCurveDrawIn{1400};
// Drops the curves drawn in for 1.4 s or more, then gives each remaining curve's share drawn so
// far (0 for one added after `now`).
std::vector<std::pair<std::array<Point, 4>, float>> compute_curve_progress(std::vector<TimedCurve>& curves,
                                                                           std::chrono::steady_clock::time_point now);

// 6.1 per character plus 16.
std::vector<double> estimate_label_widths(const std::vector<std::string>& labels);

struct GraphEdge {
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  std::uint64_t weight = 0;
};
// (sqrt(weight) × 0.012 + 0.02), a quarter of it between nodes of different groups.
std::vector<double> compute_edge_strengths(const std::vector<GraphEdge>& edges,
                                           const std::vector<std::uint64_t>& group_of_node);
std::vector<double> scale_values(const std::vector<double>& values, double factor);
// For each file index first..last-1: how many agents wrote it.
std::vector<std::uint64_t> count_writers_per_file(const std::map<std::string, std::vector<std::uint64_t>>& written,
                                                  std::uint64_t first, std::uint64_t last);
// The first member carrying the text most members share (the earlier text on a tie); 0 for none.
std::uint64_t pick_most_frequent(const std::vector<std::uint64_t>& members, const std::vector<std::string>& text_of_file);
std::vector<std::uint64_t> pick_dominant_members(const std::vector<std::vector<std::uint64_t>>& groups,
                                                 const std::vector<std::string>& text_of_file);

}  // namespace state::geometry
