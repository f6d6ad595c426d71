#include "views/notices/detail/animation.hpp"

#include <algorithm>
#include <cmath>

namespace views::notices {

namespace {

float bezier(float a, float b, float s) {
  const float u = 1 - s;
  return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
}
float bezier_slope(float a, float b, float s) {
  const float u = 1 - s;
  return 3 * u * u * a + 6 * u * s * (b - a) + 3 * s * s * (1 - b);
}

}  // namespace

float ease(const Easing& c, float p) {
  p = std::clamp(p, 0.0f, 1.0f);
  constexpr float kTolerance = 1e-5f;
  float s = p;
  bool solved = false;
  for (int i = 0; i < 7; ++i) {
    const float x = bezier(c.x1, c.x2, s) - p;
    if (std::fabs(x) < kTolerance) {
      solved = true;
      break;
    }
    const float d = bezier_slope(c.x1, c.x2, s);
    if (std::fabs(d) < 1e-6f) break;
    s = std::clamp(s - x / d, 0.0f, 1.0f);
  }
  if (!solved && std::fabs(bezier(c.x1, c.x2, s) - p) >= kTolerance) {
    float lo = 0, hi = 1;
    s = p;
    for (int i = 0; i < 30; ++i) {
      const float x = bezier(c.x1, c.x2, s);
      if (std::fabs(x - p) < kTolerance) break;
      (x < p ? lo : hi) = s;
      s = (lo + hi) / 2;
    }
  }
  return bezier(c.y1, c.y2, s);
}

float AnimationTrack::value(core::Instant now) const {
  if (duration.count() <= 0 || now - start >= duration) return to;
  const double p = now <= start ? 0.0
                                : std::chrono::duration<double>(now - start).count() /
                                      std::chrono::duration<double>(duration).count();
  return from + (to - from) * ease(curve, static_cast<float>(std::min(p, 1.0)));
}

bool AnimationTrack::retarget(float v, std::chrono::nanoseconds d, core::Instant now) {
  if (std::fabs(v - to) < 0.01f) return false;
  from = value(now);
  to = v;
  start = now;
  duration = d;
  return true;
}

}  // namespace views::notices
