/*
 * Turns parsed keystrokes back into text and, by way of `parse_key_sequence`, rewrites a whole
 * binding text in one notation. A single joiner puts the modifiers in a fixed order, so equal
 * keystrokes give equal text. Its callers differ only in the separator and in the word used for
 * the platform modifier.
 */
#include "state/key_binding_text.hpp"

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
  auto keystrokes = parse_key_sequence(text, true);
  if (!keystrokes) return std::nullopt;
  return write_binding_text(*keystrokes);
}

// `mod_is_ctrl` steers the parse and also picks the platform word, "super" when true and "cmd"
// when false.
std::optional<std::string> to_framework_keys(std::string_view text, bool mod_is_ctrl) {
  auto keystrokes = parse_key_sequence(text, mod_is_ctrl);
  if (!keystrokes) return std::nullopt;
  std::string out;
  for (const auto& k : *keystrokes) {
    if (!out.empty()) out += ' ';
    out += join_keystroke(k, mod_is_ctrl ? "super" : "cmd", '-');
  }
  return out;
}

}  // namespace state::keymap
