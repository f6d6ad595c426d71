// The eased value of a transition at an instant, as a table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "views/common/transition.hpp"

namespace transition_test {

namespace {

using namespace std::chrono_literals;
using views::ui::Transition;

// The share of time passed is the curve's x. The parameter u that gives this x is found first, and
// the curve's y at u then sets how far to go between the two values. Halfway down from 1 to 0 that
// leaves 1 - 0.8024 = 0.1976.
TEST(Transition, ValueAtAnInstant) {
  const core::Instant t0 = core::now();
  auto make = [&](float x1, float y1, float x2, float y2, float from, float to, core::MonoClock::duration d) {
    Transition t;
    t.start = t0;
    t.duration = d;
    t.x1 = x1, t.y1 = y1, t.x2 = x2, t.y2 = y2;
    t.from = from, t.to = to;
    return t;
  };
  const auto ease = make(0.25f, 0.1f, 0.25f, 1.0f, 0, 1, 1s);
  struct Case {
    const char* what;
    Transition t;
    core::Instant at;
    float expected;
    float tolerance;
  };
  // A tolerance of 0 asks for the exact value, so the ends may not carry any rounding from the
  // curve. In the flat row x is 0.0001, u is 0.0464 and y comes to 0.0665.
  const std::vector<Case> cases = {
      {"zero duration: the target at once", make(0.25f, 0.1f, 0.25f, 1, 3, 9, 0s), t0, 9, 0},
      {"before the start: where it starts", make(0.25f, 0.1f, 0.25f, 1, 3, 9, 1s), t0 - 5ms, 3, 0},
      {"at the end", ease, t0 + 1s, 1, 0},
      {"after the end", ease, t0 + 3s, 1, 0},
      {"linear, halfway", make(0, 0, 1, 1, 10, 20, 1s), t0 + 500ms, 15, 0.001f},
      {"ease, halfway (CSS: 0.8024)", ease, t0 + 500ms, 0.8024f, 0.001f},
      {"ease, a tenth in", ease, t0 + 100ms, 0.0948f, 0.001f},
      {"downwards along the same curve", make(0.25f, 0.1f, 0.25f, 1, 1, 0, 1s), t0 + 500ms, 1 - 0.8024f, 0.001f},
      // x = u³: the slope vanishes where Newton starts, and bisection finds u = 0.0464 instead.
      {"flat start, bisected", make(0, 0.5f, 0.0f, 0.5f, 0, 1, 1s), t0 + 100us, 0.0665f, 0.002f},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.t.value_at(c.at), c.expected, c.tolerance) << c.what;
}

}  // namespace

}  // namespace transition_test
