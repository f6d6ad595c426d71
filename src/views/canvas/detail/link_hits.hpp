#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "views/canvas/detail/canvas_layout.hpp"
#include "views/canvas/detail/canvas_provenance.hpp"

// The canvas's links as the pointer meets them: how far a point is from a drawn path, which link
// is under the pointer, and which connectors light up with a selected link.
namespace state::canvas {

using TextPair = std::pair<std::string, std::string>;
struct TextPairHash {
  std::size_t operator()(const TextPair& p) const;
};
using TextPairs = std::unordered_set<TextPair, TextPairHash>;

// (text, entry) for every entry of `list`.
TextPairs collect_text_pairs(const std::string& text, std::span<const std::string> list);

// The path as the polylines it is drawn with: each move starts one, a line adds its point and a
// quadratic curve six points along it (t = 1/6 … 1). Lines and curves before any move are dropped.
std::vector<state::canvas_provenance::Polyline> flatten_segments(std::span<const PathSegment> segments);
// The polyline cut into dashes of `dash` length with gaps of `gap` between them, measured along
// the line and carried across its corners; the first dash starts at the first point. A dash left
// open at the end is kept when it holds two points.
std::vector<state::canvas_provenance::Polyline> split_dashes(std::span<const state::canvas_provenance::Point> points,
                                                             float dash, float gap);

// The distance from (x, y) to the path as drawn: a curve counts as the six points the painter
// draws it through; a path of a single move is at that point's distance, an empty path at
// +infinity.
float distance_to_path(std::span<const PathSegment> segments, float x, float y);

// The link whose path passes within `reach` of the point and nearest to it (the earlier on a tie).
std::optional<std::size_t> nearest_link(std::span<const CardLink> links, CanvasPoint point, float reach);

}  // namespace state::canvas
