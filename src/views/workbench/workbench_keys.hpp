#pragma once

#include "ui/actions.hpp"
#include "ui/app.hpp"
#include "views/action_bindings.hpp"

// The workbench's actions and key bindings: resizing the active pane.
namespace views::workbench {

VASDEL_UNIT_ACTION(workbench, ResizePaneLeft);
VASDEL_UNIT_ACTION(workbench, ResizePaneRight);
VASDEL_UNIT_ACTION(workbench, ResizePaneUp);
VASDEL_UNIT_ACTION(workbench, ResizePaneDown);

void register_actions(ui::ActionRegistry& registry);
void bind_resize_keys(ui::App& app);

}  // namespace views::workbench
