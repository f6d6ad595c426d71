#include "views/sidebar/detail/status_snapshot.hpp"

#include <algorithm>
#include <unordered_set>

#include "records/record_walks.hpp"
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

std::vector<StatusItem> collect_status_items(const AgentEntries& entries) {
  std::vector<StatusItem> out;
  out.reserve(entries.conversations.size() + entries.shell_agents.size());
  for (const auto& c : entries.conversations) out.emplace_back("conversation:" + c.id, c.activity);
  for (const auto& a : entries.shell_agents) out.emplace_back("pane:" + a.pane_id, a.activity);
  return out;
}

}  // namespace views::sidebar

namespace views {

sidebar::AgentEntries Sidebar::collect_agent_entries() const {
  std::unordered_set<std::string> shown;
  visit_spaces([&](const records::SpaceSummary& space) {
    shown.insert(space.id);
    return true;
  });
  return {records::select_open_terminals(conversations(), shown), records::select_in_scope(lists_.shell_agents, shown)};
}

std::vector<sidebar::StatusItem> Sidebar::refresh_status_snapshot() {
  return sidebar::diff_status_snapshot(status_snapshot_, sidebar::collect_status_items(collect_agent_entries()));
}

}  // namespace views
