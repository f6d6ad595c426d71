// How long ago a time was, and a cost, in the few words a row has room for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "views/model/relative_time/relative_time.hpp"

namespace {

// setenv changes the environment of the process, and tzset makes the C library read the new zone
// before any time is formatted.
TEST(SmallTexts, AgesAndCosts) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  EXPECT_EQ(state::relative_time::format_ago(1'700'000'000'000, 1'700'000'030'000), "now");
  EXPECT_EQ(state::relative_time::format_ago(1'700'000'000'000, 1'700'000'000'000 + 5 * 60'000), "5m");
  EXPECT_EQ(state::relative_time::format_ago(1'700'000'000'000, 1'700'000'000'000 + 3 * 3'600'000), "3h");
  EXPECT_EQ(state::relative_time::format_ago(1'700'000'000'000, 1'700'000'000'000 + 2 * 86'400'000), "2d");
  // Units are cut, not rounded: 20 days are two whole weeks and the six days left over are
  // dropped.
  EXPECT_EQ(state::relative_time::format_ago(1'700'000'000'000, 1'700'000'000'000 + 20ll * 86'400'000), "2w");
  // The start is November 14, 2023 in UTC, and 40 days later is still 2023, so no year is shown.
  // 60 days later is January 2024, which adds it. The factor is a long long because 3,456,000,000
  // milliseconds do not fit a 32-bit int.
  EXPECT_EQ(state::relative_time::format_ago(1'700'000'000'000, 1'700'000'000'000 + 40ll * 86'400'000), "Nov 14");
  EXPECT_EQ(state::relative_time::format_ago(1'700'000'000'000, 1'700'000'000'000 + 60ll * 86'400'000), "Nov 14, 2023");
  using state::relative_time::CostKind;
  EXPECT_EQ(state::relative_time::format_cost(CostKind::Paid, 0.01234), "US$ 0.0123");
  EXPECT_EQ(state::relative_time::format_cost(CostKind::Paid, 2.5), "US$ 2.50");
  // A local cost ignores the amount passed with it.
  EXPECT_EQ(state::relative_time::format_cost(CostKind::Local, 2.5), "free, local");
}

}  // namespace
