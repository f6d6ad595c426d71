#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "records/codebase.hpp"
#include "views/blocks/code_view.hpp"
#include "ui/geometry.hpp"

// The model of one space's code that the codebase graph draws, and its three layouts: the files
// with their import links and folder tree; the units (a folder with everything below it, or the
// loose files of one folder) that the two graph modes draw instead of single files; the layered
// architecture diagram, the force-placed dependency graph and the squarified treemap. Every
// function here is pure and deterministic: the same model gives the same picture.
namespace state::codebase_layout {

struct FileFacts {
  std::string path;
  std::uint64_t lines = 0;
  bool written = false;
  bool changed = false;
  bool operator==(const FileFacts&) const = default;
};

// Every sum of lines counts a file of 0 lines as 1, so an empty file still gets a tile.
inline std::uint64_t file_weight(const FileFacts& f) { return f.lines > 0 ? f.lines : 1; }

struct TreemapTile;

struct FolderNode {
  std::string path;   // from the root; for a collapsed chain, its deepest folder's
  std::string parent;  // the path of the folder it lies in; empty at the top
  std::string label;  // its name; a collapsed chain's names joined by "/"
  std::vector<FolderNode> children;  // by label, bytewise
  std::vector<std::size_t> files;    // lying directly in it
  std::uint64_t file_count = 0, lines = 0, written = 0, changed = 0;
  bool operator==(const FolderNode&) const = default;

  // Appends this folder's tile in the rectangle and, squarified inside it, the tiles of its
  // subfolders and files, biggest first; a tile too small or too thin is not entered.
  void layout_treemap(double x, double y, double width, double height, std::uint32_t depth,
                      std::optional<std::size_t> parent, const std::vector<FileFacts>& files,
                      std::vector<TreemapTile>& tiles) const;
};

using Link = std::pair<std::uint64_t, std::uint64_t>;

struct CodebaseModel {
  std::vector<FileFacts> files;
  std::vector<Link> links;  // as the host sent them
  FolderNode root;
  std::vector<std::vector<std::size_t>> imports, importers;  // per file, in link order
  std::vector<std::uint64_t> importer_counts;
  std::vector<std::string> file_types;  // per file: the icon path of its type
  // Per file: its type's colour for a light and for a dark theme; none when the table's text does
  // not read as "#rrggbb" (the painter then takes the theme's faint text colour).
  std::vector<std::pair<std::optional<ui::Hsla>, std::optional<ui::Hsla>>> type_colours;
};

// One unit the layouts place: a folder with everything below it, or (`loose`) the files
// lying directly in one folder, beside its subfolders.
struct LayoutUnit {
  std::string id;      // the folder's path; "/*" appended for a loose unit
  std::string path;
  std::string parent;  // the parent folder's path; "." at the top
  std::string label;   // how the unit is called: its folder's label, "." for the root
  std::vector<std::size_t> files;
  std::uint64_t lines = 0, written = 0, changed = 0;  // lines: the files' weights, a file of 0 lines counting 1
  bool loose = false;
  bool operator==(const LayoutUnit&) const = default;
};

// A box of the architecture mode: a module of the root, or a unit of the folder in focus.
struct ArchUnit {
  std::string id, label;
  std::string group;  // where it stands: a module key's parent, or a unit's path below the focus up to its last "/"
  std::vector<std::size_t> files;
  std::uint64_t lines = 0, written = 0, changed = 0;
  bool operator==(const ArchUnit&) const = default;
};

struct UnitEdge {
  std::size_t from = 0, to = 0;
  std::uint64_t count = 0;  // how many file links join the two units
  bool operator==(const UnitEdge&) const = default;
};
// How hard each edge pulls its two units together: sqrt(weight) × 0.012 + 0.02, a quarter of it
// between units of different groups (`group_of_unit` by unit index).
std::vector<double> compute_edge_strengths(const std::vector<UnitEdge>& edges, const std::vector<std::size_t>& group_of_unit);

// File index to the agents (their places in the list handed in) that touched it, first met first.
using FileAgents = std::unordered_map<std::size_t, std::vector<std::size_t>>;

// (unit name, path) pairs, each held once: which paths a unit stands for.
struct PathOwnerHash {
  std::size_t operator()(const std::pair<std::string, std::string>& p) const;
};
using PathOwners = std::unordered_set<std::pair<std::string, std::string>, PathOwnerHash>;

// The tree while it is built: children in creation order, looked up by name.
struct RawFolder {
  std::string path, name;
  std::vector<RawFolder> children;
  std::vector<std::size_t> files;
  std::unordered_map<std::string, std::size_t> by_name;
};
FolderNode finish_folder_node(RawFolder& raw, bool is_root, const std::vector<FileFacts>& files);
FolderNode build_folder_tree(const std::vector<FileFacts>& files);
// The model of a host answer: facts, links, tree, import lists and file types.
CodebaseModel build_model(const records::CodebaseFiles& answer);
// From the root to the folder of `path` (or the deepest one on its way); never empty.
std::vector<const FolderNode*> focus_chain(const FolderNode& root, std::string_view path);
// The folder of `path`, or the deepest one on its way (the root when none matches).
const FolderNode& find_folder(const FolderNode& root, std::string_view path);
std::vector<std::size_t> collect_subtree_files(const FolderNode& node);
// A block to summarise: a folder, and whether it stands for the folder's own files alone.
using Block = std::pair<const FolderNode*, bool>;
// The facts of each block, in order: its files (the own files alone, or the folder's own files
// and then each child's, depth first), their weight and how many are written and changed.
std::vector<LayoutUnit> summarize_blocks(std::vector<Block> blocks, const std::vector<FileFacts>& files);
std::vector<LayoutUnit> choose_units(const FolderNode& node, const std::vector<FileFacts>& files,
                                               std::size_t budget, std::uint64_t min_files);
struct ModuleKey {
  std::string key, parent;
  bool operator==(const ModuleKey&) const = default;
};
}  // namespace state::codebase_layout

