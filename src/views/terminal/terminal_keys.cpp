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

// A ctrl chord of the workbench itself (next tab, next pane): it moves between the panes, which
// hold terminals most of the time, so it keeps working while a terminal has the keyboard. The
// window's own chords (the commands) are not among them.
bool workbench_chord(const ui::KeyBinding& b, const std::vector<ui::KeyContext>& window,
                     const std::vector<ui::KeyContext>& workbench) {
  return b.keystrokes.front().modifiers.control && b.context && b.context->eval(workbench) && !b.context->eval(window);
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
  std::vector<ui::KeyContext> window, workbench;
  for (const char* name : {"VasdelWindow", "Workbench"})
    if (auto c = ui::KeyContext::parse(name)) workbench.push_back(std::move(*c));
  if (!workbench.empty()) window.push_back(workbench.front());
  // Every other single keystroke the program binds is the shell's inside a terminal (ctrl-w,
  // ctrl-k and ctrl-t edit the command line there), except those with the system key or with
  // ctrl and shift together, which keep their program meaning everywhere.
  std::set<std::string> kept;
  for (const auto& b : map.bindings())
    if (b.keystrokes.size() == 1 && !b.is_no_action() && workbench_chord(b, window, workbench))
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
  map.add(make_pass_through_bindings(texts));
  add_fixed_bindings(app, "Terminal",
                     {{"ctrl-=", act<ZoomIn>()},
                      {"ctrl-+", act<ZoomIn>()},
                      {"ctrl-shift-=", act<ZoomIn>()},
                      {"ctrl--", act<ZoomOut>()},
                      {"ctrl-0", act<ZoomReset>()}});
}

}  // namespace views::terminal
