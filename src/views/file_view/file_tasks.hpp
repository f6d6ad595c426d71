#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "api/client.hpp"
#include "api/client_files.hpp"
#include "records/codebase.hpp"
#include "records/diffs.hpp"
#include "views/model/dialogs/confirm_request.hpp"
#include "state/code_view_prefs.hpp"
#include "ui/kit/code_editor.hpp"
#include "ui/ui.hpp"
#include "views/dialogs.hpp"
#include "views/host_call.hpp"
#include "views/file_view/file_drafts.hpp"
#include "views/tasks/task_frame.hpp"

// The background work of a file pane: the host prepares the file for the theme (highlighted, or
// the picture's bytes), loads its editable source into an editor, and saves the edited text. Unsaved
// edits live in the app-wide drafts (one per pane, for one path) so they outlive the view; a save
// that finds the file changed on disk asks before it overwrites. A view that shows a file keeps a
// `FileViewState` and gives it with `file_view()`.
namespace views::tasks::file_view {

// What a prepare hands back beside the preview: nothing (not a picture), why the picture cannot be
// shown, or the picture.
using ImageState = std::variant<std::monostate, std::string, ui::ImageData>;

struct LoadedFile {
  records::FilePreview preview;
  ImageState image;
};

// A disk change met while the draft had unsaved edits: the editor is locked until the user chooses.
struct DiskConflict {
  double mtime_ms = 0;
};

struct FileViewState {
  std::string pane_id;
  std::string path;
  api::client::Client api;
  std::string scheme = "dark";  // the theme the host prepares for: "light" or "dark"
  state::CodeViewPrefs code_prefs;

