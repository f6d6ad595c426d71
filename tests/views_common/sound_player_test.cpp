/*
 * Swaps the alert queue's thread starter for one that refuses and counts its calls, then plays
 * three alerts.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "views/common/sounds/player.hpp"

namespace {

std::atomic<int> g_starts{0};
std::string g_name;

core::Result<void> refused_start(std::string name, std::function<void()>) {
  ++g_starts;
  g_name = std::move(name);
  return core::fail("Resource temporarily unavailable");
}

// One test in this file: the alert queue is made once per process.
TEST(AlertSounds, ThreadTheSystemRefusesDropsEverySoundWithoutWaitingOrRetrying) {
  // Set before the first alert, since that one makes the only attempt: three plays leave the count
  // at 1 and print nothing to stderr.
  views::sounds::set_thread_start(&refused_start);
  const auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{'R', 'I', 'F', 'F'});
  testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i) views::sounds::play_alert(bytes, 0.5f);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(g_starts.load(), 1);
  EXPECT_EQ(g_name, "alert-sounds");
}

}  // namespace
