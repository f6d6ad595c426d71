/*
 * Sorts treemap children, architecture layers and labels, with stable sorts so that ties keep
 * their incoming order. For the layers, reduce_crossings drives the rest: it sets a first order,
 * turns it into places from 0 to 1, then alternates between sorting by barycentre and taking new
 * places. Places and neighbour lists are indexed by node, so every index in the layers and links
 * must be below the node count.
 */
#include "views/codebase_graph/codebase_layout/codebase_order.hpp"

#include <algorithm>
#include <unordered_set>

#include "views/model/order/names.hpp"

namespace state::codebase_layout {

bool is_folder_before_by_name(const FolderNode& a, const FolderNode& b) { return a.label < b.label; }

void sort_summary_children(std::vector<FolderNode>& children) { std::ranges::stable_sort(children, is_folder_before_by_name); }

bool treemap_item_before(const TreemapChild& a, const TreemapChild& b) {
  if (a.weight > b.weight) return true;
  if (b.weight > a.weight) return false;
  return a.name < b.name;
}

void sort_treemap_children(std::vector<TreemapChild>& children) { std::ranges::stable_sort(children, treemap_item_before); }

bool is_node_before_by_name(std::size_t a, std::size_t b, std::span<const ArchUnit> nodes) {
  if (nodes[a].group != nodes[b].group) return nodes[a].group < nodes[b].group;
  return nodes[a].files.size() > nodes[b].files.size();
}

// `item` is the position in `indices`, not the file's own index: with indices {7, 2} the second
// child has item 1, and a caller must look up indices[1] to reach file 2.
std::vector<TreemapChild> file_labels(std::span<const std::size_t> indices, const std::vector<FileFacts>& files) {
  std::vector<TreemapChild> out;
  out.reserve(indices.size());
  for (std::size_t k = 0; k < indices.size(); ++k) {
    const std::string_view path = files[indices[k]].path;
    const auto slash = path.rfind('/');
    out.push_back({std::string(slash == std::string_view::npos ? path : path.substr(slash + 1)),
                   static_cast<double>(file_weight(files[indices[k]])), TreemapChildKind::File, k});
  }
  return out;
}

void order_layer_nodes(std::vector<std::size_t>& layer, std::span<const ArchUnit> nodes) {
  std::ranges::stable_sort(layer, [&](std::size_t a, std::size_t b) { return is_node_before_by_name(a, b, nodes); });
}

// A layer's sweep orders its nodes by their barycentres as the layout's node order does by
// positions: one comparison.
bool is_before_by_mapped_rank(std::size_t a, std::size_t b, const Barycenters& barycenters) {
  return state::codebase_layout::is_node_before(a, b, barycenters);
}

void barycentres(std::span<const std::size_t> layer, std::span<const double> places,
                 std::span<const std::vector<std::size_t>> linked, Barycenters& out) {
  out.clear();
  for (std::size_t node : layer) {
    const auto& near = linked[node];
    double sum = 0;
    for (std::size_t other : near) sum += places[other];
    // A node without links would divide 0 by 0 here, so it keeps its own place; one linked to
    // nodes at 0 and 0.5 gets 0.25.
    out[node] = near.empty() ? places[node] : sum / static_cast<double>(near.size());
  }
}

std::vector<double> layer_positions(std::span<const std::vector<std::size_t>> layers, std::size_t node_count) {
  // A node that stands in no layer keeps 0.5. A layer of three gets 0, 0.5 and 1, so layers of
  // different sizes share one scale.
  std::vector<double> out(node_count, 0.5);
  for (const auto& layer : layers) {
    const std::size_t n = layer.size();
    for (std::size_t i = 0; i < n; ++i)
      out[layer[i]] = n == 1 ? 0.5 : static_cast<double>(i) / static_cast<double>(n - 1);
  }
  return out;
}

void reduce_crossings(std::vector<std::vector<std::size_t>>& layers, std::span<const ArchUnit> nodes,
                      std::span<const UnitEdge> links) {
  for (auto& layer : layers) order_layer_nodes(layer, nodes);
  std::vector<std::vector<std::size_t>> neighbours(nodes.size());
  // Entering each link at both ends lets a node be drawn towards the layers on either side. The
  // link's count is not used, so a heavy link pulls no harder than a light one.
  for (const UnitEdge& l : links) {
    neighbours[l.from].push_back(l.to);
    neighbours[l.to].push_back(l.from);
  }
  std::vector<double> places = layer_positions(layers, nodes.size());
  Barycenters centres;
  for (int sweep = 0; sweep < kCrossingSweeps; ++sweep) {
    // All layers of a sweep read the same `places`, so the sequence in which they are sorted does
    // not affect the result.
    for (auto& layer : layers) {
      barycentres(layer, places, neighbours, centres);
      std::ranges::stable_sort(layer, [&](std::size_t a, std::size_t b) { return is_before_by_mapped_rank(a, b, centres); });
    }
    places = layer_positions(layers, nodes.size());
  }
}

bool is_label_before_by_weight(std::size_t a, std::size_t b, std::span<const double> weights) {
  return weights[a] > weights[b];
}

// Priorities {1, 5, 5} give {1, 2, 0}: the result lists label indices, not ranks.
std::vector<std::size_t> order_labels_by_priority(std::span<const double> priorities) {
  std::vector<std::size_t> out(priorities.size());
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = i;
  std::ranges::stable_sort(out, [&](std::size_t a, std::size_t b) { return is_label_before_by_weight(a, b, priorities); });
  return out;
}




}  // namespace state::codebase_layout
