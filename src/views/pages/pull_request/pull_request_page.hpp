#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "api/client.hpp"
#include "records/diffs.hpp"
#include "records/documents.hpp"
#include "records/pref_docs.hpp"
#include "records/pulls.hpp"
#include "state/code_view_prefs.hpp"
#include "ui/list.hpp"
#include "ui/ui.hpp"
#include "views/menu/popup.hpp"
#include "views/page_event.hpp"
#include "views/page_request.hpp"
#include "views/blocks/timeline.hpp"
#include "views/pages/pull_checks/checks_pane.hpp"
#include "views/pages/pull_request/changes_rows.hpp"

// The page of one pull (merge) request: its conversation, its changed files as diffs beside a
// tree of them, its commits and its checks. Everything comes from the host; the request and its
// threads are fetched again every 60 seconds, the diffs of the files near the visible rows as the
// list scrolls (six at a time). Only the diff layout is kept, in "pull-request.json".
namespace views::pages::pull_request {

enum class PageView : std::uint8_t { Conversation, Changes, Commits, Checks };
enum class FileFilter : std::uint8_t { All, Unviewed, Commented };
// One choice of the file filter, as its chip shows it.
struct FileFilterOption {
  FileFilter kind = FileFilter::All;
  std::string label;
};
using records::DiffLayout;

struct Loading {
  bool operator==(const Loading&) const = default;
};
// Loading, the failure text, or the value.
template <typename T>
using LoadState = std::variant<Loading, std::string, T>;

// (head sha, commit): none for the whole request.
using FileListKey = std::pair<std::string, std::optional<std::string>>;
using FileList = std::vector<records::PullRequestFileEntry>;
using FileListResult = std::variant<FileList, std::string>;
using Rendering = std::shared_ptr<const state::pull_request::FileRendering>;
using DiffResult = std::variant<Rendering, std::string>;

// The positions from `first` to the end of `files` that the file tree shows: a viewed file is left
// out while `hide_viewed` is on, then the filter keeps every file, the files not yet viewed, or the
// files some thread of `threads` is on (so no threads keep nothing).
std::vector<std::size_t> shown_file_positions(const FileList& files, std::size_t first, bool hide_viewed,
                                              FileFilter filter, std::span<const records::PullRequestThread> threads);
// The positions in [first, end) whose thread is placed on a line of the diff.
std::vector<std::size_t> placed_thread_positions(std::span<const records::PullRequestThread> threads, std::size_t first,
                                                 std::size_t end);

// Where the diff layout is kept: "pull-request.json" of the running app id, read anew at each call.
std::filesystem::path resolve_prefs_path();

class PullRequestPage {
 public:
  static constexpr std::string_view kTypeName = "PullRequestPage";
  // At most this many diff loads run at once.
  static constexpr std::size_t kDiffLoads = 6;

  PullRequestPage(api::client::Client client, std::string space_id, std::uint32_t number, ui::Context<PullRequestPage>& cx);

  // The changed files whose diffs load now, in file order: those still a placeholder with a row
  // from 40 rows above the first visible one (`top`) to 160 below it. File i spans its rows from
  // `starts[i]` to the next file's start, the last one to `total_rows`.
  static std::vector<std::string> collect_files_to_load(std::span<const state::pull_request::FileRowKey> files,
                                                        std::span<const std::uint64_t> starts,
                                                        std::uint64_t total_rows, std::uint64_t top);
  ui::AnyElement render(ui::Window& window, ui::Context<PullRequestPage>& cx);

  // ---- loads ----
  void load_pull_request(ui::Context<PullRequestPage>& cx);
  void load_threads(ui::Context<PullRequestPage>& cx);
  void load_commits(ui::Context<PullRequestPage>& cx);
  // Forgets the request's failure (and the threads', when they failed too) and asks the host for
  // them again: the page shows itself coming until the answer.
  void retry_pull_request(ui::Context<PullRequestPage>& cx);
  // Forgets the commits' failure and asks the host for them again.
  void retry_commits(ui::Context<PullRequestPage>& cx);
  // The list of the shown key, unless it is cached, in flight, or the first whole list runs.
  void load_file_list(ui::Context<PullRequestPage>& cx);
  // Forgets the shown file list's failure and asks the host for that list again.
  void retry_file_list(ui::Context<PullRequestPage>& cx);
  void refresh_tick(ui::Context<PullRequestPage>& cx);

