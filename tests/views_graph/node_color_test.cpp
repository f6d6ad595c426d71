// The colour of a workspace graph's node: an issue by its status word, everything else by kind.
#include <gtest/gtest.h>

#include "views/pages/graph/node_color.hpp"

namespace node_color_test {

namespace {

TEST(GraphNodeColor, IssuesByStatusOthersByKind) {
  // Every entry a colour of its own, so the entry chosen can be read back.
  theme::ThemeColors colors;
  for (std::size_t i = 0; i < colors.entries.size(); ++i) colors.entries[i] = {static_cast<float>(i), 0, 0, 1};
  using K = records::GraphNodeKind;
  struct Case {
    K kind;
    std::optional<std::string> status;
    int entry;
  };
  const std::vector<Case> cases = {
      {K::Issue, "backlog", 23},     {K::Issue, "todo", 24},       {K::Issue, "in_progress", 22},
      {K::Issue, "in_review", 25},   {K::Issue, "done", 26},       {K::Issue, "canceled", 27},
      {K::Issue, "blocked", 22},     {K::Issue, "Done", 22},       {K::Issue, std::nullopt, 22},
      {K::Document, "done", 10},     {K::Folder, std::nullopt, 12}, {K::Group, std::nullopt, 14},
      {K::Space, "todo", 16},        {K::Unknown, std::nullopt, 12},
  };
  for (const auto& c : cases) {
    records::WorkspaceGraphNode node;
    node.kind = c.kind;
    node.status = c.status;
    EXPECT_EQ(views::pages::graph::node_color(node, colors).x, static_cast<float>(c.entry))
        << static_cast<int>(c.kind) << " " << c.status.value_or("(none)");
  }
}

}  // namespace

}  // namespace node_color_test
