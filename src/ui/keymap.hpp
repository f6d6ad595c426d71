#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "ui/input.hpp"
#include "ui/key_context.hpp"
#include "ui/window.hpp"

namespace ui {

// Keystrokes separated by single spaces: "g s".
core::Result<std::vector<core::Keystroke>> parse_keystrokes(std::string_view text);
std::string unparse_keystrokes(const std::vector<core::Keystroke>& strokes);

struct KeyBinding {
  std::vector<core::Keystroke> keystrokes;
  AnyAction action;
  std::shared_ptr<const KeyContextPredicate> context;

  static core::Result<KeyBinding> load(std::string_view keystrokes, AnyAction action,
                                       std::optional<std::string_view> context);
  bool is_no_action() const;
};

// The key bindings in the order they were added; a later one wins within one context depth.
class Keymap {
 public:
  void add(std::vector<KeyBinding> bindings);
  void add(KeyBinding binding) { bindings_.push_back(std::move(binding)); ++version_; }
  void clear() { bindings_.clear(); ++version_; }
  const std::vector<KeyBinding>& bindings() const { return bindings_; }
  std::uint64_t version() const { return version_; }

  struct Match {
    std::vector<const KeyBinding*> bindings;  // best first; a no-op stops the list
    bool pending = false;                      // a longer chord starts with these keystrokes
  };
  // The bindings for `typed` (the keystrokes of a chord so far) in the given context stack.
  Match match(const std::vector<core::Keystroke>& typed, const std::vector<KeyContext>& stack) const;
  // Bindings for an action type (the binding display of a menu), the last-added first.
  std::vector<const KeyBinding*> bindings_for(const AnyAction& action) const;

 private:
  std::vector<KeyBinding> bindings_;
  std::uint64_t version_ = 0;
};

// Whether a typed keystroke is the one a binding names. A single punctuation key needs no shift
// in the binding ("?" matches shift-/ typed as "?").
bool keystroke_matches(const core::Keystroke& binding, const core::Keystroke& typed);

}  // namespace ui
