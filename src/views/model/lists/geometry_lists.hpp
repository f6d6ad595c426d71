#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ui/geometry.hpp"

// Lists of numbers the views paint or lay out from: the progress ring's points and the codebase
// graph's scaled sizes, writer counts and group representatives. One entry per input, in input
// order. (The canvas's curve progress, the graph's label widths and edge strengths live with the
// views that use them.)
namespace views::last_action {

// The points at indices first..last (inclusive) of a ring of `segments` steps covering
// `fraction` of the circle, index 0 at the top, running clockwise on screen. None when
// last < first. The progress rings draw theirs over 0..segments, so a full ring closes.
std::vector<ui::Point> compute_ring_points(float fraction, std::uint32_t segments, ui::Point centre, float radius,
                                           std::uint32_t first, std::uint32_t last);

}  // namespace views::last_action

namespace state::geometry {

std::vector<double> scale_values(const std::vector<double>& values, double factor);
// For each file index first..last-1: how many agents wrote it.
std::vector<std::uint64_t> count_writers_per_file(const std::map<std::string, std::vector<std::uint64_t>>& written,
                                                  std::uint64_t first, std::uint64_t last);
// The first member carrying the text most members share (the earlier text on a tie); 0 for none.
std::uint64_t pick_most_frequent(const std::vector<std::uint64_t>& members, const std::vector<std::string>& text_of_file);
std::vector<std::uint64_t> pick_dominant_members(const std::vector<std::vector<std::uint64_t>>& groups,
                                                 const std::vector<std::string>& text_of_file);

}  // namespace state::geometry
