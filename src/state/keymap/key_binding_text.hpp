#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <string_view>
#include <vector>

#include "state/keymap/keymap.hpp"

// Writing parsed key binding texts back: in the registry's "+" notation (the normal form the keys
// file keeps) and in the UI framework's "-" notation (what the key map binds).
namespace state {
struct CommandSpec;
}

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

// The next of `texts`, from `*cursor` on, that parses and whose normal form `produced` does not
// hold yet: it is added to `produced` and given, and `*cursor` moves past it; none at the end.
std::optional<std::string> next_unique_binding(std::span<const std::string> texts, std::size_t& cursor, bool mod_is_ctrl,
                                               std::unordered_set<std::string>& produced);

// Each command's keys: its override when the overrides name its id (an empty one leaves it none),
// else its own; in their normal form, each once, in first-seen order; those that do not parse go.
// Each command's id is set in `out`, replacing what it held.
void resolve_bindings(std::span<const CommandSpec> commands, const std::map<std::string, std::vector<std::string>>& overrides,
                      bool mod_is_ctrl, std::map<std::string, std::vector<std::string>>& out);

}  // namespace state::keymap
