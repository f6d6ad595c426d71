#pragma once

#include <cstdint>

#include "ui/geometry.hpp"

// The geometry behind submenus that stay open while the pointer travels toward them: the zone
// around a row and its submenu, and the aim test that tells a pointer heading for the submenu
// from one that stopped or turned away. Pure functions of points, rectangles and times.
namespace views::menu {

// Kept while a submenu is open and the pointer heads for it: where the pointer was when the
// submenu opened, the smallest horizontal distance to the submenu's near edge seen so far, and
// when (ms since the level was built) that distance last improved.
struct SubmenuAim {
  ui::Point anchor;
  float best_distance = 0;
  float best_at = 0;
};

enum class AimVerdict : std::uint8_t { Aiming = 0, InSubmenu = 1, InParent = 2, Strayed = 3, Stalled = 4 };

struct AimCheck {
  SubmenuAim aim;
  AimVerdict verdict;
};

// The gap the pointer may cross with no progress toward the submenu before it counts as resting.
inline constexpr float kAimPatienceMs = 350;
// How far the triangle reaches above and below the submenu.
inline constexpr float kAimSlack = 6;

// Inside the row, inside the submenu, or in the gap between them (horizontally between the facing
// edges, vertically from the higher top to the lower bottom; the gap's edges count as inside).
bool in_submenu_zone(ui::Bounds row, ui::Bounds submenu, float x, float y);

// Classifies the pointer at `now_ms` against the aim: in the submenu (edges included), back in
// the parent element, outside the triangle from the anchor to the submenu's near edge (strayed),
// no approach of at least 1 for `kAimPatienceMs` (stalled), or still aiming; an approach of at
// least 1 becomes the new best distance at this time.
AimCheck aim_at_submenu(const SubmenuAim& aim, ui::Point pointer, float now_ms, ui::Bounds parent, ui::Bounds submenu);

// The submenu edge the pointer heads for: its left edge when the parent's centre is not right of
// the submenu's, else its right edge.
float near_edge_x(ui::Bounds parent, ui::Bounds submenu);

// While the pointer travels from `start` toward the open submenu, the area it crosses: from the
// start to the submenu's near edge, and from the higher of the start and 6 × `zoom` above the
// submenu to the lower of the start and 6 × `zoom` below it. Drawn over the menu, it keeps the rows
// on the way from lighting up. A NaN coordinate gives way to the other one.
ui::Bounds aim_bridge(ui::Point start, ui::Bounds row, ui::Bounds submenu, float zoom);

}  // namespace views::menu
