/*
 * Writes an HSL colour as "#rrggbb" text and offers it for the current theme's faint text colour.
 * The hue picks one of six sectors that place the larger components c and x, and m lifts all three
 * channels to the wanted lightness. Alpha is ignored.
 */
#include "theme/faint_hex.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "theme/theme.hpp"

namespace theme {

namespace {

int byte_of(float channel) {
  const float v = std::round(std::clamp(channel, 0.0f, 1.0f) * 255.0f);
  return std::clamp(static_cast<int>(v), 0, 255);
}

}  // namespace

std::string hsl_hex_text(const Color& hsla) {
  const float h = hsla.x, s = hsla.y, l = hsla.z;
  const float c = (1.0f - std::fabs(2.0f * l - 1.0f)) * s;
  const float x = c * (1.0f - std::fabs(std::fmod(6.0f * h, 2.0f) - 1.0f));
  const float m = l - c / 2.0f;
  int sector = static_cast<int>(std::floor(6.0f * h));
  // A hue of exactly 1.0 gives sector 6, a full turn, which is red again like sector 0.
  if (sector == 6) sector = 0;
  float r = 0, g = 0, b = 0;
  switch (sector) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
  }
  return fmt::format("#{:02x}{:02x}{:02x}", byte_of(r + m), byte_of(g + m), byte_of(b + m));
}

std::string faint_color_hex(ui::App& app) { return hsl_hex_text(get_or_build_current(app)->fg_faint()); }

}  // namespace theme