  void apply_view_result(core::Result<records::PullRequestView> answer, ui::Context<PullRequestPage>& cx);
  void apply_threads_result(core::Result<std::vector<records::PullRequestThread>> answer, ui::Context<PullRequestPage>& cx);
  void apply_commits_result(core::Result<std::vector<records::PullRequestCommitEntry>> answer,
                            ui::Context<PullRequestPage>& cx);
  void apply_file_list_result(FileListKey key, core::Result<records::PullRequestFileList> answer,
                              ui::Context<PullRequestPage>& cx);
  void apply_all_files_result(core::Result<records::PullRequestFileList> answer, ui::Context<PullRequestPage>& cx);
  void apply_diff_result(state::pull_request::DiffKey key, DiffResult answer, ui::Context<PullRequestPage>& cx);
  // Starts one fetch per picture address not asked for yet (the request's and timeline's
  // authors, the threads' commenters, the commits' authors).
  void fetch_avatars(ui::Context<PullRequestPage>& cx);
  // One picture's load, its slot in the picture map taken first so that it is asked for once.
  void request_avatar(const std::string& url, ui::Context<PullRequestPage>& cx);
  // Copies into `out` every text of `texts` that `known` holds no picture for.
  static void collect_new_texts(const std::vector<const std::string*>& texts,
                                const std::map<std::string, std::shared_ptr<const ui::RenderImage>>& known,
                                std::set<std::string>& out);
  void apply_avatar_result(const std::string& url, std::optional<std::shared_ptr<const ui::RenderImage>> image,
                           ui::Context<PullRequestPage>& cx);

  // ---- what is shown ----
  const FileListResult* current_file_list() const;
  // The tree of the shown files (filter, hidden viewed files), and their indices in its order.
  std::vector<state::pull_request::TreeEntry> visible_file_tree(const FileList& files) const;
  std::vector<std::size_t> visible_file_order(const FileList& files) const;
  std::optional<std::size_t> current_file_index(const FileList& files) const;
  // The same with the visible order already worked out (the changes view has it at hand).
  std::optional<std::size_t> current_file_index(const FileList& files, std::span<const std::size_t> order) const;
  bool check_file_collapsed(const records::PullRequestFileEntry& file) const;
  void reveal_file(std::string path, ui::Context<PullRequestPage>& cx);
  void step_file(int step, ui::Context<PullRequestPage>& cx);
  void step_thread(int step, ui::Context<PullRequestPage>& cx);
  void select_commit(std::optional<std::string> sha, ui::Context<PullRequestPage>& cx);
  // Optimistic: the mark changes now, then the host is told; a refusal puts it back.
  void set_file_viewed(std::string path, bool viewed, ui::Context<PullRequestPage>& cx);
  // The mark of `path` in the list of `key`, and the file's fold with it.
  void apply_viewed(const FileListKey& key, const std::string& path, bool viewed);
  // A refused mark: the list gets back what it had before the sent one, and the page says why.
  void apply_viewed_failure(const FileListKey& key, const std::string& path, bool sent, const core::AppError& error,
                            ui::Context<PullRequestPage>& cx);
  // The "Viewed" toggle of a file's header, drawn showing `drawn`.
  void toggle_file_viewed_from_header(std::string path, bool drawn, ui::Context<PullRequestPage>& cx);
  void set_all_collapsed(bool collapsed, ui::Context<PullRequestPage>& cx);
  // Shows the checks view, making its pane the first time, and the given run or job in it.
  void show_checks(ui::Context<PullRequestPage>& cx, std::optional<records::CheckSelection> selection = std::nullopt);
  // The diff list was scrolled by its bar: the file a jump revealed is no longer held at the top,
  // and the page draws again. Nothing once the page is gone.
  static void clear_pending_text(const ui::WeakView<PullRequestPage>& page, ui::App& app);
  // Every scroll of the list: the file a jump brought into view is let go (it is the page's text
  // that lives until the list scrolls) and the page is drawn again, even when none was held.
  void clear_scroll_text(ui::Context<PullRequestPage>& cx);
  // The diff layout, kept in "pull-request.json"; the same layout again writes nothing.
  void set_layout(DiffLayout layout, ui::Context<PullRequestPage>& cx);
  void set_view(PageView view, ui::Context<PullRequestPage>& cx);
  // The "Split" / "Unified" control's choice.
  void choose_diff_layout(DiffLayout layout, ui::Context<PullRequestPage>& cx);
  // The section control's choice by position: conversation, changes, commits (another position
  // changes nothing).
  void choose_section(std::size_t index, ui::Context<PullRequestPage>& cx);
  void set_filter(FileFilter filter, ui::Context<PullRequestPage>& cx);
  void toggle_file_collapsed(const std::string& path, ui::Context<PullRequestPage>& cx);
  void toggle_folder(const std::string& path, ui::Context<PullRequestPage>& cx);
  void toggle_viewed_current(ui::Context<PullRequestPage>& cx);
  // True when it took the key (the Checks view was open).
  bool leave_checks(ui::Context<PullRequestPage>& cx);
  // The checks indicator's click: the checks, or back to the view shown before them.
  void toggle_checks(ui::Context<PullRequestPage>& cx);
  void toggle_commit_body(const std::string& sha, ui::Context<PullRequestPage>& cx);
  void copy_sha(const std::string& sha, ui::Context<PullRequestPage>& cx);
  void clear_copied_if_unchanged(const std::string& sha, ui::Context<PullRequestPage>& cx);
  void open_view_options(ui::Window& window, ui::Context<PullRequestPage>& cx);
  // Forgets the open view options menu (its own dismissal, or a second click on its button).
  static void dismiss_view_options_menu(PullRequestPage& page);

