#include "views/sidebar/detail/status_snapshot.hpp"

#include <algorithm>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <variant>

#include "views/sidebar/sidebar.hpp"

namespace views::sidebar {

std::vector<StatusItem> Sidebar::keep_changed_pairs(const std::vector<StatusItem>& items,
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
  if (snapshot.taken) changed = Sidebar::keep_changed_pairs(items, snapshot.statuses);
  std::map<std::string, records::AgentActivity> next;
  for (const auto& [id, status] : items) next.insert_or_assign(id, status);
  snapshot.statuses = std::move(next);
  snapshot.taken = true;
  return changed;
}

std::vector<StatusItem> collect_status_items(const AgentEntries& entries) {
  return collect_status_items(Sidebar::collect_agent_refs(entries.conversations, entries.shell_agents));
}

std::vector<StatusItem> collect_status_items(std::span<const AgentRef> agents) {
  std::vector<StatusItem> out;
  out.reserve(agents.size());
  for (const auto& agent : agents)
    std::visit(
        [&](const auto* r) {
          if constexpr (std::is_same_v<std::decay_t<decltype(*r)>, records::ShellAgent>)
            out.emplace_back("pane:" + r->pane_id, r->activity);
          else
            out.emplace_back("conversation:" + r->id, r->activity);
        },
        agent);
  return out;
}

}  // namespace views::sidebar

namespace views::sidebar {

std::vector<sidebar::AgentRef> Sidebar::collect_shown_agents() const {
  // Every render asks (the tab bar counts them): over a host of thousands of spaces and agents,
  // neither an id nor a record is copied for it. The shown spaces' ids are gathered once per pass
  // that replaced the listings (or switch between one workspace and all of them), and the
  // conversations picked by them once per conversation list; the few shell agents each time.
  const auto& shown = *shown_space_ids();
  if (shown_picked_from_ != conversations_) {
    shown_conversations_.clear();
    for (const auto& c : *conversations_)
      if (c.terminal_open && shown.contains(c.space_id)) shown_conversations_.emplace_back(&c);
    shown_picked_from_ = conversations_;
  }
  std::vector<sidebar::AgentRef> out;
  out.reserve(shown_conversations_.size() + shell_agents.size());
  out.assign(shown_conversations_.begin(), shown_conversations_.end());
  for (const auto& a : shell_agents)
    if (shown.contains(a.space_id)) out.emplace_back(&a);
  return out;
}

const std::shared_ptr<const std::unordered_set<std::string>>& Sidebar::shown_space_ids() const {
  const std::pair made_for{listings_replaced_, all_workspaces_};
  if (shown_space_ids_ && shown_space_ids_for_ == made_for) return shown_space_ids_;
  auto ids = std::make_shared<std::unordered_set<std::string>>();
  visit_spaces([&](const records::SpaceSummary& space) {
    ids->insert(space.id);
    return true;
  });
  shown_space_ids_for_ = made_for;
  // A pass that lists the same spaces keeps the set, and with it the agents picked by it (here,
  // or on the background pool for a list on its way).
  if (shown_space_ids_ && *shown_space_ids_ == *ids) return shown_space_ids_;
  shown_space_ids_ = std::move(ids);
  shown_picked_from_.reset();
  return shown_space_ids_;
}

sidebar::ConversationsBase Sidebar::conversations_base() const {
  return {conversations_, done_marks_, shown_space_ids()};
}

const sidebar::ConversationIndex& Sidebar::conversation_index() const {
  if (indexed_conversations_ != conversations_) {
    conversation_index_ = sidebar::ConversationIndex(*conversations_);
    indexed_conversations_ = conversations_;
  }
  return conversation_index_;
}

sidebar::AgentEntries Sidebar::collect_agent_entries() const {
  // The open terminals and the terminal agents of the shown spaces, as copies, each in list order.
  const auto& shown = *shown_space_ids();
  return {records::ConversationSummary::select_open_terminals(*conversations_, shown),
          records::ShellAgent::select_in_scope(shell_agents, shown)};
}

void Sidebar::refresh_status_snapshot() {
  // The statuses are recorded for the next look; what changed since the last one is not used here.
  (void)sidebar::diff_status_snapshot(status_snapshot_, sidebar::collect_status_items(collect_agent_entries()));
}

}  // namespace views::sidebar
