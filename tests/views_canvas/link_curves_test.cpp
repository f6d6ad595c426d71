// The canvas's link curves as they run.
#include <gtest/gtest.h>

#include "core/clock.hpp"
#include "views/canvas/agent_canvas.hpp"

namespace {

TEST(GeometryLists, TheCanvasLinkCurvesRunFor1400Ms) {
  // Gone at 1.4 s, one added after now not begun.
  const auto now = core::now();
  using std::chrono::milliseconds;
  std::vector<views::canvas::LinkCurve> curves;
  for (int age : {0, 700, 1399, 1400, -50}) curves.push_back({{1, 2}, {}, {}, {}, now - milliseconds(age)});
  const auto drawn = views::canvas::AgentCanvas::compute_curve_progress(curves, now);
  ASSERT_EQ(drawn.size(), 4u);
  EXPECT_EQ(curves.size(), 4u);
  EXPECT_FLOAT_EQ(drawn[0].second, 0);
  EXPECT_NEAR(drawn[1].second, 0.5, 1e-4);
  EXPECT_LT(drawn[2].second, 1);
  EXPECT_FLOAT_EQ(drawn[3].second, 0);  // added after now
  EXPECT_EQ(drawn[0].first.from, (state::canvas::CanvasPoint{1, 2}));
}

}  // namespace
