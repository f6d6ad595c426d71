#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/app.hpp"

// The kit's own key bindings in its contexts ("Input", "Dialog", "PopupMenu"), and the actions they
// send. Until the framework's key map exists the kit matches these itself: an element with one of
// these contexts turns a matching key-down into its action along the focus path.
namespace ui::kit {

namespace input {
struct Backspace { static constexpr std::string_view kName = "input::Backspace"; };
struct Delete { static constexpr std::string_view kName = "input::Delete"; };
struct Left { bool select = false; bool word = false; static constexpr std::string_view kName = "input::Left"; };
struct Right { bool select = false; bool word = false; static constexpr std::string_view kName = "input::Right"; };
struct Home { bool select = false; static constexpr std::string_view kName = "input::Home"; };
struct End { bool select = false; static constexpr std::string_view kName = "input::End"; };
struct SelectAll { static constexpr std::string_view kName = "input::SelectAll"; };
struct Copy { static constexpr std::string_view kName = "input::Copy"; };
struct Cut { static constexpr std::string_view kName = "input::Cut"; };
struct Paste { static constexpr std::string_view kName = "input::Paste"; };
struct Undo { static constexpr std::string_view kName = "input::Undo"; };
struct Redo { static constexpr std::string_view kName = "input::Redo"; };
struct Enter { bool secondary = false; static constexpr std::string_view kName = "input::Enter"; };
struct Up { bool select = false; static constexpr std::string_view kName = "input::Up"; };
struct Down { bool select = false; static constexpr std::string_view kName = "input::Down"; };
struct PageUp { static constexpr std::string_view kName = "input::PageUp"; };
struct PageDown { static constexpr std::string_view kName = "input::PageDown"; };
struct Newline { static constexpr std::string_view kName = "input::Newline"; };
}  // namespace input

namespace dialog {
struct Cancel { static constexpr std::string_view kName = "dialog::Cancel"; };
struct Confirm { static constexpr std::string_view kName = "dialog::Confirm"; };
}  // namespace dialog

namespace menu {
struct SelectPrev { static constexpr std::string_view kName = "menu::SelectPrev"; };
struct SelectNext { static constexpr std::string_view kName = "menu::SelectNext"; };
struct SelectFirst { static constexpr std::string_view kName = "menu::SelectFirst"; };
struct SelectLast { static constexpr std::string_view kName = "menu::SelectLast"; };
struct Confirm { static constexpr std::string_view kName = "menu::Confirm"; };
struct Cancel { static constexpr std::string_view kName = "menu::Cancel"; };
}  // namespace menu

struct KeyBinding {
  Keystroke keystroke;
  std::string context;
  std::function<AnyAction()> action;
};

// Sets up the kit once: theme defaults and its key bindings. Later calls do nothing.
void init(App& app);
bool initialized(App& app);
const std::vector<KeyBinding>& bindings(App& app);

// Sends the action bound to `keystroke` in `context`; true when there was one.
bool dispatch_binding(const std::string& context, const Keystroke& keystroke, Window& window, App& app);

// Declares the context on a div and routes its bindings.
template <typename D>
D&& with_key_context(D&& d, std::string context) {
  auto ctx = context;
  return std::forward<D>(d).key_context(std::move(context)).on_key_down(
      [ctx](const KeyDownEvent& ev, Window& w, App& app) {
        if (dispatch_binding(ctx, ev.keystroke, w, app)) w.stop_propagation();
      });
}

// A process-local clipboard until the platform layer offers the system's one.
struct Clipboard {
  std::string text;
};
void write_clipboard(App& app, std::string text);
std::string read_clipboard(App& app);

}  // namespace ui::kit
