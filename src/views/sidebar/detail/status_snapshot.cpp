#include "views/sidebar/detail/status_snapshot.hpp"

#include <algorithm>
#include <set>

#include "views/sidebar/sidebar.hpp"

namespace views::sidebar {

std::vector<StatusItem> keep_changed_pairs(const std::vector<StatusItem>& items,
                                           const std::map<std::string, records::AgentActivity>& known) {
  std::vector<StatusItem> changed;
  for (const auto& [id, status] : items) {
    const auto it = known.find(id);
    if (it == known.end() || it->second != status) changed.emplace_back(id, status);
  }
  return changed;
}

std::vector<StatusItem> diff_status_snapshot(StatusSnapshot& snapshot, const std::vector<StatusItem>& items) {
  std::vector<StatusItem> changed;
  if (snapshot.taken) changed = keep_changed_pairs(items, snapshot.statuses);
  std::map<std::string, records::AgentActivity> next;
  for (const auto& [id, status] : items) next.insert_or_assign(id, status);
  snapshot.statuses = std::move(next);
  snapshot.taken = true;
  return changed;
}

std::vector<StatusItem> collect_status_items(const std::vector<records::ConversationSummary>& conversations,
                                             const std::vector<records::ShellAgent>& shell_agents,
                                             const std::vector<std::string>& listed_space_ids) {
  const std::set<std::string_view> listed(listed_space_ids.begin(), listed_space_ids.end());
  std::vector<StatusItem> out;
  for (const auto& c : conversations)
    if (c.terminal_open && listed.contains(c.space_id)) out.emplace_back("conversation:" + c.id, c.activity);
  for (const auto& a : shell_agents)
    if (listed.contains(a.space_id)) out.emplace_back("pane:" + a.pane_id, a.activity);
  return out;
}

}  // namespace views::sidebar

namespace views {

std::vector<sidebar::StatusItem> Sidebar::refresh_status_snapshot() {
  std::vector<std::string> listed;
  visit_spaces([&](const records::SpaceSummary& space) {
    listed.push_back(space.id);
    return true;
  });
  return sidebar::diff_status_snapshot(status_snapshot_,
                                       sidebar::collect_status_items(conversations(), lists_.shell_agents, listed));
}

}  // namespace views
