#include "ui/kit/keys.hpp"

#include "ui/actions.hpp"
#include "ui/kit/theme.hpp"

namespace ui::kit {

namespace {
struct KitState {
  bool initialized = false;
};

template <typename A>
void add_binding(std::vector<ui::KeyBinding>& out, std::string_view keys, std::string_view ctx, A action) {
  auto b = ui::KeyBinding::load(keys, AnyAction::of(std::move(action)), ctx);
  if (!b) core::fatal("bad kit binding " + std::string(keys) + ": " + b.error().message());
  out.push_back(std::move(*b));
}

// Actions without data can be named in key maps; the others carry their data from the binding.
void register_actions(ActionRegistry& r) {
  r.add<input::Backspace>();
  r.add<input::Delete>();
  r.add_data<input::Left>();
  r.add_data<input::Right>();
  r.add_data<input::Home>();
  r.add_data<input::End>();
  r.add<input::SelectAll>();
  r.add<input::Copy>();
  r.add<input::Cut>();
  r.add<input::Paste>();
  r.add<input::Undo>();
  r.add<input::Redo>();
  r.add_data<input::Enter>();
  r.add_data<input::Up>();
  r.add_data<input::Down>();
  r.add<input::PageUp>();
  r.add<input::PageDown>();
  r.add<input::Newline>();
  r.add<dialog::Cancel>();
  r.add<dialog::Confirm>();
  r.add<menu::SelectPrev>();
  r.add<menu::SelectNext>();
  r.add<menu::SelectFirst>();
  r.add<menu::SelectLast>();
  r.add<menu::Confirm>();
  r.add<menu::Cancel>();
}
}  // namespace

void init(App& app) {
  auto& st = app.global<KitState>();
  if (st.initialized) return;
  st.initialized = true;
  (void)theme(app);
  register_actions(app.global<ActionRegistry>());
  std::vector<ui::KeyBinding> b;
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
  add_binding(b, "ctrl-home", "Input", input::Home{false, true});
  add_binding(b, "ctrl-end", "Input", input::End{false, true});
  add_binding(b, "ctrl-shift-home", "Input", input::Home{true, true});
  add_binding(b, "ctrl-shift-end", "Input", input::End{true, true});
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
  app.global<Keymap>().add(std::move(b));
}

bool initialized(App& app) { return app.global<KitState>().initialized; }

}  // namespace ui::kit
