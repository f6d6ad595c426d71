#pragma once

#include <chrono>
#include <cstdint>

namespace core {

// Monotonic time for durations and time-outs; wall time for what is shown or stored.
using MonoClock = std::chrono::steady_clock;
using Instant = MonoClock::time_point;
using WallClock = std::chrono::system_clock;
using WallTime = WallClock::time_point;

inline Instant now() { return MonoClock::now(); }
// When the process started (was executed), on the monotonic clock: start-up timings count the
// loading and linking that happen before main. `now()` when the system does not say.
Instant process_started();
inline WallTime wall_now() { return WallClock::now(); }

inline std::int64_t unix_seconds(WallTime t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}
inline std::int64_t unix_millis(WallTime t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}
inline WallTime from_unix_millis(std::int64_t ms) { return WallTime(std::chrono::milliseconds(ms)); }

inline double elapsed_ms(Instant since, Instant until = now()) {
  return std::chrono::duration<double, std::milli>(until - since).count();
}

}  // namespace core
