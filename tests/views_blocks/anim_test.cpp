// The animation curves: what each sets at the start, the middle and the end of its run.
#include <gtest/gtest.h>

#include "views/blocks/anim.hpp"
#include "views/onboarding/onboarding.hpp"

namespace anim_test {

namespace {

using namespace views::anim;

// What a curve set on an empty element; -1 stands for a property it left alone, so no expected
// value in the table may be a real -1.
struct Look {
  float opacity;
  float top;
  float left;
};

Look at(const Curve& curve, float t) {
  // Starting from a bare element means that whatever is found in the style was put there by the
  // curve.
  const ui::Div d = curve(ui::div(), t);
  const auto& s = d.style().rare.or_default();
  return {s.opacity.value_or(-1), s.inset.top.is_auto() ? -1 : s.inset.top.value,
          s.inset.left.is_auto() ? -1 : s.inset.left.value};
}

TEST(AnimationCurves, OpacityAndOffsets) {
  struct Case {
    const char* name;
    Curve curve;
    float t;
    float opacity, top, left;  // -1: left alone
  };
  // The offsets grow with the curve's factor: `row_slide(1.5f, -40)` starts at 1.5 * -40 = -60, is
  // at -30 halfway and ends at 0. The "still" rows check that the delayed curves have not moved
  // yet at that time.
  const Case cases[] = {
      {"rise start", rise(1.5f), 0, 0, 12, -1},
      {"rise end", rise(1.5f), 1, 1, 0, -1},
      {"late rise still", late_rise(1), 0.45f, 0, 8, -1},
      {"late rise end", late_rise(1), 1, 1, 0, -1},
      {"later rise still", later_rise(1), 0.5f, 0, 8, -1},
      {"later rise end", later_rise(1), 1, 1, 0, -1},
      {"half fade", half_fade(), 1, 0.5f, -1, -1},
      {"pulse start", pulse(), 0, 0.35f, -1, -1},
      {"pulse middle", pulse(), 0.5f, 1, -1, -1},
      {"pulse end", pulse(), 1, 0.35f, -1, -1},
      {"sweep start", sweep(2), 0, 0, -1, 0},
      {"sweep middle", sweep(2), 0.5f, 1, -1, 38},
      {"sweep end", sweep(2), 1, 0, -1, 76},
      {"row slide start", row_slide(1.5f, -40), 0, -1, -60, -1},
      {"row slide middle", row_slide(1.5f, -40), 0.5f, -1, -30, -1},
      {"row slide end", row_slide(1.5f, -40), 1, -1, 0, -1},
  };
  for (const auto& c : cases) {
    const Look l = at(c.curve, c.t);
    EXPECT_NEAR(l.opacity, c.opacity, 1e-4) << c.name;
    EXPECT_NEAR(l.top, c.top, 1e-4) << c.name;
    EXPECT_NEAR(l.left, c.left, 1e-4) << c.name;
  }
  // Between the ends the pulse never drops below its floor, and the late rise moves monotonically.
  float last = 0;
  // Equal neighbours pass, because the late rise stays at 0 for its first part; only a step down
  // fails.
  for (int i = 0; i <= 100; ++i) {
    const float t = static_cast<float>(i) / 100;
    EXPECT_GE(at(pulse(), t).opacity, 0.35f - 1e-6f);
    const float o = at(late_rise(1), t).opacity;
    EXPECT_GE(o, last);
    last = o;
  }
}

// The ring starts at 0.22 of its colour's own alpha and fades evenly: 0.8 * 0.22 = 0.176, then
// 0.088 halfway, then 0.
TEST(AnimationCurves, DotRingFadesFromItsColour) {
  const ui::Hsla colour{0.3f, 0.5f, 0.5f, 0.8f};
  const auto alpha = [&](float t) { return dot_ring(colour)(ui::div(), t).style().background->color.a; };
  EXPECT_NEAR(alpha(0), 0.8f * 0.22f, 1e-6);
  EXPECT_NEAR(alpha(0.5f), 0.8f * 0.11f, 1e-6);
  EXPECT_NEAR(alpha(1), 0, 1e-6);
}

TEST(AnimationCurves, BrandMarkAndRevealEase) {
  EXPECT_EQ(measure_brand_mark_intro(0.45f, 1).opacity, 0);  // b below 0.35
  EXPECT_EQ(measure_brand_mark_intro(1, 1).opacity, 1);
  EXPECT_NEAR(measure_brand_mark_intro(1, 2).side, 360, 1e-3);
  EXPECT_NEAR(measure_brand_mark_intro(0.4f, 1).side, 154.8f, 1e-3);
  // At factor 1 the side rests at 180 (360 at factor 2), so a sample above 180 shows that the mark
  // grows past its final size before settling.
  float widest = 0;
  for (int i = 0; i <= 200; ++i) widest = std::max(widest, measure_brand_mark_intro(static_cast<float>(i) / 200, 1).side);
  EXPECT_GT(widest, 180);  // the overshoot
  // The reveal waits until 0.4 and is held at 1 past the end. 0.7 is halfway from 0.4 to 1, where
  // a fifth-power ease-out gives 1 - 0.5^5 = 0.96875.
  const std::pair<float, float> ease[] = {{0, 0}, {0.4f, 0}, {0.2f, 0}, {0.7f, 0.96875f}, {1, 1}, {1.5f, 1}};
  for (const auto& [t, v] : ease) EXPECT_NEAR(views::onboarding::reveal_ease(t), v, 1e-5) << t;
  // The mark's step is drawn at the animation's progress going forward, and at its rest going back.
  for (const bool forward : {true, false}) {
    // Stays at -1, and so fails the check below, if the step never calls the drawing function.
    float drawn_at = -1;
    const Curve step = brand_mark_step(forward, [&](float p) {
      drawn_at = p;
      return ui::AnyElement(ui::div());
    });
    (void)step(ui::div(), 0.25f);
    // Going back, progress 0.25 draws the mark at 1 - 0.25 = 0.75.
    EXPECT_NEAR(drawn_at, forward ? 0.25f : 0.75f, 1e-6) << forward;
  }
}

}  // namespace

}  // namespace anim_test
