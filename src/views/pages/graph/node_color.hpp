#pragma once

#include "records/graph.hpp"
#include "theme/colors.hpp"

// The colour of a node of a workspace's graph: an issue in the colour of its status, every other
// node in the colour of its kind.
namespace views::pages::graph {

theme::Color node_color(const records::WorkspaceGraphNode& node, const theme::ThemeColors& colors);

}  // namespace views::pages::graph
