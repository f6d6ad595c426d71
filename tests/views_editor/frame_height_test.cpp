// The height a diagram's inline frame takes for its picture.
#include <gtest/gtest.h>

#include "views/diagram/frame_height.hpp"

namespace frame_height_test {

namespace {

TEST(DiagramFrame, InlineHeight) {
  struct Case {
    float w, h, measured, height;
  };
  const Case cases[] = {
      {0, 300, 632, 96},        // not known yet
      {400, 300, 632, 332},     // room enough: natural size
      {1200, 900, 632, 480},    // half size, 482 clamped
      {1000, 100, 532, 96},     // half size, 82 raised
      {200, 400, 20, 96},       // narrower than the room: scale 1/w, then raised
      {100, 600, 82, 332},      // 50/100 of 600 plus the room
  };
  for (const auto& c : cases)
    EXPECT_EQ(views::diagram_frame::inline_frame_height(c.w, c.h, c.measured), c.height) << c.w << "x" << c.h;
}

}  // namespace

}  // namespace frame_height_test
