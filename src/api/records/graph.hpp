/*
 * Holds a graph as two flat lists, nodes and edges, with edges pointing to nodes by id. Both kinds
 * start as `Unknown`, which is also what an unlisted word reads as, so a new kind of node or edge
 * does not fail the whole graph. The descriptions map the members to the JSON keys.
 */
#pragma once

// The graph of a workspace's documents, folders, groups, spaces and issues.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/records/enums_common.hpp"
#include "json/describe.hpp"

namespace api::records {

struct WorkspaceGraphNode {
  std::string id;
  GraphNodeKind kind = GraphNodeKind::Unknown;
  std::string label;
  std::string workspace_id;
  // Sent by the host, not counted from `edges`, so it may differ from the number of edges in the
  // answer that touch this node.
  std::uint32_t degree = 0;
  std::optional<std::string> status;
  bool operator==(const WorkspaceGraphNode&) const = default;
};

// Edges are not matched to nodes: an end may name a node the answer does not hold.
struct WorkspaceGraphEdge {
  // To be looked up among the nodes' ids; a lookup has to allow for no match.
  std::string source;
  std::string target;
  GraphEdgeKind kind = GraphEdgeKind::Unknown;
  bool operator==(const WorkspaceGraphEdge&) const = default;
};

struct WorkspaceGraph {
  std::vector<WorkspaceGraphNode> nodes;
  std::vector<WorkspaceGraphEdge> edges;
  bool operator==(const WorkspaceGraph&) const = default;
};

}  // namespace api::records

// `status` is the only defaulted key, so a node without it is still read and has none.
template <>
inline constexpr auto json::description<api::records::WorkspaceGraphNode> = json::record(
    "WorkspaceGraphNode",
    json::required("id", &api::records::WorkspaceGraphNode::id),
    json::required("kind", &api::records::WorkspaceGraphNode::kind),
    json::required("label", &api::records::WorkspaceGraphNode::label),
    json::required("workspaceId", &api::records::WorkspaceGraphNode::workspace_id),
    json::required("degree", &api::records::WorkspaceGraphNode::degree),
    json::defaulted("status", &api::records::WorkspaceGraphNode::status));

template <>
inline constexpr auto json::description<api::records::WorkspaceGraphEdge> = json::record(
    "WorkspaceGraphEdge",
    json::required("source", &api::records::WorkspaceGraphEdge::source),
    json::required("target", &api::records::WorkspaceGraphEdge::target),
    json::required("kind", &api::records::WorkspaceGraphEdge::kind));

template <>
inline constexpr auto json::description<api::records::WorkspaceGraph> = json::record(
    "WorkspaceGraph",
    json::required("nodes", &api::records::WorkspaceGraph::nodes),
    json::required("edges", &api::records::WorkspaceGraph::edges));
