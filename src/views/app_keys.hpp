#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui/actions.hpp"
#include "ui/app.hpp"
#include "ui/keymap.hpp"

// The program's action types and its key map: made once at start-up on top of the widget kit's
// bindings, and rebuilt when the user changes a shortcut.
namespace views::app {

// The key context of bindings that must not fire while the user types somewhere.
inline constexpr std::string_view kWindowTypingFree =
    "VasdelWindow && !Input && !RichField && !Terminal && !Dialog && !PopupMenu";

// The app's action registry and key map (app globals).
ui::ActionRegistry& action_registry(ui::App& app);
ui::Keymap& keymap(ui::App& app);

// Registers every action type of the program, the twenty `vasdel` ones first. Runs once.
void register_actions(ui::App& app);

// A registry key text ("mod+shift+t", "g s") in the framework's keystroke notation
// ("ctrl-shift-t"); none when it does not translate.
using ToFrameworkKeys = std::function<std::optional<std::string>(std::string_view)>;
// The translation start-up installs; until one is set no command key is bound.
void set_command_key_translation(ToFrameworkKeys translate);

// Every binding of the program, in its fixed order, after the kit's own.
void bind_app_keys(ui::App& app);
// After a shortcut change: keeps the fixed bindings, binds the command and terminal keys anew.
void rebind_command_keys(ui::App& app);

// Every chord of every desktop command (overrides applied) to `vasdel::RunCommand`; plain chords
// only where nobody types.
void bind_command_keys(ui::App& app);

}  // namespace views::app

namespace views::workbench {
void bind_resize_keys(ui::App& app);
}
namespace views::rich_text {
void bind_rich_field_keys(ui::App& app);
}
namespace views::pages::issues {
void bind_issue_list_keys(ui::App& app);
}
namespace views::pages::pull_request {
void bind_page_keys(ui::App& app);
}
namespace views::terminal {
// Lets single keystrokes bound elsewhere reach a focused terminal, then binds its zoom keys.
void bind_zoom_keys(ui::App& app);
}
