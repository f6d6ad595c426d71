/*
 * Checks two helpers with tables of input and expected result: one limits a pan offset so the
 * diagram stays in its frame, the other multiplies the size written in an SVG's root tag.
 */
#include <gtest/gtest.h>

#include "views/model/diagram_camera/camera.hpp"

namespace {

using state::diagram_camera::keep_in_view;
using state::diagram_camera::scale_svg;

// At zoom 2 a diagram of 1000 is drawn 2000 wide. With a margin of 16 in a frame of 500, the
// offset may run from 500 - 2000 - 16 = -1516 up to 16.
TEST(DiagramCamera, KeepsTheDiagramInView) {
  struct Case {
    float offset, frame, diagram, zoom, expected;
  };
  const Case cases[] = {
      {0, 500, 200, 1, 150},       // fits: centred
      {40, 500, 480, 1, 16},       // 500 < 512: held between 4 and 16
      {-100, 500, 480, 1, 4},
      {10, 500, 480, 1, 10},
      {-2000, 500, 1000, 2, -1516},
      {100, 500, 1000, 2, 16},
      {-700, 500, 1000, 2, -700},
  };
  for (const auto& c : cases) {
    const auto got = keep_in_view({c.offset, c.offset}, c.zoom, {c.diagram, c.diagram}, {c.frame, c.frame});
    EXPECT_FLOAT_EQ(got.x, c.expected) << c.offset << " " << c.diagram << " at " << c.zoom;
    EXPECT_FLOAT_EQ(got.y, c.expected);
  }
}

// A px unit is dropped, a percentage is kept, and stroke-width is not taken for width. Factors 0
// and 1, another root tag or an unclosed tag return the text unchanged.
TEST(DiagramCamera, ScalesOnlyTheRootTagsSize) {
  struct Case {
    const char* svg;
    std::uint32_t factor;
    const char* expected;
  };
  const Case cases[] = {
      {R"(<svg width="100px" height="50"><rect width="10"/></svg>)", 2, R"(<svg width="200" height="100"><rect width="10"/></svg>)"},
      {R"(<svg width="100%" height="50">)", 4, R"(<svg width="100%" height="200">)"},
      {R"(<?xml?><svg stroke-width="2" width="10.75">x</svg>)", 2, R"(<?xml?><svg stroke-width="2" width="21.5">x</svg>)"},
      {R"(<svg width="100" height="50">)", 1, R"(<svg width="100" height="50">)"},
      {R"(<svg width="100" height="50">)", 0, R"(<svg width="100" height="50">)"},
      {R"(<html width="100">)", 2, R"(<html width="100">)"},
      {R"(<svg width="100)", 2, R"(<svg width="100)"},
  };
  for (const auto& c : cases) EXPECT_EQ(scale_svg(c.svg, c.factor), c.expected) << c.svg;
}

}  // namespace
