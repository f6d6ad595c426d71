// The codebase graph's numbers: label widths, link strengths, writers per file, a group's dominant
// member.
#include <gtest/gtest.h>

#include "views/codebase_graph/codebase_layout/codebase_model.hpp"
#include "views/codebase_graph/graph_paint.hpp"

namespace {

TEST(GeometryLists, TheCodebaseGraphsNumbers) {
  EXPECT_EQ(views::codebase_graph::estimate_label_widths({"abc", "\xC3\xA9\xC3\xA9\xC3\xA9", ""}),
            (std::vector<double>{3 * 6.1 + 16, 3 * 6.1 + 16, 16}));
  const auto strengths = state::codebase_layout::compute_edge_strengths({{0, 1, 0}, {0, 2, 100}}, {7, 7, 8});
  EXPECT_DOUBLE_EQ(strengths[0], 0.02);
  EXPECT_NEAR(strengths[1], 0.035, 1e-12);
  EXPECT_EQ(state::codebase_layout::scale_values({1, 2.5}, 2), (std::vector<double>{2, 5}));
  // Agents 0 and 1 wrote file 2, agent 0 file 0; the index lists each file's writers once.
  const state::codebase_layout::FileAgents written = {{0, {0}}, {2, {0, 1}}, {7, {}}};
  EXPECT_EQ(views::codebase_graph::count_writers_per_file(written, 0, 3), (std::vector<std::uint64_t>{1, 0, 2}));
  EXPECT_EQ(views::codebase_graph::count_writers_per_file(written, 7, 8), (std::vector<std::uint64_t>{0}));
  EXPECT_TRUE(views::codebase_graph::count_writers_per_file(written, 2, 2).empty());
  // x and y both count 2 in the first group: x was met first, at member 3.
  const std::vector<std::string> texts = {"x", "y", "y", "x", "z"};
  EXPECT_EQ(views::codebase_graph::pick_dominant_members({{3, 1, 2, 0}, {4, 1, 2}, {}}, texts),
            (std::vector<std::size_t>{3, 1, 0}));
}

}  // namespace
