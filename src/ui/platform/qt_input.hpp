#pragma once

#include <QtCore/QVariant>
#include <QtGui/QInputMethodEvent>
#include <optional>
#include <vector>

#include "ui/input.hpp"
#include "ui/input_handler.hpp"

class QEvent;

namespace ui {
class Window;
}

namespace ui::platform {

// Turns Qt's input events into the framework's, as one window sees them: click counts from the
// events' time stamps and places, modifier changes around key presses, file drops. Real windows
// and tests feed it the same events.
class QtInputTranslator {
 public:
  // The inputs an event stands for (none for events that are not input).
  std::vector<PlatformInput> translate(const QEvent& event);
  Point last_mouse() const { return last_mouse_; }

 private:
  core::Modifiers modifiers_;
  Point last_mouse_;
  int click_count_ = 1;
  std::optional<MouseButton> last_button_;
  Point last_press_;
  std::optional<unsigned long long> last_press_time_;
};

// The input-method change a Qt event carries.
ImeUpdate ime_update_from(const QInputMethodEvent& event);
// Answers an input method's question from the window's focused text input.
QVariant answer_input_method_query(Qt::InputMethodQuery query, Window& window);

}  // namespace ui::platform
