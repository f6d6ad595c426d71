#pragma once

// The checks of a request's head commit: workflow runs with their jobs and steps, the checks
// outside any run, and the log of one job cut by step into styled lines.

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "records/pulls.hpp"

#include "records/enums_common.hpp"
#include "json/describe.hpp"

namespace records {

struct CheckStep {
  std::uint32_t number = 0;
  std::string name;
  CheckState state = CheckState::Queued;
  std::optional<std::int64_t> started_at;
  std::optional<std::int64_t> completed_at;
  bool operator==(const CheckStep&) const = default;
};

struct CheckJob {
  std::uint64_t id = 0;
  std::string name;
  CheckState state = CheckState::Queued;
  std::string url;
  std::optional<std::int64_t> started_at;
  std::optional<std::int64_t> completed_at;
  std::vector<CheckStep> steps;
  bool operator==(const CheckJob&) const = default;
};

struct CheckWorkflowRun {
  std::uint64_t id = 0;
  std::string workflow;
  std::string title;
  std::string event;
  CheckState state = CheckState::Queued;
  std::string url;
  std::uint32_t attempt = 0;
  std::optional<std::int64_t> started_at;
  std::optional<std::int64_t> updated_at;
  std::vector<CheckJob> jobs;

  // The event with "_" read as blanks, and " · attempt N" from the second attempt on.
  std::string event_label() const;
  bool operator==(const CheckWorkflowRun&) const = default;
};

// What the checks pane opens when asked to show a run, and possibly one of its jobs.
struct CheckSelection {
  std::uint64_t run_id = 0;
  std::optional<std::uint64_t> job_id;
  bool operator==(const CheckSelection&) const = default;
};

// One row of the checks pane, in display order.
struct CheckRow {
  enum class Kind { run_header, job, others_header, other_check };
  Kind kind;
  std::size_t run = 0;    // run header, job: the run's index in "runs"
  std::size_t index = 0;  // job: index in the run's "jobs"; other check: index in "others"
  bool expanded = false;  // run header only
  bool operator==(const CheckRow&) const = default;
};

struct ChecksView {
  std::string head_sha;
  bool supported = false;
  std::vector<CheckWorkflowRun> runs;
  std::vector<PullRequestCheck> others;
  bool can_rerun = false;

  // Only a failed or cancelled run may be re-run, and only when the user may re-run jobs.
  bool offers_rerun(const CheckWorkflowRun& run) const;
  // A job id that some run holds wins; otherwise the run with `run_id`, at its first failed or
  // cancelled job (or none). Nothing when no run matches: the selection stays as it was.
  std::optional<CheckSelection> resolve_selection(std::uint64_t run_id, std::optional<std::uint64_t> job_id) const;
  // Each run's header, then its jobs unless the run is collapsed; then, when there are other
  // checks, their header and one row each.
  std::vector<CheckRow> flatten_rows(const std::set<std::uint64_t>& collapsed) const;
  bool operator==(const ChecksView&) const = default;
};

// Duration from `started_at` to `ended_at` (now while it has not ended), "5s", "1m 5s", "2h 3m";
// a negative span counts as 0; nothing without a start.
std::optional<std::string> format_check_duration(std::optional<std::int64_t> started_at,
                                                 std::optional<std::int64_t> ended_at,
                                                 std::int64_t now_ms);

// A palette index (0 to 255) or a colour text; the value is read untagged, index first.
struct CheckLogColor : std::variant<std::uint8_t, std::string> {
  using variant::variant;
};

// The part of its line a span covers. The host sends each span's text, the line's own bytes again,
// the spans laid end to end from the line's start: a span keeps only how many bytes it covers, so
// a line's bytes are held once, in the line.
struct LogSpanLength {
  std::uint32_t bytes = 0;
  LogSpanLength() = default;
  // The span that covers `text` (as the host writes a span: by its text).
  template <typename T>
    requires std::convertible_to<const T&, std::string_view>
  LogSpanLength(const T& text)  // NOLINT(google-explicit-constructor): spans are written by their text
      : bytes(static_cast<std::uint32_t>(std::min<std::size_t>(std::string_view(text).size(), UINT32_MAX))) {}
  std::size_t size() const { return bytes; }
  bool operator==(const LogSpanLength&) const = default;
};

// A log holds a million lines, most of their spans without a colour: the colours are held on the
// heap, a pointer each, rather than in every span.
struct CheckLogSpan {
  LogSpanLength text;  // the span's text, kept as the bytes it covers
  json::OptionalBox<CheckLogColor> fg;
  json::OptionalBox<CheckLogColor> bg;
  bool bold = false;
  bool dim = false;
  bool italic = false;
  bool underline = false;
  bool operator==(const CheckLogSpan&) const = default;
};

struct CheckLogLine {
  std::uint32_t n = 0;
  CheckLogLineKind kind = CheckLogLineKind::Plain;
  std::string text;
  json::OptionalBox<std::vector<CheckLogSpan>> spans;  // most lines have none: a pointer's room
  std::uint8_t depth = 0;
  std::optional<std::uint32_t> group;
  bool operator==(const CheckLogLine&) const = default;
};

struct CheckLogStep {
  std::uint32_t number = 0;
  std::string name;
  std::vector<CheckLogLine> lines;
  std::uint32_t dropped = 0;
  bool operator==(const CheckLogStep&) const = default;
};

struct CheckJobLog {
  std::uint64_t job_id = 0;
  bool complete = false;
  bool available = false;
  std::vector<CheckLogStep> steps;

