#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "views/model/running/run_tree.hpp"
#include "views/sidebar/detail/spaces_list.hpp"

namespace run_tree_test {

namespace {

using namespace views::order::run_tree;
using views::order::process_rows::collect_leaf_rows;

RunItem process(const char* space, bool ports = false) { return {space, std::nullopt, ports, RunItemKind::Process}; }
RunItem container(const char* space, std::optional<std::string> project) {
  return {space, std::move(project), false, RunItemKind::Container};
}
RunItem build(const char* space) { return {space, std::nullopt, false, RunItemKind::Build}; }

std::optional<std::string> none(std::size_t) { return std::nullopt; }

TEST(RunTree, BuildRowsPutsProcessesFirstAndGathersComposeProjects) {
  struct Case {
    const char* what;
    std::vector<RunItem> items;
    std::vector<RunRow> expected;
  };
  const std::vector<Case> cases = {
      {"a project met twice is one row where its first container stands",
       {container("A", "p"), process("A"), container("A", "p"), build("A")},
       {RunRow::leaf(1), RunRow::compose("A", "p", {RunRow::leaf(0), RunRow::leaf(2)}), RunRow::leaf(3)}},
      {"one project in two spaces is two plain leaves",
       {container("A", "web"), container("B", "web")},
       {RunRow::leaf(0), RunRow::leaf(1)}},
      {"containers without a project stay leaves",
       {container("A", std::nullopt), container("A", std::nullopt)},
       {RunRow::leaf(0), RunRow::leaf(1)}},
      {"nothing", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::size_t> all;
    for (std::size_t i = 0; i < c.items.size(); ++i) all.push_back(i);
    EXPECT_EQ(build_rows(c.items, all, none), c.expected);
  }
}

TEST(RunTree, ByFamilyLabelsChildSpacesAndGathersBuildsLast) {
  const std::vector<SpaceFamily> families = {
      {"E", {{"E", "empty"}}},
      {"S", {{"S", "main"}, {"W", "feat"}, {"V", "docs"}}},
  };
  const std::vector<RunItem> items = {
      build("W"),          // 0
      process("W", true),  // 1
      process("S"),        // 2
      process("V"),        // 3
      process("V"),        // 4
      build("S"),          // 5
      process("X"),        // 6: no family lists it
      container("S", "p"), // 7
      container("S", "p"), // 8
  };
  const auto rows = build_group_rows(items, families);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].family, 1u);
  const std::vector<RunRow> expected = {
      RunRow::leaf(2),
      RunRow::compose("S", "p", {RunRow::leaf(7), RunRow::leaf(8)}),
      RunRow::leaf(1, "feat"),
      RunRow::child_space("V", "docs", {RunRow::leaf(3), RunRow::leaf(4)}),
      RunRow::builds("S", {RunRow::leaf(0, "feat"), RunRow::leaf(5)}),
  };
  EXPECT_EQ(rows[0].rows, expected);
  EXPECT_EQ(collect_leaf_rows(rows[0].rows), (std::vector<std::size_t>{2, 7, 8, 1, 3, 4, 0, 5}));
}

TEST(RunTree, ByKindKeepsListedSpacesAndNonEmptyClassesInOrder) {
  const std::vector<RunItem> items = {
      process("S"), container("S", "web"), process("S", true), build("W"), process("X", true), container("W", "web"),
  };
  const auto label = [](const std::string& id) -> std::optional<std::string> {
    if (id == "S") return "main";
    if (id == "W") return "feat";
    return std::nullopt;
  };
  const auto rows = build_kind_rows(items, label);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].run_class, RunClass::WithPorts);
  EXPECT_EQ(rows[0].rows, (std::vector<RunRow>{RunRow::leaf(2, "main")}));  // X is listed by no family
  EXPECT_EQ(rows[1].run_class, RunClass::Build);
  EXPECT_EQ(rows[2].run_class, RunClass::Container);
  EXPECT_EQ(rows[2].rows, (std::vector<RunRow>{RunRow::leaf(1, "main"), RunRow::leaf(5, "feat")}));
  EXPECT_EQ(rows[3].run_class, RunClass::WithoutPorts);

  EXPECT_TRUE(build_kind_rows({}, label).empty());
}

TEST(RunTree, CollectLeafRowsWalksGroupsInPlace) {
  const std::vector<RunRow> rows = {RunRow::leaf(4), RunRow::compose("A", "p", {RunRow::leaf(2), RunRow::leaf(7)}),
                                    RunRow::builds("A", {RunRow::leaf(9)})};
  EXPECT_EQ(collect_leaf_rows(rows), (std::vector<std::size_t>{4, 2, 7, 9}));
}

TEST(RunTree, SpaceLabelsNameTopLevelSpacesAndChildSpacesByBranch) {
  records::SpaceSummary child;
  child.id = "W";
  child.name = "wt";
  child.git = records::GitInfo{};
  child.git->branch = "feat";
  records::SpaceSummary top;
  top.id = "S";
  top.name = "main";
  top.git = records::GitInfo{};
  top.git->branch = "trunk";
  top.children = {child};
  records::SpaceListing listing;
  listing.ungrouped = {top};
  const records::SpaceListing* listed[] = {&listing};
  const auto families = views::sidebar::collect_space_label_lists(views::sidebar::collect_listing_spaces(listed));
  const std::vector<const records::SpaceSummary*> tops = {&listing.ungrouped[0]};
  const auto label = family_space_labels(families, tops);
  EXPECT_EQ(label("S"), "main");
  EXPECT_EQ(label("W"), "feat");
  EXPECT_EQ(label("nope"), std::nullopt);
}

}  // namespace

}  // namespace run_tree_test
