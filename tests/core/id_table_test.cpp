#include "core/id_table.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(IdTable, AddsReplacesKeepsAndFindsThroughGrowth) {
  core::IdTable<int> t;
  EXPECT_EQ(t.find("missing"), nullptr);  // an empty table has no index yet
  // Ids both short (stored inline) and long, enough to grow the index several times.
  for (int i = 0; i < 3000; ++i) t.insert_or_assign((i % 2 ? "conversation-0123456789abcdef-" : "a") + std::to_string(i), i);
  ASSERT_EQ(t.size(), 3000u);
  for (int i = 0; i < 3000; ++i) {
    const int* v = t.find((i % 2 ? "conversation-0123456789abcdef-" : "a") + std::to_string(i));
    ASSERT_NE(v, nullptr) << i;
    EXPECT_EQ(*v, i);
  }
  t.insert_or_assign("a2", -2);  // replaces
  t.emplace("a4", -4);           // keeps what is there
  t.emplace("", 7);              // the empty id is an id like any other
  EXPECT_EQ(*t.find("a2"), -2);
  EXPECT_EQ(*t.find("a4"), 4);
  EXPECT_EQ(*t.find(""), 7);
  EXPECT_FALSE(t.contains("a3000"));
  EXPECT_EQ(t.size(), 3001u);
  EXPECT_EQ(t.begin()->id, "a0");  // entries stay in the order they were added
}

}  // namespace
