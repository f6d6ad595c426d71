/*
 * Writes parsed keystrokes back as text and uses that text as the identity of a binding.
 * `resolve_bindings` picks each command's source texts, then draws from `next_unique_binding`
 * until it runs dry, which parses, rewrites and drops repeats. The cursor and the set of texts
 * already given belong to the caller, so one walk can be spread over several calls.
 */
#include "state/keymap/key_binding_text.hpp"

#include "state/keymap/commands.hpp"

namespace state::keymap {
namespace {

std::string join_keystroke(const core::Keystroke& k, std::string_view platform_word, char sep) {
  std::string out;
  auto add = [&](std::string_view word) {
    out += word;
    out += sep;
  };
  if (k.modifiers.control) add("ctrl");
  if (k.modifiers.alt) add("alt");
  if (k.modifiers.shift) add("shift");
  if (k.modifiers.platform) add(platform_word);
  out += k.key;
  return out;
}

}  // namespace

std::string write_keystroke_text(const core::Keystroke& keystroke) { return join_keystroke(keystroke, "meta", '+'); }

std::string write_binding_text(const std::vector<core::Keystroke>& keystrokes) {
  std::string out;
  for (const auto& k : keystrokes) {
    if (!out.empty()) out += ' ';
    out += write_keystroke_text(k);
  }
  return out;
}

std::string write_framework_keystroke(const core::Keystroke& keystroke) { return join_keystroke(keystroke, "super", '-'); }

std::optional<std::string> normalise_binding_text(std::string_view text) {
  // "mod" is read as Ctrl, so "mod+shift+t" becomes "ctrl+shift+t".
  auto keystrokes = parse_key_sequence(text, true);
  if (!keystrokes) return std::nullopt;
  return write_binding_text(*keystrokes);
}

std::optional<std::string> to_framework_keys(std::string_view text, bool mod_is_ctrl) {
  auto keystrokes = parse_key_sequence(text, mod_is_ctrl);
  if (!keystrokes) return std::nullopt;
  std::string out;
  for (const auto& k : *keystrokes) {
    if (!out.empty()) out += ' ';
    // The platform modifier is written "super" whatever `mod_is_ctrl` says; the flag affects only
    // the parse.
    out += write_framework_keystroke(k);
  }
  return out;
}

std::optional<std::string> next_unique_binding(std::span<const std::string> texts, std::size_t& cursor, bool mod_is_ctrl,
                                               std::unordered_set<std::string>& produced) {
  while (cursor < texts.size()) {
    auto keystrokes = parse_key_sequence(texts[cursor++], mod_is_ctrl);
    if (!keystrokes) continue;
    auto text = write_binding_text(*keystrokes);
    // Repeats are judged on the rewritten text, not the input: with "mod" as Ctrl, "mod+k"
    // followed by "ctrl+k" gives "ctrl+k" once.
    if (produced.insert(text).second) return text;
  }
  return std::nullopt;
}

void resolve_bindings(std::span<const CommandSpec> commands, const std::map<std::string, std::vector<std::string>>& overrides,
                      bool mod_is_ctrl, std::map<std::string, std::vector<std::string>>& out) {
  for (const auto& command : commands) {
    const auto over = overrides.find(command.id);
    // An override replaces the command's own keys as a whole and is never merged with them, so an
    // empty list unbinds the command.
    const std::vector<std::string>& texts = over != overrides.end() ? over->second : command.keys;
    std::vector<std::string> keys;
    // Fresh for each command: repeats go within one command, while two commands may still hold the
    // same key.
    std::unordered_set<std::string> produced;
    std::size_t cursor = 0;
    while (auto next = next_unique_binding(texts, cursor, mod_is_ctrl, produced)) keys.push_back(std::move(*next));
    out.insert_or_assign(command.id, std::move(keys));
  }
}

}  // namespace state::keymap
