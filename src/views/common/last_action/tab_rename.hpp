#pragma once

#include <cstdint>
#include <string>

#include "api/client.hpp"
#include "records/tabs.hpp"
#include "views/dialogs.hpp"

// Renaming a tab: the name it shows while the user has not named it, and the prompt that names it.
namespace views::last_action {

// The name a tab shows while the user has not named it, and where it comes from.
struct AutomaticTabName {
  enum class Source : std::uint8_t { AgentTitle, File, Number };
  std::string text;
  Source source = Source::Number;
  bool operator==(const AutomaticTabName&) const = default;
};
AutomaticTabName automatic_name(const records::TabSummary& tab);
// The prompt that renames a tab: it says what the automatic name would be, offers "Restore" when
// the tab has a name of its own, and reports a refusal as "Tab name not saved".
dialogs::PromptRequest open_rename_tab_prompt(const api::client::Client& api, const records::TabSummary& tab);

}  // namespace views::last_action
