#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "records/checks.hpp"
#include "ui/list.hpp"
#include "views/pages/pull_checks/check_text.hpp"
#include "views/pages/pull_checks/checks_state.hpp"
#include "views/model/workbench/workbench_order.hpp"

// The rows of the run view (each job's header, its steps, the log lines of open steps, notices
// and a divider per job) and the search matches they are built with: what the checks pane keeps
// between frames, rebuilt only when the run, a log, a fold or the search changed.
namespace views::pages::pull_checks {

enum class LogNoticeKind : std::uint8_t { Loading, Failed, NotFinished, Expired, NoLines, Dropped };

struct LogRow {
  enum class Kind : std::uint8_t { JobHeader, Step, Line, Notice, JobEnd };
  Kind kind = Kind::JobHeader;
  LogNoticeKind notice = LogNoticeKind::Loading;  // Notice
  std::uint32_t job = 0;                          // index into the run's jobs
  std::uint32_t step = 0;                         // Step, Notice: index into the job's steps
  std::uint32_t step_number = 0;                  // Line: the step's `number`
  std::uint32_t line = 0;                         // Line: index into the log step's lines
  std::uint32_t count = 0;                        // Notice (Dropped): lines left out
  bool operator==(const LogRow&) const = default;
};

// Text of a notice row; `failure` is the job's failed fetch, `step_state` the step's state.
std::string notice_text(LogNoticeKind kind, std::uint32_t count, const std::string* failure,
                        records::CheckState step_state);

// (job id, step number, line index) of one line holding the search text.
using MatchKey = std::tuple<std::uint64_t, std::uint32_t, std::size_t>;

// The search matches of the selected run, job by job in run order.
struct RunMatches {
  std::string query;  // trimmed
  std::vector<MatchKey> all;
  // The matched line indices of each (job id, step number), ascending.
  std::map<std::pair<std::uint64_t, std::uint32_t>, std::vector<std::size_t>> by_step;
  // Whether any match lies in that job's step, or at that line.
  bool in_step(std::uint64_t job, std::uint32_t step) const;
  bool at_line(std::uint64_t job, std::uint32_t step, std::size_t line) const;
  // The indices of the matched lines of one step, ascending.
  std::vector<std::size_t> lines_of(std::uint64_t job, std::uint32_t step) const;
};

// The walk behind the log search: job after job of the run, the matches of the query in each
// job's loaded log, each with the job's id; a job whose log is not loaded gives none.
struct LogMatchWalk {
  std::span<const records::CheckJob> jobs;  // still to visit
  const tasks::checks::ChecksPaneState* pane = nullptr;
  std::string query;  // trimmed
  std::function<const state::pull_checks::LoweredLog*(std::uint64_t)> lowered;
  std::uint64_t job = 0;
  std::vector<state::pull_checks::LogMatch> matches;  // of `job`, from `next` on still to give
  std::size_t next = 0;
};
// The next (job id, match) of the walk, none at its end.
std::optional<std::pair<std::uint64_t, state::pull_checks::LogMatch>> iterate_log_matches(LogMatchWalk& walk);

// For each job of `run` whose log is loaded, the lines holding `query`, with the job id added.
// `lowered` gives a job's lowered log when one is kept (nothing: each line is searched as it is).
RunMatches collect_log_matches(const records::CheckWorkflowRun& run, const tasks::checks::ChecksPaneState& pane,
                               const std::string& query,
                               const std::function<const state::pull_checks::LoweredLog*(std::uint64_t)>& lowered = {});

// Whether a step shows its log: the user's choice, else a match inside it, else when it failed.
bool step_shows_log(const tasks::checks::ChecksPaneState& pane, std::uint64_t job, const records::CheckStep& step,
                    const RunMatches& matches);

// The rows of the run view of `run` for the pane's folds, logs and matches.
std::vector<LogRow> build_log_rows(const records::CheckWorkflowRun& run, const tasks::checks::ChecksPaneState& pane,
                                   const RunMatches& matches);

// Appends a line row for each of `lines` (indices into the log step's lines) of the step at
// `step` of job `job`, whose log numbers it `step_number`, in the order given.
void push_log_line_rows(std::span<const std::size_t> lines, std::uint32_t step, std::uint32_t step_number,
                        std::uint32_t job, std::vector<LogRow>& rows);

// The range of `before` that differs from `after` and how many rows replace it, or nothing when
// they are equal.
struct RowSplice {
  ui::ItemRange old_range;
  std::size_t count = 0;
};
std::optional<RowSplice> list_change_range(const std::vector<LogRow>& before, const std::vector<LogRow>& after);

// The log line a row shows, or nothing.
const records::CheckLogLine* find_row_line(const tasks::checks::ChecksPaneState& pane,
                                           const records::CheckWorkflowRun& run, const LogRow& row,
                                           const records::CheckLogStep** step_out = nullptr);

// A loaded log of the job, when there is one.
const records::CheckJobLog* loaded_log(const tasks::checks::ChecksPaneState& pane, std::uint64_t job);

// The lines of one job's step that hold the log search's text, in order.
std::vector<std::size_t> collect_step_match_lines(std::span<const order::workbench::JobLogMatch> matches,
                                                  std::uint64_t job, std::uint32_t step);
// The header lines of the step's groups that are open, in line order.
std::set<std::uint32_t> collect_open_group_lines(const std::set<order::workbench::OpenGroup>& open, std::uint64_t job,
                                                 std::uint32_t step);
// `more` added to `lines`.
void extend_open_lines(std::set<std::uint32_t>& lines, const std::set<std::uint32_t>& more);

}  // namespace views::pages::pull_checks
