// The drag strip on a side panel's inner edge, at the zooms where a fixed offset would drift
// from the zoomed width.
#include <gtest/gtest.h>

#include "../views_blocks/probe.hpp"  // NOLINT: the builders' probe window
#include "views/common/app/resize_handle.hpp"

namespace {

TEST(ResizeHandle, StraddlesItsEdgeSixOfItsEightBeyondItAtEveryZoom) {
  for (const int zoom : {100, 150}) {
    for (const bool right_edge : {true, false}) {
      blocks_test::Fixture f;
      f.zoom(zoom);
      auto [w, v] = f.open([&](ui::App& app) {
        return ui::AnyElement(ui::div().id("panel").relative().w(ui::px(200)).h(ui::px(100)).child(
            views::app::make_resize_handle(app, "edge", right_edge)));
      });
      const auto panel = w.bounds("panel");
      const auto edge = w.bounds("edge");
      ASSERT_TRUE(panel && edge);
      const float z = static_cast<float>(zoom) / 100.0f;
      EXPECT_FLOAT_EQ(edge->size.width, 8 * z) << zoom;
      EXPECT_FLOAT_EQ(edge->top(), panel->top()) << zoom;
      EXPECT_FLOAT_EQ(edge->bottom(), panel->bottom()) << zoom;
      if (right_edge) EXPECT_FLOAT_EQ(edge->right(), panel->right() + 6 * z) << zoom;
      else EXPECT_FLOAT_EQ(edge->left(), panel->left() - 6 * z) << zoom;
    }
  }
}

}  // namespace
