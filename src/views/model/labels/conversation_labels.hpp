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

// The words that rows, cards, tabs and menus show for conversations and panes, under the names
// the views use. The labels themselves live with their records (`ConversationSummary`,
// `PaneSummary`, `ShellAgent`).
namespace state::labels {

using records::ConversationSummary;
using records::PaneSummary;
using records::ShellAgent;

// "Tab 3" for the first pane, "Tab 3 › 2" for the second; shared with terminal agents' labels.
using records::format_tab_number_label;

}  // namespace state::labels
