// The points of the last action's ring, as its mark draws them.
#include <gtest/gtest.h>

#include "views/model/last_action/geometry_lists.hpp"

namespace {

TEST(GeometryLists, TheLastActionsRing) {
  const auto ring = views::last_action::compute_ring_points(1, 48, {10, 20}, 5, 0, 48);
  ASSERT_EQ(ring.size(), 49u);
  EXPECT_FLOAT_EQ(ring.front().x, 10);
  EXPECT_FLOAT_EQ(ring.front().y, 15);
  EXPECT_NEAR(ring.back().x, ring.front().x, 1e-4);
  EXPECT_NEAR(ring.back().y, ring.front().y, 1e-4);
  EXPECT_NEAR(ring[12].x, 15, 1e-4);  // a quarter on: clockwise, to the right
  EXPECT_TRUE(views::last_action::compute_ring_points(1, 48, {0, 0}, 5, 3, 2).empty());
}

}  // namespace
