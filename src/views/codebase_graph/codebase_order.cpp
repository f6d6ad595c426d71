/*
 * Puts folder lists, treemap items, layers and labels into a repeatable order, and picks out the
 * links, positions and writer counts that belong to one node, group or range. Sorting happens in
 * place and is stable, so ties keep the order the caller supplied. The layer functions feed one
 * another inside reduce_crossings, while the collectors only read their inputs and keep the
 * input's order. Two further groups of helpers turn graph edges and earlier positions into
 * index-based lookups and list a batch's pull request pages.
 */
#include "views/codebase_graph/codebase_order.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "views/model/text/text_utils.hpp"
#include "views/model/order/names.hpp"

namespace views::order::codebase {

namespace {

// Turns the three-way result into the strict "less" that a sort needs; names that compare as 0 are
// ties.
bool by_file_name(const std::string& a, const std::string& b) {
  return state::text_utils::compare_by_file_name(a, b) < 0;
}

// Larger first, every NaN after every number.
bool greater_nan_last(double a, double b) {
  // Testing `a` first makes two NaNs a tie. With a plain a > b a NaN would tie with every number,
  // although those numbers differ among themselves, and the sort would lose the consistent
  // ordering it requires.
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a > b;
}

}  // namespace

void sort_folder_lists(FolderIndex& index) {
  for (auto& [path, lists] : index) {
    std::ranges::stable_sort(lists.folders, by_file_name);
    std::ranges::stable_sort(lists.files, by_file_name);
  }
}

void sort_summary_children(std::vector<FolderSummary>& children) {
  std::ranges::stable_sort(children, [](const FolderSummary& a, const FolderSummary& b) { return a.label < b.label; });
}

// The weights are tested in both directions, so only a real tie, two NaNs included, reaches the
// name: weight 5 "b" goes before weight 3 "a", but at equal weights "a" goes first.
bool treemap_item_before(const TreemapItem& a, const TreemapItem& b) {
  if (greater_nan_last(a.weight, b.weight)) return true;
  if (greater_nan_last(b.weight, a.weight)) return false;
  return a.name < b.name;
}

void sort_treemap_items(std::vector<TreemapItem>& items) { std::ranges::stable_sort(items, treemap_item_before); }

void order_layer_nodes(std::vector<std::size_t>& layer, std::span<const GraphNode> nodes) {
  std::ranges::stable_sort(layer, [&](std::size_t a, std::size_t b) {
    if (nodes[a].group != nodes[b].group) return nodes[a].group < nodes[b].group;
    return nodes[a].files.size() > nodes[b].files.size();
  });
}

bool is_before_by_mapped_rank(std::size_t a, std::size_t b, const Barycenters& barycenters) {
  const auto ia = barycenters.find(a);
  const auto ib = barycenters.find(b);
  // Both iterators are dereferenced on the next line, so missing_key must not return. The map has
  // to hold an entry for each node being sorted.
  if (ia == barycenters.end() || ib == barycenters.end()) missing_key();
  return total_order_less(ia->second, ib->second);
}

// `out` holds this layer's nodes alone after the call, so it must be refilled before another layer
// is sorted with it.
void barycentres(std::span<const std::size_t> layer, std::span<const double> places,
                 std::span<const std::vector<std::size_t>> linked, Barycenters& out) {
  out.clear();
  for (std::size_t node : layer) {
    const auto& near = linked[node];
    double sum = 0;
    for (std::size_t other : near) sum += places[other];
    out[node] = near.empty() ? places[node] : sum / static_cast<double>(near.size());
  }
}

// Places are relative to the layer's size: the second of three nodes is at 0.5, the second of five
// at 0.25. The case of one node avoids dividing by n - 1 = 0.
std::vector<double> layer_positions(std::span<const std::vector<std::size_t>> layers, std::size_t node_count) {
  std::vector<double> out(node_count, 0.5);
  for (const auto& layer : layers) {
    const std::size_t n = layer.size();
    for (std::size_t i = 0; i < n; ++i)
      out[layer[i]] = n == 1 ? 0.5 : static_cast<double>(i) / static_cast<double>(n - 1);
  }
  return out;
}

void reduce_crossings(std::vector<std::vector<std::size_t>>& layers, std::span<const GraphNode> nodes,
                      std::span<const Link> links) {
  for (auto& layer : layers) order_layer_nodes(layer, nodes);
  std::vector<std::vector<std::size_t>> neighbours(nodes.size());
  // Neighbours are collected once, since sweeps change only the order within layers. Two links
  // between the same nodes count twice in the mean, whereas a link's weight has no effect.
  for (const Link& l : links) {
    neighbours[l.from].push_back(l.to);
    neighbours[l.to].push_back(l.from);
  }
  std::vector<double> places = layer_positions(layers, nodes.size());
  Barycenters centres;
  for (int sweep = 0; sweep < kCrossingSweeps; ++sweep) {
    for (auto& layer : layers) {
      barycentres(layer, places, neighbours, centres);
      std::ranges::stable_sort(layer, [&](std::size_t a, std::size_t b) { return is_before_by_mapped_rank(a, b, centres); });
    }
    // New places are taken only after the last layer is sorted, so each sweep works from the
    // finished order of the one before.
    places = layer_positions(layers, nodes.size());
  }
}

std::vector<std::size_t> order_labels_by_priority(std::span<const double> priorities) {
  std::vector<std::size_t> out(priorities.size());
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = i;
  std::ranges::stable_sort(out, [&](std::size_t a, std::size_t b) { return greater_nan_last(priorities[a], priorities[b]); });
  return out;
}

// The pointers refer into `positions` and stay valid only as long as the caller's storage does. If
// the two lists differ in length, the surplus entries are ignored.
std::vector<const Point*> collect_group_positions(std::span<const Point> positions, std::span<const std::string> groups,
                                                  std::string_view group) {
  std::vector<const Point*> out;
  const std::size_t n = std::min(positions.size(), groups.size());
  for (std::size_t i = 0; i < n; ++i)
    if (groups[i] == group) out.push_back(&positions[i]);
  return out;
}

// Links 1→3 with weight 2 and 2→3 with weight 5 give (1, 2), (2, 5) for node 3. Repeated links are
// not merged, and a link from a node to itself appears here and in collect_imports.
std::vector<WeightedNode> collect_importers(std::span<const Link> links, std::size_t node) {
  std::vector<WeightedNode> out;
  for (const Link& l : links)
    if (l.to == node) out.emplace_back(l.from, l.weight);
  return out;
}

std::vector<WeightedNode> collect_imports(std::span<const Link> links, std::size_t node) {
  std::vector<WeightedNode> out;
  for (const Link& l : links)
    if (l.from == node) out.emplace_back(l.to, l.weight);
  return out;
}

void sort_by_weight_descending(std::vector<WeightedNode>& pairs) {
  std::ranges::stable_sort(pairs, [](const WeightedNode& a, const WeightedNode& b) { return a.second > b.second; });
}

std::vector<std::uint64_t> count_files_by_writer(const WriterIndex& index, std::size_t first, std::size_t last) {
  // The subtraction is unsigned, so a range with `last` at or below `first` is turned into an
  // empty result instead of wrapping round to a huge size.
  std::vector<std::uint64_t> out(last > first ? last - first : 0, 0);
  std::unordered_set<std::size_t> seen;
  for (const auto& [file, writers] : index) {
    // `seen` starts afresh for each file, so a writer listed twice for one file counts once. With
    // first 2 and last 4, writers {2, 2, 3} add one to out[0] and one to out[1]. The map's
    // iteration order does not matter to the sums.
    seen.clear();
    for (std::size_t w : writers)
      if (w >= first && w < last && seen.insert(w).second) ++out[w - first];
  }
  return out;
}


}  // namespace views::order::codebase

