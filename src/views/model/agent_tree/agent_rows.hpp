#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <unordered_set>
#include <vector>

#include "records/conversations.hpp"
#include "records/tabs.hpp"

// What the agent lists (the listing's table, the board, the sidebar) share about their rows: which
// agent started which.
namespace state::agent_tree {

// The row of the agent that started the row `own_id` lives in the tab `tab_id`: the tab's creator
// (its conversation, else its pane), else the row of the tab it was opened from. The parent must be
// listed and is never the row itself; a listed creator is not looked past.
std::optional<std::string> find_parent_agent(const std::string& own_id, const std::optional<std::string>& tab_id,
                                             const std::unordered_map<std::string, const records::TabSummary*>& tabs,
                                             const std::unordered_map<std::string, std::string>& row_of_tab,
                                             const std::unordered_set<std::string>& listed);

// The agent row of each tab, for `find_parent_agent`: every conversation with a tab enters its
// tab's id with its own id, then every extra (tab id, row id) pair the view gives; a later entry
// replaces an earlier one.
std::unordered_map<std::string, std::string> map_tabs_to_conversations(
    std::span<const records::ConversationSummary* const> conversations,
    std::span<const std::pair<std::string, std::string>> extra);

}  // namespace state::agent_tree
