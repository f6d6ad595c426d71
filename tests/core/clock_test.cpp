#include "core/clock.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// Taken while the test program is loaded, before main runs.
const core::Instant loaded_at = core::now();

TEST(ProcessStarted, ComesBeforeAnythingTheProgramRuns) {
  const core::Instant started = core::process_started();
  // The system keeps the start in whole clock ticks, rounded down, so it is never later than the
  // true start; a millisecond covers reading two clocks one after the other.
  EXPECT_LE(started, loaded_at + std::chrono::milliseconds(1));
  EXPECT_LT(started, core::now());
  EXPECT_LT(core::elapsed_ms(started), 3600.0 * 1000);
}

}  // namespace
