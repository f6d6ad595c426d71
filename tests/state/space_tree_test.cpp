#include <gtest/gtest.h>

#include "views/model/spaces/space_tree.hpp"

namespace {

using namespace state::space_tree;

records::SpaceSummary space(std::string id, std::vector<records::SpaceSummary> children = {},
                            std::vector<std::pair<std::string, std::string>> tabs = {}) {
  records::SpaceSummary s;
  s.id = std::move(id);
  s.children = std::move(children);
  for (auto& [tab, listed_under] : tabs) {
    records::TabSummary t;
    t.id = tab;
    t.space_id = listed_under;
    s.tabs.push_back(std::move(t));
  }
  return s;
}

// root > (api > (login, dup), dup > (deep)), with "dup" twice.
records::SpaceSummary sample() {
  auto login = space("login", {}, {{"t-login", "login"}});
  auto first_dup = space("dup", {}, {{"t-first", "dup"}});
  auto api = space("api", {login, first_dup}, {{"t-api", "api"}, {"t-stray", "elsewhere"}});
  auto second_dup = space("dup", {space("deep")}, {{"t-second", "dup"}});
  return space("root", {api, second_dup});
}

TEST(SpaceTree, FindsSpacesDepthFirst) {
  const auto root = sample();
  EXPECT_EQ(find_in_tree("root", root), &root);
  EXPECT_EQ(find_in_tree("login", root)->id, "login");
  EXPECT_EQ(find_in_tree("dup", root), &root.children[0].children[1]);  // met first
  EXPECT_EQ(find_in_tree("dup", root.children[1]), &root.children[1]);
  EXPECT_EQ(find_in_tree("deep", root)->id, "deep");
  EXPECT_EQ(find_in_tree("Deep", root), nullptr);
  EXPECT_EQ(find_in_tree("", root), nullptr);
}

TEST(SpaceTree, FindsTabsUnderTheirOwnSpace) {
  const auto root = sample();
  using Hit = std::optional<std::pair<std::string, std::string>>;
  EXPECT_EQ(find_tab_in_tree("login", "t-login", root), (Hit{{"login", "t-login"}}));
  EXPECT_EQ(find_tab_in_tree("api", "t-api", root), (Hit{{"api", "t-api"}}));
  EXPECT_EQ(find_tab_in_tree("api", "t-stray", root), std::nullopt);  // it names another space
  EXPECT_EQ(find_tab_in_tree("dup", "t-second", root), (Hit{{"dup", "t-second"}}));
  EXPECT_EQ(find_tab_in_tree("api", "t-login", root), std::nullopt);
  EXPECT_EQ(find_tab_in_tree(std::nullopt, "t-login", root), std::nullopt);
}

TEST(SpaceTree, CountsAddUpOverTheSubtree) {
  const auto root = sample();
  // Each space counts one in lane 0, its tabs in lane 1 and its name's length in lane 3.
  const auto count = [](const records::SpaceSummary& s) {
    RowCounts c;
    c.lanes = {1, static_cast<std::uint32_t>(s.tabs.size()), 0, static_cast<std::uint32_t>(s.id.size())};
    return c;
  };
  RowCounts start;
  start.lanes = {10, 0, 7, 0};
  EXPECT_EQ(sum_row_counts(root, start, count).lanes, (std::array<std::uint32_t, 4>{16, 5, 7, 22}));
  EXPECT_EQ(sum_row_counts(root.children[0].children[0], start, count).lanes,
            (std::array<std::uint32_t, 4>{11, 1, 7, 5}));
}

}  // namespace
