#pragma once

#include <vector>

#include "ui/platform.hpp"

namespace ui {

class App;

// A turn that changes between frames, such as a spinner's step: an icon painted with one reads it
// each time it is painted, so that stepping it repaints the icon's own square in the windows that
// show it instead of rendering and painting a new frame of the whole window.
class LiveTurn {
 public:
  float radians() const { return radians_; }
  // Sets the turn and repaints where it was last painted; nothing happens when it is unchanged.
  void set(float radians, App& app);
  // A window painted it in its last frame (called by the window while it paints).
  void note_window(WindowHandle window);

 private:
  float radians_ = 0;
  std::vector<WindowHandle> windows_;
};

}  // namespace ui
