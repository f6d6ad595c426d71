#pragma once

#include "ui/geometry.hpp"

namespace ui {

class Window;

// The least content size the user can give a window on screen (a window without a screen has
// none). Resizes asked for later are kept within it and within the screen.
void set_window_min_size(Window& window, Size size);

}  // namespace ui