namespace views::codebase_graph {

// The graph layout's steps over its units.
// One node per unit of the folder `focus`: a path below the focus loses the focus and its "/" (the
// focus itself becomes empty; another path, or any path without a focus, stays whole), its folder
// is that up to the last "/" (its group); a loose unit reads "{name} (files)".
std::vector<state::codebase_layout::ArchUnit> make_layout_nodes(std::vector<state::codebase_layout::LayoutUnit> units,
                                                                std::string_view focus);
// How a unit's folder is named in the layout: its path, "." for the root (an empty path).
std::string folder_or_dot(std::string_view path);
// Per unit, the ids its files map to, each once, first met first.
std::vector<std::vector<std::size_t>> collect_linked_files(const std::vector<state::codebase_layout::LayoutUnit>& units,
                                                           const state::codebase_layout::FileAgents& links);
// Per node, the writers of its files, the one that wrote most of them first (ties first met first);
// a file the index lacks adds nothing.
std::vector<std::vector<std::size_t>> rank_linked_files(const std::vector<state::codebase_layout::ArchUnit>& nodes,
                                                        const state::codebase_layout::FileAgents& index);
// Per unit, the module key of its first file's path.
std::vector<std::string> module_keys(const std::vector<state::codebase_layout::LayoutUnit>& units,
                                     const std::vector<state::codebase_layout::FileFacts>& files);

}  // namespace views::codebase_graph