  bool loading_source = false;
  bool saving = false;
  bool loading = false;
  bool reload_pending = false;
  bool path_copied = false;
  bool restored = false;  // the editor holds unsaved text kept from an earlier session
  std::optional<std::string> edit_error;
  std::optional<LoadedFile> loaded;
  std::optional<std::string> load_error;
  std::optional<DiskConflict> disk_conflict;
  // The disk modification time the user accepted with "Keep mine": the changed-on-disk banner
  // stays away while the file on disk still has it. A new source or a save forgets it.
  std::optional<double> acknowledged_mtime;
  std::optional<ui::Subscription> editor_subscription;
  // The loaded lines' list: how many lines it holds, and how often it went back to its top.
  std::size_t list_lines = 0;
  std::uint64_t list_resets = 0;
  // The colour of white-space marks handed to the line builder ("#rrggbb"), when they show.
  std::optional<std::string> whitespace_color;
};

template <typename V>
concept ShowsFile = requires(V& v) {
  { v.file_view() } -> std::same_as<FileViewState&>;
};

inline constexpr std::string_view kNotEditable = "This file cannot be edited.";
inline constexpr std::string_view kNoImageFormat = "This image format cannot be shown.";
inline constexpr std::chrono::milliseconds kPathCopiedFor{1200};

// "#rrggbb" of a colour: each channel times 255, rounded, held to 0..255.
std::string hex_of(ui::Hsla color);

// Whether a new preview shows the same file as the shown one: same path, kind, modification time,
// size (a NaN never matches) and number of lines.
bool same_prepared_file(const records::FilePreview& shown, const records::FilePreview& fresh);

// Blocks (background only): the preview for `scheme`, and for a picture its bytes, unless the
// shown preview is of the same file, whose picture is kept. A failed download is the picture's
// failure text, not the prepare's.
core::Result<LoadedFile> prepare_file(const api::client::Client& api, const std::string& pane_id, const std::string& scheme,
                                    const std::optional<LoadedFile>& shown);

// ---- what the update steps do to the view's own state ----

// The editor a source answer goes into, with the text it shows and whether it is locked: the
// pane's draft's when there is one, else a new one made with the code-view preferences.
struct SourceFill {
  ui::View<ui::kit::CodeEditor> editor;
  std::string text;
  bool read_only = false;
  state::file_drafts::FileDraft draft;
};
// Clears the load, and keeps why the editor cannot show (then none); else what to fill it with.
std::optional<SourceFill> take_source(FileViewState& state, core::Result<records::FileSource> result, ui::App& app);
// The filled editor becomes the pane's draft and takes the keyboard.
void keep_source_draft(FileViewState& state, SourceFill fill, ui::Window& window, ui::App& app);
// What a save did to the draft: on success its base is the sent text; dirty while the editor holds
// more than that. False when the save failed (the caller shows why).
bool take_save_result(FileViewState& state, const core::Result<records::FileSaveResult>& result,
                      const std::string& sent_text, ui::App& app);
// The loaded file arrived; true when a prepare asked for meanwhile is to start now.
bool take_prepared(FileViewState& state, core::Result<LoadedFile> result, ui::App& app);

// ---- the update steps, run on the UI thread when a task's work ends ----
// A view that shows a file has them as members of its own (`V::apply_source`, ...), which hand
// themselves to these; the editor steps are the view's statics `V::fill_editor` and
// `V::set_editor_read_only`.

// The editable source arrived (or did not): the editor gets the text and becomes the pane's draft,
// and its edits mark the draft dirty while they differ from the text last loaded or saved.
template <ShowsFile V>
void apply_source(V& view, ui::Window& window, ui::Context<V>& cx, core::Result<records::FileSource> result) {
  FileViewState& state = view.file_view();
  if (auto fill = take_source(state, std::move(result), cx.app())) {
    fill->editor.update(cx.app(), [&](ui::kit::CodeEditor& e, ui::Context<ui::kit::CodeEditor>& ecx) {
      V::fill_editor(e, window, ecx, fill->text, fill->read_only);
    });
    keep_source_draft(state, std::move(*fill), window, cx.app());
    if (auto draft = state::file_drafts::FileDrafts::find_draft(cx.app(), state.pane_id, state.path)) {
      state.editor_subscription =
          cx.observe(draft->editor, [](V& owner, const ui::View<ui::kit::CodeEditor>& editor, ui::Context<V>& ocx) {
            const FileViewState& fs = owner.file_view();
            auto d = state::file_drafts::FileDrafts::find_draft(ocx.app(), fs.pane_id, fs.path);
            if (!d) return;
            const auto& rope = editor.read(ocx.app()).rope();
            state::file_drafts::FileDrafts::set_dirty(ocx.app(), fs.pane_id,
                                                      rope.size() != d->base_text.size() || rope.to_string() != d->base_text);
            state::file_drafts::FileDrafts::edited(ocx.app(), fs.pane_id);
          });
    }
  }
  cx.notify();
}

// A save's answer: a file changed on disk since it was opened asks whether to overwrite it, any
// other failure is told; a saved file is prepared again so that the read-only face shows it.
template <ShowsFile V>
void apply_save_result(V& view, ui::Window& window, ui::Context<V>& cx, core::Result<records::FileSaveResult> result,
                       std::string sent_text) {
  if (!take_save_result(view.file_view(), result, sent_text, cx.app())) {
    const auto* host = result.error().host_error();
    if (host && host->http_status() == 409) {
      auto weak = cx.weak_view();
      views::dialogs::open_confirm(ConfirmRequest::from_texts("Overwrite the file?",
                                                              "It changed on disk since you opened it (an agent may have "
                                                              "written it). Saving replaces those changes with yours.",
                                                              "Overwrite"),
                                   [weak](ui::Window& cw, ui::App& app) {
                                     (void)weak.update_in(app, cw, [&](V& again, ui::Context<V>& acx) {
                                       again.save(true, cw, acx);
                                     });
                                   },
                                   window);
    } else {
      views::notify_failure(window, "File not saved", result.error());
    }
    cx.notify();
    return;
  }
  view.start_background_load(cx);
  cx.notify();
}

// The prepared file arrived (or did not); a prepare asked for meanwhile starts now.
template <ShowsFile V>
void apply_prepared(V& view, ui::Context<V>& cx, core::Result<LoadedFile> result) {
  const bool again = take_prepared(view.file_view(), std::move(result), cx.app());
  cx.notify();
  if (again) view.start_background_load(cx);
}

// The path button's "copied" ends.
template <ShowsFile V>
void clear_path_copied(V& view, ui::Context<V>& cx) {
  view.file_view().path_copied = false;
  cx.notify();
}

// ---- the view's tasks ----

// Asks the host to prepare the file for the theme; while one runs, asks for one more afterwards.
template <ShowsFile V>
void start_background_load(V& v, ui::Context<V>& cx) {
  FileViewState& s = v.file_view();
  if (s.loading) {
    s.reload_pending = true;
    return;
  }
  s.loading = true;
  cx.notify();
  run_host_call(
      s.api,
      [pane = s.pane_id, scheme = s.scheme, shown = s.loaded](const api::client::Client& api) {
        // A view with a body of its own runs it.
        if constexpr (requires { V::prepare_file(api, pane, scheme, shown); }) return V::prepare_file(api, pane, scheme, shown);
        else return prepare_file(api, pane, scheme, shown);
      },
      [](V& view, core::Result<LoadedFile> result, ui::Context<V>& vcx) { view.apply_prepared(vcx, std::move(result)); },
      cx);
}

// Loads the editable source into the pane's editor (when no draft holds one already).
template <ShowsFile V>
void load_source(V& v, ui::Context<V>& cx) {
  FileViewState& s = v.file_view();
  if (s.loading_source) return;
  s.loading_source = true;
  cx.notify();
  run_host_call(
      s.api,
      [pane = s.pane_id](const api::client::Client& api) {
        if constexpr (requires { V::load_source(api, pane); }) return V::load_source(api, pane);
        else return api::client::get_pane_file_source(api, pane);
      },
      [](V& view, core::Result<records::FileSource> result, ui::Window& window, ui::Context<V>& vcx) {
        view.apply_source(window, vcx, std::move(result));
      },
      cx);
}

// Saves the draft's text; refused while a save runs, while a disk conflict waits, or without a
// draft. A save the host refuses because the file changed on disk asks whether to overwrite.
template <ShowsFile V>
void save(V& v, bool force, ui::Window& window, ui::Context<V>& cx) {
  FileViewState& s = v.file_view();
  if (s.saving || s.disk_conflict) return;
  auto draft = state::file_drafts::FileDrafts::find_draft(cx.app(), s.pane_id, s.path);
  if (!draft) return;
  s.saving = true;
  std::string text = draft->editor.read(cx.app()).text();
  cx.notify();
  run_host_call(
      s.api,
      [pane = s.pane_id, path = s.path, text, base = draft->base_mtime,
       force](const api::client::Client& api) {
        if constexpr (requires { V::save_file(api, pane, text, path, base, force); })
          return V::save_file(api, pane, text, path, base, force);
        else return api::client::save_pane_file(api, pane, text, path, base, force);
      },
      [text](V& view, core::Result<records::FileSaveResult> result, ui::Window& w, ui::Context<V>& vcx) {
        view.apply_save_result(w, vcx, std::move(result), text);
      },
      window, cx);
}

// The path button: the path goes to the clipboard and the button says so for 1.2 s.
template <ShowsFile V>
void copy_path(V& v, ui::Context<V>& cx) {
  FileViewState& s = v.file_view();
  cx.app().clipboard().write_text(s.path);
  s.path_copied = true;
  cx.notify();
  spawn_view_task(cx, [](ViewTask<V> task) -> ui::Task<> {
    auto sleep = task.app().background_timer(kPathCopiedFor);
    co_await sleep;
    (void)task.update([](V& page, ui::Context<V>& pcx) { page.clear_path_copied(pcx); });
  }).detach();
}

}  // namespace views::tasks::file_view
