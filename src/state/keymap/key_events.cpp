/*
 * Turns a raw key press into the keystroke to record, and tests whether a terminal claims a
 * binding. A press goes through the choice between typed sign and key, then lower-casing and
 * normalize_key_name, and last the decision on shift. The terminal test reads its binding through
 * parse_key_sequence. Key names and the shift rule are those of parse_keystroke, so a recorded
 * press and a written binding agree on them.
 */
#include "state/keymap/key_events.hpp"

#include <array>

#include "core/text.hpp"
#include "core/unicode_case.hpp"
#include "state/keymap/keymap.hpp"

namespace state::keymap {

namespace {

constexpr std::array<std::string_view, 7> kModifierKeys = {"alt",     "meta",     "shift",   "super",
                                                           "control", "platform", "function"};

// One character that names nothing the user sees by its key: a sign or symbol of any script. A
// control character is not one (it would make an unprintable binding).
bool is_sign_character(std::string_view text) {
  if (text.empty() || core::utf8_char_count(text) != 1) return false;
  std::size_t i = 0;
  const char32_t c = core::decode_utf8(text, i);
  const bool control = c < 0x20 || (c >= 0x7f && c < 0xa0);
  return !control && c != 0xFFFD && !core::is_alphanumeric_char(c) && !core::is_unicode_space(c);
}

}  // namespace

std::optional<core::Keystroke> keystroke_from_key_event(std::string_view key, std::optional<std::string_view> typed,
                                                        bool control, bool alt, bool shift, bool platform) {
  for (auto m : kModifierKeys)
    if (key == m) return std::nullopt;
  // Key "/" typed as "?" gives "?"; a typed "A" or space is no sign, so the key itself is used.
  const std::string name = normalize_key_name(core::to_lower_unicode(typed && is_sign_character(*typed) ? *typed : key));
  core::Keystroke k;
  k.key = name;
  k.modifiers.control = control;
  k.modifiers.alt = alt;
  k.modifiers.platform = platform;
  // A character of several bytes, such as "é", leaves this at '\0' and so loses shift below like a
  // sign does.
  const char first = k.key.size() == 1 ? k.key[0] : '\0';
  k.modifiers.shift = shift && (k.key.empty() || core::utf8_char_count(k.key) > 1 || (first >= 'a' && first <= 'z') ||
                                (first >= '0' && first <= '9'));
  return k;
}

bool is_terminal_control_key(std::string_view binding, bool mod_is_ctrl) {
  const auto keys = parse_key_sequence(binding, mod_is_ctrl);
  if (!keys || keys->empty()) return false;
  // Just the first keystroke decides: "ctrl+k ctrl+s" is taken because of k, although s is not in
  // kKept.
  const auto& k = keys->front();
  if (!k.modifiers.control || k.modifiers.alt || k.modifiers.shift || k.modifiers.platform) return false;
  static constexpr std::string_view kKept = "abcdefhklnprtuwyz[]\\/_";
  return k.key.size() == 1 && kKept.find(k.key[0]) != std::string_view::npos;
}

}  // namespace state::keymap
