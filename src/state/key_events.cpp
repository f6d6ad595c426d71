/*
 * Turns a key press into the keystroke to record, and decides whether a binding's first keystroke
 * is one a focused terminal keeps. The two paths are independent and share no state.
 */
#include "state/key_events.hpp"

#include <array>

#include "core/unicode_case.hpp"
#include "state/keymap.hpp"

namespace state::keymap {

namespace {

constexpr std::array<std::string_view, 7> kModifierKeys = {"alt",     "meta",     "shift",   "super",
                                                           "control", "platform", "function"};

bool is_ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// One printable ASCII sign: the key it was typed with names nothing the user sees.
bool is_sign_character(std::string_view text) {
  if (text.size() != 1) return false;
  const char c = text[0];
  return !is_ascii_alnum(c) && c > 0x20 && c < 0x7f;
}

}  // namespace

std::optional<core::Keystroke> keystroke_from_key_event(std::string_view key, std::optional<std::string_view> typed,
                                                        bool control, bool alt, bool shift, bool platform) {
  for (auto m : kModifierKeys)
    if (key == m) return std::nullopt;
  // A typed sign wins over the key name and skips the canonical naming; other keys are lowercased
  // first, then named.
  const std::string name =
      typed && is_sign_character(*typed) ? std::string(*typed) : canonical_key_name(core::to_lower_unicode(key));
  core::Keystroke k;
  k.key = name;
  k.modifiers.control = control;
  k.modifiers.alt = alt;
  k.modifiers.platform = platform;
  const char first = k.key.empty() ? '\0' : k.key[0];
  // A single character outside a-z and 0-9 drops shift: shift with "/" typing "?" records "?"
  // alone, while "t" keeps it, as do longer names.
  k.modifiers.shift =
      shift && (k.key.empty() || k.key.size() > 1 || (first >= 'a' && first <= 'z') || (first >= '0' && first <= '9'));
  return k;
}

bool is_terminal_kept_binding(std::string_view binding) {
  const auto keys = parse_key_sequence(binding, true);
  if (!keys || keys->empty()) return false;
  const auto& k = keys->front();
  // Later keystrokes don't count: "ctrl+c g" is judged by Ctrl+C alone, and Ctrl+Shift+C is not
  // kept.
  if (!k.modifiers.control || k.modifiers.alt || k.modifiers.shift || k.modifiers.platform) return false;
  static constexpr std::string_view kKept = "abcdefhklnprtuwyz[]\\/_";
  return k.key.size() == 1 && kKept.find(k.key[0]) != std::string_view::npos;
}

}  // namespace state::keymap
