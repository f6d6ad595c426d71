// The distance from a point to the canvas's provenance links, and the nearest of them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "views/canvas/detail/canvas_provenance.hpp"

namespace {

TEST(ViewOperations, NearestProvenanceLink) {
  using namespace state::canvas_provenance;
  const Point q{3, 4};
  EXPECT_FLOAT_EQ(segment_distances({{0, 0}}, q).at(0), 5);
  EXPECT_FLOAT_EQ(segment_distances({{0, 0}, {0, 0}}, q).at(0), 5);  // a segment of one point
  EXPECT_FLOAT_EQ(segment_distances({{0, 0}, {10, 0}}, q).at(0), 4);  // onto the segment
  EXPECT_FLOAT_EQ(segment_distances({{-10, 0}, {-5, 0}}, {-1, 3}).at(0), 5);  // past its end
  const std::vector<Polyline> lines{{{0, 0}, {10, 0}, {10, 10}}, {{3, 5}}, {{std::nanf(""), 0}}};
  EXPECT_FLOAT_EQ(fold_nearest_distance(lines, q, std::numeric_limits<float>::infinity()), 1);
  EXPECT_FLOAT_EQ(fold_nearest_distance({}, q, 9), 9);
}

}  // namespace
