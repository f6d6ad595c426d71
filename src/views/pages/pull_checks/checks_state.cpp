/*
 * Keeps the pane's state in step with host answers and clicks, and answers the questions drawing
 * and polling ask of it. A refresh goes through apply_checks, which settles the selected run,
 * discards outdated logs, stores the new view and only then applies a pending selection. Steps
 * that can change the run return a Moved, so the caller can reset its scrolling. Fold choices are
 * kept apart from the loaded data, keyed by ids, and so survive a refresh.
 */
#include "views/pages/pull_checks/checks_state.hpp"

#include "views/pages/pull_checks/checks_pane.hpp"

#include <algorithm>

#include "api/failure.hpp"
#include "views/host_call.hpp"

namespace views::tasks::checks {

namespace {

using records::CheckState;

const records::CheckJob* find_job(const records::CheckWorkflowRun& run, std::uint64_t job) {
  for (const auto& j : run.jobs)
    if (j.id == job) return &j;
  return nullptr;
}

// Selecting another run forgets the position in the log search.
Moved move_to_run(ChecksPaneState& pane, std::uint64_t run) {
  if (pane.selected_run == run) return {};
  pane.selected_run = run;
  pane.current_match.reset();
  return {true, true};
}

}  // namespace

// Looks the id up on each call, so a run missing from the loaded view gives null even while
// selected_run is set. The pointer leads into pane.checks and must not be held once that is
// replaced.
const records::CheckWorkflowRun* ChecksPaneState::selected() const {
  const records::ChecksView* view = loaded();
  if (!view || !selected_run) return nullptr;
  for (const auto& run : view->runs)
    if (run.id == *selected_run) return &run;
  return nullptr;
}

bool is_active(CheckState state) { return state == CheckState::Running || state == CheckState::Queued; }
bool is_bad(CheckState state) { return state == CheckState::Failed || state == CheckState::Cancelled; }

bool poll_wants_refresh(const ChecksPaneState& pane, std::uint32_t tick) {
  if (const records::ChecksView* view = pane.loaded()) {
    for (const auto& run : view->runs) {
      if (is_active(run.state)) return true;
      for (const auto& job : run.jobs)
        if (is_active(job.state)) return true;
    }
    for (const auto& other : view->others)
      if (is_active(other.state)) return true;
  }
  return tick % 12 == 0;
}

namespace {
// A stored choice wins in both directions: false keeps a failed job closed, true keeps a
// successful one open. Without an entry the job's current state decides, so the default can change
// with a refresh.
bool is_job_open_in(const std::map<std::uint64_t, bool>& job_open, const records::CheckJob& job) {
  if (auto it = job_open.find(job.id); it != job_open.end()) return it->second;
  return is_bad(job.state);
}
}  // namespace

bool is_job_expanded(const ChecksPaneState& pane, const records::CheckJob& job) { return is_job_open_in(pane.job_open, job); }

bool is_step_expanded(const ChecksPaneState& pane, std::uint64_t job, const records::CheckStep& step, bool has_match) {
  if (auto it = pane.step_open.find({job, step.number}); it != pane.step_open.end()) return it->second;
  return is_bad(step.state) || has_match;
}

Moved apply_checks(ChecksPaneState& pane, core::Result<records::ChecksView> answer) {
  if (!answer) {
    // Once a view is loaded, a failed refresh leaves it and the selection as they were, and the
    // error text is not stored.
    if (!pane.loaded()) pane.checks = api::shown_error_text(answer.error());
    return {};
  }
  records::ChecksView& view = *answer;
  const std::optional<std::uint64_t> shown = pane.selected_run;
  const bool kept = pane.selected_run && std::any_of(view.runs.begin(), view.runs.end(),
                                                      [&](const auto& r) { return r.id == *pane.selected_run; });
  if (!kept) {
    // Each pass runs only while nothing is chosen, so order in the list matters only within a
    // pass: with a running run before a failed one, the failed one is taken.
    const records::CheckWorkflowRun* chosen = nullptr;
    for (const auto& run : view.runs)
      if (!chosen && is_bad(run.state)) chosen = &run;
    for (const auto& run : view.runs)
      if (!chosen && is_active(run.state)) chosen = &run;
    if (!chosen && !view.runs.empty()) chosen = &view.runs.front();
    if (chosen) {
      pane.selected_run = chosen->id;
      pane.selected_job.reset();
      for (const auto& job : chosen->jobs) {
        if (is_bad(job.state)) {
          pane.selected_job = job.id;
          break;
        }
      }
    } else {
      pane.selected_run.reset();
      pane.selected_job.reset();
    }
  }
  // A log read while its job ran is fetched again, whole, once the job has finished.
  for (const std::uint64_t id : pages::pull_checks::ChecksPane::finished_job_ids(view)) {
    auto it = pane.job_logs.find(id);
    if (it == pane.job_logs.end()) continue;
    // Only a log that arrived incomplete is dropped; loading entries and error texts stay.
    if (const auto* log = std::get_if<std::shared_ptr<const records::CheckJobLog>>(&it->second);
        log && *log && !(*log)->complete)
      pane.job_logs.erase(it);
  }
  // The view is moved from here, so the choice of run and the log cleanup come before it.
  // select_pending_job comes after, because it reads the view through pane.loaded().
  pane.checks = std::move(view);
  Moved moved = select_pending_job(pane);
  // The choice above bypasses move_to_run, so it is compared with the run shown at the start. If
  // run 5 vanished and 9 took its place, run_changed is true while to_top stays false.
  moved.run_changed = moved.run_changed || pane.selected_run != shown;
  return moved;
}

Moved select_pending_job(ChecksPaneState& pane) {
  const records::ChecksView* view = pane.loaded();
  if (!view) return {};
  // Taken out before it is resolved, so a request that matches nothing is dropped, not retried at
  // the next refresh.
  auto request = std::exchange(pane.pending_selection, std::nullopt);
  if (!request) return {};
  auto target = view->resolve_selection(request->run_id, request->job_id);
  if (!target) return {};
  const Moved moved = move_to_run(pane, target->run_id);
  if (target->job_id) {
    pane.job_open[*target->job_id] = true;
    // The key's first part is the job id. Forgetting the user's choices for this job's steps
    // brings back the defaults, so its failed steps show open.
    std::erase_if(pane.step_open, [&](const auto& e) { return e.first.first == *target->job_id; });
  }
  pane.selected_job = target->job_id;
  return moved;
}

void apply_job_log(ChecksPaneState& pane, std::uint64_t job, core::Result<records::CheckJobLog> answer) {
  if (answer)
    pane.job_logs[job] = std::make_shared<const records::CheckJobLog>(std::move(*answer));
  else
    pane.job_logs[job] = api::shown_error_text(answer.error());
}

bool apply_rerun_result(ChecksPaneState& pane, core::Result<void> answer) {
  pane.rerunning = false;
  if (!answer) {
    pane.rerun_error = api::shown_error_text(answer.error());
    return false;
  }
  return true;
}

void toggle_job(ChecksPaneState& pane, std::uint64_t job) {
  // A job not found in the selected run is simply opened. For a failed job without an entry,
  // is_job_expanded gives true, so the first toggle stores false.
  bool open = true;
  if (const records::CheckWorkflowRun* run = pane.selected())
    if (const records::CheckJob* found = find_job(*run, job)) open = !is_job_expanded(pane, *found);
  pane.job_open[job] = open;
}

void toggle_step(ChecksPaneState& pane, std::uint64_t job, std::uint32_t step, bool shown_now) {
  // The caller passes what is drawn, since a step may be open only because of a search match,
  // which the state here does not record.
  pane.step_open[{job, step}] = !shown_now;
}

Moved select_run(ChecksPaneState& pane, std::uint64_t run) {
  // erase comes first and unfolds a folded run, whichever run is selected. Only when nothing was
  // erased and the run is already selected does it fold, so clicking selected run 7 twice folds
  // and then unfolds it.
  if (pane.folded_runs.erase(run) == 0 && pane.selected_run == run) pane.folded_runs.insert(run);
  return move_to_run(pane, run);
}

Moved reveal_job(ChecksPaneState& pane, std::uint64_t run, std::uint64_t job) {
  const Moved moved = move_to_run(pane, run);
  pane.job_open[job] = true;
  pane.selected_job.reset();
  return moved;
}

void toggle_log_group(ChecksPaneState& pane, std::uint64_t job, std::uint32_t step, std::uint32_t group) {
  if (pane.group_open.erase({job, step, group}) == 0) pane.group_open.insert({job, step, group});
}

}  // namespace views::tasks::checks

