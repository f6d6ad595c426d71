#pragma once

#include <cstdint>
#include <vector>

#include "ui/geometry.hpp"

// Lists of numbers the views paint or lay out from: the progress ring's points, one per index of
// its range, in order. (The canvas's curve progress and the codebase graph's numbers live with the
// views that use them.)
namespace views::last_action {

// The points at indices first..last (inclusive) of a ring of `segments` steps covering
// `fraction` of the circle, index 0 at the top, running clockwise on screen. None when
// last < first. The progress rings draw theirs over 0..segments, so a full ring closes.
std::vector<ui::Point> compute_ring_points(float fraction, std::uint32_t segments, ui::Point centre, float radius,
                                           std::uint32_t first, std::uint32_t last);

}  // namespace views::last_action
