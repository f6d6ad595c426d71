#pragma once

#include <cstdint>
#include <vector>

#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

// Open polylines stroked in one colour, and the two progress rings drawn with them: the agent
// cards' ring and the request rows' checks ring, each a circle and an arc of a fixed number of
// segments rather than curves.
namespace views::ui {

// The width is in window pixels, as passed: the checks ring keeps a 1.5-pixel stroke at every
// zoom, inside the edge of the square its radius leaves for it.
void paint_polyline(float width, std::vector<ui::Point> points, ui::Hsla color, ui::Window& window);
// The width is at 100 % and grows with the UI zoom, so the agent cards' ring thickens with the
// text beside it; at 100 % it is the same stroke as `paint_polyline`'s.
void paint_polyline_scaled(float width, std::vector<ui::Point> points, ui::Hsla color, ui::Window& window);

// The agent cards' ring: the whole circle in `fill` once the fraction reaches 1, else the track
// and, above 0, the arc of the fraction in `fill` (48 segments to the circle, 1.5 wide at 100 %,
// scaled with the zoom).
struct RingPaint {
  ui::Hsla fill;
  ui::Hsla track;
  float fraction = 0;
};
void paint_progress_ring(const RingPaint& ring, ui::Bounds bounds, ui::Window& window);

// The checks ring: always the track, and the arc in `fill` only while the fraction lies strictly
// between 0 and 1, so a finished ring is the track alone (32 segments, 1.5 wide at any zoom).
struct TrackFirstRingPaint {
  ui::Hsla track;
  ui::Hsla fill;
  float fraction = 0;
};
void paint_progress_ring_track_first(const TrackFirstRingPaint& ring, ui::Bounds bounds, ui::Window& window);

}  // namespace views::ui
