/*
 * Turns a workspace's flat document list into the folder tree the sidebar shows, and counts what
 * lies directly in a folder. The tree is built from parent ids over the order that `order_as_tree`
 * gives. The root folder has no document behind it, so its key is made from the workspace id, and
 * counting turns that key back into the id.
 */
#include "views/sidebar/detail/workspace_folders.hpp"

#include <algorithm>

#include "records/documents.hpp"
#include "views/model/document_tree/document_tree.hpp"

namespace views::sidebar {

namespace {

constexpr std::string_view kRootPrefix = "documents@";

// The folders directly below `parent` (none: the top level), in the tree's order, each with its own.
std::vector<DocumentFolder> folders_below(const std::vector<const records::DocumentEntry*>& ordered,
                                          const std::optional<std::string>& parent) {
  // Each call scans the whole list for one parent's children and recurses into them. This ends
  // only because `ordered` holds no parent cycle.
  std::vector<DocumentFolder> out;
  for (const auto* d : ordered) {
    if (d->parent_id != parent) continue;
    out.push_back({d->id, d->title, true, folders_below(ordered, d->id)});
  }
  return out;
}

}  // namespace

std::string root_folder_key(std::string_view workspace_id) { return std::string(kRootPrefix) + std::string(workspace_id); }

WorkspaceFolderEntry workspace_folder_entry(const WorkspaceDocuments& documents) {
  WorkspaceFolderEntry entry;
  entry.id = documents.first;
  // The tree's order drops documents on a parent cycle, and a folder below a document is in no
  // folder tree; a folder whose parent is not listed stands at the top.
  std::vector<const records::DocumentEntry*> ordered;
  // Ids come first, in tree order, and then the entries are copied, because the loop below may
  // clear a `parent_id` and the input must stay unchanged.
  std::vector<std::string> folder_ids;
  for (const auto& row : records::DocumentEntry::order_as_tree(documents.second))
    if (row.document.kind == records::DocumentKind::Folder) folder_ids.push_back(row.document.id);
  std::vector<records::DocumentEntry> folders;
  for (const auto& id : folder_ids)
    for (const auto& d : documents.second)
      if (d.id == id) {
        folders.push_back(d);
        break;
      }
  for (auto& f : folders) {
    const bool listed = f.parent_id && std::any_of(folders.begin(), folders.end(), [&](const auto& o) { return o.id == *f.parent_id; });
    const bool below_document = f.parent_id && !listed &&
                                std::any_of(documents.second.begin(), documents.second.end(),
                                            [&](const auto& o) { return o.id == *f.parent_id; });
    // A folder below a skipped one still finds its parent in `folders`, but `folders_below` never
    // reaches it from the top, so the whole branch is left out.
    if (below_document) continue;
    if (!listed) f.parent_id.reset();
    // These pointers stay valid because `folders` no longer grows.
    ordered.push_back(&f);
  }
  // The root stands beside the top-level folders, not above them, so its children stay empty.
  entry.folders.push_back({root_folder_key(documents.first), "", false, {}});
  for (auto& f : folders_below(ordered, std::nullopt)) entry.folders.push_back(std::move(f));
  return entry;
}

FolderCounts count_folder_contents(std::span<const WorkspaceDocuments> lists, const DocumentFolder& folder) {
  FolderCounts counts;
  auto count = [&](const records::DocumentEntry& d) {
    if (d.kind == records::DocumentKind::Folder) ++counts.folders;
    else ++counts.documents;
  };
  if (!folder.named) {
    // "documents@w1" becomes "w1". The `min` keeps `substr` from throwing on a key shorter than
    // the prefix.
    const std::string_view workspace = std::string_view(folder.key).substr(std::min(folder.key.size(), kRootPrefix.size()));
    for (const auto& [id, documents] : lists)
      if (id == workspace)
        for (const auto& d : documents)
          if (!d.parent_id) count(d);
    return counts;
  }
  // A named folder's key does not tell its workspace, so every list is searched.
  for (const auto& list : lists)
    for (const auto& d : list.second)
      if (d.parent_id == folder.key) count(d);
  return counts;
}

}  // namespace views::sidebar
