/*
 * Works out by map lookups alone which listed row an agent hangs under; the map built by
 * map_tabs_to_conversations serves as row_of_tab in find_parent_agent, so it has to be filled
 * first.
 */
#include "views/model/agent_tree/agent_rows.hpp"

namespace state::agent_tree {

std::optional<std::string> find_parent_agent(const std::string& own_id, const std::optional<std::string>& tab_id,
                                             const std::unordered_map<std::string, const records::TabSummary*>& tabs,
                                             const std::unordered_map<std::string, std::string>& row_of_tab,
                                             const std::unordered_set<std::string>& listed) {
  if (!tab_id) return std::nullopt;
  const auto tab = tabs.find(*tab_id);
  // A null record counts as an unknown tab, which keeps the dereferences below valid.
  if (tab == tabs.end() || !tab->second) return std::nullopt;
  std::optional<std::string> candidate;
  if (const auto& creator = tab->second->created_by) {
    if (creator->conversation_id) candidate = creator->conversation_id;
    else if (creator->pane_id) candidate = creator->pane_id;
  }
  // A creator with neither id leaves the candidate empty, so the parent tab still gets its turn.
  if (!candidate && tab->second->parent_tab_id) {
    if (const auto row = row_of_tab.find(*tab->second->parent_tab_id); row != row_of_tab.end()) candidate = row->second;
  }
  if (!candidate || *candidate == own_id || !listed.contains(*candidate)) return std::nullopt;
  return candidate;
}

std::unordered_map<std::string, std::string> map_tabs_to_conversations(
    std::span<const records::ConversationSummary* const> conversations,
    std::span<const std::pair<std::string, std::string>> extra) {
  std::unordered_map<std::string, std::string> out;
  // An upper bound, since conversations without a tab add nothing.
  out.reserve(conversations.size() + extra.size());
  for (const auto* c : conversations)
    if (c->tab) out.insert_or_assign(c->tab->id, c->id);
  // Runs second so the view's pairs win: conversation c1 on tab t1, then extra (t1, p9), leaves t1
  // mapped to p9.
  for (const auto& [tab, row] : extra) out.insert_or_assign(tab, row);
  return out;
}

}  // namespace state::agent_tree
