/*
 * Reads binding texts into keystrokes and writes keystrokes back as display text.
 * parse_key_sequence splits at white space and passes the pieces through parse_keystrokes to
 * parse_keystroke; format_binding_text runs that path and then formats the result. No state is
 * kept: `text_style` travels down every call and picks both the meaning of "mod" and the look of
 * the output. keys_conflict stands apart and compares the texts without parsing them.
 */
#include "state/keymap/keymap.hpp"

#include <array>

#include "core/text.hpp"
#include "core/unicode_case.hpp"

namespace state::keymap {

namespace {

// Words that cannot serve as the key itself, so "ctrl" or "ctrl+shift" alone is not a keystroke.
constexpr std::array<std::string_view, 9> kModifierWords = {"mod",   "alt",   "cmd",    "ctrl",   "meta",
                                                             "shift", "super", "option", "control"};

bool is_modifier_word(std::string_view s) {
  for (auto w : kModifierWords)
    if (s == w) return true;
  return false;
}

}  // namespace

// The comparisons are exact, so parse_keystroke and keystroke_from_key_event lower-case the name
// first; "Esc" passed directly would come back unchanged.
std::string normalize_key_name(std::string_view key) {
  if (key == "esc") return "escape";
  if (key == "del") return "delete";
  if (key == "return") return "enter";
  if (key == "arrowup") return "up";
  if (key == "arrowdown") return "down";
  if (key == "arrowleft") return "left";
  if (key == "arrowright") return "right";
  if (key == " ") return "space";
  return std::string(key);
}

std::optional<core::Keystroke> parse_keystroke(std::string_view text, bool text_style) {
  const std::string_view t = core::trim_unicode(text);
  std::string_view mods, key;
  // "+" is both separator and key, so the two forms where it is the key come before the general
  // split: "+" alone, and "ctrl++", which gives mods "ctrl" and key "+".
  if (t == "+") {
    key = t;
  } else if (t.size() >= 2 && t.ends_with("++")) {
    key = "+";
    mods = t.substr(0, t.size() - 2);
  } else if (const auto plus = t.rfind('+'); plus != std::string_view::npos) {
    // The last "+" divides: "ctrl+shift+p" gives mods "ctrl+shift" and key "p". "ctrl+" leaves an
    // empty key, which is refused below.
    mods = t.substr(0, plus);
    key = t.substr(plus + 1);
  } else {
    key = t;
  }
  core::Keystroke k;
  k.key = normalize_key_name(core::to_lower_unicode(key));
  if (k.key.empty() || is_modifier_word(k.key)) return std::nullopt;
  if (!mods.empty()) {
    for (std::string_view piece : core::split(mods, '+')) {
      const std::string p = core::to_lower_unicode(piece);
      if (p == "ctrl" || p == "control") k.modifiers.control = true;
      else if (p == "alt" || p == "option") k.modifiers.alt = true;
      else if (p == "shift") k.modifiers.shift = true;
      else if (p == "cmd" || p == "meta" || p == "super") k.modifiers.platform = true;
      else if (p == "mod") (text_style ? k.modifiers.control : k.modifiers.platform) = true;
      else return std::nullopt;
    }
  }
  // A single character other than a letter or digit already stands for the shifted key.
  if (core::utf8_char_count(k.key) == 1) {
    // A single character of several bytes becomes '\0', fails both ranges and drops shift:
    // "shift+é" reads as "é", just as "shift+?" reads as "?". Named keys such as "tab" have more
    // characters and keep it.
    const char c = k.key.size() == 1 ? k.key[0] : '\0';
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) k.modifiers.shift = false;
  }
  return k;
}

std::optional<std::vector<core::Keystroke>> parse_keystrokes(const std::vector<std::string>& texts, bool text_style) {
  std::vector<core::Keystroke> out;
  out.reserve(texts.size());
  for (const auto& t : texts) {
    auto k = parse_keystroke(t, text_style);
    if (!k) return std::nullopt;
    out.push_back(std::move(*k));
  }
  return out;
}

std::optional<std::vector<core::Keystroke>> parse_key_sequence(std::string_view text, bool text_style) {
  const auto parts = core::split_unicode_space(text);
  // Blank text and three or more pieces both fail, so a successful result holds one or two
  // keystrokes.
  if (parts.empty() || parts.size() > 2) return std::nullopt;
  return parse_keystrokes(std::vector<std::string>(parts.begin(), parts.end()), text_style);
}

// Expects names as normalize_key_name leaves them: "escape" gives "Esc", while "esc" would fall
// through to "ESC". Keys without an entry are upper-cased, "f5" to "F5".
std::string key_display_name(std::string_view key) {
  if (key == "up") return "\u2191";
  if (key == "down") return "\u2193";
  if (key == "left") return "\u2190";
  if (key == "right") return "\u2192";
  if (key == "tab") return "Tab";
  if (key == "enter") return "Enter";
  if (key == "space") return "Space";
  if (key == "escape") return "Esc";
  if (key == "delete") return "Delete";
  if (key == "backspace") return "Backspace";
  return core::to_upper_unicode(key);
}

std::string format_keystroke(const core::Keystroke& k, bool text_style) {
  std::string out;
  if (text_style) {
    if (k.modifiers.control) out += "Ctrl+";
    if (k.modifiers.alt) out += "Alt+";
    if (k.modifiers.shift) out += "Shift+";
    if (k.modifiers.platform) out += "Super+";
  } else {
    if (k.modifiers.control) out += "\u2303";
    if (k.modifiers.alt) out += "\u2325";
    if (k.modifiers.shift) out += "\u21E7";
    if (k.modifiers.platform) out += "\u2318";
  }
  out += key_display_name(k.key);
  return out;
}

std::vector<std::string> format_keystrokes(const std::vector<core::Keystroke>& keystrokes, bool text_style) {
  std::vector<std::string> out;
  out.reserve(keystrokes.size());
  for (const auto& k : keystrokes) out.push_back(format_keystroke(k, text_style));
  return out;
}

std::string format_binding_text(std::string_view binding, bool text_style) {
  // The same style serves parsing and formatting, so "mod+k" shows as "Ctrl+K" in text style and
  // as the system key's symbol before "K" otherwise.
  auto keys = parse_key_sequence(binding, text_style);
  if (!keys) return std::string(binding);
  return core::join(format_keystrokes(*keys, text_style), " then ");
}

std::vector<std::string> format_binding_texts(const std::vector<std::string>& bindings, bool text_style) {
  std::vector<std::string> out;
  out.reserve(bindings.size());
  for (const auto& b : bindings) out.push_back(format_binding_text(b, text_style));
  return out;
}

// Compares spelling, not meaning: "ctrl+k" and "control+k" do not conflict here, so both texts
// need the same spelling and order of modifiers.
bool keys_conflict(std::string_view a, std::string_view b) {
  if (a == b) return true;
  auto prefix = [](std::string_view shorter, std::string_view longer) {
    // The space after the shared part marks a keystroke boundary: "ctrl+k" conflicts with "ctrl+k
    // ctrl+s", but "ctrl+u" does not with "ctrl+up". The size test comes first and keeps the index
    // in range.
    return longer.size() > shorter.size() && longer.starts_with(shorter) && longer[shorter.size()] == ' ';
  };
  return prefix(a, b) || prefix(b, a);
}

}  // namespace state::keymap
