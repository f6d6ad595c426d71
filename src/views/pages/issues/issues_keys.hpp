/*
 * Declares four actions that carry no data, and the two calls that register them and bind their
 * keys for the issue list.
 */
#pragma once

#include "ui/actions.hpp"
#include "ui/app.hpp"
#include "views/action_bindings.hpp"

// The issues page's list navigation.
namespace views::pages::issues {

VASDEL_UNIT_ACTION(issues, NextIssue);
VASDEL_UNIT_ACTION(issues, PreviousIssue);
VASDEL_UNIT_ACTION(issues, OpenIssue);
VASDEL_UNIT_ACTION(issues, FocusSearch);

void register_actions(ui::ActionRegistry& registry);
void bind_issue_list_keys(ui::App& app);

}  // namespace views::pages::issues
