/*
 * Turns a drawing's natural size and the frame's measured width into a rounded, clamped height.
 */
#include "views/diagram/frame_height.hpp"

#include <algorithm>
#include <cmath>

namespace views::diagram_frame {

float inline_frame_height(float width, float height, float measured_width) {
  if (width <= 0 || height <= 0) return kMinInlineHeight;
  // An 800 by 600 drawing in a 432 wide frame scales by 400 / 800 = 0.5 and gives 332.
  const float scale = std::min(1.0f, std::max(measured_width - 32, 1.0f) / width);
  return std::round(std::clamp(height * scale + 32, kMinInlineHeight, kMaxInlineHeight));
}

}  // namespace views::diagram_frame
