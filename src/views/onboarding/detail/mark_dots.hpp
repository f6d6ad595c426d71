#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "state/mark_dots.hpp"
#include "ui/ui.hpp"

// The brand mark as a field of round dots: sampled once from the mark's drawing, they fly in from
// scattered places, settle into the mark, then fly outward and fade.
namespace views::onboarding {

using MarkDot = state::MarkDot;

// The mark (SVG markup) sampled on a grid of 3.4 units from 1.7, row by row: a dot wherever the
// 500 × 500 rendering is opaque enough (alpha 161 or more), light where its green exceeds 200.
// Empty when the markup does not render.
std::vector<MarkDot> sample_mark_dots(std::string_view svg);
// The program's mark sampled once for the process (from the app's "brand/mark.svg"), kept as
// `state::mark_dots`.
std::span<const MarkDot> mark_dots(ui::App& app);

// One frame of the field inside `bounds`: `t` the dispersal (0 at rest, 1 gone), `e` the
// assembly (0 all scattered, 1 all in place). Every even dot is handed to `paint` as a disc;
// nothing at t ≥ 1.
template <typename Paint>
void paint_mark_dots(std::span<const MarkDot> dots, ui::Bounds bounds, ui::Hsla light, ui::Hsla dark, float t, float e,
                     Paint&& paint) {
  if (t >= 1.f || dots.empty()) return;
  const float w = bounds.size.width, h = bounds.size.height;
  const float scale = (std::isnan(h) ? w : std::min(w, h)) / 125.f;
  const float k = 1.f - 0.5f * t;
  const float fade = 1.f - t;
  // A fixed pseudo-random number in 0..1 for each input, the same on every frame.
  const auto hash = [](float x) {
    const float f = std::sin(x) * 43758.547f;
    return std::fabs(f - std::trunc(f));
  };
  for (std::size_t i = 0; i < dots.size(); i += 2) {
    const float fi = static_cast<float>(i);
    const float delay = static_cast<float>(i % 11) / 11.f * 0.3f;
    const float p = std::clamp((e - delay) / (1.f - delay), 0.f, 1.f);
    const ui::Hsla colour = dots[i].light ? light : dark;
    const float alpha = std::clamp(fade * p, 0.f, 1.f) * colour.a;
    if (alpha <= 0.001f) continue;
    const float dist = (hash(fi * 39.425f) * 50.f + 35.f) * t;
    const float angle = hash(fi * 12.9898f) * 6.2831855f;
    const float spread = hash(fi * 78.233f) * 30.f + 20.f;
    const float ox = dots[i].x - 62.5f, oy = dots[i].y - 72.f;
    const float len = std::max(std::sqrt(ox * ox + oy * oy), 1.f);
    const float x = dots[i].x + (1.f - p) * spread * std::cos(angle) + dist * ox / len;
    const float y = dots[i].y + (1.f - p) * spread * std::sin(angle) + dist * oy / len;
    const float radius = (0.7f + 0.6f * p) * scale * k;
    ui::draw::Quad q;
    q.bounds = {{bounds.origin.x + x * scale - radius, bounds.origin.y + y * scale - radius}, {2 * radius, 2 * radius}};
    q.radii = ui::Corners<float>::all(radius);
    q.background = ui::Hsla{colour.h, colour.s, colour.l, alpha};
    paint(q);
  }
}

// A canvas filling its parent that paints the field in opaque white (the mark's light parts) and
// the theme's accent, the dots `gather`ed so far and `fade`d out so far (each 0 to 1).
ui::AnyElement new_particles_canvas(ui::App& app, float gather, float fade);

}  // namespace views::onboarding
