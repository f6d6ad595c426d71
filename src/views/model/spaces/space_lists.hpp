#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/conversations.hpp"
#include "records/documents.hpp"
#include "records/running.hpp"
#include "records/vault.hpp"
#include "records/workspaces.hpp"

// Cuts through the host's space, tab and agent lists that the sidebar, the page factory, the
// workbench and the canvas all need. Each gives a new list of independent copies in the order of
// its input; texts compare byte for byte.
namespace state {

// The top-level order of a listing that carries none: its group ids, then its ungrouped spaces
// that are not brain spaces.
std::vector<std::string> default_order(const records::SpaceListing& listing);
// The listing's own order when it has one, else the default.
std::vector<std::string> top_level_order(const records::SpaceListing& listing);
// Every space of the groups, group by group, then the ungrouped ones (top level only).
std::vector<records::SpaceSummary> collect_all_spaces(const records::SpaceListing& listing);
std::vector<records::SpaceSummary> collect_non_brain(const std::vector<records::SpaceSummary>& spaces);
// Every tab of every space, space by space.
std::vector<records::TabSummary> collect_from_spaces(const std::vector<const records::SpaceSummary*>& spaces);

// A (space id, tab id) pair of the tab selection; either text may be missing in the current one.
struct SelectedTabPair {
  std::optional<std::string> space;
  std::optional<std::string> tab;
  bool operator==(const SelectedTabPair&) const = default;
};
// The tabs that the current pair or one of the listed pairs names.
std::vector<records::TabSummary> collect_selected(const std::vector<records::TabSummary>& tabs,
                                                  const SelectedTabPair& current,
                                                  const std::vector<SelectedTabPair>& selected);

// What a space tree is narrowed to: one space by its id, and tabs by their (space id, tab id).
struct SpaceSelection {
  std::string space;
  std::vector<SelectedTabPair> tabs;
};
// A copy of the space holding only its selected tabs and the children that stay, themselves
// narrowed the same way; none when it is not the selected space and no child stays (its selected
// tabs alone do not keep it).
std::optional<records::SpaceSummary> filter_space_tree(const records::SpaceSummary& space, const SpaceSelection& selection);
// The spaces that stay, each narrowed, in their order.
std::vector<records::SpaceSummary> filter_tree_by_query(std::span<const records::SpaceSummary> spaces,
                                                        const SpaceSelection& selection);
// One workspace's section while the sidebar searches every workspace: its spaces (those in
// groups first, then the ungrouped, no brain space) narrowed to the selection; none when no
// space stays.
struct WorkspaceSpaces {
  std::string workspace_id;
  std::vector<records::SpaceSummary> spaces;
  bool operator==(const WorkspaceSpaces&) const = default;
};
std::optional<WorkspaceSpaces> filter_workspace_section(std::string_view workspace_id,
                                                        const records::SpaceListing& listing,
                                                        const SpaceSelection& selection);

std::vector<std::string> collect_ids(const std::vector<records::WorkspaceSummary>& workspaces);
// The listed ids other than the current one (every one when there is no current id).
std::vector<std::string> collect_other_workspace_ids(const std::vector<std::string>& ids,
                                                     const std::optional<std::string>& current);

}  // namespace state