namespace views::pages::pull_checks {

std::optional<std::size_t> ChecksPane::log_line_char_count(const LogRow& row, const tasks::checks::ChecksPaneState& pane,
                                                           const records::CheckWorkflowRun& run) {
  const records::CheckLogLine* line = find_row_line(pane, run, row);
  if (!line) return std::nullopt;
  std::size_t count = 0;
  // Counts UTF-8 code points by skipping continuation bytes (10xxxxxx): "é" is C3 A9, where C3
  // counts and A9 does not, giving 1.
  for (unsigned char c : line->text) count += (c & 0xC0) != 0x80;
  return count;
}

std::vector<std::uint64_t> ChecksPane::finished_job_ids(const records::ChecksView& view) {
  std::vector<std::uint64_t> out;
  for (const auto& run : view.runs)
    for (const auto& job : run.jobs)
      if (!tasks::checks::is_active(job.state)) out.push_back(job.id);
  return out;
}

std::vector<std::uint64_t> ChecksPane::open_job_ids(const std::vector<records::CheckJob>& jobs,
                                                  const std::map<std::uint64_t, bool>& job_open) {
  std::vector<std::uint64_t> out;
  for (const auto& job : jobs)
    if (tasks::checks::is_job_open_in(job_open, job)) out.push_back(job.id);
  return out;
}

}  // namespace views::pages::pull_checks
