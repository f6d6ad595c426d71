#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/actions.hpp"
#include "ui/keymap.hpp"
#include "ui/app.hpp"
#include "views/action_bindings.hpp"

// The terminal view's actions and key bindings.
namespace views::terminal {

VASDEL_UNIT_ACTION(terminal, ZoomIn);
VASDEL_UNIT_ACTION(terminal, ZoomOut);
VASDEL_UNIT_ACTION(terminal, ZoomReset);

void register_actions(ui::ActionRegistry& registry);

// Lets single keystrokes bound elsewhere reach a focused terminal, then binds its zoom keys.
// Runs last, so it sees every other binding; the rebuild after a shortcut change runs it again.
void bind_zoom_keys(ui::App& app);

// One binding of the framework's no-op action per keystroke text, in `context` ("Terminal"), in the
// order of the texts; a text that is not a keystroke gives none.
std::vector<ui::KeyBinding> make_pass_through_bindings(const std::vector<std::string>& texts,
                                                       std::string_view context = "Terminal");

}  // namespace views::terminal
