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

// The listing's own order when it has one, else the default (`SpaceListing::default_order`).
std::vector<std::string> top_level_order(const records::SpaceListing& listing);

using records::SelectedTabPair;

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

}  // namespace state