  // The orders of the page's threads: the placed ones of each file in the order the list shows
  // the files, by line (none counting 0); the ones not on the current diff, in the host's order.
  static std::vector<const records::PullRequestThread*> list_threads_for_navigation(
      std::span<const std::string> file_paths, std::span<const records::PullRequestThread> threads);
  // The commits' authors, commits in order and each one's authors in order, each person once: a
  // person is left out when one already taken has the same e-mail, the two lower-cased in full,
  // since the same author often commits from tools that spell the address differently.
  static std::vector<const records::CommitPerson*> collect_commit_authors(
      std::span<const records::PullRequestCommitEntry> commits);
  // The folders among the workspace's documents, in host order: what a folder menu offers after
  // "Top level".
  static std::vector<const records::DocumentEntry*> collect_document_folders(
      std::span<const records::DocumentEntry> documents);
  // The threads not on the current diff (their `placed` flag clear), in list order.
  static std::vector<const records::PullRequestThread*> collect_unplaced_threads(
      std::span<const records::PullRequestThread> threads);
  // The threads on the shown file (`path` byte for byte), in host order.
  static std::vector<records::PullRequestThread> collect_file_threads(const std::vector<records::PullRequestThread>& threads,
                                                                      std::string_view path);
  // The placed ones of a file's threads, each as its side and line (0 without one), in order.
  static std::vector<state::pull_request::ThreadAnchor> collect_thread_anchors(
      const std::vector<records::PullRequestThread>& file_threads);
  // (old line, kind, new line) of every line of every hunk, hunks in order and lines in order.
  static std::vector<state::pull_request::LineSummary> collect_diff_rows(const std::vector<records::DiffHunk>& hunks);
  // One "<thread id>:<comment count>" per thread on `path` (byte for byte), in list order: a file's
  // rows are built again when a thread on it gains or loses a comment.
  static std::vector<std::string> collect_thread_signatures(std::span<const records::PullRequestThread> threads,
                                                            std::string_view path);
  // One diff line's code: `text` with its highlight `runs` in the code font, at `text_size` on
  // `line_height` (both before the zoom). `style` 1 lets the line wrap at the cell's width, 0 keeps
  // it on one line for the sideways scroll.
  static ui::Text render_code_line(std::string text, std::vector<ui::TextRun> runs, float text_size, float line_height,
                                   std::uint8_t style, ui::App& app);
  // The path of the file at each index, in index order; every index must be valid.
  static std::vector<std::string_view> collect_file_paths(const FileList& files, std::span<const std::size_t> indices);

