#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "records/graph.hpp"

// The force layout of a workspace's graph: links pull to a rest length, every node pushes every
// other away, a weak pull holds the whole near the origin. It runs to rest in one call, or a slice
// of ticks at a time so that its intermediate positions can be drawn, and keeps the nodes that
// were already placed where they were, so a refreshed graph does not jump. In a graph of more
// than a thousand nodes the push between nodes is summed over a quadtree of them: a group of nodes
// far enough from a leaf of the tree pushes its nodes as one body at the group's centre, near ones
// push one by one, so a tick costs n log n and a hundred thousand nodes settle in seconds; in a
// smaller graph every pair pushes.
namespace state::graph_layout {

struct NodeState {
  float x = 0, y = 0, vx = 0, vy = 0;
  bool operator==(const NodeState&) const = default;
};

// One start state per name of `names`, appended to `out`: a name the previous layout placed keeps
// its position and velocity; another starts at rest on a golden-angle spiral by its number (its
// place in `names` plus `start`), so new nodes start spread out, none on top of another.
void seed_positions(const std::vector<std::string>& names, std::size_t start,
                    const std::unordered_map<std::string_view, NodeState>& previous, std::vector<NodeState>& out);

// An edge as the layout takes it: (source id, target id).
using EdgeEnds = std::pair<std::string, std::string>;

// (source place, target place) per edge whose two ends are both in `node_places`, in edge order.
std::vector<std::pair<std::uint32_t, std::uint32_t>> collect_edge_indices(
    const std::vector<EdgeEnds>& edges,
    const std::unordered_map<std::string_view, std::uint32_t>& node_places);
// Id to its previous state, the pairs taken as far as the shorter list goes, a later id replacing
// an earlier one.
std::unordered_map<std::string_view, NodeState> index_previous_positions(const std::vector<std::string>& ids,
                                                                         const std::vector<NodeState>& positions);

struct GraphLayout;
// One flag per id, 1 for the nodes a layout holds still while new ones find their places: only
// when there is a previous layout, new nodes are settling (`settling_new`), and `placed` (the ids
// the previous layout placed) holds the id.
std::vector<std::uint8_t> flag_listed_nodes(const std::vector<std::string>& ids, const GraphLayout* previous,
                                            bool settling_new,
                                            const std::unordered_map<std::string_view, NodeState>& placed);

// Below this alpha a layout is at rest.
inline constexpr float kRestAlpha = 0.001f;

struct GraphLayout {
  std::vector<std::string> ids;  // node index = position here
  std::vector<NodeState> nodes;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> links;
  std::vector<std::uint8_t> pinned;  // 1: does not move while it settles
  float alpha = 1.0f;                // at rest below 0.001

  // The layout of `ids` joined by `edges` (an edge to an id not listed is dropped), starting from
  // `previous` where it placed the same ids.
  static GraphLayout make(std::vector<std::string> ids, const std::vector<EdgeEnds>& edges,
                          const GraphLayout* previous);
  // Ticks until alpha drops below 0.001, then lets every pinned node go.
  void settle();
  // Ticks until at rest (as `settle`) or until `budget` has passed since the call; true once at
  // rest. At least one tick runs while not at rest.
  bool advance(std::chrono::nanoseconds budget);
  bool at_rest() const { return alpha < kRestAlpha; }
  // One tick of the simulation.
  void tick();
  // The same tick with every pair of nodes pushing one by one, which the quadtree stands in for;
  // quadratic in the nodes (for comparison).
  void tick_exact();
};

// How far a group of nodes may be before it pushes as one body: its extent over its distance to
// the leaf it acts on.
inline constexpr float kGroupReach = 0.9f;

}  // namespace state::graph_layout
