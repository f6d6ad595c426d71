#pragma once

// A test that waits for another thread polls with a deadline, so a fault that never delivers
// fails the test by name instead of hanging it until the runner's limit.

#include <chrono>
#include <thread>

namespace test_support {

// Polls `done` until it holds (true) or `limit` passes (false).
template <typename Done>
bool wait_until(Done&& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace test_support