  // ---- read by the views and the tests ----
  const std::string& space_id() const { return space_id_; }
  std::uint32_t number() const { return number_; }
  // The page's keyboard focus, which its file and thread keys need: the root view gives it the
  // window's focus when it shows the page.
  const ui::FocusHandle& focus_handle() const { return focus_handle_; }
  const LoadState<records::PullRequestView>& pull_request() const { return pull_request_; }
  const records::PullRequestView* loaded_request() const { return std::get_if<records::PullRequestView>(&pull_request_); }
  const LoadState<std::vector<records::PullRequestThread>>& threads() const { return threads_; }
  const std::vector<records::PullRequestThread>* loaded_threads() const {
    return std::get_if<std::vector<records::PullRequestThread>>(&threads_);
  }
  const LoadState<std::vector<records::PullRequestCommitEntry>>& commits() const { return commits_; }
  const std::vector<records::PullRequestCommitEntry>* loaded_commits() const {
    return std::get_if<std::vector<records::PullRequestCommitEntry>>(&commits_);
  }
  PageView view() const { return view_; }
  PageView previous_view() const { return previous_view_; }
  FileFilter file_filter() const { return file_filter_; }
  DiffLayout layout() const { return layout_; }
  // Narrower than this (in pixels at zoom 100), the count of files viewed stands over the file
  // list: beside the diff header's controls it would push the line totals under them.
  static constexpr float kNarrowWindow = 1100;
  const std::optional<std::string>& selected_commit() const { return selected_commit_; }
  const std::optional<std::string>& current_file() const { return current_file_; }
  const std::optional<std::string>& current_thread() const { return current_thread_; }
  const std::optional<std::string>& viewed_error() const { return viewed_error_; }
  const std::map<std::string, bool>& collapsed() const { return collapsed_; }
  const std::vector<state::pull_request::FileRowKey>& row_keys() const { return row_keys_; }
  const std::vector<std::uint64_t>& row_starts() const { return row_starts_; }
  const std::shared_ptr<const std::vector<state::pull_request::ChangesRow>>& list_rows() const { return list_rows_; }
  std::size_t diff_loads_running() const { return file_diffs_loading_.size(); }
  const std::map<state::pull_request::DiffKey, DiffResult>& file_diffs() const { return file_diffs_; }
  const state::CodeViewPrefs& code_view() const { return code_view_; }
  const ui::ListState& list_state() const { return list_state_; }
  // What the shown files' tree is made from: the list, which state of it and of the threads, and
  // the filters.
  struct ShownKey {
    const void* list = nullptr;
    std::uint64_t files_generation = 0;
    std::uint64_t threads_generation = 0;
    bool hide_viewed = false;
    FileFilter filter = FileFilter::All;
    std::optional<std::string> commit;
    bool operator==(const ShownKey&) const = default;
  };
  // The shown files' tree, their order and the tree's rows, with shared copies of the files and
  // threads for the rows to read: made again only when the files, the threads, the filter or a
  // folder's fold changed, and for over `kFilesMadeAtOnce` files on another thread
  // (`files_pending`), since ten thousand files take longer than a frame to sort into a tree.
  struct ShownFiles {
    ShownKey key;
    std::set<std::string> collapsed_folders;
    std::shared_ptr<const FileList> files;
    std::shared_ptr<const std::vector<records::PullRequestThread>> threads;
    std::vector<state::pull_request::TreeEntry> tree;
    std::vector<std::size_t> order;
    std::shared_ptr<const std::vector<state::pull_request::TreeRow>> tree_rows;
  };
  static constexpr std::size_t kFilesMadeAtOnce = 2'000;
  bool files_pending() const { return shown_building_.has_value(); }
  // The diff list's rows are being made on another thread; the rows shown stay until they are in.
  bool rows_pending() const { return rows_building_.has_value(); }
  // Lists of up to this many rows are made at once, longer ones on another thread.
  static constexpr std::uint64_t kRowsMadeAtOnce = 50'000;
  // Rows made for the files' keys, beside the rows they were made from (`from`): a file whose
  // key did not change (`reuse`) kept its rows.
  struct RowsMade {
    std::vector<state::pull_request::FileRowKey> keys;
    std::vector<bool> reuse;
    std::shared_ptr<const std::vector<state::pull_request::ChangesRow>> from;
    std::shared_ptr<std::vector<state::pull_request::ChangesRow>> rows;
    std::vector<std::uint64_t> starts;
  };
  const std::optional<menu::OpenMenu>& view_options_menu() const { return view_options_menu_; }
  const std::optional<ui::View<pull_checks::ChecksPane>>& checks_pane() const { return checks_pane_; }

