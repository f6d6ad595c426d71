/*
 * Finds a conversation's tab by id and returns copies of the tab and one pane, not pointers into
 * the list.
 */
#include "views/model/spaces/conversation_pane.hpp"

namespace views::sidebar {

std::optional<std::pair<records::TabSummary, records::PaneSummary>> find_conversation_tab_and_pane(
    const std::vector<const records::TabSummary*>& tabs, const records::ConversationSummary& conversation) {
  if (conversation.archived || !conversation.tab) return std::nullopt;
  for (const auto* tab : tabs) {
    if (tab->id != conversation.tab->id) continue;
    // Ends the search, since `front()` below needs a pane; later tabs with this id are not tried.
    if (tab->panes.empty()) return std::nullopt;
    for (const auto& pane : tab->panes)
      if (pane.conversation_id == conversation.id) return std::pair{*tab, pane};
    return std::pair{*tab, tab->panes.front()};
  }
  return std::nullopt;
}

}  // namespace views::sidebar
