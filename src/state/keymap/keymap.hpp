#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/keystroke.hpp"

// Key binding texts as the command registry and the user's overrides store them: keystrokes of
// modifier words and a key joined with "+" ("ctrl+shift+p"), one or two of them separated by
// white space ("ctrl+k ctrl+s"); and the texts that show them to the user.
namespace state::keymap {

// "esc" is "escape", "del" "delete", "return" "enter", "arrowup" "up" (and the other arrows),
// a single space "space"; any other key as it is.
std::string normalize_key_name(std::string_view key);
// `text_style` true: "mod" means control; false: "mod" means the system key. The key comes out
// canonical and lower case, with no typed text. None when the text is not a keystroke.
std::optional<core::Keystroke> parse_keystroke(std::string_view text, bool text_style);
// All or none, in order; an empty list gives an empty list.
std::optional<std::vector<core::Keystroke>> parse_keystrokes(const std::vector<std::string>& texts, bool text_style);
// A binding text split at white space: one or two keystrokes, else none.
std::optional<std::vector<core::Keystroke>> parse_key_sequence(std::string_view text, bool text_style);

// "up" "↑", "escape" "Esc" ...; other keys upper-cased.
std::string key_display_name(std::string_view key);
// Text style "Ctrl+Shift+P"; symbol style "⌃⇧P".
std::string format_keystroke(const core::Keystroke& keystroke, bool text_style);
std::vector<std::string> format_keystrokes(const std::vector<core::Keystroke>& keystrokes, bool text_style);
// "Ctrl+K then Ctrl+S"; a text that does not parse shows as written.
std::string format_binding_text(std::string_view binding, bool text_style);
std::vector<std::string> format_binding_texts(const std::vector<std::string>& bindings, bool text_style);

// Equal texts, or one is the first keystroke of the other's two.
bool keys_conflict(std::string_view a, std::string_view b);

}  // namespace state::keymap
