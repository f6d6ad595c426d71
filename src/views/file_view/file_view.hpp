#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/client.hpp"
#include "records/conversations.hpp"
#include "records/tabs.hpp"
#include "ui/kit/code_editor.hpp"
#include "ui/list.hpp"
#include "ui/ui.hpp"
#include "views/blocks/code_view.hpp"
#include "views/file_view/file_drafts.hpp"
#include "views/file_view/file_tasks.hpp"
#include "views/menu/popup.hpp"

// The content of a workbench pane that shows one file of a space, as the host serves it: code
// coloured by the host, rendered markdown, a picture, or why the file cannot be shown; and editing
// it in the code editor, with save, "Done" (asking before unsaved text is dropped) and a warning
// when the file changed on disk under unsaved text. The text being edited is the pane's draft in
// the app-wide `FileDrafts`, so it outlives the view.
namespace views::file_view {

// An agent writing the file right now: its tool (for the logo), its name and what it does.
struct FileWriter {
  std::string tool;
  std::string name;
  std::string detail;
  bool operator==(const FileWriter&) const = default;
};

// Whether a conversation wrote, or is writing, one of `paths` (exact texts): which agents touched
// the files a view shows.
bool touches_any_path(const records::ConversationSummary& conversation, const std::vector<std::string>& paths);

// "Keep open" on a preview tab: the pane's holder keeps the tab.
struct KeepOpen {};

// "#rrggbb" (either case) as a colour; 0x888888 otherwise.
std::uint32_t preview_foreground(std::string_view text);

// A loaded file's lines as the view draws them, built once per load and shared by every render.
// The loaded record itself stays with the view (it is not copied here).
struct FileViewContent {
  std::optional<std::string> whitespace_color;  // "#rrggbb", when whitespace shows
  state::CodeViewPrefs settings;                // what the lines were built with
  std::shared_ptr<const std::vector<code_view::HighlightedLine>> lines;
  std::size_t widest_line = 0;  // the first of the lines with the most characters
  std::uint32_t default_color = 0x888888;
};
// The file's lines as highlighted lines, in its foreground colour where the host gave none (grey
// without a "#rrggbb" one), blanks marked in `whitespace_color` when given, and the widest of them.
FileViewContent build_display_lines(const records::FilePreview& file, const state::CodeViewPrefs& settings,
                                    std::optional<std::string> whitespace_color);
// "2.5 MB" below 10 MiB, "12 MB" from there on.
std::string too_large_size(double bytes);
// Code font size and line height at a font step (before zoom).
float code_font_size(std::int32_t font_step);
float code_line_height(std::int32_t font_step);

// How every code row of a file is laid out: the line-number gutter's width in window pixels (none
// without line numbers), the line height and the code font's size before zoom, the code's own
// colour (0xRRGGBB) and whether long lines wrap.
struct CodeLineLayout {
  std::optional<float> gutter;
  float line_height = 0;
  float font_size = 0;
  std::uint32_t text_colour = 0x888888;
  bool wrap = false;
};

class FileView {
 public:
  static constexpr std::string_view kTypeName = "FileView";

  FileView(api::client::Client client, std::string pane_id, records::PaneFileRef file, bool dark,
           std::optional<std::string> root, bool local_host, ui::Context<FileView>& cx);
  ui::AnyElement render(ui::Window& window, ui::Context<FileView>& cx);

  // ---- the background bodies of its host calls, each with its own copies ----
  // GET "/api/panes/{pane}/file/source".
  static core::Result<records::FileSource> load_source(const api::client::Client& api, const std::string& pane_id);
  // PUT "/api/panes/{pane}/file" with the text, the path, the base modification time and `force`.
  static core::Result<records::FileSaveResult> save_file(const api::client::Client& api, const std::string& pane_id,
                                                         const std::string& text, const std::string& path,
                                                         double base_mtime_ms, bool force);
  // The preview for `scheme`, and for a picture its bytes unless `shown` is of the same file
  // (`tasks::file_view::prepare_file`).
  static core::Result<tasks::file_view::LoadedFile> prepare_file(const api::client::Client& api, const std::string& pane_id,
                                                                 const std::string& scheme,
                                                                 const std::optional<tasks::file_view::LoadedFile>& shown);

