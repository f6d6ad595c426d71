// The spaces section's top-level blocks and the spaces of several listings, as the sidebar lays
// them out.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string_view>

#include "views/model/spaces/space_lists.hpp"
#include "views/sidebar/detail/listings.hpp"
#include "views/sidebar/detail/spaces_list.hpp"
#include "views/sidebar/sidebar.hpp"

namespace {

using Texts = std::vector<std::string>;

records::SpaceSummary space(std::string id, records::SpaceKind kind = records::SpaceKind::Folder,
                            std::vector<records::SpaceSummary> children = {}) {
  records::SpaceSummary s;
  s.id = std::move(id);
  s.kind = kind;
  s.children = std::move(children);
  return s;
}

// The spaces section's top level as it was resolved on every render: ordered maps of the groups
// and the spaces that are not brain spaces (the first of an id kept), each id of the order looked
// up among the groups first, and taken off once shown.
std::vector<views::sidebar::ListingBlock> blocks_by_lookup(const records::SpaceListing& listing) {
  const auto order = state::top_level_order(listing);
  std::map<std::string_view, const records::GroupListing*, std::less<>> groups;
  for (const auto& group : listing.groups) groups.emplace(group.id, &group);
  std::map<std::string_view, const records::SpaceSummary*, std::less<>> spaces;
  for (const auto& sp : listing.ungrouped)
    if (sp.kind != records::SpaceKind::Brain) spaces.emplace(sp.id, &sp);
  std::vector<views::sidebar::ListingBlock> out;
  for (const auto& id : order) {
    const auto g = groups.find(id);
    const auto sp = g == groups.end() ? spaces.find(id) : spaces.end();
    if (g == groups.end() && sp == spaces.end()) continue;
    if (g != groups.end()) out.push_back({g->second, nullptr, "group-block:" + id});
    else out.push_back({nullptr, sp->second, "space-block:" + id});
    if (g != groups.end()) groups.erase(g);
    else spaces.erase(sp);
  }
  return out;
}
TEST(SpaceLists, TopLevelBlocksMadeOnceAreTheBlocksEachRenderLookedUp) {
  // Ids drawn from a small pool, so that groups and spaces share ids, an id is listed twice, the
  // order names ids that are not there, and brain spaces are named by it.
  std::mt19937 rng(50);
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  const Texts pool = {"a", "b", "c", "d", "e", "f", "g", "h"};
  for (int round = 0; round < 2000; ++round) {
    records::SpaceListing listing;
    for (std::size_t i = pick(4); i > 0; --i) {
      records::GroupListing g;
      g.id = pool[pick(pool.size())];
      g.spaces.push_back(space(pool[pick(pool.size())]));
      listing.groups.push_back(std::move(g));
    }
    for (std::size_t i = pick(7); i > 0; --i)
      listing.ungrouped.push_back(space(pool[pick(pool.size())], pick(4) == 0 ? records::SpaceKind::Brain
                                                                               : records::SpaceKind::Folder));
    if (pick(2) == 0)
      for (std::size_t i = pick(9); i > 0; --i) listing.order.push_back(pool[pick(pool.size())]);
    const auto made = views::sidebar::collect_listing_blocks(listing);
    ASSERT_EQ(*made.order, state::top_level_order(listing)) << "round " << round;
    const auto looked_up = blocks_by_lookup(listing);
    ASSERT_EQ(made.blocks.size(), looked_up.size()) << "round " << round;
    for (std::size_t i = 0; i < looked_up.size(); ++i) {
      EXPECT_EQ(made.blocks[i].group, looked_up[i].group) << "round " << round << " block " << i;
      EXPECT_EQ(made.blocks[i].space, looked_up[i].space) << "round " << round << " block " << i;
      EXPECT_EQ(made.blocks[i].key, looked_up[i].key) << "round " << round << " block " << i;
    }
  }
}

TEST(SpaceLists, ListingSpacesGoGroupByGroupThenUngroupedWithoutTheirChildren) {
  const auto space_ids = [](const std::vector<const records::SpaceSummary*>& refs) {
    Texts out;
    for (const auto* s : refs) out.push_back(s->id);
    return out;
  };
  const auto folder = records::SpaceKind::Folder;
  records::SpaceListing one, two;
  one.groups.resize(2);
  one.groups[0].spaces = {space("s1", folder, {space("s1-child")}), space("s2")};
  one.ungrouped = {space("u1")};
  two.ungrouped = {space("u2")};
  const records::SpaceListing* listings[] = {&one, &two};
  EXPECT_EQ(space_ids(views::sidebar::Sidebar::collect_listing_spaces(listings)), (Texts{"s1", "s2", "u1", "u2"}));
}

}  // namespace
