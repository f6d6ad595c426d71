#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "records/conversations.hpp"
#include "records/tabs.hpp"

namespace views::sidebar {

// The tab a conversation runs in and the pane that shows it, among the listed tabs: the first tab
// with the conversation's tab id, and in it the pane that carries the conversation, else the
// tab's first pane (a pane may not say which conversation it shows yet). None for an archived
// conversation, one that names no tab, or a tab that is not listed or has no pane.
std::optional<std::pair<records::TabSummary, records::PaneSummary>> find_conversation_tab_and_pane(
    const std::vector<const records::TabSummary*>& tabs, const records::ConversationSummary& conversation);

}  // namespace views::sidebar
