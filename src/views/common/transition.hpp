#pragma once

#include "core/clock.hpp"
#include "views/blocks/ui/framework_names.hpp"

// A number that moves from one value to another over a short time along a cubic Bézier easing
// curve from (0, 0) to (1, 1), as CSS draws its transitions: a notice card's place and opacity.
// The owner starts it, retargets it (a new one from `value_at(now)` to the new target) and asks
// for its value on every frame.
namespace views::ui {

struct Transition {
  core::Instant start{};
  core::MonoClock::duration duration{};  // zero: already ended
  float x1 = 0.25f, y1 = 0.1f, x2 = 0.25f, y2 = 1.0f;  // the inner control points ("ease")
  float from = 0;
  float to = 0;

  // `from` before the start, `to` from its end on; in between the eased value. A bounded number of
  // steps (7 of Newton's, then at most 30 of bisection), nothing allocated: it runs every frame.
  float value_at(core::Instant now) const;
};

}  // namespace views::ui
