#include "core/keystroke.hpp"

#include "core/text.hpp"

namespace core {

Result<Keystroke> Keystroke::parse(std::string_view text) {
  if (text.empty()) return fail("empty keystroke");
  Keystroke k;
  std::string_view rest = text;
  // Modifier words end in "-"; what remains is the key (which may itself be "-").
  for (;;) {
    const auto dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size()) break;
    const std::string_view word = rest.substr(0, dash);
    if (word == "ctrl" || word == "control") k.modifiers.control = true;
    else if (word == "alt" || word == "option") k.modifiers.alt = true;
    else if (word == "shift") k.modifiers.shift = true;
    else if (word == "super" || word == "cmd" || word == "win" || word == "platform") k.modifiers.platform = true;
    else if (word == "fn") k.modifiers.function = true;
    else if (word == "secondary") k.modifiers.control = true;
    else return fail("invalid keystroke \"" + std::string(text) + "\": unknown modifier \"" + std::string(word) + "\"");
    rest.remove_prefix(dash + 1);
  }
  // A dash that ends a longer word is a modifier with no key ("ctrl-").
  if (rest.empty() || (rest.size() > 1 && rest.back() == '-'))
    return fail("invalid keystroke \"" + std::string(text) + "\"");
  k.key = utf8_char_count(rest) == 1 ? std::string(rest) : to_lower_ascii(rest);
  return k;
}

std::string Keystroke::unparse() const {
  std::string out;
  if (modifiers.control) out += "ctrl-";
  if (modifiers.alt) out += "alt-";
  if (modifiers.shift) out += "shift-";
  if (modifiers.platform) out += "super-";
  if (modifiers.function) out += "fn-";
  out += key;
  return out;
}

}  // namespace core
