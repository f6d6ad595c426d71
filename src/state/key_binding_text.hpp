#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "state/keymap.hpp"

// Writing parsed key binding texts back: in the registry's "+" notation (the normal form the keys
// file keeps) and in the UI framework's "-" notation (what the key map binds).
namespace state::keymap {

// The set modifiers in the order ctrl, alt, shift, meta, then the key, joined by "+".
std::string write_keystroke_text(const core::Keystroke& keystroke);
// The keystrokes' texts joined by one space.
std::string write_binding_text(const std::vector<core::Keystroke>& keystrokes);
// The set modifiers in the order ctrl, alt, shift, super, then the key, joined by "-".
std::string write_framework_keystroke(const core::Keystroke& keystroke);

// A binding text ("mod+shift+t", "g s") in its normal form; none when it does not parse.
std::optional<std::string> normalise_binding_text(std::string_view text);
// A binding text in the UI framework's notation ("ctrl-shift-t"); none when it does not parse.
std::optional<std::string> to_framework_keys(std::string_view text, bool mod_is_ctrl);

}  // namespace state::keymap
