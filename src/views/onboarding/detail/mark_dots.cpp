#include "views/onboarding/detail/mark_dots.hpp"

#include <algorithm>
#include <cmath>

#include "ui/image.hpp"
#include "views/blocks/look.hpp"

namespace views::onboarding {

std::vector<MarkDot> sample_mark_dots(std::string_view svg) {
  constexpr int kPixels = 500;
  constexpr double kUnits = 125, kStep = 3.4, kStart = 1.7;
  std::vector<MarkDot> dots;
  auto rgba = ui::render_svg_rgba(svg, kPixels, kPixels);
  if (!rgba || rgba->size() < std::size_t(kPixels) * kPixels * 4) return dots;
  const double per_unit = kPixels / kUnits;
  // Each grid point is worked out from its index: summing the step drifts, and 25.5 came out a
  // hair under it, sampling pixel 101 for 102. The small lift keeps 25.5 × 4 at 102 in doubles too.
  const auto pixel = [&](double units) {
    return std::min(kPixels - 1, static_cast<int>(std::floor(units * per_unit + 1e-9)));
  };
  for (int row = 0; kStart + kStep * row < kUnits; ++row)
    for (int col = 0; kStart + kStep * col < kUnits; ++col) {
      const double ux = kStart + kStep * col, uy = kStart + kStep * row;
      const int px = pixel(ux), py = pixel(uy);
      const float x = static_cast<float>(ux), y = static_cast<float>(uy);
      const unsigned char* p = rgba->data() + (std::size_t(py) * kPixels + std::size_t(px)) * 4;
      const int alpha = p[3];
      if (alpha < 161) continue;
      // The rendering is premultiplied: the green the mark was drawn in is green / alpha.
      const int green = std::min(255, static_cast<int>(std::lround(p[1] * 255.0 / alpha)));
      dots.push_back({x, y, green > 200});
    }
  return dots;
}

std::span<const MarkDot> mark_dots(ui::App& app) {
  return state::mark_dots([&]() -> std::vector<MarkDot> {
    if (auto svg = app.load_asset("brand/mark.svg"); svg && *svg) return sample_mark_dots(**svg);
    return {};
  });
}

ui::AnyElement new_particles_canvas(ui::App& app, float gather, float fade) {
  const ui::Hsla white{0, 0, 1, 1};
  const ui::Hsla accent = ui::hsla(ui::Look(app).c().accent());
  return ui::canvas([t = fade, e = gather, white, accent](ui::Bounds b, ui::Window& w, ui::App& a) {
           // Before the dots gather (e at 0: the welcome's first frames, the window's first among
           // them) and once they are gone (t at 1) the field paints nothing whatever the dots
           // are, so the mark is rendered and sampled for them only when a frame shows some.
           if (t >= 1.f || e <= 0.f) return;
           paint_mark_dots(mark_dots(a), b, white, accent, t, e, [&](const ui::draw::Quad& q) { w.paint_quad(q); });
         })
      .size_full();
}

}  // namespace views::onboarding
