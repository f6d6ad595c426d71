#pragma once

// The graph of a workspace's documents, folders, groups, spaces and issues.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "records/enums_common.hpp"
#include "json/describe.hpp"

namespace records {

struct WorkspaceGraphNode {
  std::string id;
  GraphNodeKind kind = GraphNodeKind::Unknown;
  std::string label;
  std::string workspace_id;
  std::uint32_t degree = 0;
  std::optional<std::string> status;
  bool operator==(const WorkspaceGraphNode&) const = default;
};

// Edges are not matched to nodes: an end may name a node the answer does not hold.
struct WorkspaceGraphEdge {
  std::string source;
  std::string target;
  GraphEdgeKind kind = GraphEdgeKind::Other;
  bool operator==(const WorkspaceGraphEdge&) const = default;
};

struct WorkspaceGraph {
  std::vector<WorkspaceGraphNode> nodes;
  std::vector<WorkspaceGraphEdge> edges;
  bool operator==(const WorkspaceGraph&) const = default;

  // The graph page's selections, defined with the page (views/pages/graph/graph_page.cpp): the
  // nodes whose kind the legend shows (`hidden` is indexed by the legend's kinds), and the edges
  // whose two ends are both among `shown`; copies, in order.
  static std::vector<WorkspaceGraphNode> select_shown_nodes(std::span<const WorkspaceGraphNode> nodes,
                                                            const std::array<bool, 5>& hidden);
  static std::vector<WorkspaceGraphEdge> select_shown_edges(std::span<const WorkspaceGraphEdge> edges,
                                                            const std::unordered_set<std::string_view>& shown);
};

}  // namespace records

template <>
inline constexpr auto json::description<records::WorkspaceGraphNode> = json::record(
    "WorkspaceGraphNode",
    json::required("id", &records::WorkspaceGraphNode::id),
    json::required("kind", &records::WorkspaceGraphNode::kind),
    json::required("label", &records::WorkspaceGraphNode::label),
    json::required("workspaceId", &records::WorkspaceGraphNode::workspace_id),
    json::required("degree", &records::WorkspaceGraphNode::degree),
    json::defaulted("status", &records::WorkspaceGraphNode::status));
JSON_COMPILED_ONCE(records::WorkspaceGraphNode);

template <>
inline constexpr auto json::description<records::WorkspaceGraphEdge> = json::record(
    "WorkspaceGraphEdge",
    json::required("source", &records::WorkspaceGraphEdge::source),
    json::required("target", &records::WorkspaceGraphEdge::target),
    json::required("kind", &records::WorkspaceGraphEdge::kind));
JSON_COMPILED_ONCE(records::WorkspaceGraphEdge);

template <>
inline constexpr auto json::description<records::WorkspaceGraph> = json::record(
    "WorkspaceGraph",
    json::required("nodes", &records::WorkspaceGraph::nodes),
    json::required("edges", &records::WorkspaceGraph::edges));
JSON_COMPILED_ONCE(records::WorkspaceGraph);
