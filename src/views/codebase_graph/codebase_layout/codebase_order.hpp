#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "views/codebase_graph/codebase_layout/codebase_layout.hpp"
#include "views/codebase_graph/codebase_layout/codebase_model.hpp"

// The orders that make the codebase graph lay out one input the same way every time: the
// treemap, the architecture layers and their crossing sweeps, the labels, the group members, the
// import lists and the module writers.
// The nodes, links and folders they order are the layout's own (codebase_model.hpp).
namespace state::codebase_layout {

// The children by label, bytewise (capitals first, a prefix first).
bool is_folder_before_by_name(const FolderNode& a, const FolderNode& b);
void sort_summary_children(std::vector<FolderNode>& children);

enum class TreemapChildKind : std::uint8_t { Folder, File };

struct TreemapChild {
  std::string name;
  double weight = 0;  // the lines it holds
  TreemapChildKind kind = TreemapChildKind::Folder;
  std::size_t item = 0;  // which sub-folder or file of the folder it is
  bool operator==(const TreemapChild&) const = default;
};
// Heaviest first; weights that are equal or cannot be compared (a NaN) go by name bytewise.
bool treemap_item_before(const TreemapChild& a, const TreemapChild& b);
// The treemap's children for a folder's files, given as indices into `files`: each the part of its
// path after the last "/" (the whole path without one), its weight (at least 1) and its position
// in `indices`, in that order.
std::vector<TreemapChild> file_labels(std::span<const std::size_t> indices, const std::vector<FileFacts>& files);
// A folder's sub-folders and files in the order the treemap lays them out; equal ones keep theirs.
void sort_treemap_children(std::vector<TreemapChild>& children);

// A layer's first order: by group bytewise, then the node with more files first.
bool is_node_before_by_name(std::size_t a, std::size_t b, std::span<const ArchUnit> nodes);
void order_layer_nodes(std::vector<std::size_t>& layer, std::span<const ArchUnit> nodes);

using Barycenters = Positions;
// Barycenter ascending, a NaN never less; a node the map lacks ends the program.
bool is_before_by_mapped_rank(std::size_t a, std::size_t b, const Barycenters& barycenters);

// Each node of `layer` at the mean place of the nodes linked to it, or at its own place when it has no
// links; `out` is cleared first.
void barycentres(std::span<const std::size_t> layer, std::span<const double> places,
                 std::span<const std::vector<std::size_t>> linked, Barycenters& out);

// The place of each node in its layer: i / (n - 1), 0.5 in a layer of one node. Indexed by node.
std::vector<double> layer_positions(std::span<const std::vector<std::size_t>> layers, std::size_t node_count);

inline constexpr int kCrossingSweeps = 6;
// The layers in their first order, then six sweeps: each layer sorted by the mean place of every
// node linked to each of its nodes (its own place without links), places taken anew after each sweep.
void reduce_crossings(std::vector<std::vector<std::size_t>>& layers, std::span<const ArchUnit> nodes,
                      std::span<const UnitEdge> links);

// Label places 0..n-1, the higher priority first; an equal priority or a NaN keeps its place.
bool is_label_before_by_weight(std::size_t a, std::size_t b, std::span<const double> weights);
std::vector<std::size_t> order_labels_by_priority(std::span<const double> priorities);


using WeightedNode = std::pair<std::size_t, std::uint64_t>;  // (the other end, the link's weight)

// File (its place in the file list) to the places of the writers that wrote it.
using WriterIndex = std::unordered_map<std::size_t, std::vector<std::size_t>>;

}  // namespace state::codebase_layout
