#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "term/color.hpp"
#include "theme/colors.hpp"
#include "ui/geometry.hpp"

// How a cell's colour value becomes a screen colour in the theme, and the answers to a program's
// colour queries and dark/light questions.
namespace views::terminal {

using Palette = std::array<std::optional<term::Rgb>, term::named::kCount>;

// The theme's terminal entry as a screen colour (the terminal entries are stored as RGBA).
ui::Rgba theme_rgba(const theme::Color& c);

// The program's own palette entry first, then the theme, the 256-colour cube and grey ramp.
ui::Rgba cell_colour(term::Color value, const Palette& overrides, const theme::ThemeColors& theme);
// Blended toward the terminal background: 0.66 of the colour, 0.34 of the background.
ui::Rgba dim_colour(ui::Rgba c, const theme::ThemeColors& theme);
// The colour a query for palette index 0..268 answers with; none for indexes without one.
std::optional<term::Rgb> query_colour(std::size_t index, const Palette& overrides, const theme::ThemeColors& theme);
// Dark when the terminal background's relative luminance is at most 0.5.
bool is_dark(const theme::ThemeColors& theme);
// The colour-scheme report a program that switched on mode 2031 receives.
std::string_view scheme_report(bool dark);

}  // namespace views::terminal
