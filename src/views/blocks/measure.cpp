#include "views/blocks/measure.hpp"

#include <cmath>

namespace views::blocks {

bool record_width(std::shared_ptr<float>& cell, ui::Bounds bounds) {
  if (!cell) return false;
  const float width = bounds.size.width;
  const bool changed = !(std::abs(width - *cell) < 0.5f);
  *cell = width;
  cell.reset();
  return changed;
}

}  // namespace views::blocks
