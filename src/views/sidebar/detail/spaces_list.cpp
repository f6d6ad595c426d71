/*
 * Decides which rows the spaces list gets and what a folded space still shows. Folding is mutually
 * recursive: keep_marked_spaces drops spaces with no selection or pin anywhere in their tree, and
 * collapsed_space_content builds a kept row and calls back for its children. The agents hidden by
 * a fold are then the total of the whole tree minus what the kept rows account for. The selecting
 * functions return pointers into the caller's records, while kept rows hold copies.
 */
#include "views/sidebar/detail/spaces_list.hpp"

#include <algorithm>
#include <cstdint>

#include "views/model/agent_status/agent_status.hpp"
#include "views/model/space_tree/space_tree.hpp"
#include "views/sidebar/sidebar.hpp"

namespace views::sidebar {

std::string group_fold_key(std::string_view group_id) { return "group." + std::string(group_id); }

// Replaces the leading prefix alone: "project.a" becomes "group.a", and "space.a" comes back
// unchanged. Running it on its own result changes nothing, so a key that was already converted may
// pass through again.
std::string legacy_group_id(std::string_view id) {
  constexpr std::string_view kOld = "project.";
  if (id.starts_with(kOld)) return "group." + std::string(id.substr(kOld.size()));
  return std::string(id);
}
// The sets follow the input order, so the set at index i belongs to `top_level[i]`.
std::vector<std::unordered_set<std::string>> collect_space_subtree_ids(
    std::span<const records::SpaceSummary* const> top_level) {
  std::vector<std::unordered_set<std::string>> out;
  out.reserve(top_level.size());
  for (const auto* space : top_level) out.push_back(records::SpaceSummary::collect_tree_ids(*space));
  return out;
}
std::string space_fold_key(std::string_view space_id) { return "space." + std::string(space_id); }
std::string section_fold_key(std::string_view section_key) { return "section." + std::string(section_key); }

// Looks at the given spaces without descending into their children, and leaves out brain spaces.
std::vector<const records::SpaceSummary*> Sidebar::select_movable_spaces(std::span<const records::SpaceSummary> spaces) {
  std::vector<const records::SpaceSummary*> out;
  out.reserve(spaces.size());
  for (const auto& s : spaces)
    if (s.kind != records::SpaceKind::Brain) out.push_back(&s);
  return out;
}

std::vector<const records::SpaceSummary*> Sidebar::collect_listing_spaces(std::span<const records::SpaceListing* const> listings) {
  // This first pass just sizes the reservation; which spaces are listed, and in what order, is
  // decided by the walk below.
  std::size_t n = 0;
  for (const auto* listing : listings) {
    n += listing->ungrouped.size();
    for (const auto& g : listing->groups) n += g.spaces.size();
  }
  std::vector<const records::SpaceSummary*> out;
  out.reserve(n);
  records::ListedSpaceWalk walk{listings};
  while (const auto space = records::SpaceListing::next_listed_space(walk)) out.push_back(*space);
  return out;
}

// A group makes the listing non-empty even if it holds no spaces. With no groups, an empty
// ungrouped list counts as empty too, because all_of is true for an empty range.
bool listing_is_empty(const records::SpaceListing& listing) {
  if (!listing.groups.empty()) return false;
  return std::all_of(listing.ungrouped.begin(), listing.ungrouped.end(),
                     [](const auto& s) { return s.kind == records::SpaceKind::Brain; });
}

std::vector<state::agent_tree::SpaceLabelList> Sidebar::collect_space_label_lists(std::span<const records::SpaceSummary* const> spaces) {
  std::vector<state::agent_tree::SpaceLabelList> out;
  out.reserve(spaces.size());
  for (const auto* space : spaces) out.push_back(state::agent_tree::space_family(*space));
  return out;
}

SpaceRowKind classify_space_row(const records::SpaceSummary& space) {
  SpaceRowKind k;
  const bool worktree = space.kind == records::SpaceKind::Worktree;
  const bool has_children = !space.children.empty();
  // The size tests must stay ahead of the front() calls, which are undefined on an empty vector.
  if (worktree && !has_children && space.tabs.size() == 1 && space.tabs.front().panes.size() == 1) {
    const auto& pane = space.tabs.front().panes.front();
    k.single_agent = pane.conversation_id.has_value() || pane.tool.has_value();
  }
  // `git` is tested before it is dereferenced; a space without git data is on no branch.
  const bool on_branch = !worktree && space.git && space.git->branch;
  k.branch_with_children = on_branch && has_children;
  k.branch_leaf = on_branch && !has_children;
  // A single-agent row is not expandable although it has a tab: a worktree with one tab of one
  // pane that has a tool gives false here. With a second pane in that tab it is no longer
  // single-agent and becomes expandable.
  k.expandable = !k.single_agent && (k.branch_with_children || !space.tabs.empty() || has_children);
  return k;
}

// Wider than `single_agent` in classify_space_row: besides a childless worktree it accepts a space
// on a branch that has children. The two tests share their tab and pane conditions, so a change to
// what counts as an agent pane belongs in both.
bool stands_for_its_tab(const records::SpaceSummary& space) {
  if (space.tabs.size() != 1 || space.tabs.front().panes.size() != 1) return false;
  const auto& pane = space.tabs.front().panes.front();
  if (!pane.conversation_id && !pane.tool) return false;
  const bool worktree = space.kind == records::SpaceKind::Worktree;
  const bool has_children = !space.children.empty();
  return worktree ? !has_children : has_children && space.git && space.git->branch;
}

namespace {

// Whether the space or a space below it is marked: what keeps it in a folded list, found without
// copying anything.
bool holds_mark(const records::SpaceSummary& space, const Selection& selection, const std::vector<records::Pin>& pins) {
  // The space itself is tested first, and the recursion stops at the first marked space found
  // below it.
  return space.holds_selection_or_pin(selection.space, pins) ||
         std::ranges::any_of(space.children, [&](const records::SpaceSummary& c) { return holds_mark(c, selection, pins); });
}

}  // namespace

// A space without a mark of its own stays when a descendant has one, so the marked row keeps its
// chain of parents. A space with no mark in its tree is dropped with everything under it.
std::vector<CollapsedSpaceRows> Sidebar::keep_marked_spaces(std::span<const records::SpaceSummary* const> spaces,
                                                     const Selection& selection, const std::vector<records::Pin>& pins) {
  std::vector<CollapsedSpaceRows> out;
  for (const auto* space : spaces)
    if (holds_mark(*space, selection, pins)) out.push_back(Sidebar::collapsed_space_content(*space, selection, pins));
  return out;
}

std::vector<records::TabSummary> collect_branch_tabs(const records::SpaceSummary& space, const Selection& selection,
                                                     const std::vector<records::Pin>& pins) {
  std::vector<records::TabSummary> out;
  for (const auto& tab : space.tabs) {
    // An empty optional equals no value, so nothing is active when no space or no tab is selected.
    // A tab that is both active and pinned is still added once.
    const bool active = selection.space == tab.space_id && selection.tab == tab.id;
    const bool pinned = std::any_of(pins.begin(), pins.end(),
                                    [&](const auto& p) { return p.space_id == tab.space_id && p.tab_id == tab.id; });
    if (active || pinned) out.push_back(tab);
  }
  return out;
}

// Sums field by field, so a count newly added to AgentCounts has to be added here and in
// subtract_counts, or the totals leave it out.
void add_counts(records::AgentCounts& to, const records::AgentCounts& from) {
  to.working += from.working;
  to.idle += from.idle;
  to.blocked += from.blocked;
  to.done += from.done;
}

// Adds the space's own counts to those of its whole tree: 1 working here, 2 in a child and 1 in a
// grandchild give 4.
records::AgentCounts total_agents(const records::SpaceSummary& space) {
  records::AgentCounts out = space.agents;
  for (const auto& child : space.children) add_counts(out, total_agents(child));
  return out;
}

records::AgentCounts subtract_counts(const records::AgentCounts& all, const records::AgentCounts& shown) {
  // The counts are unsigned, so 2 minus 3 would wrap to a huge number; this gives 0 instead.
  auto minus = [](std::uint32_t a, std::uint32_t b) { return a > b ? a - b : 0u; };
  return {minus(all.working, shown.working), minus(all.idle, shown.idle), minus(all.blocked, shown.blocked),
          minus(all.done, shown.done)};
}

}  // namespace views::sidebar

