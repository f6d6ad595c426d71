/*
 * Narrows, flattens and copies space listings into new lists. Narrowing a tree is a mutual
 * recursion: one function decides on a single space and calls the other for its children, which
 * calls back for each child. The workspace section starts the same recursion from the listing's
 * flagged spaces, and tabs are narrowed at each level by the shared selection test.
 */
#include "views/model/spaces/space_lists.hpp"

#include <unordered_set>

#include "views/model/lists/lists.hpp"

namespace state {

std::vector<std::string> top_level_order(const records::SpaceListing& listing) {
  return listing.order.empty() ? records::SpaceListing::default_order(listing) : listing.order;
}

std::optional<records::SpaceSummary> filter_space_tree(const records::SpaceSummary& space, const SpaceSelection& selection) {
  // Children are narrowed first because whether this space stays depends on what is left of them.
  // With child B of A selected, B stays and so A stays as the path to it; with A selected,
  // children that do not match are dropped.
  std::vector<records::SpaceSummary> children = filter_tree_by_query(space.children, selection);
  if (children.empty() && space.id != selection.space) return std::nullopt;
  records::SpaceSummary kept = space;
  // The empty current pair matches no tab, so the selection's list alone decides.
  kept.tabs = records::TabSummary::collect_selected(space.tabs, {}, selection.tabs);
  kept.children = std::move(children);
  return kept;
}

std::vector<records::SpaceSummary> filter_tree_by_query(std::span<const records::SpaceSummary> spaces,
                                                        const SpaceSelection& selection) {
  std::vector<records::SpaceSummary> out;
  for (const auto& s : spaces)
    if (auto kept = filter_space_tree(s, selection)) out.push_back(std::move(*kept));
  return out;
}

std::optional<WorkspaceSpaces> filter_workspace_section(std::string_view workspace_id,
                                                        const records::SpaceListing& listing,
                                                        const SpaceSelection& selection) {
  WorkspaceSpaces out{std::string(workspace_id), {}};
  // These pointers lead into `listing`; the narrowing copies what it keeps.
  for (const auto* s : views::order::lists::collect_flagged_spaces(listing))
    if (auto kept = filter_space_tree(*s, selection)) out.spaces.push_back(std::move(*kept));
  if (out.spaces.empty()) return std::nullopt;
  return out;
}

std::vector<std::string> collect_ids(const std::vector<records::WorkspaceSummary>& workspaces) {
  std::vector<std::string> out;
  out.reserve(workspaces.size());
  for (const auto& w : workspaces) out.push_back(w.id);
  return out;
}

}  // namespace state

// Groups appear by their own ids, not those of the spaces in them, followed by the ungrouped
// spaces other than brain ones.
std::vector<std::string> records::SpaceListing::default_order(const SpaceListing& listing) {
  std::vector<std::string> out;
  out.reserve(listing.groups.size() + listing.ungrouped.size());
  for (const auto& g : listing.groups) out.push_back(g.id);
  for (const auto& s : listing.ungrouped)
    if (s.kind != SpaceKind::Brain) out.push_back(s.id);
  return out;
}

// Unlike the default order, this keeps ungrouped brain spaces. The count is taken first so that
// the list is allocated once.
std::vector<records::SpaceSummary> records::SpaceListing::collect_all_spaces(const SpaceListing& listing) {
  std::size_t n = listing.ungrouped.size();
  for (const auto& g : listing.groups) n += g.spaces.size();
  std::vector<SpaceSummary> out;
  out.reserve(n);
  for (const auto& g : listing.groups)
    for (const auto& s : g.spaces) out.push_back(s.clone_record());
  for (const auto& s : listing.ungrouped) out.push_back(s.clone_record());
  return out;
}

std::vector<records::SpaceSummary> records::SpaceSummary::collect_non_brain(const std::vector<SpaceSummary>& spaces) {
  std::vector<SpaceSummary> out;
  for (const auto& s : spaces)
    if (s.kind != SpaceKind::Brain) out.push_back(s.clone_record());
  return out;
}

// The pointers are followed unchecked and must not be null.
std::vector<records::TabSummary> records::TabSummary::collect_from_spaces(const std::vector<const SpaceSummary*>& spaces) {
  std::vector<TabSummary> out;
  for (const auto* s : spaces)
    for (const auto& tab : s->tabs) out.push_back(tab.duplicate_twin());
  return out;
}

// Both ids have to match, and a pair missing either one selects nothing: the pair (s1, t2) does
// not select a tab t2 that lives in space s2.
bool records::TabSummary::is_selected(const SelectedTabPair& current, const std::vector<SelectedTabPair>& selected,
                                      const TabSummary& tab) {
  auto names = [&tab](const SelectedTabPair& p) { return p.space && p.tab && *p.space == tab.space_id && *p.tab == tab.id; };
  if (names(current)) return true;
  for (const auto& p : selected)
    if (names(p)) return true;
  return false;
}

// Walks the tabs, not the selection, so the result keeps tab order, and a tab named by several
// pairs comes out once.
std::vector<records::TabSummary> records::TabSummary::collect_selected(const std::vector<TabSummary>& tabs,
                                                                       const SelectedTabPair& current,
                                                                       const std::vector<SelectedTabPair>& selected) {
  std::vector<TabSummary> out;
  for (const auto& t : tabs)
    if (is_selected(current, selected, t)) out.push_back(t.duplicate_twin());
  return out;
}

// The pick is the sidebar lists' (views/order), which this library already uses.
std::vector<records::SpaceSummary> records::SpaceSummary::copy_flagged_of_listings(
    std::span<const SpaceListing* const> listings) {
  // Listings are taken one after another with no merging, so a space flagged in two of them
  // appears twice.
  std::vector<SpaceSummary> out;
  for (const auto* listing : listings)
    for (const auto* s : views::order::lists::collect_flagged_spaces(*listing)) out.push_back(*s);
  return out;
}
