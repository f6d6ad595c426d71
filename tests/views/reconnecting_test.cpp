// How long the host has not answered, as the reconnecting bar says it.
#include <gtest/gtest.h>

#include "views/reconnecting.hpp"

namespace {

TEST(Reconnecting, SinceTexts) {
  const core::Instant t0{};
  using namespace std::chrono_literals;
  EXPECT_EQ(views::format_since_answer(t0, t0 + 59s), "59 s");
  EXPECT_EQ(views::format_since_answer(t0, t0 + 60s), "1 min");
  EXPECT_EQ(views::format_since_answer(t0, t0 + 3599s), "59 min");
  EXPECT_EQ(views::format_since_answer(t0, t0 + 7300s), "2 h");
  EXPECT_EQ(views::format_since_answer(t0 + 5s, t0), "0 s");
}

}  // namespace
