/*
 * Finds or makes the view of a pane's file under a key of pane, path and theme. A miss first drops
 * the pane's other entries, so a pane holds one entry at most after it. The returned reference
 * points into a std::map and stays valid until its own entry is erased, by a later miss for the
 * same pane or by keep_only.
 */
#include "views/file_view/file_view_pool.hpp"

#include <algorithm>

#include "theme/theme.hpp"
#include "views/host_session.hpp"

namespace views::file_view {

std::string file_view_key(const std::string& pane_id, const std::string& path, bool dark) {
  return pane_id + ":" + path + ":" + (dark ? "dark" : "light");
}

FileViewCache::Entry& FileViewCache::view_for(const std::string& pane_id, const records::PaneFileRef& file,
                                              std::optional<std::string> root, ui::App& app, const Init& init,
                                              bool* made) {
  const bool dark = theme::get_or_build_current(app)->is_dark;
  const std::string key = file_view_key(pane_id, file.path, dark);
  if (made) *made = false;
  // A hit returns before root and init are looked at, so neither changes an existing view.
  if (auto it = entries_.find(key); it != entries_.end()) return it->second;
  // A pane shows one file at a time: its views of other files or themes go.
  std::erase_if(entries_, [&](const auto& entry) { return entry.first.starts_with(pane_id + ":"); });
  const auto& session = host_session(app);
  const bool local = session.host.id == "local";
  auto view = app.new_view<FileView>([&](ui::Context<FileView>& cx) {
    FileView made_view(session.api, pane_id, file, dark, std::move(root), local, cx);
    if (init) init(made_view, cx);
    return made_view;
  });
  if (made) *made = true;
  return entries_.emplace(key, Entry{view, {}}).first->second;
}

void FileViewCache::keep_only(const std::vector<std::string>& keys) {
  // An empty list clears the cache.
  std::erase_if(entries_, [&](const auto& entry) { return std::ranges::find(keys, entry.first) == keys.end(); });
}

}  // namespace views::file_view