  // ---- operations ----
  void start_background_load(ui::Context<FileView>& cx);
  void start_editing(ui::Context<FileView>& cx);
  void begin_edit(ui::Context<FileView>& cx);
  void save(bool force, ui::Window& window, ui::Context<FileView>& cx);
  // Leaves editing, asking first when the draft holds unsaved text.
  void finish_editing(ui::Window& window, ui::Context<FileView>& cx);
  // Out of editing: the pane's draft, the editor and its message go.
  void leave_edit_mode(ui::Context<FileView>& cx);
  // The confirmed "Discard changes": the unsaved text is dropped and the saved file shows again.
  void discard_changes(ui::Context<FileView>& cx);
  void set_writer(std::optional<FileWriter> writer, ui::Context<FileView>& cx);
  void set_preview_tab(bool preview_tab, ui::Context<FileView>& cx);
  // The space's folder, once its holder knows it.
  void set_root(std::optional<std::string> root, ui::Context<FileView>& cx);
  // The two display switches by their segment: a markdown file's Preview (0) or Source (1), and,
  // beside unsaved changes, Mine (0) or On disk (1).
  void set_show_source(std::size_t index, ui::Context<FileView>& cx);
  void set_compare_on_disk(std::size_t index, ui::Context<FileView>& cx);
  void keep_mine(std::optional<double> disk_time, ui::Context<FileView>& cx);
  // The editor's keys: escape leaves editing, control (or the platform key) with "s" saves.
  void on_editor_key_down(const ui::KeyDownEvent& event, ui::Window& window, ui::Context<FileView>& cx);
  void copy_path(ui::Context<FileView>& cx);
  void toggle_view_options(ui::Window& window, ui::Context<FileView>& cx);
  // Drops the view-options menu (its own dismissal, or a second click on its button).
  static void close_view_options(FileView& view);

  // ---- for the tasks ----
  tasks::file_view::FileViewState& file_view() { return state_; }
  // The update steps the tasks run on the UI thread when their work ends: the editable source,
  // a save's answer (with the text it sent), the prepared file, and the end of "copied".
  void apply_source(ui::Window& window, ui::Context<FileView>& cx, core::Result<records::FileSource> result);
  void apply_save_result(ui::Window& window, ui::Context<FileView>& cx, core::Result<records::FileSaveResult> result,
                         std::string sent_text);
  void apply_prepared(ui::Context<FileView>& cx, core::Result<tasks::file_view::LoadedFile> result);
  void clear_path_copied(ui::Context<FileView>& cx);
  // Run inside an update of the editor: puts the loaded text in and locks it while a disk
  // conflict waits; locks or frees it (redrawing only when that changed).
  static void fill_editor(ui::kit::CodeEditor& editor, ui::Window& window, ui::Context<ui::kit::CodeEditor>& cx,
                          std::string_view text, bool read_only);
  static void set_editor_read_only(ui::kit::CodeEditor& editor, ui::Context<ui::kit::CodeEditor>& cx, bool read_only);

