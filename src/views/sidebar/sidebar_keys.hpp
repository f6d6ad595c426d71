#pragma once

#include "ui/actions.hpp"
#include "ui/app.hpp"
#include "views/action_bindings.hpp"

// The sidebar's two chord actions: typed while one of its popup menus has the focus, they run
// what that menu registered under the chord.
namespace views::sidebar {

VASDEL_UNIT_ACTION(sidebar, SettingsChord);
VASDEL_UNIT_ACTION(sidebar, SwitchWorkspaceChord);

void register_actions(ui::ActionRegistry& registry);
// "g s" and "o w" in the popup menu's key context.
void bind_chord_keys(ui::App& app);

}  // namespace views::sidebar
