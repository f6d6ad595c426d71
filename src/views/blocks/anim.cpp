/*
 * Each maker captures its zoom and settings by value and returns a closure that computes the style
 * from t alone, so frames may be drawn in any order or skipped. The three rises share `eased_rise`
 * and differ only in their easing; the brand mark's numbers are measured apart from the drawing.
 */
#include "views/blocks/anim.hpp"

#include <algorithm>
#include <cmath>

namespace views::anim {
namespace {

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float ease_out_cubic(float u) {
  const float r = 1 - u;
  return 1 - r * r * r;
}

// One eased value drives both effects: at 0 the element is transparent and 8 px low, at 1 it is
// opaque and in place.
Curve eased_rise(float z, std::function<float(float)> ease) {
  return [z, ease = std::move(ease)](ui::Div d, float t) {
    const float e = ease(t);
    return std::move(d).opacity(e).relative().top(ui::px(z * (1 - e) * 8));
  };
}

}  // namespace

Curve rise(float z) {
  return eased_rise(z, [](float t) { return t; });
}

Curve late_rise(float z) {
  // Before 0.45 the quotient is negative and the clamp holds it at 0. At t = 0.725 it is 0.5,
  // which eases to 0.875.
  return eased_rise(z, [](float t) { return ease_out_cubic(clamp01((t - 0.45f) / 0.55f)); });
}

Curve later_rise(float z) {
  // The quotient reaches 1 at t = 1 / 1.1, about 0.91, and the clamp keeps the element at rest
  // from there on.
  return eased_rise(z, [](float t) { return ease_out_cubic(clamp01((1.1f * t - 0.6f) / 0.4f)); });
}

Curve half_fade() {
  return [](ui::Div d, float t) { return std::move(d).opacity(1 - 0.5f * t); };
}

Curve pulse() {
  // The absolute value makes a triangle that peaks at t = 0.5; a quarter of the way in, the
  // opacity is 0.5 * 0.65 + 0.35 = 0.675.
  return [](ui::Div d, float t) { return std::move(d).opacity((1 - std::abs(2 * t - 1)) * 0.65f + 0.35f); };
}

Curve sweep(float z) {
  return [z](ui::Div d, float t) {
    // The smallest of the fade-in ramp, the fade-out ramp and 1 wins, so t = 0.075 gives half
    // opacity at 2.85 px.
    return std::move(d).left(ui::px(z * 38 * t)).opacity(std::min({t / 0.15f, (1 - t) / 0.15f, 1.0f}));
  };
}

Curve dot_ring(ui::Hsla color) {
  return [color](ui::Div d, float t) { return std::move(d).bg(color.scale_alpha(clamp01((1 - t) * 0.22f))); };
}

Curve row_slide(float z, float distance) {
  return [z, distance](ui::Div d, float t) { return std::move(d).top(ui::px(z * (1 - t) * distance)); };
}

BrandMarkIntro measure_brand_mark_intro(float t, float z) {
  // All phases run on b, which goes from -0.2 to 1, so nothing moves before t = 1/6. The first
  // glow starts at b = 0; the mark and the second glow wait until b = 0.35.
  const float b = 1.2f * t - 0.2f;
  const float c0 = clamp01((b - 0.35f) / 0.06f), c1 = clamp01((b - 0.35f) / 0.30f);
  const float c2 = clamp01((b - 0.35f) / 0.60f), c3 = clamp01(b / 0.45f);
  const float k = c1 - 1;
  // k runs from -1 to 0, taking s from 0 to 1. It peaks near 1.07 at k = -7/18, where the side is
  // about 181.8 px before it settles at 180.
  const float s = 1 + 2.4f * k * k * k + 1.4f * k * k;
  return {c0, z * 180 * (0.86f + 0.14f * s), ease_out_cubic(c3), ease_out_cubic(c2)};
}

Curve brand_mark_intro(float z, std::function<ui::AnyElement(float, float)> glow) {
  return [z, glow = std::move(glow)](ui::Div d, float t) {
    const BrandMarkIntro intro = measure_brand_mark_intro(t, z);
    return std::move(d)
        .child(glow(intro.glow_a, intro.glow_b))
        .child(ui::div()
                   .absolute()
                   .inset(ui::px(0))
                   .flex_row()
                   .items_center()
                   .justify_center()
                   .opacity(intro.opacity)
                   .child(ui::svg().path("brand/mark.svg").full_color().w(ui::px(intro.side)).h(ui::px(intro.side)).flex_none()));
  };
}

Curve brand_mark_step(bool forward, std::function<ui::AnyElement(float)> draw) {
  return [forward, draw = std::move(draw)](ui::Div d, float t) { return std::move(d).child(draw(forward ? t : 1 - t)); };
}

}  // namespace views::anim

namespace views::ui {

namespace {
float ease_in_out_quad(float u) { return u < 0.5f ? 2 * u * u : 1 - (2 - 2 * u) * (2 - 2 * u) / 2; }
}  // namespace

// The second half mirrors the first, so t = 0.25 and 0.75 both give 0.5, and the halves meet at 1
// without a jump.
float ease_pulse(float t) { return t < 0.5f ? ease_in_out_quad(2 * t) : ease_in_out_quad(2 * (1 - t)); }

float ease_out_quint(float t) {
  const float u = 1 - t;
  return 1 - u * u * u * u * u;
}

}  // namespace views::ui
