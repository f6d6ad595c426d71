/*
 * Merges a saved ordered map into a point map that already holds entries: the shared key a takes
 * the saved value, b is added and keep stays, leaving three entries.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "core/point_map.hpp"

namespace {

TEST(PointMap, SavedEntriesJoinTheMapAndReplaceWhatWasThere) {
  point_map::Points points = {{"a", {1, 2}}, {"keep", {5, 6}}};
  const std::map<std::string, std::pair<float, float>> saved = {{"a", {10, 20}}, {"b", {3.5f, -4}}};
  point_map::extend_from_ordered_map(points, saved);
  EXPECT_EQ(points.size(), 3u);
  EXPECT_EQ(points.at("a"), (std::pair<float, float>{10, 20}));
  EXPECT_EQ(points.at("b"), (std::pair<float, float>{3.5f, -4}));
  EXPECT_EQ(points.at("keep"), (std::pair<float, float>{5, 6}));
}

}  // namespace
