// The file view.
//
// `file_view/` holds `FileView`, a pane's file as the host serves it: code coloured by the host in a
// uniform list (sideways wheel for long lines, a variable-height list when lines wrap), rendered
// markdown, pictures, and why a file cannot be shown; "Edit" loads the editable source into the pane's
// draft (`file_drafts.hpp`, app-wide, so it outlives the view), "Save" and ctrl-s send it back (a 409
// asks whether to overwrite), and a newer version on disk under unsaved text shows a banner with
// "Mine" / "On disk", "Keep mine" and "Discard mine". Unsaved text also goes to the drafts file a
// moment after the typing pauses; the next start opens the pane's editor with it under the restored
// note ("Save now" / "Discard"), keeping the modification time it was typed over, so that saving over
// a file changed since asks first. The loads and saves are `file_tasks.hpp`.

#include "views/file_view/file_view.hpp"

#include "ui/kit/button.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "core/text.hpp"
#include "core/url.hpp"
#include "records/diffs.hpp"
#include "state/code_view_prefs.hpp"
#include "views/blocks/anim.hpp"
#include "views/drafts.hpp"
#include "views/common/open_outside.hpp"
#include "views/common/view_options.hpp"
#include "theme/faint_hex.hpp"
#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "views/blocks/buttons.hpp"
#include "views/blocks/code_view.hpp"
#include "views/blocks/file_view/highlight_runs.hpp"
#include "views/blocks/controls.hpp"
#include "views/common/forge_text/forge_text.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/ui/logos.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/segments.hpp"
#include "views/blocks/tips.hpp"
#include "views/dialogs.hpp"
#include "views/menu/entries.hpp"
#include "views/model/dialogs/confirm_request.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/menu/copy_entry.hpp"

