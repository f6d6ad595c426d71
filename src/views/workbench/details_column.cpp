#include "views/workbench/details_column.hpp"

#include <algorithm>
#include <cmath>

namespace views::workbench {

float details_width_from_layout(std::optional<float> stored) {
  if (!stored || !std::isfinite(*stored)) return kDetailsDefaultWidth;
  return std::clamp(*stored, kDetailsMinWidth, kDetailsMaxWidth);
}

DetailsColumn next_details_column(DetailsColumn now, float asked) {
  // A pointer past the window's edge or a zoom of nothing asks for nothing sensible: leave it.
  if (std::isnan(asked)) return now;
  if (asked < kDetailsHideBelow) return {now.width, false};
  return {std::clamp(asked, kDetailsMinWidth, kDetailsMaxWidth), true};
}

}  // namespace views::workbench
