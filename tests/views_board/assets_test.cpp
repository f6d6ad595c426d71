#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "views/blocks/assets.hpp"

namespace {

// The asset source lists the icons and logos it holds; the brand pictures are found by their
// path but never listed.
TEST(EmbeddedAssets, ListingsLeaveTheBrandPicturesOut) {
  const auto source = views::blocks::embedded_assets();
  const auto brand = source->list("brand/");
  ASSERT_TRUE(brand);
  EXPECT_TRUE(brand->empty());
  const auto all = source->list("");
  ASSERT_TRUE(all);
  EXPECT_TRUE(std::none_of(all->begin(), all->end(), [](const std::string& p) { return p.starts_with("brand/"); }));
  EXPECT_NE(std::find(all->begin(), all->end(), "icons/plus.svg"), all->end());
  EXPECT_NE(std::find(all->begin(), all->end(), "logos/claude.svg"), all->end());
  const auto mark = source->load("brand/mark.svg");
  ASSERT_TRUE(mark);
  EXPECT_TRUE(mark->has_value()) << "still there by its path";
}

}  // namespace
