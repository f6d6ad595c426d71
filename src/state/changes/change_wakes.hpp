#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

// Wake-ups for waits that must end at once when something happens: a wait leaves a callback here
// and sleeps until something fires it (or its own time-out ends it).
namespace state {

// One-shot callbacks waiting for something to happen. `fire` runs every one kept (on the firing
// thread, outside the lock) and forgets them; `remove` forgets one that has not run. Thread-safe.
class WakeList {
 public:
  std::uint64_t add(std::function<void()> wake);
  void remove(std::uint64_t id);
  void fire();
  // How many wait now: a test tells by it that the waits a fire woke have looked and waited again.
  std::size_t waiting() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::uint64_t, std::function<void()>>> waiting_;
  std::uint64_t next_id_ = 1;
  // Read without the lock: a fire with nobody waiting costs one load.
  std::atomic<bool> any_{false};
};

}  // namespace state
