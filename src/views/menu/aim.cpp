/*
 * Classifies pointer positions with rectangle and triangle tests, keeping no state between calls.
 * aim_at_submenu copies the SubmenuAim it is given, updates the copy and returns it with the
 * verdict, so the patience timing works when the caller passes the returned aim into the next
 * call. That function and aim_bridge both take the target edge from near_edge_x, which keeps them
 * agreed on the side the submenu lies on.
 */
#include "views/menu/aim.hpp"

#include <algorithm>
#include <cmath>

namespace views::menu {

namespace {
bool contains_closed(ui::Bounds b, ui::Point p) {
  return p.x >= b.left() && p.x <= b.right() && p.y >= b.top() && p.y <= b.bottom();
}

// Which side of the line a→b the point lies on (twice the signed area).
float side(ui::Point a, ui::Point b, ui::Point p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

bool in_triangle(ui::Point a, ui::Point b, ui::Point c, ui::Point p) {
  const float d1 = side(a, b, p), d2 = side(b, c, p), d3 = side(c, a, p);
  const bool has_neg = d1 < 0 || d2 < 0 || d3 < 0;
  const bool has_pos = d1 > 0 || d2 > 0 || d3 > 0;
  // Mixed signs mean outside. A zero counts for neither sign, so points on an edge are inside, and
  // the corners may be given in either winding order.
  return !(has_neg && has_pos);
}
}  // namespace

bool in_submenu_zone(ui::Bounds row, ui::Bounds submenu, float x, float y) {
  const ui::Point p{x, y};
  if (row.contains(p) || submenu.contains(p)) return true;
  // A row spanning 0 to 100 with a submenu from 104 gives 104 < 100, false, so the gap runs from
  // 100 to 104.
  const bool submenu_left = submenu.left() < row.right();
  const ui::Bounds& l = submenu_left ? submenu : row;
  const ui::Bounds& r = submenu_left ? row : submenu;
  const float top = std::min(row.top(), submenu.top());
  const float bottom = std::max(row.bottom(), submenu.bottom());
  return x >= l.right() && x <= r.left() && y >= top && y <= bottom;
}

float near_edge_x(ui::Bounds parent, ui::Bounds submenu) {
  // Twice the centres: the sums compare without rounding a half away.
  return parent.left() + parent.right() <= submenu.left() + submenu.right() ? submenu.left() : submenu.right();
}

ui::Bounds aim_bridge(ui::Point start, ui::Bounds row, ui::Bounds submenu, float zoom) {
  // std::fmin and std::fmax take the number when the other operand is NaN.
  const float edge = near_edge_x(row, submenu);
  const float slack = kAimSlack * zoom;
  const float left = std::fmin(start.x, edge);
  const float right = std::fmax(start.x, edge);
  const float top = std::fmin(start.y, submenu.top() - slack);
  const float bottom = std::fmax(start.y, submenu.bottom() + slack);
  return ui::Bounds{{left, top}, {right - left, bottom - top}};
}

AimCheck aim_at_submenu(const SubmenuAim& aim, ui::Point pointer, float now_ms, ui::Bounds parent, ui::Bounds submenu) {
  SubmenuAim next = aim;
  // The submenu is tested before the parent, so it wins where the two overlap.
  if (contains_closed(submenu, pointer)) return {next, AimVerdict::InSubmenu};
  if (contains_closed(parent, pointer)) return {next, AimVerdict::InParent};
  const float edge = near_edge_x(parent, submenu);
  const ui::Point top{edge, submenu.top() - kAimSlack};
  const ui::Point bottom{edge, submenu.bottom() + kAimSlack};
  if (!in_triangle(aim.anchor, bottom, top, pointer)) return {next, AimVerdict::Strayed};
  const float distance = std::fabs(edge - pointer.x);
  // With a best of 50, a distance of 49.5 changes nothing, while 49 is recorded and restarts the
  // patience time.
  if (aim.best_distance - 1 >= distance) {
    next.best_distance = distance;
    next.best_at = now_ms;
  }
  if (now_ms - next.best_at >= kAimPatienceMs) return {next, AimVerdict::Stalled};
  return {next, AimVerdict::Aiming};
}

}  // namespace views::menu
