#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <variant>

#include "api/client.hpp"
#include "api/client_pulls.hpp"
#include "records/checks.hpp"
#include "ui/ui.hpp"
#include "views/host_call.hpp"
#include "views/tasks/task_frame.hpp"

// What the checks pane of a pull request knows and how its background work changes it: the
// polling (a tick every 5 s that refreshes while something runs, else once a minute), the checks
// answer with the choice of run and job, the job logs, the rerun of failed jobs, and the steps of
// its row clicks. The pane's drawing keeps its rows and scroll state; the steps below tell it when
// the list must go back to its top.
namespace views::tasks::checks {

struct NotLoaded {
  bool operator==(const NotLoaded&) const = default;
};
using ChecksLoad = std::variant<NotLoaded, records::ChecksView, std::string>;  // the failure text

struct LogLoading {
  bool operator==(const LogLoading&) const = default;
};
using JobLogState = std::variant<LogLoading, std::shared_ptr<const records::CheckJobLog>, std::string>;

struct ChecksPaneState {
  std::string space_id;
  std::uint32_t number = 0;
  ChecksLoad checks;
  std::optional<std::uint64_t> selected_run;
  std::optional<std::uint64_t> selected_job;
  std::optional<std::size_t> current_match;
  std::optional<records::CheckSelection> pending_selection;
  std::map<std::uint64_t, bool> job_open;
  std::map<std::pair<std::uint64_t, std::uint32_t>, bool> step_open;
  std::map<std::uint64_t, JobLogState> job_logs;
  std::set<std::tuple<std::uint64_t, std::uint32_t, std::uint32_t>> group_open;
  std::set<std::uint64_t> folded_runs;
  bool rerunning = false;
  std::optional<std::string> rerun_error;

