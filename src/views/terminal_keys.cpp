#include "views/terminal_keys.hpp"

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

void bind_zoom_keys(ui::App& app) {
  auto& map = app.global<ui::Keymap>();
  // Single keystrokes the program binds elsewhere go to the terminal instead, except those with
  // the system key or with ctrl and shift together, which keep their program meaning.
  std::vector<std::string> texts;
  std::set<std::string> seen;
  for (const auto& b : map.bindings()) {
    if (b.keystrokes.size() != 1 || b.is_no_action()) continue;
    const auto& k = b.keystrokes.front();
    if (k.modifiers.platform || (k.modifiers.control && k.modifiers.shift)) continue;
    std::string text;
    if (k.modifiers.control) text += "ctrl-";
    if (k.modifiers.alt) text += "alt-";
    if (k.modifiers.shift) text += "shift-";
    if (k.modifiers.function) text += "fn-";
    text += k.key;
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
