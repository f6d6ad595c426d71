// The pull request page.
//
// `pages/pull_request/` holds `PullRequestPage`: its request, threads, commits and file lists are
// fetched once and the request and threads again every 60 seconds; each file's diff is fetched as it
// comes near sight (six at a time) and prepared on the background executor. The code view options
// (wrap, whitespace changes, hidden viewed files, text size) are the app's (`common/view_options.hpp`,
// `CodeView`): the page observes them, so a change made from a file pane's menu shows at once. Only
// the diff layout is its own, in "pull-request.json". The rows of its changes list and its file tree
// are the pure rules of `changes_rows.hpp` and `model/pull_request/pull_request.hpp`, tables in `tests/views_pull` and
// `tests/state` (`pull_request_tree_test.cpp`).
// The tree of the shown files is made only when the files, the threads or the filter change (a fold
// lays out its rows again), and the diff rows only when a file's key does; a list of over 2,000
// files has its tree, and over 50,000 rows their rows, made on another thread from shared copies,
// while what was shown stays (or the loading rows before the first).
// A load that failed shows the failure in its place; nothing goes back to loading by itself: the
// request and its threads are asked for again by the 60-second refresh (or at once by the Retry of
// a request that never loaded), a failed file list or diff stays under its key.

#include "views/pages/pull_request/pull_request_page.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <unordered_set>


#include "api/client_pulls.hpp"
#include "api/failure.hpp"
#include "state/page_prefs.hpp"
#include "theme/theme.hpp"
#include "views/common/remote_image.hpp"
#include "views/common/view_options.hpp"
#include "views/common/forge_text/forge_text.hpp"
#include "views/host_session.hpp"
#include "views/model/pulls/pulls_order.hpp"
#include "views/host_call.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/model/lists/record_lists.hpp"
#include "views/model/strings/name_order.hpp"