namespace views::order::graph_layout {

std::vector<std::pair<std::size_t, std::size_t>> collect_edge_indices(
    std::span<const records::WorkspaceGraphEdge> edges, const std::unordered_map<std::string, std::size_t>& node_places) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  for (const auto& e : edges) {
    const auto s = node_places.find(e.source);
    const auto t = node_places.find(e.target);
    // An edge with an end that has no place is dropped, so the result can be shorter than `edges`
    // and its positions need not match theirs.
    if (s != node_places.end() && t != node_places.end()) out.emplace_back(s->second, t->second);
  }
  return out;
}

std::unordered_map<std::string, codebase::Point> index_previous_positions(std::span<const std::string> ids,
                                                                          std::span<const codebase::Point> positions) {
  std::unordered_map<std::string, codebase::Point> out;
  const std::size_t n = std::min(ids.size(), positions.size());
  // When an id occurs twice, its later position replaces the earlier one.
  for (std::size_t i = 0; i < n; ++i) out.insert_or_assign(ids[i], positions[i]);
  return out;
}

}  // namespace views::order::graph_layout

namespace views::order::pipeline {

std::vector<PageLocation> collect_batch_pull_request_pages(const records::IntegrationBatch& batch) {
  if (batch.space_id.empty()) return {};
  return PageLocation::pull_request_pages(batch.space_id, batch.pr_numbers);
}

}  // namespace views::order::pipeline