namespace views::sidebar {

sidebar::CollapsedSpaceRows Sidebar::collapsed_space_content(const records::SpaceSummary& space,
                                                             const sidebar::Selection& selection,
                                                             const std::vector<records::Pin>& pins) {
  // The copy keeps all children, even those the fold drops, because count_unlisted_agents later
  // totals the agents from it.
  sidebar::CollapsedSpaceRows kept{space, {}, {}, false};
  std::vector<const records::SpaceSummary*> children;
  children.reserve(space.children.size());
  for (const auto& child : space.children) children.push_back(&child);
  kept.children = Sidebar::keep_marked_spaces(children, selection, pins);
  // A row that stands for its one agent lists no tab of its own.
  if (!sidebar::stands_for_its_tab(space)) {
    const bool selected = selection.space == space.id;
    for (const auto& tab : space.tabs) {
      const bool active = selected && selection.tab == tab.id;
      const bool pinned = std::ranges::any_of(pins, [&](const auto& p) { return p.space_id == tab.space_id && p.tab_id == tab.id; });
      if (active || pinned) kept.tabs.push_back(tab);
    }
  }
  // Needs a mark on the space itself. A space kept just for a marked child leaves this false,
  // which also decides how count_row_agents counts it.
  kept.keep_branch_row = space.holds_selection_or_pin(selection.space, pins) &&
                      space.kind != records::SpaceKind::Worktree && !space.children.empty() && space.git &&
                      space.git->branch;
  return kept;
}

records::AgentCounts Sidebar::count_tab_agents(const records::SpaceSummary& space,
                                               std::span<const records::TabSummary> tabs,
                                               const std::vector<records::ConversationSummary>& conversations,
                                               bool own_counts) {
  // Such a row has an empty tab list from collapsed_space_content, so counting its tabs would give
  // zero. Its agents are taken from the space's own counts instead.
  if (own_counts && sidebar::stands_for_its_tab(space)) return space.agents;
  records::AgentCounts out;
  for (const auto& tab : tabs)
    for (const auto& pane : tab.panes) {
      // A pane without an activity runs no counted agent and adds to no lane.
      if (!pane.activity) continue;
      switch (*pane.activity) {
        case records::AgentActivity::Working: ++out.working; break;
        case records::AgentActivity::Blocked: ++out.blocked; break;
        case records::AgentActivity::Idle:
          // An idle pane whose agent is done and not seen is done, as the host counts it.
          if (records::PaneSummary::is_done_unseen(pane, conversations)) ++out.done;
          else ++out.idle;
          break;
      }
    }
  return out;
}

records::AgentCounts Sidebar::count_row_agents(const sidebar::CollapsedSpaceRows& row,
                                               const std::vector<records::ConversationSummary>& conversations) {
  // A non-worktree space kept only for a marked child gets false here. If it stands for its one
  // tab, its list is empty and it counts as zero, so its agent ends up among the unlisted ones.
  const bool own_counts = row.keep_branch_row || row.space.kind == records::SpaceKind::Worktree;
  return count_tab_agents(row.space, row.tabs, conversations, own_counts);
}

// `start` is a running total passed by value: the row adds its own counts, then hands the sum
// through its children in turn. `count` must cover one row without its children, or they would be
// counted twice.
records::AgentCounts Sidebar::sum_row_counts(const sidebar::CollapsedSpaceRows& row, records::AgentCounts start, RowCount count,
                                             const std::vector<records::ConversationSummary>& conversations) {
  sidebar::add_counts(start, count(row, conversations));
  for (const auto& child : row.children) start = sum_row_counts(child, start, count, conversations);
  return start;
}

// With 3 working agents in the tree and 1 on the kept rows, 2 are reported. The total comes from
// the spaces' counts and the kept part largely from pane activity; where they disagree, the floor
// at 0 applies.
records::AgentCounts Sidebar::count_unlisted_agents(const sidebar::CollapsedSpaceRows& kept,
                                                    const std::vector<records::ConversationSummary>& conversations) {
  return sidebar::subtract_counts(sidebar::total_agents(kept.space),
                                  Sidebar::sum_row_counts(kept, {}, &Sidebar::count_row_agents, conversations));
}

}  // namespace views::sidebar
