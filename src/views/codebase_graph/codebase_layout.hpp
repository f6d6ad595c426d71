#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "records/codebase.hpp"

// The order of the codebase graph's nodes by their computed position.
namespace state::codebase_layout {

using Positions = std::unordered_map<std::uint64_t, double>;

// a comes before b when b's position is greater; equal positions and NaN give false, so a stable
// sort keeps such nodes in their order. Every node sorted has a position.
bool is_node_before(std::uint64_t a, std::uint64_t b, const Positions& positions);

}  // namespace state::codebase_layout


// The folder tree of a space's source files and the treemap that shows one folder of it: every
// file a tile whose area follows its lines, every sub-folder a framed rectangle with a header.
namespace state::codebase_layout {

struct FolderNode {
  std::string name;  // its own name; "" for the top
  std::string path;  // from the top, "/"-separated; "" for the top
  std::vector<FolderNode> folders;
  std::vector<std::size_t> files;  // into the file list
  double weight = 0;               // the lines below it, each file counting at least 1
  bool operator==(const FolderNode&) const = default;
};

// The weight a file counts with: its lines, at least 1.
double file_weight(const records::CodebaseMapFile& file);
// The tree of the files' folders, sub-folders and files each by name (ignoring case, then as written).
FolderNode build_folder_tree(const std::vector<records::CodebaseMapFile>& files);
// The folder at `path` ("src/http"), or the deepest folder found on the way (the top at least).
const FolderNode& find_folder(const FolderNode& top, std::string_view path);

struct TreemapRect {
  std::optional<std::size_t> file;  // a file tile; none for a folder
  std::string label;
  std::string path;  // the file's or the folder's path
  double x = 0, y = 0, width = 0, height = 0;
  std::uint32_t depth = 0;  // 0 for the folder laid out itself
  bool has_header = false;
  bool operator==(const TreemapRect&) const = default;
};

// Lays `folder` out in the rectangle: the folder itself first (depth 0), then its contents, the
// heaviest first, each row of tiles as close to square as the rest allows. A folder with room for a
// header line keeps 18 pixels at its top for it; every folder keeps 2 pixels of inner margin.
std::vector<TreemapRect> layout_treemap(const FolderNode& folder, const std::vector<records::CodebaseMapFile>& files,
                                        double x, double y, double width, double height);

// For each node, the mean position of the nodes it links to, or its own position without links.
std::vector<double> barycentres(const std::vector<std::size_t>& nodes, const std::vector<double>& positions,
                                const std::vector<std::vector<std::size_t>>& links);

struct FileLabel {
  std::string name;  // the path after its last "/"
  std::uint64_t weight = 1;
  std::size_t index = 0;
  bool operator==(const FileLabel&) const = default;
};
// The labels of the nodes' files, their weights (at least 1) and indices.
std::vector<FileLabel> file_labels(const std::vector<std::size_t>& nodes, const std::vector<records::CodebaseMapFile>& files);

}  // namespace state::codebase_layout
