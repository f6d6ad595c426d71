#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "views/codebase_graph/codebase_order.hpp"

namespace {

using namespace views::order::codebase;
using Strings = std::vector<std::string>;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(CodebaseOrders, FolderListsByFileNameAndSummariesByLabelBytes) {
  FolderIndex index;
  index["f"] = {{"src/zeta", "src/Alpha"}, {"f/b.txt", "f/a.txt", "f/A.txt", "g/C.txt"}};
  index[""] = {{}, {"readme.md", "x/Readme.md"}};
  sort_folder_lists(index);
  EXPECT_EQ(index["f"].folders, (Strings{"src/Alpha", "src/zeta"}));
  // The folder part plays no role: "g/C.txt" stands by "c.txt".
  EXPECT_EQ(index["f"].files, (Strings{"f/A.txt", "f/a.txt", "f/b.txt", "g/C.txt"}));
  EXPECT_EQ(index[""].files, (Strings{"x/Readme.md", "readme.md"}));

  std::vector<FolderSummary> children(4);
  const char* labels[] = {"docs", "Api", "api/core", "Zeta"};
  for (std::size_t i = 0; i < 4; ++i) children[i].label = labels[i];
  sort_summary_children(children);
  Strings got;
  for (const auto& c : children) got.push_back(c.label);
  EXPECT_EQ(got, (Strings{"Api", "Zeta", "api/core", "docs"}));
}

TEST(CodebaseOrders, TreemapHeaviestFirstThenByName) {
  struct Case {
    std::vector<TreemapItem> items;
    Strings expected;
  } cases[] = {
      {{{"b", 10}, {"c", 30}, {"a", 10}}, {"c", "a", "b"}},
      // A weight that is no number goes after every number, then by name.
      {{{"n", kNaN}, {"z", 1}, {"a", 2}, {"m", kNaN}}, {"a", "z", "m", "n"}},
      {{}, {}},
  };
  for (auto& c : cases) {
    sort_treemap_items(c.items);
    Strings got;
    for (const auto& i : c.items) got.push_back(i.name);
    EXPECT_EQ(got, c.expected);
  }
}

TEST(CodebaseOrders, LayersGroupThenSizeAndSweepsFollowTheLinks) {
  std::vector<GraphNode> nodes(6);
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
  std::vector<GraphNode> four(4);
  const char* group_of[] = {"a", "b", "c", "d"};
  for (std::size_t i = 0; i < 4; ++i) four[i].group = group_of[i];
  std::vector<std::vector<std::size_t>> two = {{1, 0}, {2, 3}};
  const std::vector<Link> links = {{0, 0, 1}, {0, 0, 1}, {0, 3, 1}, {1, 1, 1}, {1, 1, 1}, {1, 2, 1}};
  reduce_crossings(two, four, links);
  EXPECT_EQ(two, (std::vector<std::vector<std::size_t>>{{0, 1}, {3, 2}}));

  const auto places = layer_positions(std::vector<std::vector<std::size_t>>{{2}, {0, 1, 3}}, 4);
  EXPECT_EQ(places, (std::vector<double>{0.0, 0.5, 0.5, 1.0}));
  // A node at the mean of the places it links to; one without links stays where it is.
  Barycenters centres{{9, 1.0}};
  const std::vector<std::vector<std::size_t>> linked = {{1, 2}, {0}, {0}, {}};
  barycentres(std::vector<std::size_t>{0, 3}, std::vector<double>{0.0, 1.0, 4.0, 7.0}, linked, centres);
  EXPECT_EQ(centres, (Barycenters{{0, 2.5}, {3, 7.0}}));
  EXPECT_DEATH(is_before_by_mapped_rank(0, 9, Barycenters{{0, 0.5}}), "no entry found for key");
}

TEST(CodebaseOrders, LabelsByPriorityAndLinkLists) {
  EXPECT_EQ(order_labels_by_priority(std::vector<double>{2, 5, 5}), (std::vector<std::size_t>{1, 2, 0}));
  EXPECT_EQ(order_labels_by_priority(std::vector<double>{kNaN, 1, kNaN, 3}), (std::vector<std::size_t>{3, 1, 0, 2}));

  const std::vector<Link> links = {{0, 1, 2}, {2, 1, 5}, {1, 1, 1}, {1, 3, 2}, {4, 1, 2}};
  auto into = collect_importers(links, 1);
  EXPECT_EQ(into, (std::vector<WeightedNode>{{0, 2}, {2, 5}, {1, 1}, {4, 2}}));
  sort_by_weight_descending(into);
  EXPECT_EQ(into, (std::vector<WeightedNode>{{2, 5}, {0, 2}, {4, 2}, {1, 1}}));
  // A link to itself is in both lists.
  EXPECT_EQ(collect_imports(links, 1), (std::vector<WeightedNode>{{1, 1}, {3, 2}}));
  EXPECT_TRUE(collect_importers(links, 3).size() == 1 && collect_imports(links, 3).empty());

  const std::vector<Point> points = {{0, 0}, {1, 1}, {2, 2}};
  const Strings groups = {"src", "lib", "src"};
  const auto members = collect_group_positions(points, groups, "src");
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0], &points[0]);
  EXPECT_EQ(members[1], &points[2]);
}

TEST(CodebaseOrders, WritersCountedOncePerFileAndRankedPerModule) {
  const WriterIndex index = {{0, {0, 2, 0}}, {1, {2}}, {2, {1, 2}}, {7, {}}};
  EXPECT_EQ(count_files_by_writer(index, 0, 4), (std::vector<std::uint64_t>{1, 1, 3, 0}));
  EXPECT_EQ(count_files_by_writer(index, 2, 3), (std::vector<std::uint64_t>{3}));
  EXPECT_TRUE(count_files_by_writer(index, 3, 3).empty());
}

TEST(CodebaseOrders, DocumentsGraphEdgesAndPreviousPositions) {
  const std::unordered_map<std::string, std::size_t> places = {{"a", 0}, {"b", 1}, {"c", 2}};
  std::vector<records::WorkspaceGraphEdge> edges(4);
  const std::pair<const char*, const char*> ends[] = {{"a", "b"}, {"a", "gone"}, {"c", "a"}, {"gone", "b"}};
  for (std::size_t i = 0; i < 4; ++i) {
    edges[i].source = ends[i].first;
    edges[i].target = ends[i].second;
  }
  EXPECT_EQ(views::order::graph_layout::collect_edge_indices(edges, places),
            (std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}, {2, 0}}));
  const Strings ids = {"a", "b", "a", "c"};
  const std::vector<Point> previous = {{1, 1}, {2, 2}, {3, 3}};
  const auto known = views::order::graph_layout::index_previous_positions(ids, previous);
  EXPECT_EQ(known.size(), 2u);
  EXPECT_EQ(known.at("a"), (Point{3, 3}));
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
    for (const auto& location : views::order::pipeline::collect_batch_pull_request_pages(batch)) {
      const auto& page = std::get<views::page_location::PullRequest>(location);
      EXPECT_EQ(page.space, c.space);
      got.push_back(page.number);
    }
    EXPECT_EQ(got, c.expected);
  }
}

}  // namespace

#include "views/workbench/detail/accounts.hpp"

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
    for (const auto& g : views::workbench::group_seats_by_tool(seats, "2", c.tool))
      for (const auto& e : g.entries) got.push_back(g.tool + ":" + e.seat);
    EXPECT_EQ(got, c.expected) << c.tool;
  }
}

}  // namespace
