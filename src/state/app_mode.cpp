/*
 * Holds one process-wide mode, Dev until set; relaxed atomics make access race-free but order no
 * other memory.
 */
#include "state/app_mode.hpp"

#include <atomic>

namespace state {

namespace {
std::atomic<records::AppMode> current_mode{records::AppMode::Dev};
}  // namespace

records::AppMode app_mode() { return current_mode.load(std::memory_order_relaxed); }
void set_app_mode(records::AppMode mode) { current_mode.store(mode, std::memory_order_relaxed); }

}  // namespace state