  // The first step entry with that number.
  const CheckLogStep* find_step(std::uint32_t number) const;
  bool operator==(const CheckJobLog&) const = default;
};

// For each line of one step, the `n` of the group header whose group it lies in, or none. A
// header's count covers that many lines right after it; a line covered by several headers is the
// latest one's, so a header nested in a group takes its own lines from it.
std::vector<std::optional<std::uint32_t>> log_line_groups(const std::vector<CheckLogLine>& lines);

// Digits of the widest line number of a step's gutter, never fewer than three.
std::size_t log_gutter_digits(const std::vector<CheckLogLine>& lines);

}  // namespace records

template <>
inline constexpr auto json::description<records::CheckStep> = json::record(
    "CheckStep",
    json::required("number", &records::CheckStep::number),
    json::required("name", &records::CheckStep::name),
    json::required("state", &records::CheckStep::state),
    json::optional("startedAt", &records::CheckStep::started_at),
    json::optional("completedAt", &records::CheckStep::completed_at));
JSON_COMPILED_ONCE(records::CheckStep);

template <>
inline constexpr auto json::description<records::CheckJob> = json::record(
    "CheckJob",
    json::required("id", &records::CheckJob::id),
    json::required("name", &records::CheckJob::name),
    json::required("state", &records::CheckJob::state),
    json::required("url", &records::CheckJob::url),
    json::optional("startedAt", &records::CheckJob::started_at),
    json::optional("completedAt", &records::CheckJob::completed_at),
    json::required("steps", &records::CheckJob::steps));
JSON_COMPILED_ONCE(records::CheckJob);

template <>
inline constexpr auto json::description<records::CheckWorkflowRun> = json::record(
    "CheckWorkflowRun",
    json::required("id", &records::CheckWorkflowRun::id),
    json::required("workflow", &records::CheckWorkflowRun::workflow),
    json::required("title", &records::CheckWorkflowRun::title),
    json::required("event", &records::CheckWorkflowRun::event),
    json::required("state", &records::CheckWorkflowRun::state),
    json::required("url", &records::CheckWorkflowRun::url),
    json::required("attempt", &records::CheckWorkflowRun::attempt),
    json::optional("startedAt", &records::CheckWorkflowRun::started_at),
    json::optional("updatedAt", &records::CheckWorkflowRun::updated_at),
    json::required("jobs", &records::CheckWorkflowRun::jobs));
JSON_COMPILED_ONCE(records::CheckWorkflowRun);

template <>
inline constexpr auto json::description<records::ChecksView> = json::record(
    "ChecksView",
    json::required("headSha", &records::ChecksView::head_sha),
    json::required("supported", &records::ChecksView::supported),
    json::required("runs", &records::ChecksView::runs),
    json::required("others", &records::ChecksView::others),
    json::required("canRerun", &records::ChecksView::can_rerun));
JSON_COMPILED_ONCE(records::ChecksView);

template <>
inline constexpr auto json::description<records::CheckLogColor> =
    json::untagged<records::CheckLogColor>("CheckLogColor");
JSON_COMPILED_ONCE(records::CheckLogColor);

namespace records {
// A span's "text" read for its length; the client never writes a log.
json::Result<LogSpanLength> read_log_span_length(json::Value&& value);
void write_log_span_length(json::Writer& out, const LogSpanLength& length);
}  // namespace records

template <>
inline constexpr auto json::description<records::LogSpanLength> =
    json::custom<records::LogSpanLength>(&records::read_log_span_length, &records::write_log_span_length);

template <>
inline constexpr auto json::description<records::CheckLogSpan> = json::record(
    "CheckLogSpan",
    json::required("text", &records::CheckLogSpan::text).read_only(),
    json::defaulted("fg", &records::CheckLogSpan::fg),
    json::defaulted("bg", &records::CheckLogSpan::bg),
    json::defaulted("bold", &records::CheckLogSpan::bold),
    json::defaulted("dim", &records::CheckLogSpan::dim),
    json::defaulted("italic", &records::CheckLogSpan::italic),
    json::defaulted("underline", &records::CheckLogSpan::underline));
JSON_COMPILED_ONCE(records::CheckLogSpan);

template <>
inline constexpr auto json::description<records::CheckLogLine> = json::record(
    "CheckLogLine",
    json::required("n", &records::CheckLogLine::n),
    json::required("kind", &records::CheckLogLine::kind),
    json::required("text", &records::CheckLogLine::text),
    json::defaulted("spans", &records::CheckLogLine::spans),
    json::required("depth", &records::CheckLogLine::depth),
    json::defaulted("group", &records::CheckLogLine::group));
JSON_COMPILED_ONCE(records::CheckLogLine);

template <>
inline constexpr auto json::description<records::CheckLogStep> = json::record(
    "CheckLogStep",
    json::required("number", &records::CheckLogStep::number),
    json::required("name", &records::CheckLogStep::name),
    json::required("lines", &records::CheckLogStep::lines),
    json::required("dropped", &records::CheckLogStep::dropped));
JSON_COMPILED_ONCE(records::CheckLogStep);

template <>
inline constexpr auto json::description<records::CheckJobLog> = json::record(
    "CheckJobLog",
    json::required("jobId", &records::CheckJobLog::job_id),
    json::required("complete", &records::CheckJobLog::complete),
    json::required("available", &records::CheckJobLog::available),
    json::required("steps", &records::CheckJobLog::steps));
JSON_COMPILED_ONCE(records::CheckJobLog);
