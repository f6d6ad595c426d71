#include "views/sidebar/sidebar.hpp"

#include <string>
#include <utility>
#include <vector>

namespace views::sidebar {

void Sidebar::rebuild_blocked_agents() {
  // The conversations' rows come with their list; only the few terminal agents are walked here.
  const auto shell = Sidebar::collect_blocked_agent_rows({}, shell_agents);
  std::vector<sidebar::BlockedAgentRow> rows;
  rows.reserve(blocked_conversations_.size() + shell.size());
  rows.insert(rows.end(), blocked_conversations_.begin(), blocked_conversations_.end());
  rows.insert(rows.end(), shell.begin(), shell.end());
  sync_blocked_keys(rows);
}

void Sidebar::sync_blocked_keys(std::span<const sidebar::BlockedAgentRow> rows) {
  std::vector<ui::IdSetItem> items;
  items.reserve(rows.size());
  for (const auto& row : rows) items.push_back({row.key, row.title, row.detail.value_or(std::string())});
  // Only the set is kept: nothing here acts on which agents came or went since the last refresh.
  (void)blocked_keys_.sync(items, sidebar::collect_blocked_keys(rows));
}

}  // namespace views::sidebar
