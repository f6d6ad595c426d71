#pragma once

#include "api/client.hpp"
#include "records/tabs.hpp"
#include "views/dialogs.hpp"

// Renaming a tab: the name it shows while the user has not named it, and the prompt that names it.
namespace views::last_action {

// The prompt that renames a tab: it says what the automatic name would be, offers "Restore" when
// the tab has a name of its own, and reports a refusal as "Tab name not saved".
dialogs::PromptRequest open_rename_tab_prompt(const api::client::Client& api, const records::TabSummary& tab);

}  // namespace views::last_action
