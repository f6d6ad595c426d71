/*
 * Turns a track to a new target, reading its present value first, before the fields behind it
 * change.
 */
#include "views/notices/detail/animation.hpp"

#include <cmath>

namespace views::notices {

bool AnimationTrack::retarget(float v, std::chrono::nanoseconds d, core::Instant now) {
  if (std::fabs(v - to) < 0.01f) return false;
  from = value(now);
  to = v;
  start = now;
  duration = std::chrono::duration_cast<core::MonoClock::duration>(d);
  return true;
}

}  // namespace views::notices
