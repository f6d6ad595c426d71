#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/keystroke.hpp"
#include "ui/geometry.hpp"

namespace ui {

enum class MouseButton : std::uint8_t { Left, Right, Middle, Back, Forward };

// The keystroke that types one character, as automation sends it: a space is "space"; A-Z are
// the lower-case key with shift; from U+00C0 on, the key is the lower-case form, with shift for
// upper-case letters; any other character is its own key. The character rides along as text.
core::Keystroke keystroke_for_char(char32_t c);

enum class TouchPhase : std::uint8_t { Started, Moved, Ended };

struct ScrollDelta {
  enum class Unit : std::uint8_t { Pixels, Lines } unit = Unit::Pixels;
  Point delta;
  // In pixels; a line is `line_height` pixels.
  Point pixels(float line_height) const { return unit == Unit::Pixels ? delta : delta * line_height; }
};

struct MouseDownEvent {
  MouseButton button = MouseButton::Left;
  Point position;
  core::Modifiers modifiers;
  int click_count = 1;
  bool first_mouse = false;
};
struct MouseUpEvent {
  MouseButton button = MouseButton::Left;
  Point position;
  core::Modifiers modifiers;
  int click_count = 1;
};
struct MouseMoveEvent {
  Point position;
  std::optional<MouseButton> pressed_button;
  core::Modifiers modifiers;
};
struct MouseExitEvent {
  Point position;
  core::Modifiers modifiers;
};
struct ScrollWheelEvent {
  Point position;
  ScrollDelta delta;
  core::Modifiers modifiers;
  TouchPhase touch_phase = TouchPhase::Moved;
};
struct PinchEvent {
  Point position;
  float delta = 0;  // magnification change
  core::Modifiers modifiers;
};
struct KeyDownEvent {
  core::Keystroke keystroke;
  bool is_held = false;
  bool prefer_character_input = false;
};
struct KeyUpEvent {
  core::Keystroke keystroke;
};
struct ModifiersChangedEvent {
  core::Modifiers modifiers;
};
struct FileDropEvent {
  Point position;
  std::vector<std::string> paths;
};

// Paths of files dragged in from another program, in the system's order; dropped like any
// typed payload (`on_drop<ExternalPaths>`).
struct ExternalPaths {
  std::vector<std::string> paths;
};

// A click: a press and a release of the left button over the same element, or a keyboard click
// (Enter/Space on a focused control), which has no position.
struct ClickEvent {
  MouseDownEvent down;
  MouseUpEvent up;
  bool keyboard = false;
  int click_count() const { return up.click_count; }
  core::Modifiers modifiers() const { return up.modifiers; }
};

// Everything the operating system (or the automation driver) can send to a window.
using PlatformInput = std::variant<MouseDownEvent, MouseUpEvent, MouseMoveEvent, MouseExitEvent,
                                   ScrollWheelEvent, PinchEvent, KeyDownEvent, KeyUpEvent,
                                   ModifiersChangedEvent, FileDropEvent>;

// Listeners run twice per event: first from the root towards the topmost element (capture),
// then back from the topmost element towards the root (bubble).
enum class DispatchPhase : std::uint8_t { Capture, Bubble };

}  // namespace ui
