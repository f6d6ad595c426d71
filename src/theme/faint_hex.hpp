#pragma once

#include <string>

#include "theme/colors.hpp"
#include "ui/ui.hpp"

namespace theme {

// An HSL colour as "#rrggbb": each channel clamped to 0..1, times 255, rounded and clamped.
std::string hsl_hex_text(const Color& hsla);
// The installed theme's faint foreground as "#rrggbb", the colour visible whitespace is marked in
// (the dark default is installed first when no theme is yet).
std::string faint_color_hex(ui::App& app);

}  // namespace theme
