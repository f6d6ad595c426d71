#include <gtest/gtest.h>

#include <string>

#include "core/append_bytes.hpp"

namespace {

TEST(AppendBytes, AddsTheSliceAtTheEndAndGrowsOnlyWhenItMustHaveRoom) {
  std::string buffer = "ab";
  shared::append_bytes(buffer, "cd");
  shared::append_bytes(buffer, "");
  EXPECT_EQ(buffer, "abcd");

  // A full buffer: an empty slice leaves its capacity alone, one more byte grows it.
  std::string full(buffer.capacity(), 'x');
  const auto capacity = full.capacity();
  ASSERT_EQ(full.size(), capacity);
  shared::append_bytes(full, "");
  EXPECT_EQ(full.capacity(), capacity);
  shared::append_bytes(full, "y");
  EXPECT_GE(full.capacity(), 2 * capacity);
  EXPECT_EQ(full.back(), 'y');
  EXPECT_EQ(full.size(), capacity + 1);

  // A slice longer than the doubled capacity still lands whole.
  std::string small;
  const std::string big(1000, 'z');
  shared::append_bytes(small, big);
  EXPECT_EQ(small, big);
}

}  // namespace