namespace views::file_view {

// True as soon as one path the conversation has written, or is writing now, equals an entry of
// `paths`. The comparison is on the exact string, so "/a/b" does not match "/a/./b"; both sides
// must already spell paths the same way. An empty `paths` gives false.
bool touches_any_path(const records::ConversationSummary& conversation, const std::vector<std::string>& paths) {
  auto listed = [&](const std::string& p) { return std::find(paths.begin(), paths.end(), p) != paths.end(); };
  return std::any_of(conversation.written_paths.begin(), conversation.written_paths.end(), listed) ||
         std::any_of(conversation.writing.begin(), conversation.writing.end(), listed);
}

using ui::hsla;
using ui::Look;
using Cx = ui::Context<FileView>;
namespace ft = tasks::file_view;
using state::file_drafts::FileDrafts;

namespace {

// The columns a tab takes in the file view.
constexpr std::size_t kTabWidth = 4;

ui::SegmentItem segment(std::string label) {
  ui::SegmentItem item;
  item.label = std::move(label);
  return item;
}

constexpr const char* kMono = "JetBrainsMono Nerd Font";

// 24 pixels high before zoom. `flex_none` keeps the button at its own width when the header gets
// tight; the path chip's container is the part that gives way there.
ui::Div small_button(ui::App& app, std::string id, std::optional<std::string_view> icon, std::string label,
                     ui::ButtonStyle style) {
  return ui::render_button(app, std::move(id), icon, std::move(label), style).h(Look(app).px(24)).flex_none();
}

// How far, in pixels before zoom, code whose widest row is drawn `widest` wide scrolls sideways
// in rows with `room` for it (both in window pixels): to where that row's end shows, never below 0.
float sideways_limit(float widest, float room, float zoom) { return std::max(0.0f, (widest - room) / zoom); }

}  // namespace

// ---- rules ----

std::uint32_t preview_foreground(std::string_view text) {
  // Packs the three channels as 0xRRGGBB: r 0x12, g 0x34, b 0x56 gives 0x123456. `build_code_rows`
  // hands the same layout to `ui::rgb` when it draws the text.
  const records::RgbColor c = records::file_foreground(text);
  return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | std::uint32_t{c.b};
}

// Counts in units of 1048576 bytes and drops the decimal from ten units up: 1572864 bytes gives
// "1.5 MB", 12582912 gives "12 MB".
std::string too_large_size(double bytes) {
  const double mb = bytes / 1048576.0;
  if (bytes < 10485760.0) return fmt::format("{:.1f} MB", mb);
  return fmt::format("{:.0f} MB", mb);
}

// Turns the host's coloured lines into the rows the code lists draw, in file order.
// `whitespace_color` doubles as the switch: without a value the lines go through as they are, with
// one they are first marked in that colour, which takes tabs as `kTabWidth` columns.
FileViewContent build_display_lines(const records::FilePreview& file, const state::CodeViewPrefs& settings,
                                    std::optional<std::string> whitespace_color) {
  FileViewContent out;
  out.settings = settings;
  out.default_color = preview_foreground(file.foreground);
  std::vector<code_view::HighlightedLine> lines;
  lines.reserve(file.lines.size());
  code_view::WidestLine widest;
  // The row index goes along with the line so that `widest` can remember which row it was.
  // `widest_row_width` later uses that index on the finished rows, so it has to stay the position
  // in `lines`.
  for (std::size_t i = 0; i < file.lines.size(); ++i) {
    if (whitespace_color)
      code_view::append_highlighted_line(state::code_view::mark_whitespace(file.lines[i], kTabWidth, *whitespace_color),
                                         out.default_color, i, lines, widest);
    else
      code_view::append_highlighted_line(file.lines[i], out.default_color, i, lines, widest);
  }
  // Moved only after the loop, because the loop reads the colour again for each line.
  out.whitespace_color = std::move(whitespace_color);
  // The rows are shared and const: the list callbacks hold their own pointer, so a rebuild swaps
  // in a new vector and leaves the one a drawn list still uses untouched.
  out.lines = std::make_shared<const std::vector<code_view::HighlightedLine>>(std::move(lines));
  out.widest_line = widest.index;
  return out;
}

// Size before zoom: step 0 is 12, and the clamp holds the result between 9 (step -3) and 20 (step
// 8), whatever step is stored.
float code_font_size(std::int32_t font_step) { return 12.0f + static_cast<float>(std::clamp(font_step, -3, 8)); }
// Keeps the 20 to 12 ratio of the base size and rounds to a whole pixel: step 0 gives 20, step 1
// gives 13 * 20 / 12 = 21.67, so 22.
float code_line_height(std::int32_t font_step) { return std::round(code_font_size(font_step) * 20.0f / 12.0f); }

// ---- the view ----

FileView::FileView(api::client::Client client, std::string pane_id, records::PaneFileRef file, bool dark,
                   std::optional<std::string> root, bool local_host, Cx& cx)
    : file_(std::move(file)),
      root_(std::move(root)),
      local_host_(local_host),
      dark_(dark),
      lines_list_(0, ui::ListAlignment::Top, 400.0f * Look(cx.app()).z) {
  // `file` has already been moved into `file_`, so the path below is copied from the member, not
  // from the parameter. `pane_id` and `client` are used up here in the same way; later code reads
  // them from `state_`.
  state_.pane_id = std::move(pane_id);
  state_.path = file_.path;
  state_.api = std::move(client);
  // Diagrams in a rendered markdown file are drawn by the host this view talks to.
  forge_text::install_connection(cx.app(), state_.api);
  state_.scheme = dark ? "dark" : "light";
  state_.code_prefs = ui::CodeView::ensure_global(cx.app());
  // The observer holds the view weakly, so the app-wide settings do not keep a closed pane's view
  // alive, and an update on a view that is gone is ignored. A plain notify is enough, since
  // `render` reads the settings again.
  code_view_subscription_ = ui::observe_code_view(cx.app(), [weak = cx.weak_view()](ui::App& app) {
    (void)weak.update(app, [](FileView&, Cx& vcx) { vcx.notify(); });
  });
  // Only the flag is set here. The first `render` sees `editing_` without a subscription and then
  // either attaches to the draft or loads the source. The tests run in order, so the pane's mark
  // is not taken when a draft already exists.
  if (FileDrafts::find_draft(cx.app(), state_.pane_id, state_.path)) editing_ = true;
  else if (FileDrafts::take_pane_mark(cx.app(), state_.pane_id)) editing_ = true;
  // Text typed here in an earlier session and never saved comes back in the editor, not as a
  // reading view that hides it.
  else if (FileDrafts::kept_text(cx.app(), state_.pane_id, state_.path)) editing_ = true;
  // Runs in edit mode as well: `conflict` needs the loaded preview's modification time to compare
  // with the draft's.
  start_background_load(cx);
}

// Called when the view is made, when its window comes back to the front, and from "Retry".
void FileView::start_background_load(Cx& cx) { ft::start_background_load(*this, cx); }

void FileView::apply_source(ui::Window& window, Cx& cx, core::Result<records::FileSource> result) {
  // Fresh text from the host starts on the user's side: a later change on disk is compared from "Mine".
  if (result && result->editable && result->text) compare_choice_ = 0;
  // `result` is given away here, so the look at its contents has to stay above this call. A failed
  // load, or a file that is not editable, leaves the "Mine" / "On disk" choice as it was.
  ft::apply_source(*this, window, cx, std::move(result));
}

void FileView::apply_save_result(ui::Window& window, Cx& cx, core::Result<records::FileSaveResult> result,
                                 std::string sent_text) {
  ft::apply_save_result(*this, window, cx, std::move(result), std::move(sent_text));
}

void FileView::apply_prepared(Cx& cx, core::Result<ft::LoadedFile> result) {
  ft::apply_prepared(*this, cx, std::move(result));
}

void FileView::clear_path_copied(Cx& cx) { ft::clear_path_copied(*this, cx); }

// The lock goes through `set_editor_read_only`, so an editor already in the wanted state is not
// notified for it.
void FileView::fill_editor(ui::kit::CodeEditor& editor, ui::Window&, ui::Context<ui::kit::CodeEditor>& cx,
                           std::string_view text, bool read_only) {
  editor.set_text(text, cx);
  set_editor_read_only(editor, cx, read_only);
}

// Read-only is the editor's disabled state. `set_writer` and `render_editing` can both ask for the
// same state, and the early return keeps the second request from causing another notification.
void FileView::set_editor_read_only(ui::kit::CodeEditor& editor, ui::Context<ui::kit::CodeEditor>& cx, bool read_only) {
  if (editor.disabled() == read_only) return;
  editor.set_disabled(read_only);
  cx.notify();
}

ui::FocusHandle FileView::pane_focus(ui::App& app) const {
  // The text shows unless the disk's version is shown in its place.
  const auto* draft = FileDrafts::draft_entry(app, state_.pane_id, state_.path);
  // The same test as in `render_editing`, so focus goes to what is on screen. `compare_choice_`
  // alone does not decide it: it can still be 1 after the conflict has ended, and then the editor
  // shows. `focus_handle_` is the one the root element tracks.
  if (!draft || (compare_choice_ == 1 && conflict(app))) return focus_handle_;
  return draft->editor.read(app).focus_handle();
}

// Ties the view to the editor held by the app-wide draft. The assignment replaces an earlier
// subscription, and a filled `editor_subscription_` is also what tells `render` that the
// connection is made, so it does not subscribe again on each frame.
void FileView::subscribe_to_draft(Cx& cx) {
  const auto* draft = FileDrafts::draft_entry(cx.app(), state_.pane_id, state_.path);
  // Leaves the subscription empty, so `render` comes back to it once a load has stored the draft.
  if (!draft) return;
  // Edits mark the draft dirty while they differ from the text last loaded or saved.
  editor_subscription_ = cx.observe(draft->editor, [](FileView& v, const ui::View<ui::kit::CodeEditor>& editor, Cx& vcx) {
    // Looked up again on each change, not captured: the draft can be cleared or replaced while the
    // subscription exists.
    const auto d = FileDrafts::find_draft(vcx.app(), v.state_.pane_id, v.state_.path);
    if (!d) return;
    // Sizes first: a keystroke in a file of megabytes must not copy it to find it changed.
    const auto& rope = editor.read(vcx.app()).rope();
    // With base text "abc", typing "abcd" is dirty by size alone (4 against 3). Only equal sizes,
    // as in "abd", cost the full copy and comparison. Typing back to "abc" makes the draft clean
    // again.
    const bool dirty = rope.size() != d->base_text.size() || rope.to_string() != d->base_text;
    FileDrafts::set_dirty(vcx.app(), v.state_.pane_id, dirty);
    // Runs for each change, also when the text has come back to the base and `dirty` is false, and
    // after the flag has been set for that text.
    FileDrafts::edited(vcx.app(), v.state_.pane_id);
    vcx.notify();
  });
}

// Besides the first load, this is how a draft is given up for the disk's text while staying in the
// editor: "Discard mine", the discard of the restored note, and a clean draft under a newer
// version all come here.
void FileView::begin_edit(Cx& cx) { ft::load_source(*this, cx); }

// Like `save_file` and `prepare_file` below, it works from its arguments alone and touches no
// member of the view, so what it needs has to be handed in.
core::Result<records::FileSource> FileView::load_source(const api::client::Client& api, const std::string& pane_id) {
  return api::client::get_pane_file_source(api, pane_id);
}

core::Result<records::FileSaveResult> FileView::save_file(const api::client::Client& api, const std::string& pane_id,
                                                          const std::string& text, const std::string& path,
                                                          double base_mtime_ms, bool force) {
  return api::client::save_pane_file(api, pane_id, text, path, base_mtime_ms, force);
}

core::Result<ft::LoadedFile> FileView::prepare_file(const api::client::Client& api, const std::string& pane_id,
                                                    const std::string& scheme, const std::optional<ft::LoadedFile>& shown) {
  return ft::prepare_file(api, pane_id, scheme, shown);
}

// The old error goes first, because `render` neither subscribes nor loads while one is set. A
// draft that already exists is attached to as it is; loading the source again could replace
// unsaved text.
void FileView::start_editing(Cx& cx) {
  editing_ = true;
  state_.edit_error.reset();
  if (FileDrafts::draft_entry(cx.app(), state_.pane_id, state_.path)) subscribe_to_draft(cx);
  else begin_edit(cx);
  cx.notify();
}

void FileView::save(bool force, ui::Window& window, Cx& cx) {
  // The one gate for the Save button, the key and the restored note's save: nothing is sent while
  // another writer has the file.
  if (writer_) return;
  ft::save(*this, force, window, cx);
}

// Drops the draft without asking, so callers must have dealt with unsaved text before:
// `finish_editing` comes here directly only when there is none, and `discard_changes` only after
// the confirmation. Both subscriptions are released, and with `editor_subscription_` empty the
// next edit can subscribe to a new editor.
void FileView::leave_edit_mode(Cx& cx) {
  FileDrafts::clear_pane(cx.app(), state_.pane_id);
  editing_ = false;
  editor_subscription_.reset();
  state_.editor_subscription.reset();
  state_.edit_error.reset();
  cx.notify();
}

void FileView::discard_changes(Cx& cx) {
  // The stored draft goes first: a later open of the file starts from its saved text.
  FileDrafts::put_draft(cx.app(), state_.pane_id, std::nullopt);
  leave_edit_mode(cx);
}

// Leaves at once when the draft is clean or does not exist, as after an edit error. With unsaved
// text it only opens the dialog and returns: editing goes on unless the user confirms, and
// cancelling changes nothing.
void FileView::finish_editing(ui::Window& window, Cx& cx) {
  const auto* draft = FileDrafts::draft_entry(cx.app(), state_.pane_id, state_.path);
  if (draft && draft->dirty) {
    dialogs::open_confirm(ConfirmRequest::from_texts("Discard your changes?", "The file has changes that are not saved.",
                                                     "Discard changes"),
                          [weak = cx.weak_view()](ui::Window&, ui::App& app) {
                            // After the click that confirmed, as every leaving is.
                            app.defer([weak](ui::App& a) {
                              (void)weak.update(a, [](FileView& v, Cx& vcx) { v.discard_changes(vcx); });
                            });
                          },
                          window);
    return;
  }
  // After the key or click that asked: the editor it came through is still handling it.
  cx.app().defer([weak = cx.weak_view()](ui::App& a) {
    (void)weak.update(a, [](FileView& v, Cx& vcx) { v.leave_edit_mode(vcx); });
  });
}

// `changed_by_` outlives the writer on purpose of the banner: once the writer is cleared, the
// banner may appear and still has to name who changed the file. A call with the same writer
// returns early, so nothing is redrawn or locked again.
void FileView::set_writer(std::optional<FileWriter> writer, Cx& cx) {
  if (writer_ == writer) return;
  // Copied before `writer` is moved away in the next statement. Clearing the writer does not clear
  // this name.
  if (writer) changed_by_ = writer->name;
  writer_ = std::move(writer);
  // Locks or unlocks an editor that already exists. One that is created while a writer is active
  // is not covered here; `render_editing` compares its state on each frame and locks it then.
  if (auto draft = FileDrafts::find_draft(cx.app(), state_.pane_id, state_.path)) {
    const bool locked = writer_.has_value();
    draft->editor.update(cx.app(), [&](ui::kit::CodeEditor& e, ui::Context<ui::kit::CodeEditor>& ecx) {
      set_editor_read_only(e, ecx, locked);
    });
  }
  cx.notify();
}

void FileView::set_preview_tab(bool preview_tab, Cx& cx) {
  // Callers may repeat the current value freely: without a change there is no redraw. `set_root`
  // works the same way.
  if (preview_tab_ == preview_tab) return;
  preview_tab_ = preview_tab;
  cx.notify();
}

// The root decides how the header shortens the path and whether the options menu can offer a
// relative one. Both work it out when they are drawn or opened, so a redraw is all that is needed.
void FileView::set_root(std::optional<std::string> root, Cx& cx) {
  if (root_ == root) return;
  root_ = std::move(root);
  cx.notify();
}

void FileView::set_show_source(std::size_t index, Cx& cx) {
  // The index is the segment's position, 0 for "Preview" and 1 for "Source"; any other value
  // counts as "Preview".
  show_markdown_source_ = index == 1;
  cx.notify();
}

void FileView::set_compare_on_disk(std::size_t index, Cx& cx) {
  // 0 is "Mine" and 1 is "On disk". Everything else falls back to 0, so the other methods need
  // only test for 1.
  compare_choice_ = index == 1 ? 1 : 0;
  cx.notify();
}

// Keys not handled here go on unchanged. Escape counts with any modifiers. Saving takes ctrl or
// the platform key with s, and neither alt nor shift, so ctrl-shift-s passes through.
void FileView::on_editor_key_down(const ui::KeyDownEvent& event, ui::Window& window, Cx& cx) {
  const auto& m = event.keystroke.modifiers;
  if (event.keystroke.key == "escape") {
    window.stop_propagation();
    finish_editing(window, cx);
  } else if (event.keystroke.key == "s" && (m.control || m.platform) && !m.alt && !m.shift) {
    window.stop_propagation();
    save(false, window, cx);
  }
}

void FileView::keep_mine(std::optional<double> disk_time, Cx& cx) {
  // Remembers which disk version the user has seen, not just that they answered. After 2000 is
  // acknowledged the banner stays away, but a later change with time 3000 no longer matches and
  // brings it back.
  state_.acknowledged_mtime = disk_time;
  // Has to return to "Mine": the conflict itself remains, so with the choice left at 1
  // `render_editing` would go on showing the disk's text, and the banner with the switch back
  // would be gone.
  compare_choice_ = 0;
  cx.notify();
}

void FileView::copy_path(Cx& cx) { ft::copy_path(*this, cx); }

// True when the loaded preview is strictly newer than the version the draft started from: base
// 1000 and disk 1000 is no conflict, disk 1500 is. Whether the draft has been changed does not
// matter here; `banner_shown` adds that. A missing file has no version to compare with, so it
// never counts.
bool FileView::conflict(ui::App& app) const {
  if (!state_.loaded || state_.loaded->preview.kind == records::FilePreviewKind::Missing) return false;
  const auto* draft = FileDrafts::draft_entry(app, state_.pane_id, state_.path);
  return draft && state_.loaded->preview.mtime_ms > draft->base_mtime;
}

bool FileView::banner_shown(ui::App& app) const {
  // While a writer is active the strip above the body speaks for the file, so the question waits
  // until it is done.
  if (writer_ || !conflict(app)) return false;
  const auto* draft = FileDrafts::draft_entry(app, state_.pane_id, state_.path);
  // A clean draft has nothing to lose: `render_editing` loads the newer text into it without
  // asking.
  if (!draft || !draft->dirty) return false;
  // `loaded` may be dereferenced because `conflict` has returned true, which it does only with a
  // loaded preview. With nothing acknowledged yet the empty optional differs from any time, so the
  // banner shows.
  return state_.acknowledged_mtime != std::optional<double>(state_.loaded->preview.mtime_ms);
}

void FileView::toggle_view_options(ui::Window& window, Cx& cx) {
  const Look look(cx.app());
  // A second click on the button closes the menu. `close_view_options` does not notify, so that is
  // done here.
  if (options_menu_.has_value()) {
    close_view_options(*this);
    cx.notify();
    return;
  }
  // The button's bottom right corner, 4 zoomed pixels lower. The menu is pinned there by its own
  // top right corner, so it grows to the left and stays under the button.
  const ui::Point at{options_button_bounds_->origin.x + options_button_bounds_->size.width,
                     options_button_bounds_->origin.y + options_button_bounds_->size.height + look.zoomed(4)};
  // Asked with the same point the menu would open at. If the answer is yes, this click opens
  // nothing and only redraws.
  if (menu::consume_recent_dismissal(cx.app(), at)) {
    cx.notify();
    return;
  }
  std::vector<menu::MenuEntry> entries;
  // Each toggle gets a reader and a writer for one field of the shared settings. The view itself
  // is not touched: it observes those settings and takes the new values in its next `render`.
  entries.push_back(menu::make_toggle_entry("Wrap lines", [](const state::CodeViewPrefs& o) { return o.wrap; },
                                              [](state::CodeViewPrefs& o, bool on) { o.wrap = on; }, false));
  entries.push_back(menu::make_toggle_entry("Show whitespace", [](const state::CodeViewPrefs& o) { return o.whitespace; },
                                              [](state::CodeViewPrefs& o, bool on) { o.whitespace = on; }, false));
  entries.push_back(menu::make_toggle_entry("Line numbers", [](const state::CodeViewPrefs& o) { return o.line_numbers; },
                                              [](state::CodeViewPrefs& o, bool on) { o.line_numbers = on; }, false));
  entries.push_back(menu::MenuEntry::separator());
  for (auto& e : ui::build_text_size_menu_items()) entries.push_back(std::move(e));
  entries.push_back(menu::MenuEntry::separator());
  // Without a text the row has the same icon but gets no action: it only tells why there is
  // nothing to copy. The lambda borrows `entries`, so it may be used only inside this function.
  const auto copy = [&](std::string label, std::optional<std::string> text) {
    // A copied path leaves nothing on screen to tell it worked: the row says so before the menu goes.
    if (text) entries.push_back(views::ui::make_copy_entry(std::move(label), *text, "Copied"));
    else entries.push_back(menu::MenuEntry::item(std::move(label)).with_icon(menu::MenuIcon::named("copy")));
  };
  copy("Copy path", file_.path);
  // A path that cannot be written relative to `root_` keeps its place in the menu as a note, so
  // the row does not silently vanish.
  if (auto rel = state::code_view::relative_display_path(file_.path, root_)) copy("Copy relative path", *rel);
  else copy("Outside the space", std::nullopt);
  // Both entries act on this machine's own files, so they are offered only when the host is local.
  // Their actions carry a copy of the path, because the menu lives on after this function returns.
  if (local_host_) {
    entries.push_back(menu::MenuEntry::separator());
    auto reveal = menu::MenuEntry::item("Reveal in folder").with_icon(menu::MenuIcon{menu::MenuIcon::Named{"folder"}});
    reveal.on_click = menu::make_action(
        [path = file_.path](ui::Window&, ui::App& app) { ui::reveal_in_folder(app, path); });
    entries.push_back(std::move(reveal));
    auto open = menu::MenuEntry::item("Open in default app").with_icon(menu::MenuIcon{menu::MenuIcon::Named{"open"}});
    open.on_click = menu::make_action(
        [path = file_.path](ui::Window&, ui::App& app) { ui::open_in_default_app(app, path); });
    entries.push_back(std::move(open));
  }
  auto opened = menu::open_anchored_menu(at, ui::Corner::TopRight, look.zoomed(240), std::move(entries), window, cx,
                                         &FileView::close_view_options);
  // The slot was empty at the check above, but it is closed once more before the new menu goes in,
  // so that nothing put there in the meantime is overwritten while open.
  views::ui::close_menu_slot(options_menu_);
  options_menu_ = std::move(opened);
  cx.notify();
}

// Takes the view as an argument because it is also handed to the menu as its close callback. It
// does not redraw the view.
void FileView::close_view_options(FileView& view) {
  views::ui::close_menu_slot(view.options_menu_);
  view.options_menu_.reset();
}

// Brings the cached rows in line with the loaded file. It runs on each `render`, so it must cost
// nothing when nothing has changed: rows are built again only for a new `list_resets` count or a
// switch of the whitespace marks. Wrapping, line numbers and text size are applied while drawing
// and need no new rows.
void FileView::sync_rows(ui::App& app) {
  if (!state_.loaded) return;
  const bool whitespace = state_.code_prefs.whitespace;
  if (rows_built_for_ == state_.list_resets && rows_whitespace_ == whitespace) return;
  auto content = build_display_lines(state_.loaded->preview, state_.code_prefs,
                                     whitespace ? std::optional(theme::faint_color_hex(app)) : std::nullopt);
  widest_row_ = content.widest_line;
  // The stored width belongs to the old rows; neither the size nor the font version in its key
  // would reveal that the text has changed.
  measured_widest_.valid = false;
  text_colour_ = content.default_color;
  // Only newly loaded content goes back to the left edge and resets the wrapped list. Switching
  // the whitespace marks keeps the reader's place. This block reads `content.lines`, so it must
  // run before the move below.
  if (rows_built_for_ != state_.list_resets) {
    lines_list_.reset(content.lines->size());
    *scroll_x_ = 0;
  }
  rows_ = std::move(content.lines);
  rows_built_for_ = state_.list_resets;
  rows_whitespace_ = whitespace;
}

// ---- render ----

ui::AnyElement FileView::render(ui::Window& window, Cx& cx) {
  // A window that comes back to the front shows the file as it is now.
  const bool active = window.is_active();
  // Loads only on the change from inactive to active. Without the remembered flag each redraw of
  // an active window would start another load.
  if (active && !window_was_active_) start_background_load(cx);
  window_was_active_ = active;
  state_.code_prefs = ui::CodeView::ensure_global(cx.app());
  // A view that already exists can be sent into edit mode through the pane's mark. When it is
  // already editing, the mark is left alone.
  if (!editing_ && FileDrafts::take_pane_mark(cx.app(), state_.pane_id)) editing_ = true;
  // Completes an edit that so far is only a flag, set by the constructor or by the mark. The error
  // check keeps a failed load from being retried on each frame, and `loading_source` keeps a
  // second request from starting while one is under way.
  if (editing_ && !state_.edit_error && !editor_subscription_) {
    if (FileDrafts::draft_entry(cx.app(), state_.pane_id, state_.path)) subscribe_to_draft(cx);
    else if (!state_.loading_source) begin_edit(cx);
  }
  // Must come after the settings were read and before the body is drawn: `render_code_lines` uses
  // the rows, the text colour and the widest row that are set here.
  sync_rows(cx.app());
  auto root = ui::div()
                  .id("file-view")
                  .flex_col()
                  .size_full()
                  .min_w(ui::px(0))
                  .min_h(ui::px(0))
                  .pt(Look(cx.app()).px(8))
                  .track_focus(focus_handle_)
                  .child(render_header(window, cx));
  // `render_writer_strip` dereferences `writer_` without a check of its own, so this condition is
  // what makes the call valid.
  if (writer_) root = std::move(root).child(render_writer_strip(cx.app()));
  return ui::AnyElement(std::move(root).child(ui::AnyElement(
      ui::div().flex_1().flex_basis(ui::px(0)).min_h(ui::px(0)).flex_col().child(render_body(window, cx)))));
}

ui::AnyElement FileView::render_header(ui::Window&, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  // No preview counts as a kind past every kind.
  const int kind = state_.loaded ? static_cast<int>(state_.loaded->preview.kind) : 99;
  // The header shows the path relative to the root when there is one and the full path otherwise;
  // the chip is given both.
  const std::string shown = state::code_view::relative_display_path(file_.path, root_).value_or(file_.path);
  auto chip = code_view::render_path_chip(cx.app(), "file-path", file_.path, shown, state_.path_copied);
  chip = std::move(chip).on_click(cx.listener([](FileView& v, const ui::ClickEvent&, ui::Window&, Cx& vcx) { v.copy_path(vcx); }));
  auto header = ui::div()
                    .id("file-header")
                    .flex_none()
                    .flex_row()
                    .items_center()
                    .gap(ui::rems(0.5f))
                    .px(look.px(8))
                    .pb(ui::rems(0.5f))
                    .child(ui::AnyElement(ui::div().flex_1().min_w(ui::px(0)).flex_row().child(ui::AnyElement(std::move(chip)))));
  constexpr int kCode = static_cast<int>(records::FilePreviewKind::Code);
  constexpr int kMarkdown = static_cast<int>(records::FilePreviewKind::Markdown);
  const bool text_kind = kind == kCode || kind == kMarkdown;
  if (kind == kMarkdown && !editing_) {
    auto weak = cx.weak_view();
    header = std::move(header).child(ui::AnyElement(ui::render_segmented_control(
        cx.app(), "file-show", {segment("Preview"), segment("Source")}, show_markdown_source_ ? 1 : 0, false,
        [weak](std::size_t i, ui::Window&, ui::App& app) {
          (void)weak.update(app, [i](FileView& v, Cx& vcx) { v.set_show_source(i, vcx); });
        })));
  }
  // Only code and markdown can be edited. For pictures, binary, oversized and missing files, and
  // before anything has loaded, the button is left out.
  if (text_kind && !editing_)
    header = std::move(header).child(ui::AnyElement(
        small_button(cx.app(), "file-edit", "pencil", "Edit", ui::ButtonStyle::Control)
            .on_click(cx.listener([](FileView& v, const ui::ClickEvent&, ui::Window&, Cx& vcx) { v.start_editing(vcx); }))));
  if (editing_) {
    // After an edit error there is nothing to save and no state to report, but "Done" below stays,
    // as the way back to the reading view.
    if (!state_.edit_error) {
      const auto* draft = FileDrafts::draft_entry(cx.app(), state_.pane_id, state_.path);
      const bool dirty = draft && draft->dirty;
      header = std::move(header).child(ui::AnyElement(
          ui::div().id("file-status").flex_none().whitespace_nowrap().text_size(look.px(12)).text_color(hsla(c.fg_subtle()))
              .child(ui::text(writer_ ? "Read-only" : dirty ? "Edited, not saved" : "Editing"))));
      header = std::move(header).child(ui::AnyElement(
          small_button(cx.app(), "file-save", std::nullopt, state_.saving ? "Saving\u2026" : "Save",
                       dirty ? ui::ButtonStyle::Accent : ui::ButtonStyle::Control)
              .on_click(cx.listener([](FileView& v, const ui::ClickEvent&, ui::Window& w, Cx& vcx) { v.save(false, w, vcx); }))));
    }
    header = std::move(header).child(ui::AnyElement(
        small_button(cx.app(), "file-done", std::nullopt, "Done", ui::ButtonStyle::Control)
            .on_click(cx.listener([](FileView& v, const ui::ClickEvent&, ui::Window& w, Cx& vcx) { v.finish_editing(w, vcx); }))));
  }
  // Only announces the wish: `preview_tab_` stays set, and with it the button, until
  // `set_preview_tab` is called.
  if (preview_tab_)
    header = std::move(header).child(ui::AnyElement(
        small_button(cx.app(), "file-keep-open", std::nullopt, "Keep open", ui::ButtonStyle::Control)
            .on_click(cx.listener(
                [](FileView&, const ui::ClickEvent&, ui::Window&, Cx& vcx) { vcx.emit(KeepOpen{}); }))));
  const bool open = options_menu_.has_value();
  // The button is given the same bounds object that `toggle_view_options` reads to place the menu.
  auto anchor = options_button_bounds_;
  header = std::move(header).child(ui::AnyElement(
      code_view::render_view_options_button(cx.app(), "file-view-options", open, anchor)
          .on_click(cx.listener([](FileView& v, const ui::ClickEvent&, ui::Window& w, Cx& vcx) { v.toggle_view_options(w, vcx); }))));
  if (open) header = std::move(header).child(views::ui::render_open_menu(cx.app(), options_menu_));
  return ui::AnyElement(std::move(header));
}

// Needs `writer_` to be set. In a narrow pane the writer's detail is the part that is cut short;
// the name and the closing note keep their width.
ui::AnyElement FileView::render_writer_strip(ui::App& app) const {
  const Look look(app);
  const auto& c = look.c();
  return ui::AnyElement(
      ui::div()
          .id("file-writer")
          .flex_none()
          .relative()
          .mx(look.px(8))
          .mb(ui::rems(0.5f))
          .py(ui::rems(0.25f))
          .px(ui::rems(0.5f))
          .flex_row()
          .items_center()
          .gap(ui::rems(0.5f))
          .overflow_hidden()
          .rounded(ui::rems(0.375f))
          .border_1()
          .border_color(hsla(c.line()))
          .bg(hsla(c.panel()))
          .text_size(look.px(12))
          .text_color(hsla(c.fg_muted()))
          .child(ui::AnyElement(ui::with_animation<ui::Div>(
              ui::div().absolute().top(ui::px(0)).left(ui::px(0)).right(ui::px(0)).h(look.px(2)).bg(hsla(c.accent())), "file-writing",
              ui::Animation{std::chrono::milliseconds(600), true, ui::easing::ease_in_out_quad},
              views::anim::pulse())))
          .child(ui::AnyElement(ui::make_agent_tool_logo(app, writer_->tool, look.zoomed(14))))
          .child(ui::AnyElement(ui::div().flex_none().text_color(hsla(c.fg())).child(ui::text(writer_->name + " is editing this file"))))
          .child(ui::AnyElement(ui::div().flex_1().min_w(ui::px(0)).truncate().whitespace_nowrap().text_color(hsla(c.fg_faint()))
                                    .child(ui::text(writer_->detail))))
          .child(ui::AnyElement(ui::div().flex_none().text_color(hsla(c.fg_faint())).child(ui::text("Read-only until it is done")))));
}

// `id` must differ between messages, since the retry button's id is derived from it:
// "file-cannot-show" gives "file-cannot-show-retry". Without `on_retry` an empty element takes the
// button's place.
ui::AnyElement FileView::render_message(ui::App& app, std::string id, std::string text,
                                        std::optional<ui::Handler<ui::ClickEvent>> on_retry) const {
  const Look look(app);
  const auto& c = look.c();
  // Built before the message itself, because `id` is moved into the outer element below.
  auto retry = on_retry ? ui::AnyElement(ui::kit::button(id + "-retry", "Retry").cursor(ui::Cursor::PointingHand).on_click(std::move(*on_retry)))
                        : ui::AnyElement(ui::div());
  return ui::AnyElement(ui::div()
                            .id(std::move(id))
                            .size_full()
                            .flex_col()
                            .items_center()
                            .justify_center()
                            .gap(ui::rems(0.75f))
                            .text_size(look.px(13))
                            .text_color(hsla(c.fg_faint()))
                            .child(ui::AnyElement(ui::make_icon("document", look.zoomed(28), hsla(c.fg_faint()))))
                            // A long reason wraps inside a margin of its own, not from the pane's edge.
                            .child(ui::div().max_w(look.px(560)).px(look.px(24)).child(ui::text(std::move(text)).whitespace_normal()))
                            .child(std::move(retry)));
}

ui::AnyElement FileView::render_body(ui::Window&, Cx& cx) {
  // The order decides what wins: an edit error, then the editor, then a load error, then the
  // preview. While editing, a failed background load is therefore not shown and does not cover the
  // user's text.
  if (editing_ && state_.edit_error)
    return render_message(cx.app(), "file-cannot-edit", "This file cannot be edited: " + *state_.edit_error);
  if (editing_) {
    // The source is still on its way: blank for now, until the draft is stored.
    if (!FileDrafts::draft_entry(cx.app(), state_.pane_id, state_.path)) return ui::AnyElement(ui::div().size_full());
    return render_editing(cx);
  }
  if (state_.load_error)
    return render_message(cx.app(), "file-cannot-show", "This file cannot be shown: " + *state_.load_error,
                          cx.listener([](FileView& v, const ui::ClickEvent&, ui::Window&, Cx& vcx) {
                            // Cleared before the load starts, so the message disappears at once
                            // and the last loaded preview, if there is one, shows while the retry
                            // runs.
                            v.state_.load_error.reset();
                            v.start_background_load(vcx);
                          }));
  return render_preview(cx);
}

ui::AnyElement FileView::render_preview(Cx& cx) {
  // Nothing loaded yet: an empty area, which the file fills once it arrives.
  if (!state_.loaded) return ui::AnyElement(ui::div().id("file-loading").size_full());
  const auto& preview = state_.loaded->preview;
  const Look look(cx.app());
  switch (preview.kind) {
    case records::FilePreviewKind::Code: return render_code_lines(cx);
    case records::FilePreviewKind::Markdown: {
      if (show_markdown_source_) return render_code_lines(cx);
      // Goes into the element's id, so a file changed on disk is drawn as a new element and does
      // not take over what was kept under the id of the old version.
      const std::uint64_t mtime = preview.mtime_key();
      return ui::AnyElement(
          ui::div()
              .id("file-markdown")
              .size_full()
              .overflow_y_scroll()
              .flex_col()
              .px(ui::rems(0.75f))
              .child(ui::AnyElement(ui::div().flex_none().mx_auto().w_full().max_w(look.px(760)).pb(ui::rems(1.5f)).text_color(hsla(look.c().fg_muted()))
                                        .child(forge_text::render_markdown_file(cx.app(), fmt::format("file-md-{}-{}", state_.pane_id, mtime),
                                                                                preview.text.value_or(""), state_.pane_id, mtime)))));
    }
      break;
    case records::FilePreviewKind::Image: {
      const auto& image = state_.loaded->image;
      // The image slot holds a reason for failure, the picture, or neither; the last case leaves
      // the area blank.
      if (const auto* failure = std::get_if<std::string>(&image)) return render_message(cx.app(), "file-image-failed", *failure);
      const auto* data = std::get_if<ui::ImageData>(&image);
      if (!data) return ui::AnyElement(ui::div().size_full());
      return ui::AnyElement(
          ui::div().size_full().px(ui::rems(0.75f)).pb(ui::rems(0.5f)).child(ui::AnyElement(
              ui::div().size_full().p(ui::rems(1)).flex_row().items_center().justify_center().child(ui::AnyElement(
                  ui::img(ui::ImageSource::from_data(*data)).id("file-image").size_full().max_w(ui::relative(1)).max_h(ui::relative(1))
                      .object_fit(ui::ObjectFit::Contain))))));
    }
    case records::FilePreviewKind::Binary: return render_message(cx.app(), "file-binary", "Binary file \u2014 not shown");
    case records::FilePreviewKind::TooLarge:
      return render_message(cx.app(), "file-too-large", "File too large to preview (" + too_large_size(preview.size) + ")");
    case records::FilePreviewKind::Missing: return render_message(cx.app(), "file-missing", "File not found");
  }
  // The cases above all return, so this is reached only by a kind outside them.
  return ui::AnyElement(ui::div().size_full());
}

// Builds the rows from `start` up to but not including `end`, stopping early at the last line.
// Units differ: line height, font size and `scroll_x` are before zoom, while the gutter in
// `layout` is already in window pixels and must not be multiplied again. The wrapped list asks for
// one row at a time, the uniform list for a range.
std::vector<ui::AnyElement> FileView::build_code_rows(ui::App& app, const std::vector<code_view::HighlightedLine>& lines,
                                                     std::size_t start, std::size_t end, const CodeLineLayout& layout,
                                                     float scroll_x) {
  const Look look(app);
  const float zoom = look.z;
  const float line = layout.line_height, font = layout.font_size;
  const ui::Hsla number_color = hsla(look.c().fg_faint());
  const ui::Hsla code_color = ui::rgb(layout.text_colour & 0xFFFFFFu);
  std::vector<ui::AnyElement> out;
  // The sizes are unsigned, so a range with its end before its start would turn into a huge number
  // without this test.
  out.reserve(end > start ? end - start : 0);
  std::vector<HighlightStyle> styles;  // one list for every row in sight
  for (std::size_t i = start; i < end && i < lines.size(); ++i) {
    const code_view::HighlightedLine& row = lines[i];
    // The lists lay their rows out apart from the column around them, so each row names the code
    // font and its size itself.
    auto r = ui::div().w_full().flex_row().font_family(kMono).text_size(ui::px(font * zoom))
                 .line_height(ui::px(line * zoom));
    // A wrapped line grows with its text from the top, never below one line.
    r = layout.wrap ? std::move(r).min_h(ui::px(line * zoom)).items_start() : std::move(r).h(ui::px(line * zoom)).items_center();
    // The number sits in a box of its own beside the code, so it stays in place when the code
    // scrolls sideways. Lines count from 1, rows from 0.
    if (layout.gutter)
      r = std::move(r).child(ui::AnyElement(ui::div().flex_none().w(ui::px(*layout.gutter)).pr(ui::rems(1)).flex_row().justify_end()
                                                .whitespace_nowrap().font_family(kMono).text_size(ui::px(font * zoom))
                                                .text_color(number_color).child(ui::text(std::to_string(i + 1)))));
    styles.clear();
    make_highlight_runs(row.runs, styles);
    std::vector<ui::TextRun> runs;
    runs.reserve(styles.size());
    for (const HighlightStyle& style : styles) {
      ui::TextRun run;
      // A text run has a length where a style has two ends: a style from 5 to 9 becomes a run of
      // 4.
      run.len = style.end - style.start;
      run.font.family = kMono;
      run.color = style.color;
      runs.push_back(std::move(run));
    }
    auto text = ui::styled_text(*row.text, std::move(runs));
    // A wrapped row has no hidden end to scroll to, so `scroll_x` plays no part in it.
    if (layout.wrap) {
      out.emplace_back(std::move(r).child(ui::AnyElement(ui::div().flex_1().flex_basis(ui::px(0)).min_w(ui::px(0)).pr(ui::rems(1))
                                                             .text_color(code_color)
                                                             .child(ui::AnyElement(std::move(text).whitespace_normal())))));
      continue;
    }
    // The text is placed absolutely in a clipped box, and its left edge carries the scroll: at
    // zoom 1 it starts at 8 with no scroll and at -22 with a scroll of 30; at zoom 1.5 the
    // unscrolled start is 12. The 8 must match `code_start` in `render_code_lines`, or the limit
    // would miss the end of the widest row.
    out.emplace_back(std::move(r).child(ui::AnyElement(
        ui::div().relative().flex_1().min_w(ui::px(0)).h_full().pr(ui::rems(1)).overflow_hidden().text_color(code_color).child(
            ui::AnyElement(ui::div().absolute().top(ui::px(0)).left(ui::px((8 - scroll_x) * zoom)).h_full().flex_row().items_center()
                               .whitespace_nowrap().child(ui::AnyElement(std::move(text))))))));
  }
  return out;
}

// Needs a loaded file and rows built by `sync_rows` for it. Besides the reading view it draws the
// disk's version during a conflict.
ui::AnyElement FileView::render_code_lines(Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  const auto prefs = state_.code_prefs;
  const float font = code_font_size(prefs.font_step);
  const float line = code_line_height(prefs.font_step);
  // An estimate of a column's width, 7.3 pixels at size 12, used only to size the gutter. The
  // sideways limit relies on measured text instead.
  const float char_w = font * 7.3f / 12.0f;
  // An empty file counts as one line, and two digits are the minimum, so the code does not shift
  // when a file grows from 9 to 10 lines; 120 lines give 3.
  std::size_t digits = fmt::formatted_size("{}", std::max<std::size_t>(rows_->size(), 1));
  digits = std::max<std::size_t>(digits, 2);
  const float zoom = look.z;
  // In window pixels: the widest number, then 16 × zoom before the code.
  const float gutter = prefs.line_numbers ? (char_w * static_cast<float>(digits) + 16.0f) * zoom : 0.0f;
  // The list callbacks keep this copy of the pointer, so their rows stay alive even if `rows_` is
  // replaced before they run.
  auto rows = rows_;
  const CodeLineLayout layout{prefs.line_numbers ? std::optional<float>(gutter) : std::nullopt, line, font, text_colour_,
                              prefs.wrap};
  auto column = ui::div().id("file-code").size_full().flex_col().min_h(ui::px(0)).font_family(kMono).text_size(look.px(font)).line_height(
      look.px(line));
  const auto& preview = state_.loaded->preview;
  if (preview.shows_plain_text_note())
    column = std::move(column).child(ui::AnyElement(ui::div()
                                                        .id("file-plain-note")
                                                        .flex_none()
                                                        .px(ui::rems(0.75f))
                                                        .pb(ui::rems(0.25f))
                                                        .font_family("Inter")
                                                        .text_size(look.px(12))
                                                        .text_color(hsla(c.fg_faint()))
                                                        .child(ui::text("Too long to color; shown as plain text."))));
  if (prefs.wrap) {
    return ui::AnyElement(std::move(column).child(ui::AnyElement(
        ui::list(lines_list_,
                 [rows, layout](std::size_t i, ui::Window&, ui::App& app) {
                   // Index `i` past the last row yields no element, and an empty one is returned
                   // instead of reading the front of an empty vector.
                   auto built = build_code_rows(app, *rows, i, i + 1, layout, 0);
                   return built.empty() ? ui::AnyElement(ui::div()) : std::move(built.front());
                 })
            .id("file-lines")
            .flex_1()
            .flex_basis(ui::px(0)))));
  }
  // Sideways the code scrolls until the end of its widest row shows at the rows' right padding,
  // and not at all when every row fits.
  const float widest = widest_row_width(cx.app(), font * zoom);
  const float code_start = 8.0f * zoom;
  // A negative room means it has not been measured yet, and then the offset is left as it is.
  // Otherwise, with a widest row of 900, room for 600 and zoom 1.5, the limit is 200, and a scroll
  // of 250 comes back to 200.
  if (*code_room_ >= 0) *scroll_x_ = std::min(*scroll_x_, sideways_limit(widest, *code_room_, zoom));
  auto scroll = scroll_x_;
  auto room = code_room_;
  const auto weak = cx.weak_view();
  // Taken after the correction above and captured by value, so the rows of one frame are all drawn
  // with the same offset.
  const float current = *scroll_x_;
  auto list = ui::uniform_list("file-lines", rows_->size(),
                               [rows, layout, current](ui::ItemRange range, ui::Window&, ui::App& app) {
                                 return build_code_rows(app, *rows, range.start, range.end, layout, current);
                               })
                  .track_scroll(scroll_handle_)
                  .flex_1()
                  .flex_basis(ui::px(0))
                  .min_h(ui::px(0));
  // The rows' room is known once they are laid out: a pane made narrower or wider than the frame
  // before changes how far the code may stand scrolled, and an offset past that comes back.
  auto measure_room = ui::canvas([room, scroll, weak, widest, gutter, code_start, zoom](ui::Bounds b, ui::Window& w, ui::App& a) {
                        // What is left for the code: an area 800 wide with a gutter of 40, a code
                        // start of 8 and a rem of 16 leaves 736. The rem is the rows' right
                        // padding, so a change to that padding has to be made here too.
                        const float now = std::max(0.0f, b.size.width - gutter - code_start - w.rem_size());
                        // Nothing further happens while the room is the same, which also ends the
                        // chain of redraws that the notify below could start.
                        if (now == *room) return;
                        *room = now;
                        const float limit = sideways_limit(widest, now, zoom);
                        // Only an offset that is now too large needs another frame, because the
                        // rows of this one were already given the old value.
                        if (*scroll <= limit) return;
                        *scroll = limit;
                        // Put off until the current frame is finished, since this runs while the
                        // view's elements are still being laid out.
                        a.defer([weak](ui::App& aa) { (void)weak.update(aa, [](FileView&, Cx& vcx) { vcx.notify(); }); });
                      })
                          .absolute()
                          .top(ui::px(0))
                          .left(ui::px(0))
                          .size_full();
  auto area = ui::div().relative().flex_col().flex_1().flex_basis(ui::px(0)).min_h(ui::px(0)).child(ui::AnyElement(std::move(list)))
                  .child(ui::AnyElement(std::move(measure_room)))
                  .on_scroll_wheel([weak, scroll, room, widest, zoom](const ui::ScrollWheelEvent& e, ui::Window& w, ui::App& a) {
                    const ui::Point d = e.delta.pixels(20.0f * zoom);
                    float dx = d.x;
                    // A wheel that only turns vertically scrolls sideways while shift is held.
                    if (dx == 0 && e.modifiers.shift) dx = d.y;
                    // Plain vertical movement is neither used nor stopped here, so the list still
                    // scrolls its rows.
                    if (dx == 0) return;
                    // The offset is kept before zoom, the wheel's movement is in window pixels,
                    // hence the division: from 100, a movement of -30 at zoom 1.5 leads to 120,
                    // limits permitting. Room that is not measured yet counts as 0.
                    const float next = std::clamp(*scroll - dx / zoom, 0.0f, sideways_limit(widest, std::max(0.0f, *room), zoom));
                    // Stopped even when the offset is already at its end, so a sideways movement
                    // does not go on to scroll something else.
                    w.stop_propagation();
                    if (next == *scroll) return;
                    *scroll = next;
                    (void)weak.update(a, [](FileView&, Cx& vcx) { vcx.notify(); });
                  });
  return ui::AnyElement(std::move(column).child(ui::AnyElement(std::move(area))));
}

// The width in window pixels of the widest row at `size`, which already includes zoom. Measuring
// goes through the whole file, so the result is kept until the size or the font version changes,
// or `sync_rows` marks it invalid for new rows.
float FileView::widest_row_width(ui::App& app, float size) {
  auto& text = app.text_system();
  const std::uint64_t fonts = text.fonts_version();
  if (measured_widest_.valid && measured_widest_.size == size && measured_widest_.fonts == fonts) return measured_widest_.width;
  ui::Font mono;
  mono.family = kMono;
  // `widest_row_` is only a valid index when there are rows, so both this and the width test for
  // an empty file first.
  const std::size_t most = rows_->empty() ? 0 : core::utf8_char_count(*(*rows_)[widest_row_].text);
  float width = rows_->empty() ? 0.0f : text.line_width(*(*rows_)[widest_row_].text, mono, size);
  // In the code font every plain character is one column wide, so among such rows the one with the
  // most characters is the widest. A row with other characters (a wide glyph, one from a fallback
  // font) may be wider with fewer, so it is measured too, unless it would stay shorter even at
  // three columns a character.
  for (const auto& row : *rows_) {
    const std::string& line = *row.text;
    if (std::ranges::all_of(line, [](char ch) { return static_cast<unsigned char>(ch) < 0x80; })) continue;
    // With 200 characters in the longest row, a row of 60 counts for at most 180 columns and is
    // skipped; one of 70 could reach 210 and is measured.
    if (core::utf8_char_count(line) * 3 < most) continue;
    width = std::max(width, text.line_width(line, mono, size));
  }
  measured_widest_ = {true, size, fonts, width};
  return width;
}

ui::AnyElement FileView::render_editing(Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  const auto draft = FileDrafts::find_draft(cx.app(), state_.pane_id, state_.path);
  // Read once for the whole frame: it decides on the reload below and on which version is shown.
  // The reload is started from rendering, so `loading_source` is what keeps it from starting again
  // on each frame, and the test for a dirty draft is what protects typed text.
  const bool is_conflict = conflict(cx.app());
  // A clean draft under a newer disk version takes the disk's text again.
  if (is_conflict && !writer_ && draft && !draft->dirty && !state_.loading_source) begin_edit(cx);
  auto body = ui::div().id("file-editing").size_full().flex_col().min_h(ui::px(0));
  if (banner_shown(cx.app())) {
    // Fixed when the banner is drawn, so "Keep mine" acknowledges the version the user was shown.
    // If a newer one arrives before the click, its time differs and the banner stays.
    const std::optional<double> disk = state_.loaded ? std::optional<double>(state_.loaded->preview.mtime_ms) : std::nullopt;
    auto weak = cx.weak_view();
    body = std::move(body).child(ui::AnyElement(
        ui::div()
            .id("file-conflict")
            .flex_none()
            .mx(look.px(8))
            .mb(ui::rems(0.5f))
            .py(ui::rems(0.25f))
            .px(ui::rems(0.5f))
            .flex_row()
            .items_center()
            .gap(ui::rems(0.5f))
            .rounded(ui::rems(0.375f))
            .border_1()
            .border_color(hsla(c.line()))
            .bg(hsla(c.panel()))
            .text_size(look.px(12))
            .text_color(hsla(c.fg_muted()))
            .child(ui::AnyElement(ui::div().flex_1().min_w(ui::px(0)).child(ui::text(
                changed_by_ ? *changed_by_ + " changed this file while you had unsaved changes."
                            : std::string("The file changed on disk. Your changes are not saved.")).whitespace_normal())))
            .child(ui::AnyElement(ui::render_segmented_control(
                cx.app(), "file-compare", {segment("Mine"), segment("On disk")}, compare_choice_ == 1 ? 1 : 0, false,
                [weak](std::size_t i, ui::Window&, ui::App& app) {
                  (void)weak.update(app, [i](FileView& v, Cx& vcx) { v.set_compare_on_disk(i, vcx); });
                })))
            .child(ui::AnyElement(small_button(cx.app(), "file-keep-mine", std::nullopt, "Keep mine", ui::ButtonStyle::Control)
                                      .on_click(cx.listener([disk](FileView& v, const ui::ClickEvent&, ui::Window&, Cx& vcx) {
                                        v.keep_mine(disk, vcx);
                                      }))))
            .child(ui::AnyElement(small_button(cx.app(), "file-discard-mine", std::nullopt, "Discard mine", ui::ButtonStyle::Control)
                                      .on_click(cx.listener([](FileView& v, const ui::ClickEvent&, ui::Window&, Cx& vcx) {
                                        // Loads the disk's text into the draft and stays in the
                                        // editor; "Done" is what leaves it.
                                        v.begin_edit(vcx);
                                      }))))));
  } else if (state_.restored && draft && draft->dirty) {
    // Shown only when the conflict banner is not: that question has to be settled first. Once the
    // text is saved or otherwise clean, the note goes as well.
    body = std::move(body).child(drafts::render_restored_note(
        cx.app(), cx.listener([](FileView& v, const ui::ClickEvent&, ui::Window& w, Cx& vcx) { v.save(false, w, vcx); }),
        cx.listener([](FileView& v, const ui::ClickEvent&, ui::Window&, Cx& vcx) { v.begin_edit(vcx); })));
  }
  auto content = ui::div().flex_1().flex_basis(ui::px(0)).min_h(ui::px(0)).flex_col();
  // The disk's version takes the editor's whole place, but the draft is left alone, so switching
  // back to "Mine" finds the text as it was. Without a conflict the choice is ignored and the
  // editor shows.
  if (is_conflict && compare_choice_ == 1) {
    if (state_.loaded) content = std::move(content).child(render_code_lines(cx));
    return ui::AnyElement(std::move(body).child(ui::AnyElement(std::move(content))));
  }
  if (draft) {
    const auto prefs = state_.code_prefs;
    // The editor takes window pixels, so zoom is multiplied in here. A change of zoom thus shows
    // up as a changed font below, just like a change of text size.
    const float font = code_font_size(prefs.font_step) * look.z;
    const float line = code_line_height(prefs.font_step) * look.z;
    const bool locked = writer_.has_value();
    const auto editor = draft->editor;
    const auto& e = editor.read(cx.app());
    // Touches the editor only when its lock or its font is out of date, which also catches an
    // editor created while a writer was active.
    if (e.disabled() != locked || editor_font_ != font) {
      // Recorded now, not in the deferred call, so a frame drawn before that call runs does not
      // queue the same font change again.
      editor_font_ = font;
      // Deferred because the editor should not be updated while the view that contains it is being
      // rendered. The callback holds the editor itself, not the view, and therefore needs no look
      // at the view's state later.
      cx.app().defer([editor, locked, font, line](ui::App& app) {
        editor.update(app, [&](ui::kit::CodeEditor& ed, ui::Context<ui::kit::CodeEditor>& ecx) {
          ed.font_family(kMono).font_size(font).line_height(line);
          set_editor_read_only(ed, ecx, locked);
          ecx.notify();
        });
      });
    }
    content = std::move(content).child(ui::AnyElement(
        ui::div()
            .id("file-editor")
            .size_full()
            .px(ui::rems(0.25f))
            .on_key_down(cx.listener([](FileView& v, const ui::KeyDownEvent& ev, ui::Window& w, Cx& vcx) {
              v.on_editor_key_down(ev, w, vcx);
            }))
            .child(ui::AnyElement(ui::ViewElement(ui::AnyView(editor))))));
  }
  return ui::AnyElement(std::move(body).child(ui::AnyElement(std::move(content))));
}

}  // namespace views::file_view
