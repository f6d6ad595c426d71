#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "records/graph.hpp"
#include "records/pipeline.hpp"
#include "views/page_location.hpp"

// The orders that make the codebase graph and the documents graph lay out one input the same way
// every time: the folder lists, the treemap, the architecture layers and their crossing sweeps,
// the labels, the group members, the import lists and the module writers; and the pull-request
// pages a pipeline batch opens together.
namespace views::order::codebase {

// A folder's sub-folder paths and file paths (full paths), by folder path ("" for the top).
struct FolderLists {
  std::vector<std::string> folders;
  std::vector<std::string> files;
  bool operator==(const FolderLists&) const = default;
};
using FolderIndex = std::unordered_map<std::string, FolderLists>;

// Every list of every folder by file name: the last path component lower-cased, then as written.
void sort_folder_lists(FolderIndex& index);

struct FolderSummary {
  std::string name;   // the folder's path
  std::string label;  // its name; a folded chain of single sub-folders joined by "/"
  std::vector<FolderSummary> children;
  std::vector<std::size_t> files;  // into the file list
  std::uint64_t file_count = 0, lines = 0, written = 0, changed = 0;
  bool operator==(const FolderSummary&) const = default;
};
// The children by label, bytewise (capitals first, a prefix first).
void sort_summary_children(std::vector<FolderSummary>& children);

struct TreemapItem {
  std::string name;
  double weight = 0;  // the lines it holds
  std::size_t item = 0;  // which child it is, as its caller numbers them
  bool operator==(const TreemapItem&) const = default;
};
// Heaviest first, equal weights by name bytewise. A weight that is not a number stands after every
// number (then by name), so that the order stays a strict weak order.
bool treemap_item_before(const TreemapItem& a, const TreemapItem& b);
void sort_treemap_items(std::vector<TreemapItem>& items);

// A node of the architecture graph: a module, or an entry of the focused folder.
struct GraphNode {
  std::string key;
  std::string label;
  std::string group;  // the module path up to its last "/", "" without one
  std::vector<std::size_t> files;
  std::uint64_t lines = 0, written = 0, changed = 0;
};

struct Link {
  std::size_t from = 0;
  std::size_t to = 0;
  std::uint64_t weight = 0;
  bool operator==(const Link&) const = default;
};

// A layer's first order: by group bytewise, then the node with more files first.
void order_layer_nodes(std::vector<std::size_t>& layer, std::span<const GraphNode> nodes);

using Barycenters = std::unordered_map<std::size_t, double>;
// Barycenter ascending (in the total order of doubles); a node the map lacks ends the program.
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
void reduce_crossings(std::vector<std::vector<std::size_t>>& layers, std::span<const GraphNode> nodes,
                      std::span<const Link> links);

// Label places 0..n-1, the higher priority first; equal priorities keep their place, a priority that
// is not a number goes last.
std::vector<std::size_t> order_labels_by_priority(std::span<const double> priorities);

struct Point {
  double x = 0, y = 0;
  bool operator==(const Point&) const = default;
};
// The positions of the nodes of one group, in node order.
std::vector<const Point*> collect_group_positions(std::span<const Point> positions, std::span<const std::string> groups,
                                                  std::string_view group);

using WeightedNode = std::pair<std::size_t, std::uint64_t>;  // (the other end, the link's weight)
// "Imported by": the links into `node`; "Imports": the links out of it; both in link order.
std::vector<WeightedNode> collect_importers(std::span<const Link> links, std::size_t node);
std::vector<WeightedNode> collect_imports(std::span<const Link> links, std::size_t node);
// Heaviest first; equal weights keep their order.
void sort_by_weight_descending(std::vector<WeightedNode>& pairs);

// File (its place in the file list) to the places of the writers that wrote it.
using WriterIndex = std::unordered_map<std::size_t, std::vector<std::size_t>>;
// For each writer place in [first, last), how many files name it (a file once per writer).
std::vector<std::uint64_t> count_files_by_writer(const WriterIndex& index, std::size_t first, std::size_t last);

}  // namespace views::order::codebase

namespace views::order::graph_layout {

// (source place, target place) per edge whose two ends are nodes, in edge order.
std::vector<std::pair<std::size_t, std::size_t>> collect_edge_indices(
    std::span<const records::WorkspaceGraphEdge> edges, const std::unordered_map<std::string, std::size_t>& node_places);
// Id to its previous position, pairs taken as far as the shorter list goes, the later id winning.
std::unordered_map<std::string, codebase::Point> index_previous_positions(std::span<const std::string> ids,
                                                                          std::span<const codebase::Point> positions);

}  // namespace views::order::graph_layout

namespace views::order::pipeline {

// The pages "Open together" opens: each number of the batch once, in order; none without a space.
std::vector<PageLocation> collect_batch_pull_request_pages(const records::IntegrationBatch& batch);
// The button shows for two pages or more.
inline constexpr std::size_t kOpenTogetherMinimum = 2;

}  // namespace views::order::pipeline
