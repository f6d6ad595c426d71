/*
 * Builds a folder tree from a flat list of file paths and flattens the part that is open into
 * rows. The map from `build_folder_map` and an open set, such as the one `ancestor_folders` makes
 * for search hits, meet in `collect_rows`. That walk keeps the order it finds, so the lists have
 * to be sorted beforehand, which `build_folder_map` does as its last step.
 */
#include "views/model/codebase_tree/codebase_tree.hpp"

#include <algorithm>

#include "core/unicode_case.hpp"

namespace state::codebase_tree {

namespace {

// The text before the last "/"; the root when there is none or it is the first character.
std::string parent_of(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos || slash == 0) return {};
  return std::string(path.substr(0, slash));
}

std::string_view name_view(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string name_of(std::string_view path) { return std::string(name_view(path)); }

void sort_by_file_name(std::vector<std::string>& list) {
  std::ranges::stable_sort(list, [](const std::string& a, const std::string& b) { return compare_by_file_name(a, b) < 0; });
}

}  // namespace

std::strong_ordering compare_by_file_name(std::string_view a, std::string_view b) {
  const std::string_view na = name_view(a), nb = name_view(b);
  // Names that differ only in case fall through to the bytes as written, so "README" comes before
  // "readme".
  if (const auto c = core::to_lower_unicode(na) <=> core::to_lower_unicode(nb); c != 0) return c;
  return na <=> nb;
}

void sort_folder_lists(FolderMap& map) {
  for (auto& [path, entry] : map) {
    sort_by_file_name(entry.subfolders);
    sort_by_file_name(entry.files);
  }
}

FolderMap build_folder_map(const std::vector<std::string>& paths) {
  FolderMap map;
  map.try_emplace("");
  for (const auto& path : paths) {
    std::string folder = parent_of(path);
    map[folder].files.push_back(path);
    // Up from the parent, each folder is listed in its own parent once.
    while (!folder.empty()) {
      auto& entry = map[folder];
      // A linked folder had its whole chain linked in the same climb, so the rest can be skipped.
      // For "a/b/c.txt", "a/b" goes into "a" and "a" into the root; a later "a/b/d.txt" stops at
      // "a/b".
      if (entry.linked) break;
      entry.linked = true;
      std::string up = parent_of(folder);
      map[up].subfolders.push_back(folder);
      folder = std::move(up);
    }
  }
  sort_folder_lists(map);
  return map;
}

OpenSet ancestor_folders(const std::vector<std::string>& paths) {
  OpenSet open;
  for (const auto& path : paths) {
    std::string_view rest = path;
    for (auto slash = rest.rfind('/'); slash != std::string_view::npos; slash = rest.rfind('/')) {
      rest = rest.substr(0, slash);
      // A folder already in the set brought its ancestors with it.
      if (!open.emplace(rest).second) break;
    }
  }
  return open;
}

void collect_rows(const FolderMap& map, const OpenSet& open, const std::string& folder, std::size_t depth,
                  std::vector<TreeRow>& rows) {
  const auto it = map.find(folder);
  // A folder the map does not know adds no rows.
  if (it == map.end()) return;
  for (const auto& sub : it->second.subfolders) {
    const bool is_open = open.contains(sub);
    rows.push_back({sub, name_of(sub), depth, true, is_open});
    if (is_open) collect_rows(map, open, sub, depth + 1, rows);
  }
  for (const auto& file : it->second.files) rows.push_back({file, name_of(file), depth, false, false});
}

}  // namespace state::codebase_tree
