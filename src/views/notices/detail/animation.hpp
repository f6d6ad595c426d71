#pragma once

#include <chrono>

#include "core/clock.hpp"
#include "views/common/transition.hpp"

// One animated value of a notice card: a transition along the "ease" curve that the stack turns
// towards a new target from wherever it stands.
namespace views::notices {

struct AnimationTrack : ui::Transition {
  static AnimationTrack at(float value, core::Instant now) {
    AnimationTrack t;
    t.start = now;
    t.from = t.to = value;
    return t;
  }
  float value(core::Instant now) const { return value_at(now); }
  bool moving(core::Instant now) const { return duration.count() > 0 && now - start < duration; }
  // Moves to `v` over `d` from where it stands now; a target within 0.01 of the current one is
  // left alone. Gives whether it moved.
  bool retarget(float v, std::chrono::nanoseconds d, core::Instant now);
  // Stands at `v` at once.
  void set(float v, core::Instant now) { *this = at(v, now); }
};

}  // namespace views::notices
