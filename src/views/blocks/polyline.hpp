#pragma once

#include <vector>

#include "ui/ui.hpp"

// Open polylines stroked in one colour: the rings of the agent cards and of the request rows
// are drawn with them, one point list per run of segments.
namespace views::blocks {

// The width given is scaled by the UI zoom (the agent cards' progress ring).
void paint_polyline_scaled(float width, std::vector<ui::Point> points, ui::Hsla color, ui::Window& window);
// The width given is painted as it is (the request rows' checks ring).
void paint_polyline(float width, std::vector<ui::Point> points, ui::Hsla color, ui::Window& window);

}  // namespace views::blocks
