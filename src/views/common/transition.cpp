/*
 * Evaluates an eased transition at a given time. The elapsed share of the duration is an x on the
 * curve, so `solve` finds the parameter for that x and `bezier` then gives the y that blends
 * `from` into `to`.
 */
#include "views/blocks/ui/framework_names.hpp"
#include "views/common/transition.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace views::ui {

namespace {

constexpr float kTolerance = 0.00001f;

// One coordinate of the curve, its ends fixed at 0 and 1. With a = b = 0.25 and u = 0.5 it gives
// 0.09375 + 0.09375 + 0.125 = 0.3125.
float bezier(float a, float b, float u) {
  const float v = 1 - u;
  return 3 * a * u * v * v + 3 * b * u * u * v + u * u * u;
}

float slope(float a, float b, float u) {
  const float v = 1 - u;
  return 3 * v * v * a + 6 * v * u * (b - a) + 3 * u * u * (1 - b);
}

// The curve's parameter whose x is `t`.
float solve(float x1, float x2, float t) {
  float u = t;
  for (int step = 0; step < 7; ++step) {
    const float err = bezier(x1, x2, u) - t;
    if (std::fabs(err) < kTolerance) return u;
    const float d = slope(x1, x2, u);
    // Dividing by a nearly flat slope would throw the guess far off, so bisection takes over.
    if (std::fabs(d) < 0.000001f) break;
    u = std::clamp(u - err / d, 0.0f, 1.0f);
  }
  // Halving relies on x rising with the parameter, which holds while `x1` and `x2` are within 0 to
  // 1.
  float low = 0, high = 1;
  u = t;
  for (int round = 0; round < 30; ++round) {
    const float x = bezier(x1, x2, u);
    if (std::fabs(x - t) < kTolerance) break;
    (x < t ? low : high) = u;
    u = (low + high) / 2;
  }
  return u;
}

}  // namespace

float Transition::value_at(core::Instant now) const {
  const auto elapsed = now < start ? core::MonoClock::duration::zero() : now - start;
  // Leaving here on a zero duration also keeps the division below from dividing by zero.
  if (duration <= core::MonoClock::duration::zero() || elapsed >= duration) return to;
  using Seconds = std::chrono::duration<float>;
  const float t = std::min(1.0f, std::chrono::duration_cast<Seconds>(elapsed).count() /
                                     std::chrono::duration_cast<Seconds>(duration).count());
  const float y = bezier(y1, y2, solve(x1, x2, t));
  return from + (to - from) * y;
}

}  // namespace views::ui
