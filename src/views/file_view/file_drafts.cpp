/*
 * Keeps one open edit per pane in an app global and writes the unsaved ones to the app's kept
 * drafts. Storing, clearing or flipping the dirty flag of a draft ends in mark_unsaved, which also
 * drops the kept copy once the text is no longer unsaved. After an editor change set_dirty has to
 * run before edited, because edited ignores a clean pane; edited then schedules keep_now, which
 * writes the text. kept_text reads back the fields keep_now wrote, so the two must agree on key
 * and field names.
 */
#include "views/file_view/file_drafts.hpp"

#include <charconv>
#include <chrono>
#include <system_error>

#include <fmt/format.h>

#include "views/drafts.hpp"

namespace state::file_drafts {

namespace {
std::string draft_key(std::string_view pane_id) { return "file:" + std::string(pane_id); }

// A pane's unsaved file text counts among the app's unconfirmed texts: the window asks before it
// closes while any is there.
void mark_unsaved(ui::App& app, std::string_view pane_id, bool unsaved) {
  views::drafts::Drafts::set_typing(app, draft_key(pane_id), unsaved);
  // Saved, reverted or dropped: the kept copy goes.
  if (!unsaved) views::drafts::Drafts::confirm(app, draft_key(pane_id));
}

constexpr auto kKeepDelay = std::chrono::milliseconds(400);
}  // namespace

FileDrafts* FileDrafts::existing(ui::App& app) { return app.has_global<FileDrafts>() ? &app.global<FileDrafts>() : nullptr; }

void FileDrafts::put_draft(ui::App& app, std::string_view pane_id, std::optional<FileDraft> draft) {
  // Read before the draft is moved into the store. Storing a clean draft, or none, also drops the
  // pane's kept copy through mark_unsaved.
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
  // A pane holds one draft whatever file it shows, so a draft for another path counts as none.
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
  // The editor's observer calls this at each change, so an unchanged flag ends here. Typing two
  // letters into a clean file gets past once; undoing both gets past again with false, and the
  // kept copy goes.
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
  // Spares the store update when no listed pane has a draft. Once one has, mark_unsaved runs for
  // all the ids, with a draft or without.
  for (const auto& id : pane_ids) any = any || store->drafts_.contains(id);
  if (!any) return;
  app.update_global<FileDrafts>([&](FileDrafts& s, ui::App&) {
    for (const auto& id : pane_ids)
      if (auto it = s.drafts_.find(id); it != s.drafts_.end()) s.drafts_.erase(it);
  });
  for (const auto& id : pane_ids) mark_unsaved(app, id, false);
}

void FileDrafts::edited(ui::App& app, std::string_view pane_id) {
  FileDrafts* store = existing(app);
  if (!store || !is_dirty(app, pane_id)) return;
  // A failed insert means a timer is already running. Edits at 0, 100 and 300 ms lead to one write
  // at about 400 ms, with the text as it is then; later edits do not push the timer back.
  if (!store->keep_waiting_.insert(std::string(pane_id)).second) return;
  // The pane id is copied because the caller's characters may be gone when the timer fires, and
  // the token is tested before app is touched.
  app.foreground_executor().post_after(kKeepDelay, [&app, alive = app.alive_token(), pane = std::string(pane_id)] {
    if (!alive.expired()) keep_now(app, pane);
  });
}

void FileDrafts::keep_now(ui::App& app, std::string_view pane_id) {
  FileDrafts* store = existing(app);
  if (!store) return;
  // Cleared before the dirty test, so that the next edit can start a timer even when nothing is
  // written now.
  if (auto waiting = store->keep_waiting_.find(pane_id); waiting != store->keep_waiting_.end())
    store->keep_waiting_.erase(waiting);
  auto it = store->drafts_.find(pane_id);
  // The text may have been saved or dropped during the wait; writing it then would bring it back
  // as unsaved.
  if (it == store->drafts_.end() || !it->second.dirty) return;
  const FileDraft& d = it->second;
  // A draft for "src/a.cpp" is named "a.cpp"; a path without a slash is used whole.
  const auto slash = d.path.find_last_of('/');
  std::string name = slash == std::string::npos ? d.path : d.path.substr(slash + 1);
  views::drafts::Drafts::keep(app, draft_key(pane_id), std::move(name),
                       {{"path", d.path}, {"text", d.editor.read(app).text()}, {"base_mtime_ms", fmt::format("{}", d.base_mtime)}});
}

std::optional<FileDrafts::Kept> FileDrafts::kept_text(ui::App& app, std::string_view pane_id, std::string_view path) {
  const state::Draft* draft = views::drafts::Drafts::find(app, draft_key(pane_id));
  if (!draft) return std::nullopt;
  const std::string* kept_path = draft->field("path");
  const std::string* text = draft->field("text");
  if (!kept_path || *kept_path != path || !text) return std::nullopt;
  // A kept draft without a modification time stays at 0, the same as one whose time cannot be
  // read.
  Kept kept{*text, 0};
  if (const std::string* mtime = draft->field("base_mtime_ms")) {
    // Unreadable, it reads as older than any file: the save asks before overwriting.
    if (std::from_chars(mtime->data(), mtime->data() + mtime->size(), kept.base_mtime).ec != std::errc{})
      kept.base_mtime = 0;
  }
  return kept;
}

void FileDrafts::mark_pane(ui::App& app, std::string_view pane_id) {
  app.update_global<FileDrafts>([&](FileDrafts& s, ui::App&) { s.marked_panes_.insert(std::string(pane_id)); });
}

// Removes the mark as it reports it, so a second call gives false until mark_pane runs again.
bool FileDrafts::take_pane_mark(ui::App& app, std::string_view pane_id) {
  FileDrafts* store = existing(app);
  if (!store) return false;
  auto it = store->marked_panes_.find(pane_id);
  if (it == store->marked_panes_.end()) return false;
  app.update_global<FileDrafts>([&](FileDrafts& s, ui::App&) { s.marked_panes_.erase(s.marked_panes_.find(pane_id)); });
  return true;
}

}  // namespace state::file_drafts