  // ---- read by the tests ----
  const tasks::file_view::FileViewState& state() const { return state_; }
  bool editing() const { return editing_; }
  const std::optional<FileWriter>& writer() const { return writer_; }
  const std::optional<double>& acknowledged_mtime() const { return state_.acknowledged_mtime; }
  std::uint8_t compare_choice() const { return compare_choice_; }
  bool show_markdown_source() const { return show_markdown_source_; }
  const records::PaneFileRef& file() const { return file_; }
  // The view's own focus, around its header and body.
  const ui::FocusHandle& focus_handle() const { return focus_handle_; }
  // Where the keyboard goes when the pane holding the view takes the focus: the text being
  // edited while there is one, as its keys (ctrl-s, escape) are the editor area's; else the view.
  ui::FocusHandle pane_focus(ui::App& app) const;
  // The rows of lines [start, end) in line order: the number (from 1) in the gutter when there is
  // one, then the line's highlighted text; a row that does not wrap is one line high and shows
  // its text from `scroll_x` on.
  static std::vector<ui::AnyElement> build_code_rows(ui::App& app, const std::vector<code_view::HighlightedLine>& lines,
                                                     std::size_t start, std::size_t end, const CodeLineLayout& layout,
                                                     float scroll_x);
  const std::optional<std::string>& root() const { return root_; }
  bool preview_tab() const { return preview_tab_; }
  // Whether the disk holds a newer version than the draft started from, and whether the banner shows.
  bool conflict(ui::App& app) const;
  bool banner_shown(ui::App& app) const;

 private:
  void sync_rows(ui::App& app);
  void subscribe_to_draft(ui::Context<FileView>& cx);
  ui::AnyElement render_header(ui::Window& window, ui::Context<FileView>& cx);
  ui::AnyElement render_writer_strip(ui::App& app) const;
  ui::AnyElement render_body(ui::Window& window, ui::Context<FileView>& cx);
  ui::AnyElement render_preview(ui::Context<FileView>& cx);
  ui::AnyElement render_editing(ui::Context<FileView>& cx);
  ui::AnyElement render_code_lines(ui::Context<FileView>& cx);
  // The drawn width of the widest row at a code font size (window pixels), kept until the rows,
  // the size or the fonts change.
  float widest_row_width(ui::App& app, float size);
  ui::AnyElement render_message(ui::App& app, std::string id, std::string text,
                                std::optional<ui::Handler<ui::ClickEvent>> on_retry = std::nullopt) const;

  tasks::file_view::FileViewState state_;
  records::PaneFileRef file_;
  std::optional<std::string> root_;
  bool local_host_ = false;
  bool dark_ = true;
  bool editing_ = false;
  bool preview_tab_ = false;
  bool show_markdown_source_ = false;
  bool window_was_active_ = true;
  std::uint8_t compare_choice_ = 0;
  std::optional<FileWriter> writer_;
  std::optional<std::string> changed_by_;
  std::optional<ui::Subscription> editor_subscription_;
  // The code view options are the app's: a change made from any pane's menu shows here at once.
  ui::Subscription code_view_subscription_;

  // The rows drawn, and what they were built from.
  std::shared_ptr<const std::vector<code_view::HighlightedLine>> rows_ =
      std::make_shared<const std::vector<code_view::HighlightedLine>>();
  std::size_t widest_row_ = 0;
  // The widest row's drawn width in window pixels, measured once for the rows, code font size and
  // fonts it holds for (every frame reads it; sideways scrolling stops where that row ends).
  struct MeasuredWidest {
    bool valid = false;
    float size = 0;
    std::uint64_t fonts = 0;
    float width = 0;
  };
  MeasuredWidest measured_widest_;
  // The room the code has in its rows, in window pixels, as last laid out (negative until then).
  std::shared_ptr<float> code_room_ = std::make_shared<float>(-1.0f);
  std::uint32_t text_colour_ = 0x888888;  // the code's own colour, from the file's foreground
  std::uint64_t rows_built_for_ = UINT64_MAX;
  bool rows_whitespace_ = false;
  ui::UniformListScrollHandle scroll_handle_;
  ui::ListState lines_list_;
  std::shared_ptr<float> scroll_x_ = std::make_shared<float>(0.0f);
  std::optional<menu::OpenMenu> options_menu_;
  std::shared_ptr<ui::Bounds> options_button_bounds_ = std::make_shared<ui::Bounds>();
  ui::FocusHandle focus_handle_;
  // The code font size last handed to the draft's editor.
  float editor_font_ = 0;
};

}  // namespace views::file_view
