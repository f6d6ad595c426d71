#pragma once
// A workspace's document folders as the sidebar keeps them, and the per-workspace values the
// pages and the notice card take from the sidebar: folder rows to show, and flat folder lists.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "views/sidebar/detail/host_lists.hpp"
#include "views/sidebar/detail/icon_images.hpp"

namespace views::sidebar {

// A folder of documents: the workspace's root folder is not named (its label is "Documents");
// every other folder is named and keyed by its document id.
struct DocumentFolder {
  std::string key;
  std::string name;
  bool named = false;
  std::vector<DocumentFolder> children;
  bool operator==(const DocumentFolder&) const = default;
};

// A group of folders, shown as one entry of the workspace's order.
struct DocumentFolderGroup {
  std::string key;
  std::vector<DocumentFolder> folders;
  bool operator==(const DocumentFolderGroup&) const = default;
};

// One workspace's folders: its own tree (the root folder first, then the named folders), its
// groups, and the order the user saved (keys of groups and folders), if any.
struct WorkspaceFolderEntry {
  std::string id;
  std::vector<DocumentFolder> folders;
  std::vector<DocumentFolderGroup> groups;
  std::optional<std::vector<std::string>> order;
  bool operator==(const WorkspaceFolderEntry&) const = default;
};
using WorkspaceFolderPair = std::pair<std::string, WorkspaceFolderEntry>;

// What lies directly inside a folder.
struct FolderCounts {
  std::size_t documents = 0;
  std::size_t folders = 0;
  bool operator==(const FolderCounts&) const = default;
};

struct FolderRow {
  std::string folder_id;
  std::string label;
  std::size_t depth = 0;
  FolderCounts counts;
  bool operator==(const FolderRow&) const = default;
};

struct WorkspaceFolderRows {
  std::string display_name;
  std::vector<FolderRow> rows;
  IconImage icon;
};

struct WorkspaceFolderList {
  std::string workspace_id;
  std::string workspace_name;
  std::vector<DocumentFolder> folders;
  bool operator==(const WorkspaceFolderList&) const = default;
};

// The key of a workspace's root folder: the documents at its top level lie in it.
std::string root_folder_key(std::string_view workspace_id);
// The folders of a workspace's documents: the root folder, then each top-level folder with the
// folders below it, siblings in the tree's order. No groups and no saved order: the host keeps
// neither.
WorkspaceFolderEntry workspace_folder_entry(const WorkspaceDocuments& documents);
// What lies directly inside the folder, among the workspace lists.
FolderCounts count_folder_contents(std::span<const WorkspaceDocuments> lists, const DocumentFolder& folder);

}  // namespace views::sidebar
