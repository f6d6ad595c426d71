/*
 * Builds a folder tree from a flat list of file paths and fills a rectangle with nested tiles for
 * one folder of it. The tree is sorted and weighed once, bottom up, and the layout then reads
 * those weights, so a tree changed by hand needs its weights computed again. Files are referred to
 * by index, so the tree and the file list must be used together. Small helpers for ordering nodes,
 * averaging linked positions and labelling files sit beside it.
 */
#include "views/codebase_graph/codebase_layout.hpp"

#include <algorithm>
#include <cctype>

#include "core/error.hpp"

namespace state::codebase_layout {

bool is_node_before(std::uint64_t a, std::uint64_t b, const Positions& positions) {
  const auto pa = positions.find(a), pb = positions.find(b);
  // Both iterators are dereferenced next, so a missing node has to stop here.
  if (pa == positions.end() || pb == positions.end()) core::fatal("a layout node has no position");
  return pb->second > pa->second;
}

}  // namespace state::codebase_layout

namespace state::codebase_layout {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  // `tolower` is undefined for negative values other than EOF, and a plain char may be negative
  // for bytes above 127, hence the unsigned cast.
  for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

// The second comparison settles names that differ only in case, so "Makefile" comes before
// "makefile" whatever the input order.
bool name_before(std::string_view a, std::string_view b) {
  const auto la = lower(a), lb = lower(b);
  if (la != lb) return la < lb;
  return a < b;
}

// Returns a view into `path`, which must outlive it. "src/a.cpp" gives "a.cpp"; a path without a
// slash comes back whole.
std::string_view base_name(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Works bottom up: a child's weight is complete before it is added to its parent's. The weight
// restarts at 0, so sorting a tree twice does not count it double.
void sort_tree(FolderNode& node, const std::vector<records::CodebaseMapFile>& files) {
  std::ranges::sort(node.folders, [](const FolderNode& a, const FolderNode& b) { return name_before(a.name, b.name); });
  std::ranges::sort(node.files, [&](std::size_t a, std::size_t b) {
    return name_before(base_name(files[a].path), base_name(files[b].path));
  });
  node.weight = 0;
  for (auto& child : node.folders) {
    sort_tree(child, files);
    node.weight += child.weight;
  }
  for (std::size_t f : node.files) node.weight += file_weight(files[f]);
}

// One entry of a folder being laid out: a sub-folder when `folder` is set, otherwise the file at
// index `file`. The name is a view into the tree or the file list.
struct Item {
  double weight = 0;
  const FolderNode* folder = nullptr;
  std::size_t file = 0;
  std::string_view name;
};

struct Box {
  double x = 0, y = 0, w = 0, h = 0;
};

// The worst aspect ratio of a row of areas laid along a side of length `side`.
double worst_ratio(double sum, double largest, double smallest, double side) {
  // A row with no area counts as the worst possible, which also avoids dividing by zero. For side
  // 6 and two areas of 6, the sum is 12 and the result is max(36*6/144, 144/(36*6)) = 1.5.
  if (sum <= 0 || smallest <= 0) return 1e300;
  const double s2 = side * side, sum2 = sum * sum;
  return std::max(s2 * largest / sum2, sum2 / (s2 * smallest));
}

// Appends the folder's own rectangle, then its contents depth first, so a folder always precedes
// what it holds and is painted under it when the list is drawn in order.
void lay_out(const FolderNode& folder, const std::vector<records::CodebaseMapFile>& files, Box box, std::uint32_t depth,
             std::vector<TreemapRect>& out) {
  TreemapRect self;
  self.label = folder.name;
  self.path = folder.path;
  self.x = box.x;
  self.y = box.y;
  self.width = box.w;
  self.height = box.h;
  self.depth = depth;
  self.has_header = depth > 0 && box.h >= 30 && box.w >= 40;
  out.push_back(self);

  const double header = self.has_header ? 18 : 0;
  // A folder of 100 by 50 below the top keeps 96 by 28 for its contents, starting 2 in and 20
  // down. With less than one pixel either way it stays an empty frame.
  Box inner{box.x + 2, box.y + 2 + header, box.w - 4, box.h - 4 - header};
  if (inner.w < 1 || inner.h < 1) return;

  std::vector<Item> items;
  for (const auto& child : folder.folders)
    if (child.weight > 0) items.push_back({child.weight, &child, 0, child.name});
  for (std::size_t f : folder.files) items.push_back({file_weight(files[f]), nullptr, f, base_name(files[f].path)});
  // Heaviest first; equal weights by name, so one input always gives one picture.
  std::ranges::stable_sort(items, [](const Item& a, const Item& b) {
    if (a.weight != b.weight) return a.weight > b.weight;
    return a.name < b.name;
  });

  double remaining = 0;
  for (const auto& item : items) remaining += item.weight;
  std::size_t i = 0;
  Box rest = inner;
  while (i < items.size() && remaining > 0) {
    // Pixels per unit of weight, taken afresh from what is left, so each row is measured against
    // the space it can really use.
    const double scale = rest.w * rest.h / remaining;
    const bool wide = rest.w >= rest.h;  // the row runs down the shorter side
    const double side = wide ? rest.h : rest.w;
    std::size_t j = i + 1;
    double sum = items[i].weight * scale, largest = sum, smallest = sum;
    double worst = worst_ratio(sum, largest, smallest, side);
    while (j < items.size()) {
      const double a = items[j].weight * scale;
      const double next = worst_ratio(sum + a, std::max(largest, a), std::min(smallest, a), side);
      // The row grows while its worst tile does not get less square. In a 6 by 4 space with areas
      // 6, 6 and 4, the ratio goes 2.67, 1.5, then 4, so the row closes with two tiles, each 3 by
      // 2.
      if (next > worst) break;
      sum += a;
      largest = std::max(largest, a);
      smallest = std::min(smallest, a);
      worst = next;
      ++j;
    }
    const double thickness = side > 0 ? sum / side : 0;
    double along = 0;
    for (std::size_t k = i; k < j; ++k) {
      const double length = thickness > 0 ? items[k].weight * scale / thickness : 0;
      Box cell = wide ? Box{rest.x, rest.y + along, thickness, length} : Box{rest.x + along, rest.y, length, thickness};
      along += length;
      if (items[k].folder) {
        lay_out(*items[k].folder, files, cell, depth + 1, out);
      } else {
        TreemapRect tile;
        tile.file = items[k].file;
        tile.label = std::string(items[k].name);
        tile.path = files[items[k].file].path;
        tile.x = cell.x;
        tile.y = cell.y;
        tile.width = cell.w;
        tile.height = cell.h;
        tile.depth = depth + 1;
        out.push_back(std::move(tile));
      }
      remaining -= items[k].weight;
    }
    // Cuts the finished row off the remaining space; the next row may then run the other way.
    if (wide) {
      rest.x += thickness;
      rest.w -= thickness;
    } else {
      rest.y += thickness;
      rest.h -= thickness;
    }
    i = j;
  }
}

}  // namespace

// The minimum of 1 gives an empty file a visible tile and keeps the weights above zero.
double file_weight(const records::CodebaseMapFile& file) { return std::max<double>(1, static_cast<double>(file.lines)); }

// Walks each path from the top and creates folders as they are first met; the text after the last
// slash is the file's own name and makes no folder.
FolderNode build_folder_tree(const std::vector<records::CodebaseMapFile>& files) {
  FolderNode top;
  for (std::size_t i = 0; i < files.size(); ++i) {
    FolderNode* node = &top;
    std::string_view path = files[i].path;
    std::size_t start = 0;
    for (std::size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/', start)) {
      const std::string_view part = path.substr(start, slash - start);
      start = slash + 1;
      // Empty parts are skipped, so "a//b.c" lands in the same folder as "a/b.c".
      if (part.empty()) continue;
      auto found = std::ranges::find_if(node->folders, [&](const FolderNode& f) { return f.name == part; });
      if (found == node->folders.end()) {
        FolderNode child;
        child.name = std::string(part);
        child.path = node->path.empty() ? child.name : node->path + "/" + child.name;
        node->folders.push_back(std::move(child));
        // Taken after the insertion, because growing the list may move the folders already in it.
        node = &node->folders.back();
      } else {
        node = &*found;
      }
    }
    node->files.push_back(i);
  }
  sort_tree(top, files);
  return top;
}

// Reads paths by the same rule as `build_folder_tree`, ignoring empty parts. The result refers
// into `top` and lives only as long as it does.
const FolderNode& find_folder(const FolderNode& top, std::string_view path) {
  const FolderNode* node = &top;
  std::size_t start = 0;
  while (start < path.size()) {
    auto slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    const std::string_view part = path.substr(start, slash - start);
    start = slash + 1;
    if (part.empty()) continue;
    auto found = std::ranges::find_if(node->folders, [&](const FolderNode& f) { return f.name == part; });
    if (found == node->folders.end()) break;
    node = &*found;
  }
  return *node;
}

std::vector<TreemapRect> layout_treemap(const FolderNode& folder, const std::vector<records::CodebaseMapFile>& files,
                                        double x, double y, double width, double height) {
  std::vector<TreemapRect> out;
  // Negative sizes become 0, so the list still holds the folder's own rectangle.
  lay_out(folder, files, Box{x, y, std::max(0.0, width), std::max(0.0, height)}, 0, out);
  return out;
}

// `nodes` holds indices into both `positions` and `links`; the result follows the order of
// `nodes`. Links to positions 2 and 6 give 4.
std::vector<double> barycentres(const std::vector<std::size_t>& nodes, const std::vector<double>& positions,
                                const std::vector<std::vector<std::size_t>>& links) {
  std::vector<double> out;
  out.reserve(nodes.size());
  for (std::size_t node : nodes) {
    const auto& linked = links[node];
    if (linked.empty()) {
      out.push_back(positions[node]);
      continue;
    }
    double sum = 0;
    for (std::size_t other : linked) sum += positions[other];
    out.push_back(sum / static_cast<double>(linked.size()));
  }
  return out;
}

std::vector<FileLabel> file_labels(const std::vector<std::size_t>& nodes, const std::vector<records::CodebaseMapFile>& files) {
  std::vector<FileLabel> out;
  out.reserve(nodes.size());
  for (std::size_t node : nodes)
    out.push_back({std::string(base_name(files[node].path)), std::max<std::uint64_t>(1, files[node].lines), node});
  return out;
}

}  // namespace state::codebase_layout