  // ---- drawing (pr_render.cpp, pr_changes.cpp) ----
  ui::AnyElement render_header_bar(ui::Context<PullRequestPage>& cx);
  // `now`: the clock read once by the render, in milliseconds since the epoch.
  ui::AnyElement render_header_panel(ui::App& app, std::int64_t now);
  ui::AnyElement render_tab_bar(ui::Context<PullRequestPage>& cx);
  ui::AnyElement render_conversation(const records::PullRequestView& request, ui::Context<PullRequestPage>& cx);
  ui::AnyElement render_commits(ui::Context<PullRequestPage>& cx);
  friend ui::AnyElement render_commit_row(PullRequestPage& page, const records::PullRequestCommitEntry& commit,
                                          std::int64_t now, ui::Context<PullRequestPage>& cx);
  // One card of the conversation: the author's avatar and login ("ghost" without one), a review's
  // verdict, how long ago, then the body (when it is not blank) as forge text with the id
  // "pr-timeline-<id>". The page passes its forge text and its loaded avatar pictures; without
  // them the body is plain markdown and the author shows as the initial of the login.
  static ui::AnyElement render_timeline_entry(ui::App& app, const records::PullRequestTimelineEntry& entry,
                                              std::int64_t now_ms, const ui::BodyRenderer& body = {},
                                              const ui::AvatarRenderer& avatar = {});
  // A grey card standing in for a timeline entry while the request loads; its bars' widths differ
  // by `index` and stay the same from frame to frame.
  static ui::AnyElement render_timeline_placeholder(ui::App& app, std::uint64_t index);
  // Skeleton text lines [first, end) of a view still loading: inline bars at 13 × zoom in
  // `control`, as wide as `ui::skeleton_line_width` says.
  static void push_skeleton_lines(ui::App& app, std::vector<ui::AnyElement>& out, std::uint64_t first, std::uint64_t end);
  // The login's avatar with its picture once fetched, else its initial ("ghost" without a user).
  ui::AnyElement render_avatar(const std::optional<records::ForgeUser>& user, float size, ui::App& app) const;
  // The first `most` people's avatars overlapping from the left (the first on top), then "+N" for
  // the others.
  ui::AnyElement render_avatar_stack(const std::vector<records::CommitPerson>& people, std::size_t most, ui::App& app) const;
  std::size_t avatar_fetches() const { return avatars_.size(); }
  ui::AnyElement render_thread_card(const records::PullRequestThread& thread, bool highlighted, bool show_location,
                                    ui::App& app) const;
  // One card per thread, in list order, neither highlighted nor without its location.
  void push_thread_cards(std::vector<ui::AnyElement>& out, const std::vector<const records::PullRequestThread*>& threads,
                         ui::App& app) const;
  ui::AnyElement render_changes(ui::Window& window, ui::Context<PullRequestPage>& cx);
  ui::AnyElement render_changes_loading(ui::Context<PullRequestPage>& cx);
  // Loading rows of the diff list for indices [first, end), as high as a code line at the page's
  // font step, in the page's layout.
  void push_skeleton_diff_rows(ui::App& app, std::vector<ui::AnyElement>& out, std::uint64_t first, std::uint64_t end) const;
  ui::AnyElement render_file_filter(ui::Context<PullRequestPage>& cx);
  ui::AnyElement render_view_options_button(ui::Context<PullRequestPage>& cx);

