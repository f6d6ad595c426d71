/*
 * Builds the keystroke for one character: the character is encoded as UTF-8 once, then its range
 * decides the key and shift.
 */
#include "ui/input.hpp"

#include "core/text.hpp"
#include "core/unicode_case.hpp"

namespace ui {

core::Keystroke keystroke_for_char(char32_t c) {
  core::Keystroke k;
  std::string ch;
  core::append_utf8(ch, c);
  k.key_char = ch;
  if (c == U' ') {
    k.key = "space";
  } else if (c >= U'A' && c <= U'Z') {
    // 'Q' gives key "q" with shift, while key_char keeps "Q".
    k.key = std::string(1, static_cast<char>(c - U'A' + U'a'));
    k.modifiers.shift = true;
  } else if (c >= 0xC0) {
    k.key = core::to_lower_unicode(ch);
    k.modifiers.shift = core::is_upper_char(c);
  } else {
    k.key = ch;
  }
  return k;
}

}  // namespace ui
