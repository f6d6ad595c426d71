/*
 * Turns keystroke text into bindings and finds the ones that fit the keys typed so far. Bindings
 * are kept in the order they were added, and that order ranks them: at equal context depth the
 * later one wins. Lookups return pointers into the keymap's own storage, not copies.
 */
#include "ui/keymap.hpp"

#include <algorithm>
#include <cctype>

#include "ui/actions.hpp"

namespace ui {

core::Result<std::vector<core::Keystroke>> parse_keystrokes(std::string_view text) {
  std::vector<core::Keystroke> out;
  std::size_t i = 0;
  // With "<=", an empty text or a trailing space still hands an empty piece to Keystroke::parse
  // instead of being skipped. For "ctrl-k ctrl-s" the pieces start at 0 and 7, and i = 14 then
  // ends the loop.
  while (i <= text.size()) {
    const std::size_t space = std::min(text.find(' ', i), text.size());
    auto k = core::Keystroke::parse(text.substr(i, space - i));
    if (!k) return core::fail("invalid keystrokes \"" + std::string(text) + "\": " + k.error().message());
    out.push_back(std::move(*k));
    i = space + 1;
  }
  return out;
}

std::string unparse_keystrokes(const std::vector<core::Keystroke>& strokes) {
  std::string out;
  for (const auto& k : strokes) {
    if (!out.empty()) out += ' ';
    out += k.unparse();
  }
  return out;
}

core::Result<KeyBinding> KeyBinding::load(std::string_view keystrokes, AnyAction action,
                                          std::optional<std::string_view> context) {
  auto strokes = parse_keystrokes(keystrokes);
  if (!strokes) return std::unexpected(strokes.error());
  KeyBinding b{std::move(*strokes), std::move(action), nullptr};
  // Without a context the pointer stays null, and match() accepts the binding on any stack at
  // depth 0.
  if (context) {
    auto p = KeyContextPredicate::parse(*context);
    if (!p) return std::unexpected(p.error());
    b.context = std::make_shared<const KeyContextPredicate>(std::move(*p));
  }
  return b;
}

bool KeyBinding::is_no_action() const { return action.type == typeid(NoAction); }

void Keymap::add(std::vector<KeyBinding> bindings) {
  for (auto& b : bindings) bindings_.push_back(std::move(b));
  // Goes up once per call, not per binding, even for an empty list.
  ++version_;
}

bool keystroke_matches(const core::Keystroke& binding, const core::Keystroke& typed) {
  if (binding.key == typed.key && binding.modifiers == typed.modifiers) return true;
  // A single punctuation key is named by the character it types: "?" is shift-/ on most layouts.
  const bool punct = binding.key.size() == 1 && !std::isalnum(static_cast<unsigned char>(binding.key[0])) &&
                     !binding.modifiers.shift;
  if (!punct) return false;
  core::Modifiers m = typed.modifiers;
  // Shift is ignored here because it may be needed just to type the character: a binding "?"
  // accepts shift with key "/" when key_char is "?". The other modifiers must still be equal, so
  // ctrl held down does not match a plain "?".
  m.shift = false;
  if (m != binding.modifiers) return false;
  return typed.key == binding.key || (typed.key_char && *typed.key_char == binding.key);
}

Keymap::Match Keymap::match(const std::vector<core::Keystroke>& typed, const std::vector<KeyContext>& stack) const {
  struct Candidate {
    std::size_t depth;
    std::size_t index;
  };
  std::vector<Candidate> found;
  Match out;
  for (std::size_t i = 0; i < bindings_.size(); ++i) {
    const auto& b = bindings_[i];
    // Also keeps the index k below within the binding's keystrokes.
    if (b.keystrokes.size() < typed.size()) continue;
    bool prefix = true;
    for (std::size_t k = 0; k < typed.size() && prefix; ++k) prefix = keystroke_matches(b.keystrokes[k], typed[k]);
    if (!prefix) continue;
    std::optional<std::size_t> depth = std::size_t{0};
    if (b.context) depth = b.context->depth_matched(stack);
    if (!depth) continue;
    // The context was checked first, so a longer sequence whose context does not hold never sets
    // pending.
    if (b.keystrokes.size() > typed.size()) {
      out.pending = true;
      continue;
    }
    found.push_back({*depth, i});
  }
  // Deepest context first, then latest added. Indexes are unique, so no two candidates tie and the
  // unstable sort still gives one fixed order.
  std::sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
    return a.depth != b.depth ? a.depth > b.depth : a.index > b.index;
  });
  for (const auto& c : found) {
    // A NoAction binding hides itself and everything ranked below it; better matches already
    // collected stay.
    if (bindings_[c.index].is_no_action()) break;
    out.bindings.push_back(&bindings_[c.index]);
  }
  // When NoAction ranks first, the result has no bindings and does not wait for a longer sequence
  // either.
  if (!found.empty() && bindings_[found.front().index].is_no_action()) out.pending = false;
  return out;
}

// Latest added comes first. Contexts are not looked at, so a binding listed here may not apply at
// the current focus.
std::vector<const KeyBinding*> Keymap::bindings_for(const AnyAction& action) const {
  std::vector<const KeyBinding*> out;
  for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it)
    if (same_action(it->action, action)) out.push_back(&*it);
  return out;
}

}  // namespace ui
