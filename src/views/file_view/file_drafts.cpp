#include "views/file_view/file_drafts.hpp"

#include "views/common/drafts.hpp"

namespace views::order {

namespace {
// A pane's unsaved file text counts among the app's unconfirmed texts: the window asks before it
// closes while any is there.
void mark_unsaved(ui::App& app, std::string_view pane_id, bool unsaved) {
  drafts::Drafts::set_typing(app, "file:" + std::string(pane_id), unsaved);
}
}  // namespace

FileDrafts* FileDrafts::existing(ui::App& app) { return app.has_global<FileDrafts>() ? &app.global<FileDrafts>() : nullptr; }

void FileDrafts::put_draft(ui::App& app, std::string_view pane_id, std::optional<FileDraft> draft) {
  const bool dirty = draft && draft->dirty;
  app.update_global<FileDrafts>([&](FileDrafts& store, ui::App&) {
    if (draft) {
      store.drafts_.insert_or_assign(std::string(pane_id), std::move(*draft));
    } else if (auto it = store.drafts_.find(pane_id); it != store.drafts_.end()) {
      store.drafts_.erase(it);
    }
  });
  mark_unsaved(app, pane_id, dirty);
}

std::optional<FileDraft> FileDrafts::find_draft(ui::App& app, std::string_view pane_id, std::string_view path) {
  FileDrafts* store = existing(app);
  if (!store) return std::nullopt;
  auto it = store->drafts_.find(pane_id);
  if (it == store->drafts_.end() || it->second.path != path) return std::nullopt;
  return it->second;
}

const FileDraft* FileDrafts::draft_entry(ui::App& app, std::string_view pane_id, std::string_view path) {
  FileDrafts* store = existing(app);
  if (!store) return nullptr;
  auto it = store->drafts_.find(pane_id);
  if (it == store->drafts_.end() || it->second.path != path) return nullptr;
  return &it->second;
}

void FileDrafts::set_dirty(ui::App& app, std::string_view pane_id, bool dirty) {
  FileDrafts* store = existing(app);
  if (!store) return;
  auto it = store->drafts_.find(pane_id);
  if (it == store->drafts_.end() || it->second.dirty == dirty) return;
  app.update_global<FileDrafts>([&](FileDrafts& s, ui::App&) { s.drafts_.find(pane_id)->second.dirty = dirty; });
  mark_unsaved(app, pane_id, dirty);
}

bool FileDrafts::is_dirty(ui::App& app, std::string_view pane_id) {
  FileDrafts* store = existing(app);
  if (!store) return false;
  auto it = store->drafts_.find(pane_id);
  return it != store->drafts_.end() && it->second.dirty;
}

bool FileDrafts::any_dirty(ui::App& app, std::span<const std::string> pane_ids) {
  for (const auto& id : pane_ids)
    if (is_dirty(app, id)) return true;
  return false;
}

bool FileDrafts::any_pane_dirty(ui::App& app, std::span<const records::PaneSummary> panes) {
  for (const auto& pane : panes)
    if (is_dirty(app, pane.id)) return true;
  return false;
}

void FileDrafts::clear_pane(ui::App& app, std::string_view pane_id) {
  FileDrafts* store = existing(app);
  if (!store || !store->drafts_.contains(pane_id)) return;
  app.update_global<FileDrafts>([&](FileDrafts& s, ui::App&) { s.drafts_.erase(s.drafts_.find(pane_id)); });
  mark_unsaved(app, pane_id, false);
}

void FileDrafts::clear_panes(ui::App& app, std::span<const std::string> pane_ids) {
  FileDrafts* store = existing(app);
  if (!store) return;
  bool any = false;
  for (const auto& id : pane_ids) any = any || store->drafts_.contains(id);
  if (!any) return;
  app.update_global<FileDrafts>([&](FileDrafts& s, ui::App&) {
    for (const auto& id : pane_ids)
      if (auto it = s.drafts_.find(id); it != s.drafts_.end()) s.drafts_.erase(it);
  });
  for (const auto& id : pane_ids) mark_unsaved(app, id, false);
}

void FileDrafts::mark_pane(ui::App& app, std::string_view pane_id) {
  app.update_global<FileDrafts>([&](FileDrafts& s, ui::App&) { s.marked_panes_.insert(std::string(pane_id)); });
}

bool FileDrafts::take_pane_mark(ui::App& app, std::string_view pane_id) {
  FileDrafts* store = existing(app);
  if (!store) return false;
  auto it = store->marked_panes_.find(pane_id);
  if (it == store->marked_panes_.end()) return false;
  app.update_global<FileDrafts>([&](FileDrafts& s, ui::App&) { s.marked_panes_.erase(s.marked_panes_.find(pane_id)); });
  return true;
}

}  // namespace views::order
