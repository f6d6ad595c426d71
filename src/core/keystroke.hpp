#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"

namespace core {

// The modifier keys held during a key press or a pointer event.
struct Modifiers {
  bool control = false;
  bool alt = false;
  bool shift = false;
  bool platform = false;  // the Windows/Super key
  bool function = false;
  bool operator==(const Modifiers&) const = default;
  bool any() const { return control || alt || shift || platform || function; }
};

// A key press as key bindings name it: a lower-case key name, the modifiers, and the text it
// produces when it types any. The window dispatches these, the key map matches them, and the
// saved key binding texts parse into them; all of them share this one type.
struct Keystroke {
  std::string key;
  Modifiers modifiers;
  std::optional<std::string> key_char;
  bool operator==(const Keystroke&) const = default;

  // Parses the key map's notation: modifier words joined to the key with "-" ("ctrl-shift-p",
  // "ctrl--", "alt-left", "?"). Fails on an empty or unknown modifier.
  static Result<Keystroke> parse(std::string_view text);
  // The canonical notation: ctrl, alt, shift, super, fn, then the key.
  std::string unparse() const;
};

}  // namespace core
