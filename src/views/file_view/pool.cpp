/*
 * Hands out file views from a map kept as an app global, one per pane, path and theme. A miss
 * erases the pane's other views before it makes and stores the new one, which gets no root folder.
 */
#include "views/file_view/pool.hpp"

#include <map>

#include "theme/theme.hpp"
#include "views/host_session.hpp"

namespace views::file_view {

namespace {

struct FileViewPool {
  std::map<std::string, ui::View<FileView>> views;
};

}  // namespace

ui::View<FileView> pooled_file_view(const std::string& pane_id, const records::PaneFileRef& file, ui::App& app) {
  const bool dark = theme::get_or_build_current(app)->is_dark;
  const std::string key = pane_id + ":" + file.path + ":" + (dark ? "dark" : "light");
  auto& pool = app.global<FileViewPool>();
  if (auto it = pool.views.find(key); it != pool.views.end()) return it->second;
  // A pane shows one file at a time: its views of other files or themes go.
  std::erase_if(pool.views, [&](const auto& entry) { return entry.first.starts_with(pane_id + ":"); });
  const auto& session = host_session(app);
  const bool local = session.host.id == "local";
  auto view = app.new_view<FileView>([&](ui::Context<FileView>& cx) {
    return FileView(session.api, pane_id, file, dark, std::nullopt, local, cx);
  });
  // The handle is copied into the map, so the pool and the caller both hold the view.
  pool.views.emplace(key, view);
  return view;
}

}  // namespace views::file_view
