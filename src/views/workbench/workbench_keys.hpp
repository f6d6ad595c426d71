#pragma once

#include "ui/actions.hpp"
#include "ui/app.hpp"
#include "views/action_bindings.hpp"

// The workbench's actions and key bindings: resizing the active pane, moving between tabs and
// between the panes of a tab.
namespace views::workbench {

VASDEL_UNIT_ACTION(workbench, ResizePaneLeft);
VASDEL_UNIT_ACTION(workbench, ResizePaneRight);
VASDEL_UNIT_ACTION(workbench, ResizePaneUp);
VASDEL_UNIT_ACTION(workbench, ResizePaneDown);
VASDEL_UNIT_ACTION(workbench, NextTab);
VASDEL_UNIT_ACTION(workbench, PreviousTab);
VASDEL_UNIT_ACTION(workbench, FocusNextPane);
VASDEL_UNIT_ACTION(workbench, FocusPreviousPane);

void register_actions(ui::ActionRegistry& registry);
void bind_resize_keys(ui::App& app);
// Inside the workbench: ctrl-pagedown and ctrl-pageup for the next and previous tab, with alt for
// the next and previous pane.
void bind_switch_keys(ui::App& app);

}  // namespace views::workbench
