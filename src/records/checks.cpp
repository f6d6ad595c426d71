/*
 * Turns the records of a commit's checks and one job's log into what a pane shows: labels, a flat
 * row list, the selection to open, durations, group owners and gutter width. Rows refer back to
 * the view by index rather than holding copies. The span reader serves JSON decoding, keeping a
 * length in place of the text.
 */
#include "records/checks.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace records {

// Works on a copy, so `event` keeps its underscores; "pull_request" at attempt 2 reads "pull
// request · attempt 2".
std::string CheckWorkflowRun::event_label() const {
  std::string label = event;
  std::ranges::replace(label, '_', ' ');
  if (attempt >= 2) label += fmt::format(" \u00b7 attempt {}", attempt);
  return label;
}

bool ChecksView::offers_rerun(const CheckWorkflowRun& run) const {
  return can_rerun && (run.state == CheckState::Failed || run.state == CheckState::Cancelled);
}

// Rows hold positions in `runs`, `jobs` and `others`, so they must be rebuilt once those lists
// change. A collapsed run, an expanded run of one job and one other check give five rows: header,
// header, job, others header, check.
std::vector<CheckRow> ChecksView::flatten_rows(const std::set<std::uint64_t>& collapsed) const {
  std::vector<CheckRow> rows;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const bool expanded = !collapsed.contains(runs[r].id);
    rows.push_back({CheckRow::Kind::run_header, r, 0, expanded});
    if (!expanded) continue;
    for (std::size_t j = 0; j < runs[r].jobs.size(); ++j) rows.push_back({CheckRow::Kind::job, r, j, false});
  }
  if (!others.empty()) {
    rows.push_back({CheckRow::Kind::others_header, 0, 0, false});
    for (std::size_t i = 0; i < others.size(); ++i) rows.push_back({CheckRow::Kind::other_check, 0, i, false});
  }
  return rows;
}

std::optional<CheckSelection> ChecksView::resolve_selection(std::uint64_t run_id,
                                                           std::optional<std::uint64_t> job_id) const {
  // The job is sought in all runs, so the run returned may differ from `run_id`. An id found
  // nowhere falls through to the run lookup below.
  if (job_id) {
    for (const auto& run : runs) {
      for (const auto& job : run.jobs) {
        if (job.id == *job_id) return CheckSelection{run.id, job.id};
      }
    }
  }
  for (const auto& run : runs) {
    if (run.id != run_id) continue;
    for (const auto& job : run.jobs) {
      if (job.state == CheckState::Failed || job.state == CheckState::Cancelled) {
        return CheckSelection{run.id, job.id};
      }
    }
    return CheckSelection{run.id, std::nullopt};
  }
  return std::nullopt;
}

std::optional<std::string> format_check_duration(std::optional<std::int64_t> started_at,
                                                 std::optional<std::int64_t> ended_at,
                                                 std::int64_t now_ms) {
  if (!started_at) return std::nullopt;
  const std::int64_t end = ended_at.value_or(now_ms);
  // Compared before subtracting: far-apart times must not overflow.
  const std::uint64_t ms = end > *started_at ? static_cast<std::uint64_t>(end) - static_cast<std::uint64_t>(*started_at) : 0;
  // Smaller units are cut, not rounded: 65,999 ms gives "1m 5s". From an hour on the seconds are
  // left out, so 7,439,000 ms gives "2h 3m".
  if (ms < 60'000) return fmt::format("{}s", ms / 1000);
  if (ms < 3'600'000) return fmt::format("{}m {}s", ms / 60'000, ms / 1000 % 60);
  return fmt::format("{}h {}m", ms / 3'600'000, ms / 60'000 % 60);
}

// The pointer aims into `steps`, so it holds only until that vector is changed or destroyed; null
// when no step matches.
const CheckLogStep* CheckJobLog::find_step(std::uint32_t number) const {
  for (const auto& step : steps) {
    if (step.number == number) return &step;
  }
  return nullptr;
}

json::Result<LogSpanLength> read_log_span_length(json::Value&& value) {
  if (value.is_string()) return LogSpanLength(value.as_string());
  // Told as a text member's refusal is.
  std::string found;
  switch (value.kind()) {
    case json::Value::Kind::Null: found = "null"; break;
    case json::Value::Kind::Bool: found = fmt::format("boolean `{}`", value.as_bool()); break;
    case json::Value::Kind::Unsigned: found = fmt::format("integer `{}`", value.as_unsigned()); break;
    case json::Value::Kind::Signed: found = fmt::format("integer `{}`", value.as_signed()); break;
    case json::Value::Kind::Float: found = fmt::format("floating point `{}`", value.as_float()); break;
    case json::Value::Kind::Array: found = "sequence"; break;
    default: found = "map"; break;
  }
  return std::unexpected(json::Error{fmt::format("invalid type: {}, expected a string", found)});
}

// Never reached: the span's text is only read.
void write_log_span_length(json::Writer& out, const LogSpanLength& length) { out.number(std::uint64_t{length.bytes}); }

std::vector<std::optional<std::uint32_t>> log_line_groups(const std::vector<CheckLogLine>& lines) {
  struct Open {
    std::uint32_t header;
    std::size_t last;  // the last line its count reaches
  };
  std::vector<std::optional<std::uint32_t>> owner(lines.size());
  // The headers whose count may still reach the line, the latest on top: one whose reach has
  // ended below the top is dropped once it comes to the top.
  std::vector<Open> open;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    while (!open.empty() && open.back().last < i) open.pop_back();
    if (!open.empty()) owner[i] = open.back().header;
    const auto& line = lines[i];
    // Pushed after its own owner was set, so a header belongs to the enclosing group, not to
    // itself. A count of 2 at index 3 makes `last` 5, covering indices 4 and 5. The cap at the
    // line count still reaches past the end.
    if (line.kind == CheckLogLineKind::Group && line.group.value_or(0) > 0)
      open.push_back(Open{line.n, i + std::min<std::size_t>(*line.group, lines.size())});
  }
  return owner;
}

std::size_t log_gutter_digits(const std::vector<CheckLogLine>& lines) {
  std::uint32_t widest = 0;
  for (const auto& line : lines) widest = std::max(widest, line.n);
  // No lines leaves `widest` at 0, one digit, raised to three; 1234 gives four.
  return std::max<std::size_t>(3, fmt::formatted_size("{}", widest));
}

}  // namespace records
