#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/workspaces.hpp"

// The sidebar's (workspace id, space listing) entries as the spaces list and the render walk them.
// References borrow from the sidebar's lists and must not outlive them.
namespace views::sidebar {

using WorkspaceListing = std::pair<std::string, records::SpaceListing>;

// The listings on screen: every workspace's in all-workspaces mode, else the current one's (none
// before it has loaded).
std::vector<const records::SpaceListing*> shown_listings(const std::optional<records::SpaceListing>& current,
                                                         const std::vector<WorkspaceListing>& all, bool all_mode);

// One block of a listing's top level: a group, or an ungrouped space that is not a brain space,
// with the key the lazy list builds it under ("group-block:<id>", "space-block:<id>").
struct ListingBlock {
  const records::GroupListing* group = nullptr;  // else `space`
  const records::SpaceSummary* space = nullptr;
  std::string key;
};
// A listing's top level as the spaces section shows it: the top-level order (the listing's own,
// else its groups then its ungrouped spaces that are not brain spaces) and the block of each id
// in it that names a group (first) or such a space, each id once, at its first mention. Made once
// per listing the host sends, so that a render walks only these rather than the listing's spaces.
// Points into the listing: it must not outlive it.
struct ListingBlocks {
  std::shared_ptr<const std::vector<std::string>> order;
  std::vector<ListingBlock> blocks;
};
ListingBlocks collect_listing_blocks(const records::SpaceListing& listing);

// The collapse key of a workspace's header in the all-workspaces listing.
std::string workspace_collapse_key(std::string_view workspace_id);

}  // namespace views::sidebar
