#pragma once

#include "theme/colors.hpp"
#include "ui/kit/theme.hpp"

// Handing the installed colours to the widget kit, so its controls match the program's views.
namespace theme {

// An HSLA entry of ThemeColors as a framework colour (the terminal palette entries are RGBA and
// are not meant for this).
ui::Hsla to_ui(const Color& c);

// The kit's settings for the colours at a zoom factor (1 at 100 %): the Inter faces, text size 16
// and both corner radii 12, scaled by the zoom, and the kit's base slots from the colour set.
ui::kit::ThemeSettings kit_settings(const ThemeColors& colors, float zoom);

}  // namespace theme
