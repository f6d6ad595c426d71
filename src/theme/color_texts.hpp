#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "theme/colors.hpp"

namespace theme {

// One named colour of a theme as the settings show and store it.
struct ColorSlot {
  std::string_view name;
  Rgb color = 0;
};

// (name, "#rrggbb") per slot, in slot order: the form the theme file and the colour fields use.
std::vector<std::pair<std::string, std::string>> list_color_texts(std::span<const ColorSlot> slots);

}  // namespace theme
