#pragma once

#include <functional>

#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

// The curves by which views animate an element (`ui::with_animation<ui::Div>`): each takes the
// element and the animation's progress t (0 to 1) and gives it restyled. `z` is the UI zoom
// factor; the lengths below are pixels at 100 %.
namespace views::anim {

using Curve = std::function<ui::Div(ui::Div, float)>;

// Fades in while rising 8 px into place.
Curve rise(float z);
// As `rise`, still until 45 % of the time, then eased out.
Curve late_rise(float z);
// As `rise`, still until t = 0.6 / 1.1, then eased out over a shorter span.
Curve later_rise(float z);
// Down to half opacity.
Curve half_fade();
// 0.35 at both ends, 1 in the middle.
Curve pulse();
// 38 px to the right, fading in over the first 15 % and out over the last 15 %.
Curve sweep(float z);
// A solid ring from 22 % of the colour's alpha down to nothing.
Curve dot_ring(ui::Hsla color);
// A moved row, `distance` pixels (at 100 %) away from its new place at the start, in place at
// the end.
Curve row_slide(float z, float distance);

// The brand mark's intro at progress t: the opacity of its layer, its side in pixels at zoom `z`
// (154.8 to 180 with a small overshoot) and the two glow eases.
struct BrandMarkIntro {
  float opacity = 0;
  float side = 0;
  float glow_a = 0, glow_b = 0;
};
BrandMarkIntro measure_brand_mark_intro(float t, float z);
// The brand mark growing in: the element gets the glow `glow` draws from the two glow eases, then
// over the whole of it a centred layer at the intro's opacity holding "brand/mark.svg" at the
// intro's side.
Curve brand_mark_intro(float z, std::function<ui::AnyElement(float glow_a, float glow_b)> glow);
// The element gets, as its child, the brand mark `draw` makes at progress p: t when the animation
// runs forward, 1 − t when it runs back.
Curve brand_mark_step(bool forward, std::function<ui::AnyElement(float)> draw);

}  // namespace views::anim

namespace views::ui {

// The breath of loading placeholders: 0 up to 1 over the first half of a cycle (eased in and out)
// and back to 0 over the second.
float ease_pulse(float t);

// The easing of rows and stages that move into place: 1 − (1 − t)^5 over 0..1, fast at first and
// settling gently (onboarding stages, status dots, moved rows).
float ease_out_quint(float t);

}  // namespace views::ui
