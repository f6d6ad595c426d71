#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/keystroke.hpp"

// What the shortcut recorder makes of a key press, and which bindings a terminal keeps for itself.
namespace state::keymap {

// The keystroke a key press records, or none for a modifier pressed on its own ("alt", "meta",
// "shift", "super", "control", "platform", "function"). One typed character that is neither a
// letter, a digit nor a space stands for its key ("?" rather than shift+/), without shift; other
// keys keep shift. The key name comes out canonical ("esc" is "escape", "arrowup" "up", ...).
std::optional<core::Keystroke> keystroke_from_key_event(std::string_view key, std::optional<std::string_view> typed,
                                                        bool control, bool alt, bool shift, bool platform);

// Whether a terminal with focus takes this binding's first keystroke for itself: Ctrl alone with
// one of the letters and signs shells and editors read (Ctrl+C, Ctrl+R, Ctrl+\ ...).
bool is_terminal_kept_binding(std::string_view binding);

}  // namespace state::keymap
