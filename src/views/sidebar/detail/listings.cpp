/*
 * Turns the sidebar's stored listings into light views for walking: plain pointers, pointers
 * paired with workspace ids, and the top-level blocks of one listing. Records are not copied, so
 * the results hold only while the lists they came from stay unchanged in place. The mode decides
 * in shown_listings whether all workspaces or just the current one are walked, and
 * collect_listing_blocks then works on one listing at a time.
 */
#include "views/sidebar/detail/listings.hpp"

#include <unordered_map>

#include "views/model/spaces/space_lists.hpp"
#include "views/sidebar/sidebar.hpp"

namespace views::sidebar {

std::vector<const records::SpaceListing*> Sidebar::collect_space_listings(const std::vector<WorkspaceListing>& entries) {
  std::vector<const records::SpaceListing*> out;
  out.reserve(entries.size());
  // The reference binding matters: a copy per turn would leave `out` holding pointers to listings
  // that are already gone.
  for (const auto& [id, listing] : entries) out.push_back(&listing);
  return out;
}

std::vector<const records::SpaceListing*> shown_listings(const std::optional<records::SpaceListing>& current,
                                                         const std::vector<WorkspaceListing>& all, bool all_mode) {
  if (all_mode) return Sidebar::collect_space_listings(all);
  std::vector<const records::SpaceListing*> out;
  if (current) out.push_back(&*current);
  return out;
}

// Ids are copied here and so outlive `entries`; the listing pointers do not.
// borrow_workspace_listings copies neither.
std::vector<std::pair<std::string, const records::SpaceListing*>> Sidebar::pair_workspace_listings(
    const std::vector<WorkspaceListing>& entries) {
  std::vector<std::pair<std::string, const records::SpaceListing*>> out;
  out.reserve(entries.size());
  for (const auto& [id, listing] : entries) out.emplace_back(id, &listing);
  return out;
}

std::vector<std::pair<std::string_view, const records::SpaceListing*>> Sidebar::borrow_workspace_listings(
    const std::optional<std::string>& current_id, const std::optional<records::SpaceListing>& current,
    const std::vector<WorkspaceListing>& others) {
  std::vector<std::pair<std::string_view, const records::SpaceListing*>> out;
  out.reserve(others.size() + 1);
  // The current workspace comes first, and only when both its id and its listing are there. It is
  // not filtered out of `others`, so a caller that passes it in both gets it twice.
  if (current_id && current) out.emplace_back(*current_id, &*current);
  for (const auto& [id, listing] : others) out.emplace_back(id, &listing);
  return out;
}

std::string workspace_collapse_key(std::string_view workspace_id) {
  return "section.workspace." + std::string(workspace_id);
}

ListingBlocks collect_listing_blocks(const records::SpaceListing& listing) {
  ListingBlocks out;
  out.order = std::make_shared<const std::vector<std::string>>(state::top_level_order(listing));
  // The first of an id wins, and each is taken off once its block is made: a second mention in
  // the order, or a second group or space of that id, makes no block.
  std::unordered_map<std::string_view, const records::GroupListing*> groups;
  groups.reserve(listing.groups.size());
  for (const auto& group : listing.groups) groups.emplace(group.id, &group);
  std::unordered_map<std::string_view, const records::SpaceSummary*> spaces;
  spaces.reserve(listing.ungrouped.size());
  for (const auto& space : listing.ungrouped)
    if (space.kind != records::SpaceKind::Brain) spaces.emplace(space.id, &space);
  out.blocks.reserve(out.order->size());
  for (const auto& id : *out.order) {
    // Groups are tried before spaces, and an id that names neither is skipped. An order of g1, s1,
    // g1, x with one group g1 and one space s1 gives two blocks, g1 then s1.
    if (const auto g = groups.find(id); g != groups.end()) {
      out.blocks.push_back({g->second, nullptr, "group-block:" + id});
      groups.erase(g);
    } else if (const auto sp = spaces.find(id); sp != spaces.end()) {
      out.blocks.push_back({nullptr, sp->second, "space-block:" + id});
      spaces.erase(sp);
    }
  }
  return out;
}

}  // namespace views::sidebar
