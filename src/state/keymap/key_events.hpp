#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/keystroke.hpp"

// What the shortcut recorder makes of a key press, and which bindings a terminal keeps for itself.
namespace state::keymap {

// The keystroke a key press records, or none for a modifier pressed on its own ("alt", "meta",
// "shift", "super", "control", "platform", "function"). One typed character that is neither a
// letter nor a digit of any script, nor white space, stands for its key ("?" rather than
// shift+/, "§" rather than the key's name), without shift; letters a to z, digits and named keys
// keep shift. The key name comes out canonical ("esc" is "escape", "arrowup" "up", ...).
std::optional<core::Keystroke> keystroke_from_key_event(std::string_view key, std::optional<std::string_view> typed,
                                                        bool control, bool alt, bool shift, bool platform);

// Whether a terminal with focus takes this binding's first keystroke for itself: Ctrl alone with
// one of the letters and signs shells and editors read (Ctrl+C, Ctrl+R, Ctrl+\ ...). "mod" is
// Ctrl when `mod_is_ctrl`.
bool is_terminal_control_key(std::string_view binding, bool mod_is_ctrl);

}  // namespace state::keymap
