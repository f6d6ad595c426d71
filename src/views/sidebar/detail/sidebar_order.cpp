/*
 * Picks and orders what the sidebar lists, mostly by returning pointers into the records the
 * caller passed in, so those records must outlive the result and stay where they are. Filters keep
 * the input order, while the joins walk the spaces, look up the first record of each space's id
 * and leave out spaces without one. The definitions at the end hold the tab comparison that the
 * sidebar's own sort relies on.
 */
#include "views/sidebar/detail/sidebar_order.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "core/unicode_case.hpp"
#include "views/sidebar/sidebar.hpp"

namespace views::order::sidebar {

// Running is returned after the switch, so a value outside the enumerators also yields a name and
// the function never runs off its end. The names are also what the hidden list is matched against,
// so renaming one here stops entries under the old name from hiding their section.
std::string_view section_name(SidebarSection section) {
  switch (section) {
    case SidebarSection::Spaces: return "spaces";
    case SidebarSection::Agents: return "agents";
    case SidebarSection::Pulls: return "pulls";
    case SidebarSection::Running: break;
  }
  return "running";
}

}  // namespace views::order::sidebar

namespace views::sidebar {

using namespace views::order::sidebar;

void Sidebar::sort_conversations_by_tab(std::vector<const records::ConversationSummary*>& conversations) {
  records::ConversationSummary::sort_refs_by_tab_position(conversations);
}

// The order is fixed by the list in the loop; `hidden` can take sections away but not move them.
// Unknown or repeated names in it have no effect: {"agents", "agents", "x"} gives Spaces, Pulls,
// Running.
std::vector<SidebarSection> Sidebar::select_visible_sections(std::span<const std::string> hidden) {
  std::vector<SidebarSection> out;
  for (auto s : {SidebarSection::Spaces, SidebarSection::Agents, SidebarSection::Pulls, SidebarSection::Running})
    if (std::find(hidden.begin(), hidden.end(), section_name(s)) == hidden.end()) out.push_back(s);
  return out;
}

// The set sorts the keys and drops repeats, so {"b", "a", "b"} becomes {"a", "b"}; the order of
// the input is not kept.
std::set<std::string> Sidebar::collect_collapsed_keys_in_order(std::span<const std::string> collapsed) {
  return std::set<std::string>(collapsed.begin(), collapsed.end());
}

// Drops every entry equal to `id`, not just the first. An `id` that does not occur gives pointers
// to the whole list.
std::vector<const std::string*> Sidebar::collect_ids_except(std::span<const std::string> ids, std::string_view id) {
  std::vector<const std::string*> out;
  out.reserve(ids.size());
  for (const auto& other : ids)
    if (other != id) out.push_back(&other);
  return out;
}

std::vector<const records::DiscoveredRepository*> Sidebar::select_discovered_repositories(
    std::span<const records::DiscoveredRepository> repositories, records::DiscoveryMode mode, bool show_hidden) {
  std::vector<const records::DiscoveredRepository*> out;
  const bool all = mode == records::DiscoveryMode::All;
  for (const auto& r : repositories) {
    // Outside the All mode a repository that already has a space is left out.
    const bool listable = all || !r.space_id;
    // `show_hidden` lifts the hidden test alone. A hidden repository that has a space is still
    // left out unless the mode is All.
    if (show_hidden ? listable : (!r.hidden && listable)) out.push_back(&r);
  }
  return out;
}

// Gives at most two texts, checks before review. An open pull request with failing checks and an
// approval gives "Checks failing", "Approved"; a merged or closed one gives none, whatever its
// checks say.
std::vector<std::string> Sidebar::collect_pull_status_texts(const records::PullRequestSummary& pull) {
  std::vector<std::string> out;
  if (pull.status == records::PullRequestStatus::Merged || pull.status == records::PullRequestStatus::Closed) return out;
  if (pull.checks) {
    switch (*pull.checks) {
      case records::ChecksState::Passing: out.emplace_back("Checks passing"); break;
      case records::ChecksState::Failing: out.emplace_back("Checks failing"); break;
      case records::ChecksState::Pending: out.emplace_back("Checks running"); break;
    }
  }
  if (pull.review_decision) {
    switch (*pull.review_decision) {
      case records::ReviewDecision::Approved: out.emplace_back("Approved"); break;
      case records::ReviewDecision::ChangesRequested: out.emplace_back("Changes requested"); break;
      case records::ReviewDecision::ReviewRequired: out.emplace_back("Review required"); break;
    }
  }
  return out;
}

std::vector<RunningThing> Sidebar::collect_running_things(std::span<const records::SpaceRunning> running, bool show_own) {
  std::vector<RunningThing> out;
  // One walk object has to serve the whole loop: the call below gets nothing else that tells it
  // how far it has come.
  records::SpaceRunning::ItemWalk walk{running, static_cast<std::uint8_t>(show_own ? 1 : 0)};
  while (auto item = records::SpaceRunning::next_item_kind_first(walk))
    out.push_back({item->kind, item->record, item->space_id});
  return out;
}

// Takes the first record with the space's id and ignores later ones. `space` is dereferenced
// without a test, so it must not be null. The pair points into the storage behind `running`.
std::optional<SpaceRunningPair> Sidebar::pair_space_with_running(std::span<const records::SpaceRunning> running,
                                                                 const records::SpaceSummary* space) {
  for (const auto& record : running)
    if (record.space_id == space->id) return SpaceRunningPair{space, &record};
  return std::nullopt;
}

std::vector<SpaceRunningPair> Sidebar::join_spaces_with_running(std::span<const records::SpaceSummary* const> spaces,
                                                       std::span<const records::SpaceRunning> running) {
  // Each space is paired from the first record of its id alone: scanning the whole listing for
  // every space made the join quadratic, most of a sidebar render at a hundred times the sample's
  // spaces (the running tab's count asks for it on every render).
  std::unordered_map<std::string_view, std::size_t> first;
  first.reserve(running.size());
  // try_emplace leaves an existing entry alone, so the lowest index wins when an id repeats. The
  // keys are views of the records' own id strings, which stay unchanged while the map is in use.
  for (std::size_t i = 0; i < running.size(); ++i) first.try_emplace(running[i].space_id, i);
  std::vector<SpaceRunningPair> out;
  // The one-record subspan keeps the pairing from scanning again. It views the same storage as
  // `running`, so the pointer in the pair stays valid after the subspan is gone.
  for (const auto* space : spaces)
    if (const auto it = first.find(space->id); it != first.end())
      if (auto pair = pair_space_with_running(running.subspan(it->second, 1), space)) out.push_back(*pair);
  return out;
}

std::vector<SpacePullGroupPair> Sidebar::join_spaces_with_pull_groups(std::span<const records::SpaceSummary* const> spaces,
                                                             std::span<const records::PullRequestGroup> groups) {
  return join_spaces_with(spaces, groups);
}

// `second` is dereferenced without a test. Pairs from join_spaces_with_pull_groups meet that,
// since a space without a group gets no pair. The result points at the pairs themselves, so their
// container must outlive it.
std::vector<const SpacePullGroupPair*> Sidebar::select_spaces_with_pull_error(std::span<const SpacePullGroupPair> pairs) {
  std::vector<const SpacePullGroupPair*> out;
  for (const auto& pair : pairs)
    if (pair.second->error) out.push_back(&pair);
  return out;
}

}  // namespace views::sidebar

bool records::ConversationSummary::is_before_by_tab(const ConversationSummary& a, const ConversationSummary& b) {
  // Conversations with a tab come before those without. Two without a tab compare false both ways,
  // which makes them equal, as the sort requires of a strict ordering.
  if (!a.tab || !b.tab) return a.tab.has_value() && !b.tab.has_value();
  if (a.tab->number != b.tab->number) return a.tab->number < b.tab->number;
  return a.tab->pane < b.tab->pane;
}

// The stable sort keeps the incoming order of equal entries, such as the conversations without a
// tab at the end.
void records::ConversationSummary::sort_refs_by_tab_position(std::vector<const ConversationSummary*>& refs) {
  std::stable_sort(refs.begin(), refs.end(), [](const auto* a, const auto* b) { return is_before_by_tab(*a, *b); });
}
