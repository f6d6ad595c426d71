#include "views/sidebar/sidebar.hpp"

#include <utility>

namespace views::sidebar {

void Sidebar::rebuild_blocked_agents() {
  // The conversations' rows come with their list; only the few terminal agents are walked here.
  const auto shell = sidebar::collect_blocked_agent_rows({}, lists_.shell_agents);
  std::vector<common::IdSetItem> items;
  items.reserve(blocked_conversations_.size() + shell.size());
  for (const auto* rows : {&std::as_const(blocked_conversations_), &shell})
    for (const auto& row : *rows) items.push_back({row.id, row.title, row.detail.value_or("")});
  // Only the set is kept: nothing here acts on which agents came or went since the last refresh.
  (void)blocked_keys_.sync(items);
}

}  // namespace views::sidebar
