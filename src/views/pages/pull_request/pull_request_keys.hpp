#pragma once

#include "ui/actions.hpp"
#include "ui/app.hpp"
#include "ui/element.hpp"
#include "views/action_bindings.hpp"

// The pull request page's file and thread navigation.
namespace views::pages::pull_request {

VASDEL_UNIT_ACTION(pull_request, NextFile);
VASDEL_UNIT_ACTION(pull_request, PreviousFile);
VASDEL_UNIT_ACTION(pull_request, NextThread);
VASDEL_UNIT_ACTION(pull_request, PreviousThread);
VASDEL_UNIT_ACTION(pull_request, ToggleViewed);
VASDEL_UNIT_ACTION(pull_request, LeaveChecks);

void register_actions(ui::ActionRegistry& registry);
void bind_page_keys(ui::App& app);
// The key hints at the foot of the changed-files panel: j k files, n p threads, and, unless
// `hide_viewed` (one commit shown, where the viewed key does nothing), v viewed.
ui::AnyElement render_key_hints(ui::App& app, bool hide_viewed);

}  // namespace views::pages::pull_request
