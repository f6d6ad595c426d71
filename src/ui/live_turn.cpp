#include "ui/live_turn.hpp"

#include <algorithm>

#include "ui/app.hpp"
#include "ui/window.hpp"

namespace ui {

void LiveTurn::set(float radians, App& app) {
  if (radians == radians_) return;
  radians_ = radians;
  // A window whose last frame no longer paints the turn forgets it until it paints it again.
  std::erase_if(windows_, [&](WindowHandle h) {
    Window* w = app.window(h);
    return !w || !w->repaint_turn(*this);
  });
}

void LiveTurn::note_window(WindowHandle window) {
  if (std::find(windows_.begin(), windows_.end(), window) == windows_.end()) windows_.push_back(window);
}

}  // namespace ui
