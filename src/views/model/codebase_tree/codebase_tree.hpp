#pragma once

#include <compare>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace records {
struct VaultEntry;
}
namespace state::vault {
struct VaultTreeNode;
}

// A space's flat list of file paths as a folder tree, and the tree as the rows a file list shows:
// one row per folder and per file, indented by depth, the contents of open folders after their
// folder's row. Paths use "/" between their parts; the root folder is the empty path.
namespace state::codebase_tree {

struct FolderEntry {
  std::vector<std::string> subfolders;  // folder paths directly inside, in file-name order
  std::vector<std::string> files;       // file paths directly inside, in file-name order
  bool linked = false;                  // already listed in its parent's subfolders
};
// Folder path to its entry; the root (the empty path) is always there.
using FolderMap = std::unordered_map<std::string, FolderEntry>;
using OpenSet = std::unordered_set<std::string>;

struct TreeRow {
  std::string path;  // the full path
  std::string name;  // after the last "/", or the whole path
  std::size_t depth = 0;
  bool is_folder = false;
  bool open = false;  // folders: in the open set
  bool operator==(const TreeRow&) const = default;
};

// By the last path component lower-cased (full Unicode), then as written; folders do not count.
std::strong_ordering compare_by_file_name(std::string_view a, std::string_view b);
// Every folder's sub-folders and files, each list in file-name order (stable).
void sort_folder_lists(FolderMap& map);
FolderMap build_folder_map(const std::vector<std::string>& paths);
// Every folder that holds one of the paths, at any depth: the folders a search opens.
OpenSet ancestor_folders(const std::vector<std::string>& paths);
// Appends the rows of `folder`'s contents at `depth`, open folders followed by their own.
void collect_rows(const FolderMap& map, const OpenSet& open, const std::string& folder, std::size_t depth,
                  std::vector<TreeRow>& rows);

// An entry of an "@" mention menu is a node of the vault tree: its key ("@" + root + "/" + path) is
// what the menu shows and inserts.
using MentionEntry = state::vault::VaultTreeNode;
// One entry of a host's vault tree as the node an "@" key leads to: its key "@" + `root` + "/" +
// the entry's path, its name, and a folder's children mapped the same way, in order. Made where
// the vault's nodes are (views/model/vault), which builds on this module.
MentionEntry mention_entry(std::string_view root, const records::VaultEntry& entry);

}  // namespace state::codebase_tree
