#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "records/conversations.hpp"
#include "records/running.hpp"
#include "records/tabs.hpp"

// The words that rows, cards, tabs and menus show for conversations and panes. (A terminal
// agent's label and a tool's display name live with `ShellAgent`.)
namespace state::labels {

using records::ConversationSummary;
using records::PaneSummary;
using records::ShellAgent;

// "Tab 3" for the first pane, "Tab 3 › 2" for the second; shared with terminal agents' labels.
using records::format_tab_number_label;

// The label of a conversation, possibly empty.
std::string format_label(const ConversationSummary& conversation);
// The label, or "New conversation" when it is empty.
std::string display_label(const ConversationSummary& conversation);

// The command line that resumes a conversation in a terminal.
std::string resume_command(const ConversationSummary& conversation, bool plain);

// The name to show for a pane, or none (the caller then shows the pane's own label).
std::optional<std::string> choose_display_name(const PaneSummary& pane, bool hide_agent_titles);

}  // namespace state::labels
