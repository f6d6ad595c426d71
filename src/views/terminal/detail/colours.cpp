/*
 * Turns the colour values of terminal cells into screen colours and answers a program's colour
 * queries from the same sources. Both cell_colour and query_colour look in the program's overrides
 * first, then in the theme or the computed 256-colour palette. They part at the end: cell_colour
 * falls back to the theme's foreground, query_colour to no answer.
 */
#include "views/terminal/detail/colours.hpp"

#include <algorithm>
#include <cmath>

namespace views::terminal {

namespace {

ui::Rgba from_rgb(term::Rgb c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f}; }

// The 6 × 6 × 6 cube and the grey ramp of the 256-colour palette (16..255).
term::Rgb palette_256(std::size_t i) {
  // Index 232 gives grey 8 and 255 gives 238. Both callers handle indexes below 16 first; here
  // they would wrap the unsigned subtraction below.
  if (i >= 232) {
    const auto g = static_cast<std::uint8_t>(8 + 10 * (i - 232));
    return {g, g, g};
  }
  const std::size_t n = i - 16;
  // Cube levels are 0, 95, 135, 175, 215 and 255. Index 196 gives n = 180, so the steps are 5, 0,
  // 0 and the colour is (255, 0, 0).
  auto step = [](std::size_t s) { return static_cast<std::uint8_t>(s == 0 ? 0 : 55 + 40 * s); };
  return {step(n / 36), step((n / 6) % 6), step(n % 6)};
}

std::uint8_t to_byte(float v) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f), 0L, 255L));
}

term::Rgb to_rgb(ui::Rgba c) { return {to_byte(c.r), to_byte(c.g), to_byte(c.b)}; }

}  // namespace

ui::Rgba theme_rgba(const theme::Color& c) { return {c.x, c.y, c.z, c.a}; }

ui::Rgba dim_colour(ui::Rgba c, const theme::ThemeColors& theme) {
  const ui::Rgba bg = theme_rgba(theme.terminal_background());
  // Alpha is kept from the colour, not blended: white on black becomes 0.66 grey.
  return {0.66f * c.r + 0.34f * bg.r, 0.66f * c.g + 0.34f * bg.g, 0.66f * c.b + 0.34f * bg.b, c.a};
}

ui::Rgba cell_colour(term::Color value, const Palette& overrides, const theme::ThemeColors& theme) {
  using K = term::Color::Kind;
  namespace n = term::named;
  switch (value.kind()) {
    case K::Rgb: return from_rgb(value.rgb_value());
    case K::Indexed: {
      const std::size_t i = value.index();
      if (i < overrides.size() && overrides[i]) return from_rgb(*overrides[i]);
      if (i < 16) return theme_rgba(theme.ansi(i));
      return from_rgb(palette_256(i));
    }
    case K::Named: {
      const std::size_t i = value.index();
      if (i < overrides.size() && overrides[i]) return from_rgb(*overrides[i]);
      if (i < 16) return theme_rgba(theme.ansi(i));
      if (i == n::kForeground || i == n::kBrightForeground) return theme_rgba(theme.terminal_foreground());
      if (i == n::kBackground) return theme_rgba(theme.terminal_background());
      if (i == n::kCursor) return theme_rgba(theme.terminal_cursor());
      if (i == n::kDimForeground) return dim_colour(theme_rgba(theme.terminal_foreground()), theme);
      // The eight dim names map in order onto ANSI colours 0 to 7, so kDimBlack + 3 is ansi(3)
      // blended.
      if (i >= n::kDimBlack && i < n::kDimBlack + 8) return dim_colour(theme_rgba(theme.ansi(i - n::kDimBlack)), theme);
      return theme_rgba(theme.terminal_foreground());
    }
  }
  return theme_rgba(theme.terminal_foreground());
}

std::optional<term::Rgb> query_colour(std::size_t index, const Palette& overrides, const theme::ThemeColors& theme) {
  if (index < overrides.size() && overrides[index]) return overrides[index];
  if (index < 16) return to_rgb(theme_rgba(theme.ansi(index)));
  if (index < 256) return palette_256(index);
  if (index == term::named::kForeground) return to_rgb(theme_rgba(theme.terminal_foreground()));
  if (index == term::named::kBackground) return to_rgb(theme_rgba(theme.terminal_background()));
  if (index == term::named::kCursor) return to_rgb(theme_rgba(theme.terminal_cursor()));
  return std::nullopt;
}

bool is_dark(const theme::ThemeColors& theme) {
  const ui::Rgba bg = theme_rgba(theme.terminal_background());
  // Green weighs most: a pure green background gives 0.7152 and is light, pure red gives 0.2126
  // and is dark.
  return 0.2126f * bg.r + 0.7152f * bg.g + 0.0722f * bg.b <= 0.5f;
}

std::string_view scheme_report(bool dark) { return dark ? "\x1b[?997;1n" : "\x1b[?997;2n"; }

}  // namespace views::terminal
