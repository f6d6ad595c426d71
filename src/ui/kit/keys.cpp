#include "ui/kit/keys.hpp"

#include "ui/kit/theme.hpp"

namespace ui::kit {

namespace {
struct KitState {
  bool initialized = false;
  std::vector<KeyBinding> bindings;
};

template <typename A>
void add_binding(std::vector<KeyBinding>& out, std::string_view keys, std::string ctx, A action) {
  auto ks = Keystroke::parse(keys);
  if (!ks) core::fatal("bad kit binding " + std::string(keys));
  out.push_back({*ks, std::move(ctx), [action] { return AnyAction::of(action); }});
}
}  // namespace

void init(App& app) {
  auto& st = app.global<KitState>();
  if (st.initialized) return;
  st.initialized = true;
  (void)theme(app);
  auto& b = st.bindings;
  add_binding(b, "backspace", "Input", input::Backspace{});
  add_binding(b, "delete", "Input", input::Delete{});
  add_binding(b, "left", "Input", input::Left{});
  add_binding(b, "right", "Input", input::Right{});
  add_binding(b, "shift-left", "Input", input::Left{true, false});
  add_binding(b, "shift-right", "Input", input::Right{true, false});
  add_binding(b, "ctrl-left", "Input", input::Left{false, true});
  add_binding(b, "ctrl-right", "Input", input::Right{false, true});
  add_binding(b, "ctrl-shift-left", "Input", input::Left{true, true});
  add_binding(b, "ctrl-shift-right", "Input", input::Right{true, true});
  add_binding(b, "home", "Input", input::Home{});
  add_binding(b, "end", "Input", input::End{});
  add_binding(b, "shift-home", "Input", input::Home{true});
  add_binding(b, "shift-end", "Input", input::End{true});
  add_binding(b, "ctrl-a", "Input", input::SelectAll{});
  add_binding(b, "ctrl-c", "Input", input::Copy{});
  add_binding(b, "ctrl-x", "Input", input::Cut{});
  add_binding(b, "ctrl-v", "Input", input::Paste{});
  add_binding(b, "ctrl-z", "Input", input::Undo{});
  add_binding(b, "ctrl-shift-z", "Input", input::Redo{});
  add_binding(b, "ctrl-y", "Input", input::Redo{});
  add_binding(b, "enter", "Input", input::Enter{});
  add_binding(b, "ctrl-enter", "Input", input::Enter{true});
  add_binding(b, "shift-enter", "Input", input::Newline{});
  add_binding(b, "up", "Input", input::Up{});
  add_binding(b, "down", "Input", input::Down{});
  add_binding(b, "shift-up", "Input", input::Up{true});
  add_binding(b, "shift-down", "Input", input::Down{true});
  add_binding(b, "pageup", "Input", input::PageUp{});
  add_binding(b, "pagedown", "Input", input::PageDown{});
  add_binding(b, "escape", "Dialog", dialog::Cancel{});
  add_binding(b, "enter", "Dialog", dialog::Confirm{});
  add_binding(b, "up", "PopupMenu", menu::SelectPrev{});
  add_binding(b, "down", "PopupMenu", menu::SelectNext{});
  add_binding(b, "home", "PopupMenu", menu::SelectFirst{});
  add_binding(b, "end", "PopupMenu", menu::SelectLast{});
  add_binding(b, "enter", "PopupMenu", menu::Confirm{});
  add_binding(b, "escape", "PopupMenu", menu::Cancel{});
}

bool initialized(App& app) { return app.global<KitState>().initialized; }
const std::vector<KeyBinding>& bindings(App& app) { return app.global<KitState>().bindings; }

bool dispatch_binding(const std::string& context, const Keystroke& keystroke, Window& window, App& app) {
  Keystroke bare = keystroke;
  bare.key_char.reset();
  for (const auto& b : app.global<KitState>().bindings) {
    if (b.context != context || b.keystroke.key != bare.key || b.keystroke.modifiers != bare.modifiers) continue;
    return window.dispatch_action(b.action());
  }
  return false;
}

void write_clipboard(App& app, std::string text) { app.global<Clipboard>().text = std::move(text); }
std::string read_clipboard(App& app) { return app.global<Clipboard>().text; }

}  // namespace ui::kit
