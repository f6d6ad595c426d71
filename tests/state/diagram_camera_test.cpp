/*
 * Checks the camera that places a diagram in its canvas: zoom steps, fitting, dragging, raster
 * size and the limits on the offset. A camera fits itself to the canvas until zoom_at marks it
 * manual; after that a new fit leaves it alone. Dragging runs through press, drag_to and release,
 * and the drag state they share decides whether the release counts as a click. The numbers follow
 * from one relation: canvas position = offset + zoom × picture position.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "views/diagram/diagram_camera.hpp"
#include "views/model/diagram_camera/camera.hpp"

namespace diagram_camera_test {

namespace {

using namespace state::diagram_camera;
using views::diagram_frame::DiagramCamera;
using views::diagram_frame::DragState;
using views::diagram_frame::drag_to;
using views::diagram_frame::press;
using views::diagram_frame::release;
using views::diagram_frame::zoom_at;

// The canvas starts at (100, 50) rather than at the origin, so mixing up window and canvas
// coordinates shows in the results.
DiagramCamera in_view(float w, float h) {
  DiagramCamera c;
  *c.viewport = ui::Bounds{{100, 50}, {w, h}};
  return c;
}

void fit_for_render(DiagramCamera& c, ui::Size natural) { views::diagram_frame::fit_for_render(c, natural, c.viewport->size); }

TEST(DiagramCamera, ZoomStepsStayWithinTheLimits) {
  DiagramCamera c = in_view(800, 600);
  for (int i = 0; i < 5; ++i) zoom_at(c, kZoomIn, std::nullopt, {100, 100});
  EXPECT_NEAR(c.zoom, std::pow(1.25f, 5), 1e-4);
  for (int i = 0; i < 4; ++i) zoom_at(c, kZoomIn, std::nullopt, {100, 100});
  // Nine steps from zoom 1 give 1.25^9 ≈ 7.45. A tenth would give about 9.31 and is held at 8.
  EXPECT_NEAR(c.zoom, 7.45, 0.01);
  zoom_at(c, kZoomIn, std::nullopt, {100, 100});
  EXPECT_EQ(c.zoom, 8.0f);
  c.zoom = 0.12f;
  zoom_at(c, kZoomOut, std::nullopt, {100, 100});
  EXPECT_EQ(c.zoom, 0.1f);
  EXPECT_TRUE(c.manual);
}

TEST(DiagramCamera, ZoomKeepsThePointUnderThePointer) {
  DiagramCamera c = in_view(400, 300);
  c.manual = true;
  c.zoom = 1;
  c.offset = {-200, -100};
  // The canvas point (300, 200) shows the picture point (500, 300); it still does after zooming.
  zoom_at(c, 2, ui::Point{400, 250}, {2000, 1000});
  // The pointer (400, 250) is in window coordinates; less the canvas origin it is (300, 200).
  // Keeping picture point (500, 300) there at zoom 2 needs the offset 300 − 2 × 500 = −700 across
  // and 200 − 2 × 300 = −400 down.
  EXPECT_FLOAT_EQ(c.zoom, 2);
  EXPECT_FLOAT_EQ((300 - c.offset.x) / c.zoom, 500);
  EXPECT_FLOAT_EQ((200 - c.offset.y) / c.zoom, 300);
}

TEST(DiagramCamera, FittingAndPanning) {
  struct Case {
    ui::Size natural;
    float zoom;
    bool pannable;
  };
  // A small picture is not enlarged past 1. A width of 2000 leaves 16 px on both sides: (800 − 32)
  // / 2000 = 0.384. A width of 20000 would need 0.0384 but is held at 0.1, which makes it 2000 px
  // wide, more than the canvas, so it can be panned.
  for (const Case& k : {Case{{300, 200}, 1, false}, Case{{2000, 100}, 0.384f, false}, Case{{20000, 100}, 0.1f, true}}) {
    DiagramCamera c = in_view(800, 600);
    fit_for_render(c, k.natural);
    EXPECT_NEAR(c.zoom, k.zoom, 1e-4) << k.natural.width;
    EXPECT_EQ(is_pannable(k.natural, c.zoom, c.viewport->size), k.pannable) << k.natural.width;
    EXPECT_FALSE(c.manual);
  }
  DiagramCamera small = in_view(800, 600);
  fit_for_render(small, {300, 200});
  // (800 − 300) / 2 = 250 and (600 − 200) / 2 = 200.
  EXPECT_EQ(small.offset, (ui::Point{250, 200})) << "a small picture is centred";
  press(small, {400, 300});
  EXPECT_FALSE(drag_to(small, {500, 300}, true, {300, 200})) << "nothing to pan";

  DiagramCamera wide = in_view(800, 600);
  fit_for_render(wide, {20000, 100});
  press(wide, {500, 300});
  EXPECT_FALSE(drag_to(wide, {503, 300}, true, {20000, 100})) << "3 px is no drag yet";
  EXPECT_EQ(wide.drag_state, DragState::Pressed);
  // Four pixels from the press turn it into a drag; until then the camera reports no movement.
  EXPECT_TRUE(drag_to(wide, {504, 300}, true, {20000, 100}));
  EXPECT_EQ(wide.drag_state, DragState::Dragging);
  EXPECT_TRUE(drag_to(wide, {5000, 300}, true, {20000, 100}));
  EXPECT_EQ(wide.offset.x, kEdgeSlack) << "16 px of background at the left edge at most";
  EXPECT_FALSE(release(wide)) << "a drag is no click";
  press(wide, {500, 300});
  EXPECT_TRUE(release(wide));
  // A resize re-fits an automatic camera only.
  DiagramCamera manual = in_view(800, 600);
  // This zoom is what marks the camera manual.
  zoom_at(manual, 2, std::nullopt, {2000, 100});
  const float zoom = manual.zoom;
  manual.viewport->size = {400, 300};
  fit_for_render(manual, {2000, 100});
  EXPECT_EQ(manual.zoom, zoom);
  DiagramCamera empty;
  fit_for_render(empty, {2000, 100});
  EXPECT_EQ(empty.offset, ui::Point{}) << "a view not painted yet leaves the camera";
  EXPECT_EQ(empty.zoom, 1);
  EXPECT_EQ(*empty.viewport, ui::Bounds{});
}

TEST(DiagramCamera, RasterFactorsFollowTheZoomWithinTheRasterLimit) {
  EXPECT_EQ(raster_factor(3, 2, {500, 400}), 4u);
  // The same zoom and scale give 4 for the smaller picture and 1 here, so the size of the picture
  // limits the factor.
  EXPECT_EQ(raster_factor(3, 2, {3000, 400}), 1u);
  EXPECT_EQ(raster_factor(1, 1, {500, 400}), 1u);
  EXPECT_EQ(raster_factor(8, 2, {100, 100}), 8u);
}

TEST(DiagramCamera, KeepsTheDiagramInView) {
  struct Case {
    float offset, frame, diagram, zoom, expected;
  };
  // A drawn size plus 16 px on both sides that exceeds the frame gives a range from frame − drawn
  // − 16 to 16. For 480 in 500 that is 4 to 16; for 1000 at zoom 2 it is 500 − 2000 − 16 = −1516
  // to 16.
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
    // Both axes get the same numbers, so one table covers both.
    const auto got = keep_in_view({c.offset, c.offset, c.zoom}, c.frame, c.frame, c.diagram, c.diagram);
    EXPECT_FLOAT_EQ(got.offset_x, c.expected) << c.offset << " " << c.diagram << " at " << c.zoom;
    EXPECT_FLOAT_EQ(got.offset_y, c.expected);
    EXPECT_EQ(got.zoom, c.zoom) << "the zoom stays";
  }
}

TEST(DiagramCamera, ScalesOnlyTheRootTagsSize) {
  struct Case {
    const char* svg;
    std::uint32_t factor;
    const char* expected;
  };
  // A px unit is dropped as the number is scaled, while percentages, stroke-width and child
  // elements keep their values. The text comes back unchanged for factors 0 and 1, for another
  // root element and for a root tag that is never closed.
  const Case cases[] = {
      {R"(<svg width="100px" height="50"><rect width="10"/></svg>)", 2, R"(<svg width="200" height="100"><rect width="10"/></svg>)"},
      {R"(<svg width="100%" height="50">)", 4, R"(<svg width="100%" height="200">)"},
      {R"(<?xml?><svg stroke-width="2" width="10.75">x</svg>)", 2, R"(<?xml?><svg stroke-width="2" width="21.5">x</svg>)"},
      {R"(<svg width="100" height="50">)", 1, R"(<svg width="100" height="50">)"},
      {R"(<svg width="100" height="50">)", 0, R"(<svg width="100" height="50">)"},
      {R"(<html width="100">)", 2, R"(<html width="100">)"},
      {R"(<svg width="100)", 2, R"(<svg width="100)"},
  };
  for (const auto& c : cases) EXPECT_EQ(scale_svg_size(c.svg, c.factor), c.expected) << c.svg;
}

}  // namespace

}  // namespace diagram_camera_test