 private:
  bool dark_theme(ui::App& app) const;
  void request_file_list(FileListKey key, ui::Context<PullRequestPage>& cx);
  void load_file_diff(state::pull_request::DiffKey key, ui::Context<PullRequestPage>& cx);
  // Keeps the copy of the code view settings in step; rebuilds renderings and heights on a change.
  void sync_code_view(ui::Context<PullRequestPage>& cx);
  void refresh_file_renderings();
  state::pull_request::FileRowKey make_row_key(const FileList& files, std::size_t index, const std::string& head,
                                               bool dark, const std::vector<records::PullRequestThread>& threads) const;
  // What each file of `order` shows under its header (nothing, a note, its rows or a placeholder
  // while they load), as the keys its rows are made from.
  std::vector<state::pull_request::FileRowKey> plan_file_bodies(const FileList& files, const std::vector<std::size_t>& order,
                                                                const std::string& head, bool dark,
                                                                const std::vector<records::PullRequestThread>& threads) const;
  // Rebuilds the rows when a key changed; gives whether it did, with the previous keys and starts.
  // Over `kRowsMadeAtOnce` rows another thread makes them (`rows_pending`) and gives false.
  bool sync_changes_rows(const FileList& files, const std::vector<std::size_t>& order,
                         const std::vector<records::PullRequestThread>& threads, bool dark, float zoom,
                         std::vector<state::pull_request::FileRowKey>& old_keys, std::vector<std::uint64_t>& old_starts,
                         ui::Context<PullRequestPage>& cx);
  // Shows rows made for the keys as they are now: the list is told which files' rows changed.
  void take_changes_rows(RowsMade made, float zoom, std::vector<state::pull_request::FileRowKey>& old_keys,
                         std::vector<std::uint64_t>& old_starts);
  void keep_scroll_position(const std::vector<state::pull_request::FileRowKey>& old_keys,
                            const std::vector<std::uint64_t>& old_starts, ui::ListOffset old_top);
  bool scroll_to_pending_thread();
  // Whether the top file's header is copied over the top of the list, and how far the next
  // file's header pushes it up (unzoomed pixels, 0 or less).
  struct StickyHeader {
    std::size_t file = 0;
    float offset = 0;
  };
  std::optional<StickyHeader> sticky_header_offset(float zoom) const;
  void load_visible_diffs(const std::vector<records::PullRequestThread>& threads, bool dark,
                          ui::Context<PullRequestPage>& cx);
  void track_current_file();
  // The shown files' tree, or none while it is first made on another thread.
  const ShownFiles* shown_files(const FileList& files, ui::Context<PullRequestPage>& cx);
  // The indices of the files the filter and the hidden viewed files leave.
  std::vector<std::size_t> visible_file_indices(const FileList& files) const;

  api::client::Client client_;
  std::string space_id_;
  std::uint32_t number_ = 0;

  LoadState<records::PullRequestView> pull_request_;
  // Why the request could not be loaded, in the words the page says it with
  // (`api::load_failure_reason`); set with the failure text above.
  std::string request_failure_reason_;
  LoadState<std::vector<records::PullRequestThread>> threads_;
  LoadState<std::vector<records::PullRequestCommitEntry>> commits_;
  std::optional<std::string> commits_head_sha_;
  bool commits_requested_ = false;
  std::map<FileListKey, FileListResult> file_lists_;
  // Counted up whenever a file list or the threads change, so that what is made from them is
  // made again.
  std::uint64_t files_generation_ = 0;
  std::uint64_t threads_generation_ = 0;
  std::uint64_t diffs_generation_ = 0;
  std::optional<ShownFiles> shown_;
  std::optional<std::pair<ShownKey, std::uint64_t>> shown_building_;  // and which run
  std::uint64_t shown_serial_ = 0;
  std::optional<ui::Task<>> shown_task_;
  std::set<FileListKey> file_lists_loading_;
  bool all_files_requested_ = false;
  std::map<state::pull_request::DiffKey, DiffResult> file_diffs_;
  std::set<state::pull_request::DiffKey> file_diffs_loading_;
  // Picture address -> the picture; none while its fetch runs or after it failed (never retried).
  std::map<std::string, std::shared_ptr<const ui::RenderImage>> avatars_;

  PageView view_ = PageView::Changes;
  PageView previous_view_ = PageView::Changes;
  std::optional<std::string> selected_commit_;
  FileFilter file_filter_ = FileFilter::All;
  DiffLayout layout_ = DiffLayout::Split;
  state::CodeViewPrefs code_view_;
  ui::Subscription code_view_subscription_;

  std::optional<std::string> current_file_;
  std::optional<std::string> revealed_file_;
  bool reveal_pending_ = false;
  std::optional<std::string> current_thread_;
  std::optional<std::string> pending_thread_scroll_;
  std::map<std::string, bool> collapsed_;
  std::set<std::string> collapsed_folders_;
  bool reset_scroll_ = false;
  std::optional<std::string> viewed_error_;

