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

// A ctrl chord bound for the whole window (the program's commands) or for the workbench around a
// pane's terminal: it moves between the window's places (the palette, tabs, panes), so it keeps
// working while a terminal has the keyboard, as the system key's chords do.
bool window_chord(const ui::KeyBinding& b, const std::vector<ui::KeyContext>& around) {
  const auto& k = b.keystrokes.front();
  return k.modifiers.control && (!b.context || b.context->eval(around));
}

}  // namespace

void bind_zoom_keys(ui::App& app) {
  auto& map = app.global<ui::Keymap>();
  std::vector<ui::KeyContext> around;
  for (const char* name : {"VasdelWindow", "Workbench"})
    if (auto c = ui::KeyContext::parse(name)) around.push_back(std::move(*c));
  // Single keystrokes the program binds elsewhere go to the terminal instead, except those with
  // the system key, with ctrl and shift together, or the window's own ctrl chords, which keep
  // their program meaning.
  std::set<std::string> kept;
  for (const auto& b : map.bindings())
    if (b.keystrokes.size() == 1 && !b.is_no_action() && window_chord(b, around))
      kept.insert(keystroke_text(b.keystrokes.front()));
  std::vector<std::string> texts;
  std::set<std::string> seen;
  for (const auto& b : map.bindings()) {
    if (b.keystrokes.size() != 1 || b.is_no_action()) continue;
    const auto& k = b.keystrokes.front();
    if (k.modifiers.platform || (k.modifiers.control && k.modifiers.shift)) continue;
    std::string text = keystroke_text(k);
    if (kept.contains(text)) continue;
    if (seen.insert(text).second) texts.push_back(std::move(text));
  }
  std::vector<ui::KeyBinding> pass_through;
  for (const auto& text : texts) {
    if (auto b = ui::KeyBinding::load(text, ui::AnyAction::of(ui::NoAction{}), "Terminal")) {
      pass_through.push_back(std::move(*b));
    }
  }
  map.add(std::move(pass_through));
  add_fixed_bindings(app, "Terminal",
                     {{"ctrl-=", act<ZoomIn>()},
                      {"ctrl-+", act<ZoomIn>()},
                      {"ctrl-shift-=", act<ZoomIn>()},
                      {"ctrl--", act<ZoomOut>()},
                      {"ctrl-0", act<ZoomReset>()}});
}

}  // namespace views::terminal
