/*
 * Computes the points of a progress ring from an index range.
 */
#include "views/model/last_action/geometry_lists.hpp"

#include <cmath>

namespace views::last_action {

std::vector<ui::Point> compute_ring_points(float fraction, std::uint32_t segments, ui::Point centre, float radius,
                                           std::uint32_t first, std::uint32_t last) {
  std::vector<ui::Point> out;
  if (last < first || segments == 0) return out;
  out.reserve(last - first + 1);
  constexpr float kTau = 6.2831855f;
  // The index is 64 bits wide because a 32-bit one would wrap to 0 after a `last` of 4294967295
  // and the loop would never end.
  for (std::uint64_t i = first; i <= last; ++i) {
    const float angle = fraction * kTau * static_cast<float>(i) / static_cast<float>(segments);
    out.push_back({centre.x + radius * std::sin(angle), centre.y - radius * std::cos(angle)});
  }
  return out;
}

}  // namespace views::last_action
