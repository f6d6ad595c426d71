/*
 * Turns a tab into a rename prompt whose message explains what an empty name would bring back. The
 * automatic name is worked out even for a tab that has its own, since both the message and the
 * placeholder show it.
 */
#include "views/common/last_action/tab_rename.hpp"

#include <algorithm>

#include "views/tasks/prompts.hpp"

namespace views::last_action {

dialogs::PromptRequest open_rename_tab_prompt(const api::client::Client& api, const records::TabSummary& tab) {
  using Source = records::AutomaticTabName::Source;
  const auto automatic = records::TabSummary::automatic_name(tab);
  // Left open at the colon; each case below finishes the sentence.
  std::string message = "Name this tab yourself. Leave it empty to use the automatic name again:";
  switch (automatic.source) {
    case Source::AgentTitle:
      message += " \u201c" + automatic.text + "\u201d, which follows its agent's title.";
      break;
    case Source::File: message += " \u201c" + automatic.text + "\u201d, the file it shows."; break;
    case Source::Number: {
      message += " its number, " + automatic.text;
      const bool has_agent = std::ranges::any_of(tab.panes, [](const auto& p) { return p.conversation_id.has_value(); });
      // With a pane in a conversation and the naming not fixed to numbers, tab 3 reads "its
      // number, 3, until its agent has a title."
      if (tab.naming != records::TabNaming::Number && has_agent) message += ", until its agent has a title";
      message += ".";
      break;
    }
  }
  auto request = dialogs::PromptRequest::create("Rename tab", tasks::prompts::rename_tab(api, tab.id))
                     .with_placeholder(automatic.text)
                     .with_text(tab.name.value_or(""))
                     .close_on_submit("Tab name not saved");
  request.hint = std::move(message);
  request.submit_label = "Rename";
  if (tab.name) request.clear_label = "Restore";
  return request;
}

}  // namespace views::last_action