  const records::ChecksView* loaded() const { return std::get_if<records::ChecksView>(&checks); }
  const records::CheckWorkflowRun* selected() const;
};

// Running or queued.
bool is_active(records::CheckState state);
// Failed or cancelled.
bool is_bad(records::CheckState state);

// Whether the tick (1 for the first, 5 s after the pane opened) asks the host again: while a run,
// a job or another check is running or queued; otherwise on every twelfth tick.
bool poll_wants_refresh(const ChecksPaneState& pane, std::uint32_t tick);

// A job's steps show when the user said so, else when the job failed or was cancelled.
bool is_job_expanded(const ChecksPaneState& pane, const records::CheckJob& job);
// A step's log shows when the user said so, else when the step failed or was cancelled, or
// (`has_match`) it holds a match of the log search.
bool is_step_expanded(const ChecksPaneState& pane, std::uint64_t job, const records::CheckStep& step, bool has_match);

// What a step did to the selection: the run changed, so the list goes back to its top.
struct Moved {
  bool to_top = false;
  bool run_changed = false;  // another run is shown: the log's sideways scroll starts again at 0
};

// The answer of a refresh (the list keeps its place unless a pending selection moves it). A failure replaces what is shown only while nothing is loaded. A
// success keeps a selected run that is still there, or picks the first failed run, else the first
// running one, else the first (and its first failed job); drops the incomplete logs of jobs that
// have finished so they are fetched whole; then applies a pending selection.
Moved apply_checks(ChecksPaneState& pane, core::Result<records::ChecksView> answer);
// The pending request (a run, maybe a job) once checks are loaded; kept until then.
Moved select_pending_job(ChecksPaneState& pane);
void apply_job_log(ChecksPaneState& pane, std::uint64_t job, core::Result<records::CheckJobLog> answer);
// True when the rerun was taken and the pane should refresh.
bool apply_rerun_result(ChecksPaneState& pane, core::Result<void> answer);

void toggle_job(ChecksPaneState& pane, std::uint64_t job);
void toggle_step(ChecksPaneState& pane, std::uint64_t job, std::uint32_t step, bool shown_now);
// A click on a run: the selected run folds and unfolds, another run becomes the selected one.
Moved select_run(ChecksPaneState& pane, std::uint64_t run);
// Selects the job's run (leaving its fold alone) and opens the job; the view then scrolls the
// job's row to the top.
Moved reveal_job(ChecksPaneState& pane, std::uint64_t run, std::uint64_t job);
// Opens a closed log group, closes an open one.
void toggle_log_group(ChecksPaneState& pane, std::uint64_t job, std::uint32_t step, std::uint32_t group);

// ---- the pane's tasks ----

// A view that shows the checks: `checks_pane()` gives its state; when it also has
// `checks_moved_to_top()`, that runs whenever a step sends the list back to its top, and
// `checks_run_changed()` whenever another run is shown.
template <typename V>
concept ShowsChecks = requires(V& v) {
  { v.checks_pane() } -> std::same_as<ChecksPaneState&>;
};

template <ShowsChecks V>
void note_moved(V& v, Moved moved) {
  if constexpr (requires { v.checks_moved_to_top(); }) {
    if (moved.to_top) v.checks_moved_to_top();
  }
  if constexpr (requires { v.checks_run_changed(); }) {
    if (moved.run_changed) v.checks_run_changed();
  }
}

// One fetch of the checks; the pane is not changed before the answer.
template <ShowsChecks V>
void refresh_checks(V& v, ui::Context<V>& cx, api::client::Client api) {
  const ChecksPaneState& pane = v.checks_pane();
  run_host_call(
      std::move(api),
      [space = pane.space_id, number = pane.number](const api::client::Client& api) {
        return api::client::get_pull_request_checks(api, space, number);
      },
      [](V& view, core::Result<records::ChecksView> answer, ui::Context<V>& vcx) {
        // A view with its own steps takes the answers through them.
        if constexpr (requires { view.apply_checks(std::move(answer), vcx); }) {
          view.apply_checks(std::move(answer), vcx);
        } else {
          note_moved(view, apply_checks(view.checks_pane(), std::move(answer)));
          vcx.notify();
        }
      },
      cx);
}

// One tick of the polling loop (counted from 1): a refresh when `poll_wants_refresh` asks for one;
// nothing else changes and nothing is drawn.
template <ShowsChecks V>
void apply_poll_tick(V& v, ui::Context<V>& cx, const api::client::Client& api, std::uint32_t tick) {
  if (poll_wants_refresh(v.checks_pane(), tick)) refresh_checks(v, cx, api);
}

// The polling loop the pane holds for its lifetime (dropping it ends the loop).
template <ShowsChecks V>
ui::Task<> start_checks_polling(ui::Context<V>& cx, api::client::Client api,
                                std::chrono::milliseconds interval = std::chrono::seconds(5)) {
  return spawn_view_task(cx, [api = std::move(api), interval](ViewTask<V> task) -> ui::Task<> {
    InFlight ticket;
    for (std::uint32_t tick = 1;; ++tick) {
      auto sleep = task.app().background_timer(interval);
      co_await sleep;
      auto applied = task.update([&](V& v, ui::Context<V>& vcx) {
        if constexpr (requires { v.apply_poll_tick(tick, vcx); }) v.apply_poll_tick(tick, vcx);
        else apply_poll_tick(v, vcx, api, tick);
      });
      if (!applied) co_return;
    }
  });
}

// Fetches one job's log; its rows show it loading meanwhile.
template <ShowsChecks V>
void load_job_log(V& v, ui::Context<V>& cx, api::client::Client api, std::uint64_t job) {
  ChecksPaneState& pane = v.checks_pane();
  pane.job_logs[job] = LogLoading{};
  cx.notify();
  run_host_call(
      std::move(api),
      [space = pane.space_id, number = pane.number, job](const api::client::Client& api) {
        return api::client::get_check_job_log(api, space, number, job);
      },
      [job](V& view, core::Result<records::CheckJobLog> answer, ui::Context<V>& vcx) {
        if constexpr (requires { view.apply_job_log(job, std::move(answer), vcx); }) {
          view.apply_job_log(job, std::move(answer), vcx);
        } else {
          apply_job_log(view.checks_pane(), job, std::move(answer));
          vcx.notify();
        }
      },
      cx);
}

// Re-runs the failed jobs of a run; one request at a time.
template <ShowsChecks V>
void rerun_failed_jobs(V& v, ui::Context<V>& cx, api::client::Client api, std::uint64_t run) {
  ChecksPaneState& pane = v.checks_pane();
  if (pane.rerunning) return;
  pane.rerunning = true;
  pane.rerun_error.reset();
  cx.notify();
  run_host_call(
      api,
      [space = pane.space_id, number = pane.number, run](const api::client::Client& api) {
        return api::client::rerun_failed_checks(api, space, number, run);
      },
      [api](V& view, core::Result<void> answer, ui::Context<V>& vcx) {
        if constexpr (requires { view.apply_rerun_result(std::move(answer), vcx); }) {
          view.apply_rerun_result(std::move(answer), vcx);
        } else {
          if (apply_rerun_result(view.checks_pane(), std::move(answer))) refresh_checks(view, vcx, api);
          vcx.notify();
        }
      },
      cx);
}

}  // namespace views::tasks::checks
