/*
 * Holds the steps of a file pane's load, edit and save that do not depend on the view's type; the
 * templates in the header make the host calls and pass the answers on. prepare_file blocks in the
 * background, while the take functions and keep_source_draft change the FileViewState on the UI
 * thread. For editing, take_source picks the editor and its text, the caller fills the editor, and
 * keep_source_draft then stores the draft. The take functions clear their busy flag first, so a
 * failed call does not block the next one.
 */
#include "views/file_view/file_tasks.hpp"

#include "api/failure.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>

#include <fmt/format.h>

#include "records/unreadable.hpp"
#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "views/file_view/image_format.hpp"

namespace views::tasks::file_view {

namespace {

// The value is held to 0..255 before the cast, since casting a float outside the target's range is
// undefined. 0.5 gives 127.5, which rounds to 128.
std::uint8_t channel(float v) {
  const float scaled = std::round(v * 255.0f);
  if (!(scaled > 0.0f)) return 0;  // NaN too
  return scaled >= 255.0f ? 255 : static_cast<std::uint8_t>(scaled);
}

// What the view says after "cannot be shown: " or "cannot be edited: ": the failure's own text, but
// for an answer that could not be read, whose parser's words ("EOF while parsing a string at line
// 1 column 590") say nothing to the user.
std::string failure_text(const core::AppError& error) {
  // An answer that was too large keeps its own message, although it may also count as unreadable.
  if (records::is_unreadable_answer(error) && !records::is_oversized_answer(error)) return api::failure_reason(error);
  return error.message();
}

}  // namespace

std::string hex_of(ui::Hsla color) {
  const ui::Rgba rgb = ui::to_rgba(color);
  return fmt::format("#{:02x}{:02x}{:02x}", channel(rgb.r), channel(rgb.g), channel(rgb.b));
}

bool same_prepared_file(const records::FilePreview& shown, const records::FilePreview& fresh) {
  return fresh.keeps_image_of(shown) && shown.lines.size() == fresh.lines.size();
}

core::Result<LoadedFile> prepare_file(const api::client::Client& api, const std::string& pane_id, const std::string& scheme,
                                    const std::optional<LoadedFile>& shown) {
  auto preview = api::client::get_pane_file(api, pane_id, scheme);
  if (!preview) return std::unexpected(std::move(preview.error()));
  LoadedFile out{std::move(*preview), std::monostate{}};
  if (shown && out.preview.keeps_image_of(shown->preview)) {
    out.image = shown->image;
    return out;
  }
  if (out.preview.kind != records::FilePreviewKind::Image) return out;
  auto raw = api::client::fetch_pane_file_raw(api, pane_id);
  if (!raw) {
    out.image = raw.error().message();
    return out;
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(raw->bytes.data());
  // The preview's media type wins over the download's content type. The format is settled before
  // the bytes are moved below, because the span points into them.
  const auto format = views::file_view::image_format_from_mime(
      out.preview.media_type ? std::string_view(*out.preview.media_type) : std::string_view(raw->content_type),
      std::span<const std::uint8_t>(bytes, raw->bytes.size()));
  if (!format) {
    out.image = std::string(kNoImageFormat);
    return out;
  }
  out.image = views::file_view::image_data_of(std::move(raw->bytes), *format);
  return out;
}

std::optional<SourceFill> take_source(FileViewState& state, core::Result<records::FileSource> result, ui::App& app) {
  state.loading_source = false;
  if (!result) {
    state.edit_error = failure_text(result.error());
    return std::nullopt;
  }
  if (!result->text || !result->editable) {
    // This refusal removes the pane's draft and its kept copy, while the failed call above leaves
    // both alone.
    state.edit_error = result->reason.value_or(std::string(kNotEditable));
    state::file_drafts::FileDrafts::put_draft(app, state.pane_id, std::nullopt);
    return std::nullopt;
  }
  state.edit_error.reset();
  state.acknowledged_mtime.reset();
  auto draft = state::file_drafts::FileDrafts::find_draft(app, state.pane_id, state.path);
  ui::View<ui::kit::CodeEditor> editor;
  if (draft) {
    // A stored draft lends its editor alone; the text, base and dirty flag are set anew from the
    // answer below.
    editor = draft->editor;
  } else {
    const auto colors = theme::get_or_build_current(app);
    const bool marks = state.code_prefs.whitespace;
    const bool wrap = state.code_prefs.wrap;
    const bool numbers = state.code_prefs.line_numbers;
    const std::optional<ui::Hsla> mark_color = marks ? std::optional<ui::Hsla>(theme::to_ui(colors->fg_faint())) : std::nullopt;
    editor = app.new_view<ui::kit::CodeEditor>([&](auto&) {
      ui::kit::CodeEditor e;
      e.soft_wrap(wrap).whitespace(mark_color).line_numbers(numbers);
      return e;
    });
  }
  // Text typed in this pane before the app last closed, and never saved, comes back over the
  // file's; it keeps the modification time it was typed over, so that a save over a file
  // changed since asks first.
  std::optional<state::file_drafts::FileDrafts::Kept> kept;
  if (!draft) kept = state::file_drafts::FileDrafts::kept_text(app, state.pane_id, state.path);
  SourceFill fill;
  fill.editor = editor;
  fill.read_only = state.disk_conflict.has_value();
  fill.text = kept ? kept->text : *result->text;
  fill.draft.path = state.path;
  fill.draft.editor = editor;
  fill.draft.base_text = *result->text;
  // Text kept from time 1000 over a file now at 2000 gives 1000, so the save names the older
  // version. A kept time of 0 wins in the same way.
  fill.draft.base_mtime = kept ? std::min(kept->base_mtime, result->mtime_ms) : result->mtime_ms;
  // Kept text that equals the file's is not unsaved, and put_draft then drops the kept copy.
  fill.draft.dirty = kept && kept->text != *result->text;
  return fill;
}

void keep_source_draft(FileViewState& state, SourceFill fill, ui::Window& window, ui::App& app) {
  // Read here because the next step moves the draft away.
  state.restored = fill.draft.dirty;
  state::file_drafts::FileDrafts::put_draft(app, state.pane_id, std::move(fill.draft));
  // Needs the draft in the store and the editor already filled, as keep_now reads the text through
  // both.
  if (state.restored) state::file_drafts::FileDrafts::keep_now(app, state.pane_id);
  state.editor_subscription.reset();
  window.focus(fill.editor.read(app).focus_handle());
}

bool take_save_result(FileViewState& state, const core::Result<records::FileSaveResult>& result,
                      const std::string& sent_text, ui::App& app) {
  state.saving = false;
  if (!result) return false;
  state.restored = false;
  if (auto draft = state::file_drafts::FileDrafts::find_draft(app, state.pane_id, state.path)) {
    // Typing can go on while a save runs: if "ab" was sent and the editor now holds "abc", the
    // base becomes "ab" and the draft stays dirty.
    const bool dirty = draft->editor.read(app).text() != sent_text;
    draft->base_text = sent_text;
    draft->base_mtime = result->mtime_ms;
    draft->dirty = dirty;
    state::file_drafts::FileDrafts::put_draft(app, state.pane_id, std::move(*draft));
  }
  state.acknowledged_mtime.reset();
  return true;
}

bool take_prepared(FileViewState& state, core::Result<LoadedFile> result, ui::App& app) {
  state.loading = false;
  if (!result) {
    // A failed reload says nothing while a file is shown: the loaded one stays.
    if (!state.loaded) state.load_error = failure_text(result.error());
  } else {
    state.load_error.reset();
    // The same file again leaves the loaded lines and list_resets as they are, so a reload does
    // not send the list back to its top.
    if (!state.loaded || !same_prepared_file(state.loaded->preview, result->preview)) {
      state.whitespace_color.reset();
      if (state.code_prefs.whitespace) state.whitespace_color = hex_of(theme::to_ui(theme::get_or_build_current(app)->fg_faint()));
      state.list_lines = result->preview.lines.size();
      ++state.list_resets;
      state.loaded = std::move(*result);
    }
  }
  // Reads and clears the request in one step, so several requests during one load lead to a single
  // further load. The caller can start it at once because loading is already false.
  return std::exchange(state.reload_pending, false);
}

}  // namespace views::tasks::file_view
