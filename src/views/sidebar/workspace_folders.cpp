// The sidebar's per-workspace document folders, as the pages and the notice card take them.
#include "views/sidebar/sidebar.hpp"

namespace views::sidebar {

namespace {

// The folder and everything below it, a folder before its children.
void push_tree_depth_first(const DocumentFolder& folder, std::vector<DocumentFolder>& out) {
  // Each push copies the folder together with its `children`, so a descendant ends up both inside
  // its ancestors' copies and as an entry of its own: a tree a > (b > c, d) gives a, b, c, d.
  out.push_back(folder);
  for (const auto& child : folder.children) push_tree_depth_first(child, out);
}

}  // namespace

// One pair per listed workspace, in the order of `documents()`; unless `all_workspaces_` is set,
// other workspaces than the current one are skipped, so the result is empty when that one has no
// list.
std::vector<WorkspaceFolderPair> Sidebar::workspace_folder_entries() const {
  std::vector<WorkspaceFolderPair> out;
  for (const auto& list : documents()) {
    if (!all_workspaces_ && list.first != current_workspace_) continue;
    out.emplace_back(list.first, workspace_folder_entry(list));
  }
  return out;
}

void Sidebar::make_folder_row(const DocumentFolder& folder, std::size_t depth, std::vector<FolderRow>& rows) const {
  // The count is taken over the sidebar's own `documents()`, not over the pairs a caller passed
  // in.
  rows.push_back({folder.key, folder.named ? folder.name : std::string("Documents"), depth,
                  count_folder_contents(documents(), folder)});
}

std::vector<WorkspaceFolderRows> Sidebar::build_workspace_folder_rows(std::span<const WorkspaceFolderPair> pairs,
                                                                      const std::map<std::string, std::string>& names) const {
  std::vector<WorkspaceFolderRows> out;
  out.reserve(pairs.size());
  for (const auto& [id, entry] : pairs) {
    WorkspaceFolderRows result;
    const auto name = names.find(id);
    result.display_name = name != names.end() ? name->second : id;
    // The lambda takes itself as `self` to recurse, which also needs the spelled-out `void` return
    // type.
    auto push_tree = [&](auto& self, const DocumentFolder& folder, std::size_t depth) -> void {
      make_folder_row(folder, depth, result.rows);
      for (const auto& child : folder.children) self(self, child, depth + 1);
    };
    // The unnamed folder comes first whatever the order says, as a single row without its
    // children.
    const auto root = std::find_if(entry.folders.begin(), entry.folders.end(), [](const auto& f) { return !f.named; });
    if (root != entry.folders.end()) make_folder_row(*root, 0, result.rows);
    std::vector<std::string> keys;
    if (entry.order) {
      // A stored order is used alone: with folders a and b and the order [b], a gets no row.
      keys = *entry.order;
    } else {
      for (const auto& group : entry.groups) keys.push_back(group.key);
      for (const auto& folder : entry.folders)
        if (folder.named) keys.push_back(folder.key);
    }
    for (const auto& key : keys) {
      // Groups are looked up before folders, so a group wins a shared key. It gets no row itself;
      // its trees start at depth 0. A key that matches neither is passed over.
      const auto group = std::find_if(entry.groups.begin(), entry.groups.end(), [&](const auto& g) { return g.key == key; });
      if (group != entry.groups.end()) {
        for (const auto& tree : group->folders) push_tree(push_tree, tree, 0);
        continue;
      }
      const auto folder = std::find_if(entry.folders.begin(), entry.folders.end(),
                                       [&](const auto& f) { return f.named && f.key == key; });
      if (folder != entry.folders.end()) push_tree(push_tree, *folder, 0);
    }
    result.icon = find_workspace_icon_image(id);
    out.push_back(std::move(result));
  }
  return out;
}

std::vector<WorkspaceFolderList> Sidebar::collect_workspace_folders(std::span<const WorkspaceFolderPair> pairs,
                                                                    std::span<const records::WorkspaceSummary> workspaces) const {
  std::vector<WorkspaceFolderList> out;
  out.reserve(pairs.size());
  for (const auto& [id, entry] : pairs) {
    WorkspaceFolderList list;
    list.workspace_id = id;
    // The stored order plays no part here: group trees come first, then the entry's own folders,
    // the unnamed one included.
    for (const auto& group : entry.groups)
      for (const auto& tree : group.folders) push_tree_depth_first(tree, list.folders);
    for (const auto& tree : entry.folders) push_tree_depth_first(tree, list.folders);
    const auto named = std::find_if(workspaces.begin(), workspaces.end(), [&](const auto& w) { return w.id == id; });
    // Without a matching summary the name keeps its initial value, where the rows above fall back
    // to the id.
    if (named != workspaces.end()) list.workspace_name = named->name;
    out.push_back(std::move(list));
  }
  return out;
}

}  // namespace views::sidebar
