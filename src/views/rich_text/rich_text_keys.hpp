#pragma once

#include "ui/actions.hpp"
#include "ui/app.hpp"
#include "views/action_bindings.hpp"
#include "views/rich_text/rich_field.hpp"

// The rich text field's editing actions (`rich_field.hpp`) registered, and their key bindings.
namespace views::rich_text {

void register_actions(ui::ActionRegistry& registry);
void bind_rich_field_keys(ui::App& app);

}  // namespace views::rich_text
