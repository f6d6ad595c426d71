/*
 * Pins the exact lists that small helpers build from texts, counts, paths and records: what is
 * dropped and in which order the rest comes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "views/context/detail/panel.hpp"
#include "views/model/lists/lists.hpp"
#include "views/pages/space_overview/space_overview_page.hpp"

namespace lists_test {

namespace {

using namespace views::order::lists;

TEST(ListOrders, WhiteSpaceSlices) {
  EXPECT_EQ(split_into_slices("  npm   run\tdev \n"), (std::vector<std::string_view>{"npm", "run", "dev"}));
  EXPECT_TRUE(split_into_slices(" \t ").empty());
}

TEST(ListOrders, SegmentsWritersPrefixesAndFlaggedSpaces) {
  // Zero counts are dropped, and position 2 comes out ahead of position 0, so the answer does not
  // follow the input order.
  EXPECT_EQ(views::ui::collect_check_segments({5, 0, 2, 0}), (std::vector<CheckSegment>{{2, 2}, {0, 5}}));

  std::vector<records::ConversationSummary> cs(3);
  cs[0].id = "c0";
  cs[0].space_id = "grandchild";
  cs[0].written_paths = {"a.txt"};
  cs[1].id = "c1";
  cs[1].space_id = "grandchild";
  cs[2].id = "c2";
  cs[2].space_id = "elsewhere";
  cs[2].written_paths = {"b.txt"};
  // c1 is in a listed space but wrote nothing; c2 wrote a file but its space is not listed.
  EXPECT_EQ(views::pages::space_overview::SpaceOverviewPage::collect_file_writers(cs, {"top", "grandchild"}), (std::vector<FileWriter>{{"c0", "", {"a.txt"}}}));

  // The prefix is cut off, so a bare "w-in:" leaves the empty path, which is kept.
  EXPECT_EQ(views::context::ContextPanel::collect_prefixed_paths({"w-in:a", "w-in:", "x-in:b"}, "w-in:"), (std::unordered_set<std::string>{"a", ""}));

  records::SpaceListing listing;
  listing.ungrouped.resize(2);
  listing.ungrouped[0].kind = records::SpaceKind::Brain;
  listing.ungrouped[1].id = "u";
  listing.groups.resize(1);
  listing.groups[0].spaces.resize(1);
  listing.groups[0].spaces[0].id = "g";
  // Grouped spaces come before ungrouped ones, and the Brain entry is left out.
  const auto flagged = collect_flagged_spaces(listing);
  ASSERT_EQ(flagged.size(), 2u);
  EXPECT_EQ(flagged[0]->id, "g");
  EXPECT_EQ(flagged[1]->id, "u");
}

}  // namespace

}  // namespace lists_test