namespace views::pages::pull_request {

namespace sp = state::pull_request;
using Cx = ui::Context<PullRequestPage>;
using namespace std::chrono_literals;

PullRequestPage::PullRequestPage(api::client::Client client, std::string space_id, std::uint32_t number, Cx& cx)
    : client_(std::move(client)),
      space_id_(std::move(space_id)),
      number_(number),
      list_state_(0, ui::ListAlignment::Top, 600.0f * theme::ui_zoom_factor(cx.app())),
      list_rows_(std::make_shared<const std::vector<sp::ChangesRow>>()) {
  // Diagrams, highlights and pictures in the description and comments come from this page's host.
  forge_text::install_connection(cx.app(), client_);
  // Ticks every 60 seconds whatever the answers take; the only task the page keeps.
  refresh_task_ = tasks::spawn_view_task(cx, [](tasks::ViewTask<PullRequestPage> task) -> ui::Task<> {
    for (;;) {
      co_await task.timer(60s);
      if (!task.update([](PullRequestPage& page, Cx& pcx) { page.refresh_tick(pcx); })) co_return;
    }
  });
  // Scrolling by hand lets go of the file a jump brought into view; the next render finds the
  // top file, the diffs to load and the sticky header for the new position.
  list_state_.set_scroll_handler([weak = cx.weak_view()](const ui::ListScrollEvent&, ui::Window&, ui::App& app) {
    (void)weak.update(app, [](PullRequestPage& page, Cx& pcx) { page.clear_scroll_text(pcx); });
  });
  // The code view options are the app's: a change made from any pane's menu shows here at once.
  code_view_ = ui::CodeView::ensure_global(cx.app());
  code_view_subscription_ = ui::observe_code_view(cx.app(), [weak = cx.weak_view()](ui::App& app) {
    (void)weak.update(app, [](PullRequestPage& page, Cx& pcx) { page.sync_code_view(pcx); });
  });
  // A missing or unreadable file gives split.
  layout_ = state::page_prefs::load_diff_layout(resolve_prefs_path());

  load_pull_request(cx);
  tasks::start_load_patience(cx, [](PullRequestPage& page, Cx& pcx) {
    if (!std::holds_alternative<Loading>(page.pull_request_)) return;
    page.request_slow_ = true;
    pcx.notify();
  }).detach();
  load_threads(cx);
  all_files_requested_ = true;
  run_host_call(
      client_,
      [space = space_id_, number = number_](const api::client::Client& client) {
        return api::client::list_pull_request_files(client, space, number, std::nullopt);
      },
      [](PullRequestPage& page, core::Result<records::PullRequestFileList> answer, Cx& pcx) {
        page.apply_all_files_result(std::move(answer), pcx);
      },
      cx);
  commits_requested_ = true;
  load_commits(cx);
}

// ---- loads ----

void PullRequestPage::load_pull_request(Cx& cx) {
  run_host_call(
      client_,
      [space = space_id_, number = number_](const api::client::Client& client) {
        return api::client::get_pull_request(client, space, number);
      },
      [](PullRequestPage& page, core::Result<records::PullRequestView> answer, Cx& pcx) {
        page.apply_view_result(std::move(answer), pcx);
      },
      cx);
}

void PullRequestPage::load_threads(Cx& cx) {
  run_host_call(
      client_,
      [space = space_id_, number = number_](const api::client::Client& client) {
        return api::client::list_pull_request_threads(client, space, number);
      },
      [](PullRequestPage& page, core::Result<std::vector<records::PullRequestThread>> answer, Cx& pcx) {
        page.apply_threads_result(std::move(answer), pcx);
      },
      cx);
}

void PullRequestPage::load_commits(Cx& cx) {
  run_host_call(
      client_,
      [space = space_id_, number = number_](const api::client::Client& client) {
        return api::client::list_pull_request_commits(client, space, number);
      },
      [](PullRequestPage& page, core::Result<std::vector<records::PullRequestCommitEntry>> answer, Cx& pcx) {
        page.apply_commits_result(std::move(answer), pcx);
      },
      cx);
}

void PullRequestPage::retry_pull_request(Cx& cx) {
  if (!std::holds_alternative<std::string>(pull_request_)) return;
  pull_request_ = Loading{};
  load_pull_request(cx);
  if (std::holds_alternative<std::string>(threads_)) {
    threads_ = Loading{};
    load_threads(cx);
  }
  cx.notify();
}

void PullRequestPage::retry_commits(Cx& cx) {
  if (!std::holds_alternative<std::string>(commits_)) return;
  commits_ = Loading{};
  load_commits(cx);
  cx.notify();
}

void PullRequestPage::load_file_list(Cx& cx) {
  const auto* request = loaded_request();
  if (!request) return;
  FileListKey key{request->head_sha, selected_commit_};
  if (!key.second && all_files_requested_) return;
  if (file_lists_.contains(key)) return;
  if (!file_lists_loading_.insert(key).second) return;
  request_file_list(std::move(key), cx);
}

void PullRequestPage::retry_file_list(Cx& cx) {
  const auto* request = loaded_request();
  if (!request) return;
  const FileListKey key{request->head_sha, selected_commit_};
  const auto it = file_lists_.find(key);
  if (it == file_lists_.end() || !std::holds_alternative<std::string>(it->second)) return;
  file_lists_.erase(it);
  ++files_generation_;
  if (file_lists_loading_.insert(key).second) request_file_list(key, cx);
  cx.notify();
}

void PullRequestPage::request_file_list(FileListKey key, Cx& cx) {
  run_host_call(
      client_,
      [space = space_id_, number = number_, commit = key.second](const api::client::Client& client) {
        return api::client::list_pull_request_files(client, space, number, commit);
      },
      [key](PullRequestPage& page, core::Result<records::PullRequestFileList> answer, Cx& pcx) {
        page.apply_file_list_result(key, std::move(answer), pcx);
      },
      cx);
}

void PullRequestPage::refresh_tick(Cx& cx) {
  load_pull_request(cx);
  load_threads(cx);
}

void PullRequestPage::apply_view_result(core::Result<records::PullRequestView> answer, Cx& cx) {
  if (!answer) {
    // Once a request is shown a failed reload changes nothing.
    if (!loaded_request()) {
      pull_request_ = api::shown_error_text(answer.error());
      request_failure_reason_ = api::load_failure_reason(answer.error());
    }
    cx.notify();
    return;
  }
  if (const auto* held = loaded_request(); !held || !(*held == *answer)) pull_request_ = std::move(*answer);
  load_file_list(cx);
  const auto& head = loaded_request()->head_sha;
  if (commits_head_sha_ != head) {
    const bool first_after_construction = !commits_head_sha_ && commits_requested_;
    commits_requested_ = false;
    commits_head_sha_ = head;
    if (!first_after_construction) load_commits(cx);
  }
  fetch_avatars(cx);
  cx.notify();
}

void PullRequestPage::apply_threads_result(core::Result<std::vector<records::PullRequestThread>> answer, Cx& cx) {
  if (answer) {
    threads_ = std::move(*answer);
  } else if (!loaded_threads()) {
    threads_ = api::shown_error_text(answer.error());
  }
  ++threads_generation_;
  fetch_avatars(cx);
  cx.notify();
}

void PullRequestPage::apply_commits_result(core::Result<std::vector<records::PullRequestCommitEntry>> answer, Cx& cx) {
  if (answer) {
    commits_ = std::move(*answer);
    fetch_avatars(cx);
  } else if (!loaded_commits()) {
    commits_ = api::shown_error_text(answer.error());
  }
  cx.notify();
}

void PullRequestPage::apply_file_list_result(FileListKey key, core::Result<records::PullRequestFileList> answer, Cx& cx) {
  file_lists_loading_.erase(key);
  if (answer) file_lists_[key] = std::move(answer->files);
  else file_lists_[key] = api::shown_error_text(answer.error());
  ++files_generation_;
  cx.notify();
}

void PullRequestPage::apply_all_files_result(core::Result<records::PullRequestFileList> answer, Cx& cx) {
  all_files_requested_ = false;
  // Filed under the head it was made for, unless a keyed answer for that head came first (it is
  // as new, and the rows may already stand on it); a failure leaves no trace, the keyed request
  // that follows reports its own.
  if (answer && file_lists_.try_emplace(FileListKey{answer->head_sha, std::nullopt}, std::move(answer->files)).second)
    ++files_generation_;
  load_file_list(cx);
  cx.notify();
}

void PullRequestPage::apply_diff_result(sp::DiffKey key, DiffResult answer, Cx& cx) {
  file_diffs_loading_.erase(key);
  file_diffs_[std::move(key)] = std::move(answer);
  ++diffs_generation_;
  // The whitespace setting may have changed while the diff was on its way.
  refresh_file_renderings();
  cx.notify();
}

void PullRequestPage::fetch_avatars(Cx& cx) {
  std::vector<const std::string*> addresses;
  auto of_user = [&](const std::optional<records::ForgeUser>& user) {
    if (user && user->avatar_url) addresses.push_back(&*user->avatar_url);
  };
  if (const auto* request = loaded_request()) {
    of_user(request->author);
    for (const auto& entry : request->timeline) of_user(entry.author);
  }
  if (const auto* threads = loaded_threads())
    for (const auto& t : *threads)
      for (const auto& c : t.comments) of_user(c.author);
  if (const auto* commits = loaded_commits())
    for (const auto& c : *commits)
      for (const auto& a : c.authors)
        if (a.avatar_url) addresses.push_back(&*a.avatar_url);
  std::set<std::string> wanted;
  collect_new_texts(addresses, avatars_, wanted);
  for (const auto& url : wanted) request_avatar(url, cx);
}

void PullRequestPage::collect_new_texts(const std::vector<const std::string*>& texts,
                                        const std::map<std::string, std::shared_ptr<const ui::RenderImage>>& known,
                                        std::set<std::string>& out) {
  for (const auto* text : texts)
    if (!known.contains(*text)) out.insert(*text);
}

void PullRequestPage::request_avatar(const std::string& url, Cx& cx) {
  avatars_.emplace(url, nullptr);
  tasks::start_view_task(
      cx, [url] { return ui::fetch_remote_image(url); },
      [url](PullRequestPage& page, std::optional<std::shared_ptr<const ui::RenderImage>> image, Cx& pcx) {
        page.apply_avatar_result(url, std::move(image), pcx);
      })
      .detach();
}

void PullRequestPage::apply_avatar_result(const std::string& url, std::optional<std::shared_ptr<const ui::RenderImage>> image,
                                          Cx& cx) {
  if (image) avatars_[url] = std::move(*image);
  cx.notify();
}

void PullRequestPage::load_file_diff(sp::DiffKey key, Cx& cx) {
  run_host_call(
      client_,
      [space = space_id_, number = number_, key,
       hide = code_view_.hide_whitespace_changes](const api::client::Client& client) -> DiffResult {
        auto lines = api::client::get_pull_request_diff_lines(client, space, number, key.path,
                                                               key.dark ? "dark" : "light", key.commit);
        if (!lines) return api::shown_error_text(lines.error());
        return std::make_shared<const sp::FileRendering>(prepare_file_rendering(std::move(*lines), hide));
      },
      [key](PullRequestPage& page, DiffResult answer, Cx& pcx) {
        page.apply_diff_result(key, std::move(answer), pcx);
      },
      cx);
}

void PullRequestPage::refresh_file_renderings() {
  for (auto& [key, entry] : file_diffs_) {
    auto* rendering = std::get_if<Rendering>(&entry);
    if (!rendering || !*rendering || (*rendering)->hide_whitespace_changes == code_view_.hide_whitespace_changes)
      continue;
    entry = std::make_shared<const sp::FileRendering>(
        prepare_file_rendering((*rendering)->source, code_view_.hide_whitespace_changes));
    ++diffs_generation_;
  }
}

void PullRequestPage::sync_code_view(Cx& cx) {
  code_view_ = ui::CodeView::ensure_global(cx.app());
  refresh_file_renderings();
  list_state_.remeasure();
  cx.notify();
}

bool PullRequestPage::dark_theme(ui::App& app) const { return theme::get_or_build_current(app)->is_dark; }

// ---- what is shown ----

const FileListResult* PullRequestPage::current_file_list() const {
  const auto* request = loaded_request();
  if (!request) return nullptr;
  const auto it = file_lists_.find(FileListKey{request->head_sha, selected_commit_});
  return it == file_lists_.end() ? nullptr : &it->second;
}

std::vector<state::pull_request::TreeEntry> PullRequestPage::visible_file_tree(const FileList& files) const {
  const auto kept = visible_file_indices(files);
  return state::pull_request::build_file_tree(files, std::span<const std::size_t>(kept));
}

std::vector<std::size_t> shown_file_positions(const FileList& files, std::size_t first, bool hide_viewed,
                                              FileFilter filter, std::span<const records::PullRequestThread> threads) {
  std::vector<std::size_t> kept;
  for (std::size_t i = first; i < files.size(); ++i) {
    const auto& f = files[i];
    if (hide_viewed && f.viewed) continue;
    bool keep = true;
    switch (filter) {
      case FileFilter::All: break;
      case FileFilter::Unviewed: keep = !f.viewed; break;
      case FileFilter::Commented:
        keep = std::ranges::any_of(threads, [&](const records::PullRequestThread& t) { return t.path == f.path; });
        break;
    }
    if (keep) kept.push_back(i);
  }
  return kept;
}

std::vector<std::size_t> placed_thread_positions(std::span<const records::PullRequestThread> threads, std::size_t first,
                                                 std::size_t end) {
  std::vector<std::size_t> out;
  for (std::size_t i = first; i < end && i < threads.size(); ++i)
    if (threads[i].placed) out.push_back(i);
  return out;
}

// A commit's files are shown as they are: no viewed marks to hide and no threads to filter by.
std::vector<std::size_t> PullRequestPage::visible_file_indices(const FileList& files) const {
  const auto* threads = selected_commit_ ? nullptr : loaded_threads();
  return shown_file_positions(files, 0, code_view_.hide_viewed && !selected_commit_, file_filter_,
                              threads ? std::span<const records::PullRequestThread>(*threads)
                                      : std::span<const records::PullRequestThread>());
}

std::vector<std::size_t> PullRequestPage::visible_file_order(const FileList& files) const {
  const auto order = sp::collect_tree_positions(visible_file_tree(files));
  return {order.begin(), order.end()};
}

std::optional<std::size_t> PullRequestPage::current_file_index(const FileList& files) const {
  return current_file_index(files, visible_file_order(files));
}

std::optional<std::size_t> PullRequestPage::current_file_index(const FileList& files,
                                                               std::span<const std::size_t> order) const {
  if (current_file_ && !files.empty())
    for (std::size_t i = 0; i < files.size(); ++i)
      if (files[i].path == *current_file_) return i;
  if (!order.empty()) return order.front();
  if (!files.empty()) return 0;
  return std::nullopt;
}

bool PullRequestPage::check_file_collapsed(const records::PullRequestFileEntry& file) const {
  if (const auto it = collapsed_.find(file.path); it != collapsed_.end()) return it->second;
  if (file.viewed && !selected_commit_) return true;
  if (file.binary) return true;
  return sp::saturating_changes(file) > 1500;
}

void PullRequestPage::reveal_file(std::string path, Cx& cx) {
  for (std::size_t i = 0; i < row_keys_.size(); ++i) {
    if (row_keys_[i].path != path) continue;
    list_state_.scroll_to({static_cast<std::size_t>(row_starts_[i]), 0});
    break;
  }
  revealed_file_ = path;
  current_file_ = std::move(path);
  reveal_pending_ = true;
  cx.notify();
}

void PullRequestPage::step_file(int step, Cx& cx) {
  if (view_ != PageView::Changes) return;
  const auto* list = current_file_list();
  const auto* files = list ? std::get_if<FileList>(list) : nullptr;
  if (!files) return;
  const auto order = visible_file_order(*files);
  if (order.empty()) return;
  std::size_t position = 0;
  if (const auto current = current_file_index(*files, order)) {
    if (const auto it = std::ranges::find(order, *current); it != order.end()) {
      const auto p = static_cast<long long>(it - order.begin()) + step;
      position = static_cast<std::size_t>(std::clamp<long long>(p, 0, static_cast<long long>(order.size()) - 1));
    }
  }
  reveal_file((*files)[order[position]].path, cx);
}

std::vector<const records::PullRequestThread*> PullRequestPage::list_threads_for_navigation(
    std::span<const std::string> file_paths, std::span<const records::PullRequestThread> threads) {
  return views::order::pulls::list_threads_for_navigation(file_paths, threads);
}

std::filesystem::path resolve_prefs_path() { return state::page_prefs::pull_request_path(); }

std::vector<std::string> PullRequestPage::collect_thread_signatures(std::span<const records::PullRequestThread> threads,
                                                                    std::string_view path) {
  std::vector<std::string> out;
  for (const auto& t : threads)
    if (t.path == path) out.push_back(t.id + ":" + std::to_string(t.comments.size()));
  return out;
}

std::vector<std::string_view> PullRequestPage::collect_file_paths(const FileList& files,
                                                                  std::span<const std::size_t> indices) {
  std::vector<std::string_view> out;
  out.reserve(indices.size());
  for (const auto i : indices) out.push_back(files[i].path);
  return out;
}

std::vector<const records::DocumentEntry*> PullRequestPage::collect_document_folders(
    std::span<const records::DocumentEntry> documents) {
  std::vector<const records::DocumentEntry*> out;
  for (const auto& d : documents)
    if (d.kind == records::DocumentKind::Folder) out.push_back(&d);
  return out;
}

std::vector<const records::CommitPerson*> PullRequestPage::collect_commit_authors(
    std::span<const records::PullRequestCommitEntry> commits) {
  std::vector<const records::CommitPerson*> out;
  std::unordered_set<std::string> seen;
  for (const auto& commit : commits)
    for (const auto& person : commit.authors)
      if (seen.insert(::strings::lower_full(person.email)).second) out.push_back(&person);
  return out;
}

std::vector<const records::PullRequestThread*> PullRequestPage::collect_unplaced_threads(
    std::span<const records::PullRequestThread> threads) {
  std::vector<const records::PullRequestThread*> out;
  for (const auto& t : threads)
    if (!t.placed) out.push_back(&t);
  return out;
}

void PullRequestPage::step_thread(int step, Cx& cx) {
  if (view_ != PageView::Changes) return;
  const auto* list = current_file_list();
  const auto* files = list ? std::get_if<FileList>(list) : nullptr;
  if (!files) return;
  const auto* threads = selected_commit_ ? nullptr : loaded_threads();
  if (!threads) return;
  std::vector<std::string> paths;
  for (const auto path : collect_file_paths(*files, visible_file_order(*files))) paths.emplace_back(path);
  const auto sequence = list_threads_for_navigation(paths, *threads);
  if (sequence.empty()) return;
  const auto n = static_cast<long long>(sequence.size());
  long long target = step >= 1 ? 0 : n - 1;
  if (current_thread_)
    for (long long i = 0; i < n; ++i)
      if (sequence[static_cast<std::size_t>(i)]->id == *current_thread_) {
        target = ((i + step) % n + n) % n;
        break;
      }
  const auto& chosen = *sequence[static_cast<std::size_t>(target)];
  current_thread_ = chosen.id;
  pending_thread_scroll_ = chosen.id;
  collapsed_[chosen.path] = false;
  reveal_file(chosen.path, cx);
}

void PullRequestPage::select_commit(std::optional<std::string> sha, Cx& cx) {
  selected_commit_ = std::move(sha);
  view_ = PageView::Changes;
  current_file_.reset();
  revealed_file_.reset();
  current_thread_.reset();
  pending_thread_scroll_.reset();
  collapsed_.clear();
  file_filter_ = FileFilter::All;
  *horizontal_scroll_ = 0;
  reset_scroll_ = true;
  load_file_list(cx);
  cx.notify();
}

void PullRequestPage::set_file_viewed(std::string path, bool viewed, Cx& cx) {
  const auto* request = loaded_request();
  if (!request) return;
  // Viewed marks belong to the whole request's list, whatever commit is shown.
  FileListKey key{request->head_sha, std::nullopt};
  apply_viewed(key, path, viewed);
  viewed_error_.reset();
  cx.notify();
  run_host_call(
      client_,
      [space = space_id_, number = number_, path, viewed](const api::client::Client& client) {
        return api::client::set_file_viewed(client, space, number, path, viewed);
      },
      [key, path, viewed](PullRequestPage& page, core::Result<void> answer, Cx& pcx) {
        if (!answer) page.apply_viewed_failure(key, path, viewed, answer.error(), pcx);
      },
      cx);
}

void PullRequestPage::apply_viewed_failure(const FileListKey& key, const std::string& path, bool sent,
                                           const core::AppError& error, Cx& cx) {
  // Only this change is undone: the mark goes back to what it was before it. The line stands over
  // the diffs whatever the filter shows, so a refusal is not hidden by a filter that leaves its
  // file out.
  apply_viewed(key, path, !sent);
  viewed_error_ = api::shown_error_text(error);
  cx.notify();
}

void PullRequestPage::toggle_file_viewed_from_header(std::string path, bool drawn, Cx& cx) {
  // The opposite of what the header showed, not of the mark held now: two clicks before the next
  // draw ask for the same mark twice.
  set_file_viewed(std::move(path), !drawn, cx);
}

void PullRequestPage::apply_viewed(const FileListKey& key, const std::string& path, bool viewed) {
  if (auto it = file_lists_.find(key); it != file_lists_.end())
    if (auto* files = std::get_if<FileList>(&it->second))
      for (auto& f : *files)
        if (f.path == path) {
          f.viewed = viewed;
          ++files_generation_;
          break;
        }
  collapsed_[path] = viewed;
}

void PullRequestPage::set_all_collapsed(bool collapsed, Cx& cx) {
  const auto* list = current_file_list();
  const auto* files = list ? std::get_if<FileList>(list) : nullptr;
  if (!files) return;
  for (auto& path : records::PullRequestFileEntry::collect_paths(*files)) collapsed_[std::move(path)] = collapsed;
  cx.notify();
}

void PullRequestPage::clear_scroll_text(Cx& cx) {
  revealed_file_.reset();
  cx.notify();
}


void PullRequestPage::clear_pending_text(const ui::WeakView<PullRequestPage>& page, ui::App& app) {
  (void)page.update(app, [](PullRequestPage& p, Cx& pcx) {
    p.revealed_file_.reset();
    pcx.notify();
  });
}

void PullRequestPage::show_checks(Cx& cx, std::optional<records::CheckSelection> selection) {
  if (view_ != PageView::Checks) {
    previous_view_ = view_;
    view_ = PageView::Checks;
  }
  if (!checks_pane_)
    checks_pane_ = cx.app().new_view<pull_checks::ChecksPane>([&](ui::Context<pull_checks::ChecksPane>& pcx) {
      return pull_checks::ChecksPane(client_, space_id_, number_, pcx);
    });
  // A check asked for replaces one still waiting for the checks to load; a plain visit of the
  // checks leaves the waiting one to be shown when they come.
  if (selection)
    checks_pane_->update(cx.app(), [&](pull_checks::ChecksPane& pane, ui::Context<pull_checks::ChecksPane>& pcx) {
      pane.show_selection(std::move(selection), pcx);
    });
  cx.notify();
}

void PullRequestPage::toggle_checks(Cx& cx) {
  if (!leave_checks(cx)) show_checks(cx);
}

bool PullRequestPage::leave_checks(Cx& cx) {
  if (view_ != PageView::Checks) return false;
  view_ = previous_view_;
  cx.notify();
  return true;
}

void PullRequestPage::set_layout(DiffLayout layout, Cx& cx) {
  if (layout_ == layout) return;
  layout_ = layout;
  // A failed write keeps the layout for this page; the next page reads what the file holds.
  (void)state::page_prefs::save_diff_layout(layout, resolve_prefs_path());
  cx.notify();
}

void PullRequestPage::set_view(PageView view, Cx& cx) {
  if (view == PageView::Checks) return show_checks(cx);
  view_ = view;
  cx.notify();
}

void PullRequestPage::choose_diff_layout(DiffLayout layout, Cx& cx) { set_layout(layout, cx); }

void PullRequestPage::choose_section(std::size_t index, Cx& cx) {
  static constexpr std::array<PageView, 3> kSections{PageView::Conversation, PageView::Changes, PageView::Commits};
  if (index < kSections.size()) set_view(kSections[index], cx);
}

void PullRequestPage::set_filter(FileFilter filter, Cx& cx) {
  file_filter_ = filter;
  cx.notify();
}

void PullRequestPage::toggle_file_collapsed(const std::string& path, Cx& cx) {
  const auto* list = current_file_list();
  const auto* files = list ? std::get_if<FileList>(list) : nullptr;
  if (!files) return;
  for (const auto& f : *files) {
    if (f.path != path) continue;
    collapsed_[path] = !check_file_collapsed(f);
    cx.notify();
    return;
  }
}

void PullRequestPage::toggle_folder(const std::string& path, Cx& cx) {
  if (!collapsed_folders_.erase(path)) collapsed_folders_.insert(path);
  cx.notify();
}

void PullRequestPage::toggle_viewed_current(Cx& cx) {
  if (selected_commit_ || view_ != PageView::Changes) return;
  const auto* list = current_file_list();
  const auto* files = list ? std::get_if<FileList>(list) : nullptr;
  if (!files) return;
  const auto index = current_file_index(*files);
  if (!index) return;
  set_file_viewed((*files)[*index].path, !(*files)[*index].viewed, cx);
}

void PullRequestPage::toggle_commit_body(const std::string& sha, Cx& cx) {
  if (!expanded_commits_.erase(sha)) expanded_commits_.insert(sha);
  cx.notify();
}

void PullRequestPage::copy_sha(const std::string& sha, Cx& cx) {
  cx.app().clipboard().write_text(sha);
  copied_sha_ = sha;
  cx.notify();
  tasks::spawn_view_task(cx, [sha](tasks::ViewTask<PullRequestPage> task) -> ui::Task<> {
    co_await task.timer(1200ms);
    (void)task.update([&](PullRequestPage& page, Cx& pcx) { page.clear_copied_if_unchanged(sha, pcx); });
  }).detach();
}

void PullRequestPage::clear_copied_if_unchanged(const std::string& sha, Cx& cx) {
  if (copied_sha_ != sha) return;
  copied_sha_.reset();
  cx.notify();
}

std::optional<ui::AnyView> build_pull_request_page(const PageRequest& request, ui::App& app) {
  const auto* location = std::get_if<page_location::PullRequest>(&request.location);
  if (!location) return std::nullopt;
  return ui::AnyView(app.new_view<PullRequestPage>(
      [&](Cx& cx) { return PullRequestPage(host_api(app), location->space, location->number, cx); }));
}

}  // namespace views::pages::pull_request