namespace state::codebase_layout {
ModuleKey module_key(std::string_view path);
std::vector<ArchUnit> module_units(const std::vector<FileFacts>& files);
std::vector<UnitEdge> unit_edges(const std::vector<std::vector<std::size_t>>& unit_files, const std::vector<Link>& links);
FileAgents map_agent_files(const std::vector<FileFacts>& files, const std::vector<std::vector<std::string>>& touched);

// ---- Architecture: layers by dependency.

struct UnitBox {
  double x = 0, y = 0, width = 176, height = 64;
  std::size_t layer = 0;
  bool operator==(const UnitBox&) const = default;
};
struct LayerBand {
  std::size_t layer = 0;
  double top = 0, height = 0;
  bool operator==(const LayerBand&) const = default;
};
struct LayeredLayout {
  std::vector<UnitBox> boxes;
  std::vector<LayerBand> bands;  // top layer first
  std::vector<std::size_t> layer_of;
  double width = 0, height = 0;
};
LayeredLayout layer_units(const std::vector<ArchUnit>& units, const std::vector<UnitEdge>& edges);

struct ArchitectureLayout {
  std::vector<ArchUnit> units;
  std::vector<UnitEdge> edges;
  LayeredLayout layout;
  std::vector<std::vector<std::size_t>> agents;  // per unit, most files first
  std::vector<PathOwners> path_owners;           // per unit
  std::uint64_t cycle_links = 0;
  double view_x = 0, view_y = 0, view_width = 0, view_height = 0;
};
// The architecture mode's layout of the folder at `focus` ("" for the module units of the root).
ArchitectureLayout build_architecture_layout(const CodebaseModel& model, std::string_view focus,
                                             const FileAgents& agents);

// ---- Dependencies: discs placed by a force simulation.

struct UnitDisc {
  double x = 0, y = 0, radius = 0;
  bool operator==(const UnitDisc&) const = default;
};
struct ModuleCluster {
  std::string key;
  double centre_x = 0, centre_y = 0, radius = 0;
  bool operator==(const ModuleCluster&) const = default;
};
struct DependencyLayout {
  std::vector<LayoutUnit> units;
  std::vector<UnitEdge> edges;
  std::vector<UnitDisc> discs;
  std::vector<std::string> labels;
  std::vector<ModuleCluster> clusters;
  std::vector<std::vector<std::size_t>> agents;
  std::vector<PathOwners> path_owners;  // per unit
  std::vector<std::size_t> representative_files;
  double view_x = 0, view_y = 0, view_width = 1, view_height = 1;
};
inline constexpr std::size_t kForceIterations = 400;
// Each name's index among the distinct names: the first equal entry of `distinct`, or a new entry
// appended to it (borrowing the name) when it has none.
std::vector<std::size_t> intern_names(const std::vector<std::string>& names, std::vector<std::string_view>& distinct);
std::vector<UnitDisc> force_layout(const std::vector<std::string>& module_keys, const std::vector<std::uint64_t>& file_counts,
                                   const std::vector<UnitEdge>& edges, std::size_t iterations);
// The member whose text (exact bytes) most members share, the text met first on a tie; 0 for no members.
std::size_t pick_most_frequent(const std::vector<std::size_t>& members, const std::vector<std::string>& text_of_file);
DependencyLayout build_dependency_layout(const CodebaseModel& model, std::string_view focus, const FileAgents& agents);
// Whether each unit's label is drawn: by priority, highest first, a label whose box would overlap
// one already placed is hidden. With a unit in focus its label is placed first and then those of
// the units flagged in `near` (its neighbours), so that what the focus brings out pushes the
// others aside instead of being drawn over them.
std::vector<bool> visible_labels(const std::vector<UnitDisc>& discs, const std::vector<double>& widths,
                                 const std::vector<double>& priorities, double scale, double label_height,
                                 std::optional<std::size_t> focus = std::nullopt, std::span<const char> near = {});

// The seeded generator the force layout starts from.
struct Mulberry32 {
  std::uint32_t a;
  double next();
};

// ---- Treemap.

struct TreemapTile {
  std::optional<std::size_t> file;
  std::optional<std::size_t> parent;
  std::string path;
  std::string label;
  double x = 0, y = 0, width = 0, height = 0;
  std::uint32_t depth = 0;
  bool titled = false;
  bool operator==(const TreemapTile&) const = default;
};
// Each value times the factor, in order.
std::vector<double> scale_values(const std::vector<double>& values, double factor);
// The squarified placement of `areas` (in their order) in a rectangle: one (x, y, w, h) each.
struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};
std::vector<Rect> squarify(const std::vector<double>& areas, Rect free);
// The deepest tile holding the point (right and bottom edges out), later on equal depth; none
// for a point only on the starting tile.
std::optional<std::size_t> treemap_hit(const std::vector<TreemapTile>& tiles, double px, double py);

}  // namespace state::codebase_layout

namespace views::codebase_graph {

// Per unit, the short name its disc shows: a module alone in its key (unless `within_modules`) by
// the key's last part; else its path within its module without a leading "src/", or its own name
// when its path lies outside the module; a loose unit's name ends in " (files)" ("src (files)" for
// the module's own top files).
std::vector<std::string> label_nodes(const std::vector<state::codebase_layout::LayoutUnit>& units, const std::vector<std::string>& keys,
                                     bool within_modules);
// What the group panel calls each unit of a layout, by the unit's index: in the dependencies mode
// the unit's folder ("." for the repository root), in the architecture mode its path.
std::vector<std::string> collect_node_folders(const std::vector<state::codebase_layout::LayoutUnit>& units);
std::vector<std::string> collect_node_paths(const std::vector<state::codebase_layout::ArchUnit>& units);
// Adds (name, path) for each of the unit's files, in order; a pair held already stays once.
void record_path_owners(const std::string& name, const std::vector<std::size_t>& unit_files,
                        const std::vector<state::codebase_layout::FileFacts>& files,
                        state::codebase_layout::PathOwners& owners);

// For each file index in [first, last): how many agents wrote it.
std::vector<std::uint64_t> count_writers_per_file(const state::codebase_layout::FileAgents& written, std::size_t first,
                                                  std::size_t last);
// Per group, the member that stands for it: `pick_most_frequent` over the per-file texts.
std::vector<std::size_t> pick_dominant_members(const std::vector<std::vector<std::size_t>>& groups,
                                               const std::vector<std::string>& text_of_file);

// The (light, dark) colours of each file-type entry, in its order: a "#rrggbb" text as its colour,
// any other text none, which the painter draws in the theme's fg-faint of the moment it paints.
std::vector<std::pair<std::optional<ui::Hsla>, std::optional<ui::Hsla>>> file_type_colours(
    const std::vector<code_view::FileTypeInfo>& entries);

}  // namespace views::codebase_graph
