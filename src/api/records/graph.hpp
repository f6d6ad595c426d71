#pragma once

// The graph of a workspace's documents, folders, groups, spaces and issues.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/records/enums_common.hpp"

namespace api::records {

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
  GraphEdgeKind kind = GraphEdgeKind::Unknown;
  bool operator==(const WorkspaceGraphEdge&) const = default;
};

struct WorkspaceGraph {
  std::vector<WorkspaceGraphNode> nodes;
  std::vector<WorkspaceGraphEdge> edges;
  bool operator==(const WorkspaceGraph&) const = default;
};

}  // namespace api::records
