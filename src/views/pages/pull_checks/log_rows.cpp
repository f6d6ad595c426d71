/*
 * Flattens a workflow run into one list of rows and searches the loaded job logs for the text
 * those rows are built with. The search comes first: collect_log_matches drives
 * iterate_log_matches over the jobs, and its RunMatches goes to build_log_rows, where a match can
 * open a step and the groups around a line. Rows hold positions instead of text, so find_row_line
 * needs the run and the pane to get a line back. list_change_range then compares two row lists to
 * find the stretch to replace.
 */
#include "views/pages/pull_checks/log_rows.hpp"

#include <algorithm>
#include <set>
#include <variant>

#include <fmt/format.h>

#include "core/text.hpp"
#include "core/unicode_case.hpp"
#include "views/pages/pull_checks/checks_pane.hpp"
#include "views/model/workbench/workbench_order.hpp"

namespace views::pages::pull_checks {

namespace checks = tasks::checks;
using records::CheckState;

// A null `failure` falls back to a general sentence; `step_state` counts only for NoLines and
// `count` only for Dropped.
std::string notice_text(LogNoticeKind kind, std::uint32_t count, const std::string* failure, CheckState step_state) {
  switch (kind) {
    case LogNoticeKind::Loading: return "Reading the log\u2026";
    case LogNoticeKind::Failed: return failure ? *failure : "Could not read the log.";
    case LogNoticeKind::NotFinished: return "The log shows here once the job finishes.";
    case LogNoticeKind::Expired: return "GitHub no longer keeps this job's log.";
    case LogNoticeKind::NoLines:
      if (step_state == CheckState::Queued) return "Not started yet.";
      if (step_state == CheckState::Skipped) return "Skipped.";
      return "No output.";
    case LogNoticeKind::Dropped: return fmt::format("{} earlier lines are only on GitHub.", count);
  }
  return {};
}

bool RunMatches::in_step(std::uint64_t job, std::uint32_t step) const { return by_step.contains({job, step}); }

// The binary search needs ascending lines, which collect_log_matches ensures by sorting each
// step's list before it returns.
bool RunMatches::at_line(std::uint64_t job, std::uint32_t step, std::size_t line) const {
  auto it = by_step.find({job, step});
  return it != by_step.end() && std::ranges::binary_search(it->second, line);
}

std::vector<std::size_t> RunMatches::lines_of(std::uint64_t job, std::uint32_t step) const {
  auto it = by_step.find({job, step});
  return it == by_step.end() ? std::vector<std::size_t>{} : it->second;
}

// Null covers an absent entry, a fetch under way and a failed one alike; add_step_log reads the
// variant itself to tell them apart. A log with `available` false still comes back. The pointer
// shares no ownership of the log.
const records::CheckJobLog* loaded_log(const checks::ChecksPaneState& pane, std::uint64_t job) {
  auto it = pane.job_logs.find(job);
  if (it == pane.job_logs.end()) return nullptr;
  const auto* log = std::get_if<std::shared_ptr<const records::CheckJobLog>>(&it->second);
  return log ? log->get() : nullptr;
}

// Each call gives one match. When the current matches run out, the loop takes jobs off the front
// of the span until one has a match, so several jobs may be passed over in a single call. The span
// and the pane are borrowed and must outlive the walk.
std::optional<std::pair<std::uint64_t, state::pull_checks::LogMatch>> iterate_log_matches(LogMatchWalk& walk) {
  while (walk.next >= walk.matches.size()) {
    if (walk.jobs.empty() || !walk.pane) return std::nullopt;
    const records::CheckJob& job = walk.jobs.front();
    walk.jobs = walk.jobs.subspan(1);
    // Cleared before the log is looked up: after `continue` the loop condition must see an empty
    // list, or the previous job's matches would be given again.
    walk.matches.clear();
    walk.next = 0;
    const records::CheckJobLog* log = loaded_log(*walk.pane, job.id);
    if (!log) continue;
    walk.job = job.id;
    const state::pull_checks::LoweredLog* fast = walk.lowered ? walk.lowered(job.id) : nullptr;
    walk.matches = fast ? state::pull_checks::find_log_matches(*fast, walk.query)
                        : state::pull_checks::find_log_matches(*log, walk.query);
  }
  return std::pair{walk.job, walk.matches[walk.next++]};
}

RunMatches collect_log_matches(const records::CheckWorkflowRun& run, const checks::ChecksPaneState& pane,
                               const std::string& query,
                               const std::function<const state::pull_checks::LoweredLog*(std::uint64_t)>& lowered) {
  RunMatches out;
  out.query = std::string(core::trim_unicode(query));
  if (out.query.empty()) return out;
  LogMatchWalk walk{run.jobs, &pane, out.query, lowered, 0, {}, 0};
  while (const auto found = iterate_log_matches(walk)) {
    const auto& [job, m] = *found;
    out.all.emplace_back(job, m.step, m.line);
    out.by_step[{job, m.step}].push_back(m.line);
  }
  // A log may list a step twice; the lines of each step are searched in order either way.
  for (auto& [key, lines] : out.by_step) std::ranges::sort(lines);
  return out;
}

bool step_shows_log(const checks::ChecksPaneState& pane, std::uint64_t job, const records::CheckStep& step,
                    const RunMatches& matches) {
  return checks::is_step_expanded(pane, job, step, matches.in_step(job, step.number));
}

namespace {

LogRow notice(std::uint32_t job, std::uint32_t step, LogNoticeKind kind, std::uint32_t count = 0) {
  LogRow row;
  row.kind = LogRow::Kind::Notice;
  row.job = job;
  row.step = step;
  row.notice = kind;
  row.count = count;
  return row;
}

// Adds either one notice or the step's lines. `j` and `s` are positions in the run, while the log
// is found by job.id and step.number.
void add_step_log(std::vector<LogRow>& rows, const records::CheckJob& job, std::uint32_t j, std::uint32_t s,
                  const checks::ChecksPaneState& pane, const RunMatches& matches) {
  const records::CheckStep& step = job.steps[s];
  auto it = pane.job_logs.find(job.id);
  if (it == pane.job_logs.end() || std::holds_alternative<checks::LogLoading>(it->second)) {
    rows.push_back(notice(j, s, LogNoticeKind::Loading));
    return;
  }
  if (std::holds_alternative<std::string>(it->second)) {
    rows.push_back(notice(j, s, LogNoticeKind::Failed));
    return;
  }
  // std::get throws on another alternative, so the loading and failed cases have to leave before
  // this line.
  const records::CheckJobLog* log = std::get<std::shared_ptr<const records::CheckJobLog>>(it->second).get();
  if (!log || !log->available) {
    rows.push_back(notice(j, s, checks::is_active(job.state) ? LogNoticeKind::NotFinished : LogNoticeKind::Expired));
    return;
  }
  const records::CheckLogStep* logged = log->find_step(step.number);
  if (!logged) {
    rows.push_back(notice(j, s, LogNoticeKind::NoLines));
    return;
  }
  // A step whose log holds no lines says so by the step's state, even when the host left earlier
  // lines out: the note about them stands above lines, and there are none to stand above.
  if (logged->lines.empty()) {
    rows.push_back(notice(j, s, LogNoticeKind::NoLines));
    return;
  }
  if (logged->dropped > 0) rows.push_back(notice(j, s, LogNoticeKind::Dropped, logged->dropped));
  // Groups opened for a match go into this local set and not into the pane, so a build without the
  // query folds them again.
  std::set<std::uint32_t> opened = collect_open_group_lines(pane.group_open, job.id, step.number);
  if (!matches.query.empty()) {
    if (auto hits = matches.by_step.find({job.id, step.number}); hits != matches.by_step.end())
      extend_open_lines(opened, state::pull_checks::groups_holding_lines(logged->lines, hits->second));
  }
  const bool any_group = std::ranges::any_of(logged->lines, [](const records::CheckLogLine& l) {
    return l.kind == records::CheckLogLineKind::Group && l.group.value_or(0) > 0;
  });
  LogRow line;
  line.kind = LogRow::Kind::Line;
  line.job = j;
  line.step = s;
  line.step_number = step.number;
  if (!any_group) {
    // The common case of a long log: no group to fold, every line shows. Room is made the way
    // the list grows, so the rows that follow (the next step, the job's end) do not move a
    // million rows again.
    if (const std::size_t needed = rows.size() + logged->lines.size(); needed > rows.capacity())
      rows.reserve(std::max(needed + 64, rows.capacity() * 2));
    for (std::size_t i = 0; i < logged->lines.size(); ++i) {
      line.line = static_cast<std::uint32_t>(i);
      rows.push_back(line);
    }
    return;
  }
  push_log_line_rows(state::pull_checks::visible_lines(logged->lines, opened), s, step.number, j, rows);
}

}  // namespace

void push_log_line_rows(std::span<const std::size_t> lines, std::uint32_t step, std::uint32_t step_number,
                        std::uint32_t job, std::vector<LogRow>& rows) {
  LogRow line;
  line.kind = LogRow::Kind::Line;
  line.job = job;
  line.step = step;
  line.step_number = step_number;
  for (std::size_t i : lines) {
    line.line = static_cast<std::uint32_t>(i);
    rows.push_back(line);
  }
}

// A closed job gives its header and its end row, nothing between. An open job with two steps, the
// first showing three ungrouped lines, gives header, step, three lines, step and end: seven rows.
std::vector<LogRow> build_log_rows(const records::CheckWorkflowRun& run, const checks::ChecksPaneState& pane,
                                   const RunMatches& matches) {
  std::vector<LogRow> rows;
  const auto open_ids = ChecksPane::open_job_ids(run.jobs, pane.job_open);
  const std::set<std::uint64_t> open(open_ids.begin(), open_ids.end());
  for (std::uint32_t j = 0; j < run.jobs.size(); ++j) {
    const records::CheckJob& job = run.jobs[j];
    LogRow header;
    header.kind = LogRow::Kind::JobHeader;
    header.job = j;
    rows.push_back(header);
    if (open.contains(job.id)) {
      for (std::uint32_t s = 0; s < job.steps.size(); ++s) {
        LogRow step;
        step.kind = LogRow::Kind::Step;
        step.job = j;
        step.step = s;
        rows.push_back(step);
        if (step_shows_log(pane, job.id, job.steps[s], matches)) add_step_log(rows, job, j, s, pane, matches);
      }
    }
    LogRow end;
    end.kind = LogRow::Kind::JobEnd;
    end.job = j;
    rows.push_back(end);
  }
  return rows;
}

// Trims the equal rows from both ends and reports what is left. From A B C to A X Y C, head and
// tail are both 1, so old row 1 is replaced by 4 - 1 - 1 = 2 rows. Rows hold no text, so changed
// text behind equal rows counts as no change.
std::optional<RowSplice> list_change_range(const std::vector<LogRow>& before, const std::vector<LogRow>& after) {
  std::size_t head = 0;
  const std::size_t common = std::min(before.size(), after.size());
  while (head < common && before[head] == after[head]) ++head;
  if (head == before.size() && head == after.size()) return std::nullopt;
  // The tail may not reach into the head. From A A to A A A, head is 2 and common - head is 0, so
  // tail stays 0 and the result inserts one row at 2.
  std::size_t tail = 0;
  while (tail < common - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) ++tail;
  return RowSplice{{head, before.size() - tail}, after.size() - tail - head};
}

// Checks the row's indices against the run and log passed in, so a row that no longer fits them
// gives null. `step_out` is written only on success.
const records::CheckLogLine* find_row_line(const checks::ChecksPaneState& pane, const records::CheckWorkflowRun& run,
                                           const LogRow& row, const records::CheckLogStep** step_out) {
  if (row.kind != LogRow::Kind::Line || row.job >= run.jobs.size()) return nullptr;
  const records::CheckJobLog* log = loaded_log(pane, run.jobs[row.job].id);
  const records::CheckLogStep* step = log ? log->find_step(row.step_number) : nullptr;
  if (!step || row.line >= step->lines.size()) return nullptr;
  if (step_out) *step_out = step;
  return &step->lines[row.line];
}

std::vector<std::size_t> collect_step_match_lines(std::span<const order::workbench::JobLogMatch> matches, std::uint64_t job,
                                                  std::uint32_t step) {
  std::vector<std::size_t> out;
  for (const auto& m : matches)
    if (m.job == job && m.step == step) out.push_back(m.line);
  return out;
}

std::set<std::uint32_t> collect_open_group_lines(const std::set<order::workbench::OpenGroup>& open, std::uint64_t job, std::uint32_t step) {
  std::set<std::uint32_t> out;
  // The set is ordered by job, step and line, so 0 finds the step's first entry. With (7,1,4),
  // (7,2,0), (7,2,9) and (8,1,3), job 7 and step 2 give 0 and 9.
  for (auto it = open.lower_bound({job, step, 0}); it != open.end() && std::get<0>(*it) == job && std::get<1>(*it) == step; ++it)
    out.insert(std::get<2>(*it));
  return out;
}

void extend_open_lines(std::set<std::uint32_t>& lines, const std::set<std::uint32_t>& more) { lines.insert(more.begin(), more.end()); }

}  // namespace views::pages::pull_checks