  ui::ListState list_state_;
  std::shared_ptr<const std::vector<state::pull_request::ChangesRow>> list_rows_;
  std::vector<state::pull_request::FileRowKey> row_keys_;
  std::vector<std::uint64_t> row_starts_;
  // The keys whose rows another thread is making, and which run that is.
  struct RowsBuilding {
    std::vector<state::pull_request::FileRowKey> keys;
    std::uint64_t serial = 0;
  };
  std::optional<RowsBuilding> rows_building_;
  // What the keys were last made from: ten thousand files' keys are made again only when it changes.
  struct RowKeysFrom {
    ShownKey shown;
    std::string head;
    bool dark = true;
    std::uint64_t diffs_generation = 0;
    std::map<std::string, bool> collapsed;
    DiffLayout layout = DiffLayout::Split;
    bool hide_whitespace_changes = false;
    bool operator==(const RowKeysFrom&) const = default;
  };
  std::optional<RowKeysFrom> keys_from_;
  std::uint64_t rows_serial_ = 0;
  std::optional<ui::Task<>> rows_task_;
  std::shared_ptr<float> horizontal_scroll_ = std::make_shared<float>(0.0f);
  // Where the diff list was laid out last, for how far its lines scroll sideways.
  std::shared_ptr<ui::Bounds> diff_view_bounds_ = std::make_shared<ui::Bounds>();
  ui::UniformListScrollHandle tree_scroll_;
  ui::FocusHandle focus_handle_;
  bool narrow_ = false;  // the window is under kNarrowWindow × zoom wide
  std::optional<menu::OpenMenu> view_options_menu_;
  std::shared_ptr<ui::Bounds> view_options_anchor_ = std::make_shared<ui::Bounds>();
  std::set<std::string> expanded_commits_;
  std::optional<std::string> copied_sha_;
  ui::ScrollHandle conversation_scroll_;
  ui::ScrollHandle commits_scroll_;

  ui::Task<> refresh_task_;
  // Set once the first answer for the request has been awaited `tasks::kLoadPatience`: the page
  // then says it is still waiting, rather than only showing the page coming (a host that keeps
  // the request may take its whole time, and a GET its second try, before the failure is known).
  bool request_slow_ = false;
  // Made on the first visit to the checks view and kept for later ones.
  std::optional<ui::View<pull_checks::ChecksPane>> checks_pane_;
};

// One commit of the commits tab: title, authors, time, the copy and expand controls.
ui::AnyElement render_commit_row(PullRequestPage& page, const records::PullRequestCommitEntry& commit, std::int64_t now,
                                 ui::Context<PullRequestPage>& cx);
// One row per position, each the commit at that position of `commits`, in the positions' order.
std::vector<ui::AnyElement> render_commit_rows(PullRequestPage& page, const std::vector<std::size_t>& positions,
                                               const std::vector<records::PullRequestCommitEntry>& commits, std::int64_t now,
                                               ui::Context<PullRequestPage>& cx);

// One comment of a review thread: the author's avatar (given), login ("ghost" without one) and age
// over its text; every comment after the first has a line above it.
ui::AnyElement render_thread_comment(const records::ThreadComment& comment, std::size_t index, std::int64_t now,
                                     ui::AnyElement avatar, ui::App& app);

// The page factory's entry for a pull request location.
std::optional<ui::AnyView> build_pull_request_page(const PageRequest& request, ui::App& app);

// One chip of the file filter, "pr-filter-" and its label: filled while it is the page's filter; a
// click makes it the filter.
ui::AnyElement make_filter_chip(const FileFilterOption& option, const PullRequestPage& page,
                                ui::Context<PullRequestPage>& cx);
// The "Split" / "Unified" toggle ("pr-layout") with `layout` selected; a choice sets the page's
// layout through `page` (nothing once the page is gone).
ui::AnyElement render_layout_toggle(ui::App& app, DiffLayout layout, ui::WeakView<PullRequestPage> page);

// One day of the commits list, made on every draw: the local day, its heading and the indices of
// its commits in the list.
struct CommitDay {
  struct Date {
    int year = 0, yday = -1;
    bool operator==(const Date&) const = default;
  } date;
  std::string heading;
  std::vector<std::size_t> commits;
};

// A day's heading and how many commits it holds, over the card of its commits' rows.
ui::AnyElement build_commit_day_group(const CommitDay& day, PullRequestPage& page,
                                      const std::vector<records::PullRequestCommitEntry>& commits, std::int64_t now,
                                      ui::Context<PullRequestPage>& cx);
// The eight rows that stand in for the commits while they load.
std::vector<ui::AnyElement> render_commit_placeholders(ui::App& app);

}  // namespace views::pages::pull_request

namespace views::menu {

// "Collapse all files" / "Expand all files": a click folds or opens every file of the page, when
// the page is still there.
MenuEntry make_page_action_entry(std::string label, ui::WeakView<pages::pull_request::PullRequestPage> page,
                                 bool collapsed);

}  // namespace views::menu
