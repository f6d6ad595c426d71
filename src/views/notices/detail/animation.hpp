#pragma once

#include <chrono>

#include "core/clock.hpp"

// One animated value of a notice card: a move from one number to another over a duration along
// a cubic Bézier easing curve through (0,0), (x1,y1), (x2,y2) and (1,1).
namespace views::notices {

struct Easing {
  float x1 = 0.25f, y1 = 0.1f, x2 = 0.25f, y2 = 1.0f;
};

// The curve's y for the x that the time fraction `p` (0..1) names: Newton steps from p, with
// bisection when they stall.
float ease(const Easing& curve, float p);

struct AnimationTrack {
  core::Instant start = core::now();
  std::chrono::nanoseconds duration{0};
  Easing curve{};
  float from = 0, to = 0;

  static AnimationTrack at(float value, core::Instant now) {
    AnimationTrack t;
    t.start = now;
    t.from = t.to = value;
    return t;
  }
  float value(core::Instant now) const;
  bool moving(core::Instant now) const { return duration.count() > 0 && now - start < duration; }
  // Moves to `v` over `d` from where it stands now; a target within 0.01 of the current one is
  // left alone. Gives whether it moved.
  bool retarget(float v, std::chrono::nanoseconds d, core::Instant now);
  // Stands at `v` at once.
  void set(float v, core::Instant now) { *this = at(v, now); }
};

}  // namespace views::notices
