#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "views/codebase_graph/codebase_layout/codebase_order.hpp"
#include "views/codebase_graph/graph_view.hpp"
#include "views/pages/pipeline/pipeline_page.hpp"

namespace codebase_test {

namespace {

using namespace state::codebase_layout;
using Strings = std::vector<std::string>;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(CodebaseOrders, SummariesByLabelBytes) {
  std::vector<FolderNode> children(4);
  const char* labels[] = {"docs", "Api", "api/core", "Zeta"};
  for (std::size_t i = 0; i < 4; ++i) children[i].label = labels[i];
  sort_summary_children(children);
  Strings got;
  for (const auto& c : children) got.push_back(c.label);
  EXPECT_EQ(got, (Strings{"Api", "Zeta", "api/core", "docs"}));
}

TEST(CodebaseOrders, TreemapHeaviestFirstThenByName) {
  std::vector<TreemapChild> items = {{"b", 10}, {"c", 30}, {"a", 10}};
  sort_treemap_children(items);
  Strings got;
  for (const auto& i : items) got.push_back(i.name);
  EXPECT_EQ(got, (Strings{"c", "a", "b"}));
  // A weight that is no number cannot be compared: such an item meets every other by name alone.
  struct Case {
    TreemapChild a, b;
    bool before;
  } cases[] = {
      {{"a", kNaN}, {"b", 5}, true},  {{"b", 5}, {"a", kNaN}, false}, {{"z", kNaN}, {"b", 5}, false},
      {{"b", 5}, {"z", kNaN}, true},  {{"a", kNaN}, {"b", kNaN}, true}, {{"a", 1}, {"a", kNaN}, false},
      {{"z", 2}, {"a", 1}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(treemap_item_before(c.a, c.b), c.before) << c.a.name << " " << c.b.name;
}

// A file's tile is named by the last part of its path and never weighs nothing, so an empty file
// still gets room; its item is its place among the folder's files, not its index in the graph.
TEST(CodebaseOrders, FileTilesByLastPathPartWithAtLeastOneLine) {
  const std::vector<FileFacts> files = {{"src/a/main.cpp", 120}, {"README", 0}, {"src/", 7}};
  const std::vector<std::size_t> folder = {2, 1, 0};
  const std::vector<TreemapChild> want = {{"", 7, TreemapChildKind::File, 0},
                                          {"README", 1, TreemapChildKind::File, 1},
                                          {"main.cpp", 120, TreemapChildKind::File, 2}};
  EXPECT_EQ(file_labels(folder, files), want);
}

TEST(CodebaseOrders, LayersGroupThenSizeAndSweepsFollowTheLinks) {
  std::vector<ArchUnit> nodes(6);
  const std::pair<const char*, std::size_t> made[] = {{"b", 1}, {"a", 3}, {"a", 5}, {"", 1}, {"x", 1}, {"y", 1}};
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    nodes[i].group = made[i].first;
    nodes[i].files.resize(made[i].second);
  }
  std::vector<std::size_t> layer = {0, 1, 2, 3};
  order_layer_nodes(layer, nodes);
  EXPECT_EQ(layer, (std::vector<std::size_t>{3, 2, 1, 0}));

  // Without links every layer keeps its first order through the sweeps.
  std::vector<std::vector<std::size_t>> layers = {{0, 1, 2, 3}, {4, 5}};
  reduce_crossings(layers, nodes, {});
  EXPECT_EQ(layers, (std::vector<std::vector<std::size_t>>{{3, 2, 1, 0}, {4, 5}}));
  // The upper nodes held in place by links to themselves (each counts twice); the lower layer turns
  // round to uncross its links to them.
  std::vector<ArchUnit> four(4);
  const char* group_of[] = {"a", "b", "c", "d"};
  for (std::size_t i = 0; i < 4; ++i) four[i].group = group_of[i];
  std::vector<std::vector<std::size_t>> two = {{1, 0}, {2, 3}};
  const std::vector<UnitEdge> links = {{0, 0, 1}, {0, 0, 1}, {0, 3, 1}, {1, 1, 1}, {1, 1, 1}, {1, 2, 1}};
  reduce_crossings(two, four, links);
  EXPECT_EQ(two, (std::vector<std::vector<std::size_t>>{{0, 1}, {3, 2}}));

  const auto places = layer_positions(std::vector<std::vector<std::size_t>>{{2}, {0, 1, 3}}, 4);
  EXPECT_EQ(places, (std::vector<double>{0.0, 0.5, 0.5, 1.0}));
  // A node at the mean of the places it links to; one without links stays where it is.
  Barycenters centres{{9, 1.0}};
  const std::vector<std::vector<std::size_t>> linked = {{1, 2}, {0}, {0}, {}};
  barycentres(std::vector<std::size_t>{0, 3}, std::vector<double>{0.0, 1.0, 4.0, 7.0}, linked, centres);
  EXPECT_EQ(centres, (Barycenters{{0, 2.5}, {3, 7.0}}));
  // Ascending; a NaN is never less, nor is anything less than it; -0 and +0 are equal.
  const Barycenters mixed{{0, 0.25}, {1, kNaN}, {2, 0.75}, {3, -0.0}, {4, 0.0}};
  const std::tuple<std::size_t, std::size_t, bool> ranks[] = {{0, 2, true}, {2, 0, false}, {1, 0, false},
                                                             {0, 1, false}, {3, 4, false}, {4, 3, false}};
  for (const auto& [a, b, before] : ranks) EXPECT_EQ(is_before_by_mapped_rank(a, b, mixed), before) << a << " " << b;
  EXPECT_DEATH(is_before_by_mapped_rank(0, 9, Barycenters{{0, 0.5}}), "no entry found for key");
}

TEST(CodebaseOrders, LabelsByPriorityAndLinkLists) {
  EXPECT_EQ(order_labels_by_priority(std::vector<double>{2, 5, 5}), (std::vector<std::size_t>{1, 2, 0}));
  // A priority that is no number is greater than nothing and nothing is greater than it: it stays
  // where it was listed.
  EXPECT_EQ(order_labels_by_priority(std::vector<double>{3, kNaN, 1}), (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_TRUE(order_labels_by_priority({}).empty());

  const std::vector<UnitEdge> links = {{0, 1, 2}, {2, 1, 5}, {1, 1, 1}, {1, 3, 2}, {4, 1, 2}};
  using views::codebase_graph::CodebaseGraphView;
  auto into = CodebaseGraphView::collect_importers(links, 1);
  EXPECT_EQ(into, (std::vector<WeightedNode>{{0, 2}, {2, 5}, {1, 1}, {4, 2}}));
  CodebaseGraphView::sort_by_weight_descending(into);
  EXPECT_EQ(into, (std::vector<WeightedNode>{{2, 5}, {0, 2}, {4, 2}, {1, 1}}));
  // A link to itself is in both lists.
  EXPECT_EQ(CodebaseGraphView::collect_imports(links, 1), (std::vector<WeightedNode>{{1, 1}, {3, 2}}));
  EXPECT_TRUE(CodebaseGraphView::collect_importers(links, 3).size() == 1 && CodebaseGraphView::collect_imports(links, 3).empty());

  const std::vector<UnitDisc> discs = {{0, 0, 1}, {1, 1, 1}, {2, 2, 1}};
  const Strings groups = {"src", "lib", "src"};
  const auto members = CodebaseGraphView::collect_group_positions(discs, groups, "src");
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0], &discs[0]);
  EXPECT_EQ(members[1], &discs[2]);
  EXPECT_TRUE(CodebaseGraphView::collect_group_positions(discs, groups, "Src").empty());
}

TEST(CodebaseOrders, WritersCountedOncePerFileAndRankedPerModule) {
  const WriterIndex index = {{0, {0, 2, 0}}, {1, {2}}, {2, {1, 2}}, {7, {}}};
  using views::codebase_graph::CodebaseGraphView;
  EXPECT_EQ(CodebaseGraphView::count_files_by_writer(index, 0, 4), (std::vector<std::uint64_t>{1, 1, 3, 0}));
  EXPECT_EQ(CodebaseGraphView::count_files_by_writer(index, 2, 3), (std::vector<std::uint64_t>{3}));
  EXPECT_TRUE(CodebaseGraphView::count_files_by_writer(index, 3, 3).empty());
}

TEST(PipelineOrders, BatchPagesEachNumberOnce) {
  struct Case {
    std::string space;
    std::vector<std::uint32_t> numbers;
    std::vector<std::uint32_t> expected;
  } cases[] = {
      {"s1", {7, 3, 7}, {7, 3}},
      {"s1", {7, 7}, {7}},
      {"s1", {}, {}},
      {"", {7, 3}, {}},
  };
  for (const auto& c : cases) {
    records::IntegrationBatch batch;
    batch.space_id = c.space;
    batch.pr_numbers = c.numbers;
    std::vector<std::uint32_t> got;
    for (const auto& page : views::pages::pipeline::PipelinePage::collect_batch_pull_request_pages(batch)) {
      EXPECT_EQ(page.space, c.space);
      got.push_back(page.number);
    }
    EXPECT_EQ(got, c.expected);
  }
}

}  // namespace
}  // namespace codebase_test

#include "views/workbench/workbench.hpp"

namespace codebase_test {

namespace {

TEST(SeatMenuOrder, TheAgentsToolFirstOthersAsTheyAppeared) {
  std::vector<records::SeatAccount> seats(3);
  const char* made[][2] = {{"a", "1"}, {"b", "2"}, {"a", "3"}};
  for (std::size_t i = 0; i < 3; ++i) {
    seats[i].tool = made[i][0];
    seats[i].seat = made[i][1];
  }
  struct Case {
    const char* tool;
    std::vector<std::string> expected;
  } cases[] = {{"b", {"b:2", "a:1", "a:3"}}, {"c", {"a:1", "a:3", "b:2"}}, {"a", {"a:1", "a:3", "b:2"}}};
  for (const auto& c : cases) {
    std::vector<std::string> got;
    for (const auto& g : views::workbench::Workbench::group_seats_by_tool(seats, "2", c.tool))
      for (const auto& e : g.entries) got.push_back(g.tool + ":" + e.seat);
    EXPECT_EQ(got, c.expected) << c.tool;
  }
}

}  // namespace

}  // namespace codebase_test
