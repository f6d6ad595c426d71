// The workbench's file views: one per file pane of the shown tab, told which folder the space is,
// whether the tab is a preview tab and which agent writes the file.

#include "theme/theme.hpp"
#include "views/workbench/detail/file_panes.hpp"
#include "views/workbench/workbench.hpp"

namespace views::workbench {

using views::file_view::FileView;

namespace {

std::optional<std::string> space_root(const records::SpaceSummary& space) {
  if (space.path.empty()) return std::nullopt;
  return space.path;
}

}  // namespace

ui::View<FileView> Workbench::file_view_for(const records::TabSummary& tab, const records::PaneSummary& pane,
                                            ui::Window& window, WorkbenchContext& cx) {
  bool made = false;
  // A new view hears of its tab and its writer before it is first drawn.
  auto& entry = file_views_.view_for(
      pane.id, *pane.file, space_root(space_), cx.app(),
      [&](FileView& v, ui::Context<FileView>& vcx) {
        v.set_preview_tab(tab.preview, vcx);
        v.set_writer(file_writer_for(conversations_, pane.file->path), vcx);
      },
      &made);
  if (!made) return entry.view;
  // "Keep open" pins the tab that holds the pane when the click lands.
  entry.subscription = cx.template subscribe<file_view::KeepOpen>(
      entry.view, [pane_id = pane.id, wh = window.handle()](Workbench&, ui::View<FileView>&, const file_view::KeepOpen&,
                                                             WorkbenchContext& c) {
        c.app().defer([weak = c.weak_view(), pane_id, wh](ui::App& app) {
          (void)app.update_window(wh, [&](ui::Window& w, ui::App& a) {
            (void)weak.update_in(a, w, [&](Workbench& wb, WorkbenchContext& wc) {
              for (const auto& t : wb.tabs_)
                if (t.preview && find_pane(t, pane_id)) {
                  wb.pin_tab(t, w, wc);
                  return;
                }
            });
          });
        });
      });
  return entry.view;
}

void Workbench::sync_file_views(const records::TabSummary* tab, WorkbenchContext& cx) {
  const bool dark = theme::get_or_build_current(cx.app())->is_dark;
  file_views_.keep_only(file_view_keys(tab, dark));
  FileSync now{shown_file_paths(tab), tab && tab->preview, {}, space_root(space_)};
  now.writers = file_writer_signature(conversations_, now.paths);
  if (file_sync_ && file_sync_->paths == now.paths && file_sync_->preview == now.preview &&
      file_sync_->writers == now.writers && file_sync_->root == now.root)
    return;
  file_sync_ = std::move(now);
  cx.defer([](Workbench& wb, WorkbenchContext& c) {
    for (const auto& [key, entry] : wb.file_views_.entries()) {
      auto writer = file_writer_for(wb.conversations_, c.app().read(entry.view).file().path);
      const bool preview = wb.file_sync_ && wb.file_sync_->preview;
      entry.view.update(c.app(), [&](FileView& v, ui::Context<FileView>& vcx) {
        v.set_root(space_root(wb.space_), vcx);
        v.set_preview_tab(preview, vcx);
        v.set_writer(std::move(writer), vcx);
      });
    }
  });
}

}  // namespace views::workbench
