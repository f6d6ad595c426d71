#include "views/terminal/terminal_keys.hpp"

#include <set>
#include <string>
#include <vector>

#include "ui/keymap.hpp"

namespace views::terminal {

void register_actions(ui::ActionRegistry& r) {
  r.add<ZoomIn>();
  r.add<ZoomOut>();
  r.add<ZoomReset>();
}

namespace {

std::string keystroke_text(const core::Keystroke& k) {
  std::string text;
  if (k.modifiers.control) text += "ctrl-";
  if (k.modifiers.alt) text += "alt-";
  if (k.modifiers.shift) text += "shift-";
  if (k.modifiers.function) text += "fn-";
  text += k.key;
  return text;
}

}  // namespace

std::vector<ui::KeyBinding> make_pass_through_bindings(const std::vector<std::string>& texts, std::string_view context) {
  std::vector<ui::KeyBinding> bindings;
  for (const auto& text : texts)
    if (auto b = ui::KeyBinding::load(text, ui::AnyAction::of(ui::NoAction{}), context)) bindings.push_back(std::move(*b));
  return bindings;
}

void bind_zoom_keys(ui::App& app) {
  auto& map = app.global<ui::Keymap>();
  // Every other single keystroke the program binds is the shell's inside a terminal (ctrl-w,
  // ctrl-k and ctrl-t edit the command line there), except those with the system key or with
  // ctrl and shift together, which keep their program meaning everywhere.
  std::vector<std::string> texts;
  std::set<std::string> seen;
  for (const auto& b : map.bindings()) {
    if (b.keystrokes.size() != 1 || b.is_no_action()) continue;
    const auto& k = b.keystrokes.front();
    if (k.modifiers.platform || (k.modifiers.control && k.modifiers.shift)) continue;
    std::string text = keystroke_text(k);
    if (seen.insert(text).second) texts.push_back(std::move(text));
  }
  map.add(make_pass_through_bindings(texts));
  add_fixed_bindings(app, "Terminal",
                     {{"ctrl-=", act<ZoomIn>()},
                      {"ctrl-+", act<ZoomIn>()},
                      {"ctrl-shift-=", act<ZoomIn>()},
                      {"ctrl--", act<ZoomOut>()},
                      {"ctrl-0", act<ZoomReset>()}});
}

}  // namespace views::terminal
