#pragma once

// The checks of a request's head commit: workflow runs with their jobs and steps, the checks
// outside any run, and the log of one job cut by step into styled lines.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "api/records/pulls.hpp"

#include "api/records/enums_common.hpp"
#include "json/describe.hpp"

namespace api::records {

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

struct ChecksView {
  std::string head_sha;
  bool supported = false;
  std::vector<CheckWorkflowRun> runs;
  std::vector<PullRequestCheck> others;
  bool can_rerun = false;

  // Only a failed or cancelled run may be re-run, and only when the user may re-run jobs.
  bool offers_rerun(const CheckWorkflowRun& run) const;
  bool operator==(const ChecksView&) const = default;
};

// What the checks pane opens when asked to show a run, and possibly one of its jobs.
struct ChecksSelection {
  std::uint64_t run_id = 0;
  std::optional<std::uint64_t> job_id;
  bool operator==(const ChecksSelection&) const = default;
};

// A job id that some run holds wins; otherwise the run with `run_id`, at its first failed or
// cancelled job (or none). Nothing when no run matches: the selection stays as it was.
std::optional<ChecksSelection> select_checks_target(const ChecksView& view, std::uint64_t run_id,
                                                    std::optional<std::uint64_t> job_id);

// Duration from `started_at` to `ended_at` (now while it has not ended), "5s", "1m 5s", "2h 3m";
// a negative span counts as 0; nothing without a start.
std::optional<std::string> format_check_duration(std::optional<std::int64_t> started_at,
                                                 std::optional<std::int64_t> ended_at,
                                                 std::int64_t now_ms);

// A palette index (0 to 255) or a colour text; the value is read untagged, index first.
struct CheckLogColor : std::variant<std::uint8_t, std::string> {
  using variant::variant;
};

struct CheckLogSpan {
  std::string text;
  std::optional<CheckLogColor> fg;
  std::optional<CheckLogColor> bg;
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
  std::optional<std::vector<CheckLogSpan>> spans;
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

// An opaque or translucent colour of a log style range.
struct LogRgba {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  float a = 1.0f;
  bool operator==(const LogRgba&) const = default;
};

// The colour a log colour value draws as: palette indices 0 to 15 and "#rrggbb" texts give a
// colour, anything else none.
std::optional<LogRgba> resolve_log_color(const CheckLogColor& color);

// One styled byte range of a log line; fields left empty keep the line's own style.
struct LogStyleRange {
  std::size_t start = 0;
  std::size_t end = 0;
  std::optional<LogRgba> color;
  std::optional<LogRgba> background;
  bool bold = false;
  bool italic = false;
  // Thickness of a straight underline; 0 for none.
  float underline_thickness = 0.0f;
  bool operator==(const LogStyleRange&) const = default;
};

// The style ranges that `spans`, laid end to end from the start of `text`, add over the line.
// `fg_subtle` is the theme colour that dim text without its own colour takes; `ui_zoom_percent`
// sets the underline thickness. Range ends are moved back to the start of a character so a
// range never splits one.
std::vector<LogStyleRange> log_style_ranges(std::string_view text, const std::vector<CheckLogSpan>& spans,
                                            LogRgba fg_subtle, float ui_zoom_percent);

// For each line of one step, the `n` of the group header whose group it lies in, or none. A
// header's count covers the lines after it that are not claimed by a header nested inside it.
std::vector<std::optional<std::uint32_t>> log_line_groups(const std::vector<CheckLogLine>& lines);

// Digits of the widest line number of a step's gutter, never fewer than three.
std::size_t log_gutter_digits(const std::vector<CheckLogLine>& lines);

}  // namespace api::records

template <>
inline constexpr auto json::description<api::records::CheckStep> = json::record(
    "CheckStep",
    json::required("number", &api::records::CheckStep::number),
    json::required("name", &api::records::CheckStep::name),
    json::required("state", &api::records::CheckStep::state),
    json::optional("startedAt", &api::records::CheckStep::started_at),
    json::optional("completedAt", &api::records::CheckStep::completed_at));

template <>
inline constexpr auto json::description<api::records::CheckJob> = json::record(
    "CheckJob",
    json::required("id", &api::records::CheckJob::id),
    json::required("name", &api::records::CheckJob::name),
    json::required("state", &api::records::CheckJob::state),
    json::required("url", &api::records::CheckJob::url),
    json::optional("startedAt", &api::records::CheckJob::started_at),
    json::optional("completedAt", &api::records::CheckJob::completed_at),
    json::required("steps", &api::records::CheckJob::steps));

template <>
inline constexpr auto json::description<api::records::CheckWorkflowRun> = json::record(
    "CheckWorkflowRun",
    json::required("id", &api::records::CheckWorkflowRun::id),
    json::required("workflow", &api::records::CheckWorkflowRun::workflow),
    json::required("title", &api::records::CheckWorkflowRun::title),
    json::required("event", &api::records::CheckWorkflowRun::event),
    json::required("state", &api::records::CheckWorkflowRun::state),
    json::required("url", &api::records::CheckWorkflowRun::url),
    json::required("attempt", &api::records::CheckWorkflowRun::attempt),
    json::optional("startedAt", &api::records::CheckWorkflowRun::started_at),
    json::optional("updatedAt", &api::records::CheckWorkflowRun::updated_at),
    json::required("jobs", &api::records::CheckWorkflowRun::jobs));

template <>
inline constexpr auto json::description<api::records::ChecksView> = json::record(
    "ChecksView",
    json::required("headSha", &api::records::ChecksView::head_sha),
    json::required("supported", &api::records::ChecksView::supported),
    json::required("runs", &api::records::ChecksView::runs),
    json::required("others", &api::records::ChecksView::others),
    json::required("canRerun", &api::records::ChecksView::can_rerun));

template <>
inline constexpr auto json::description<api::records::CheckLogColor> =
    json::untagged<api::records::CheckLogColor>("CheckLogColor");

template <>
inline constexpr auto json::description<api::records::CheckLogSpan> = json::record(
    "CheckLogSpan",
    json::required("text", &api::records::CheckLogSpan::text),
    json::defaulted("fg", &api::records::CheckLogSpan::fg),
    json::defaulted("bg", &api::records::CheckLogSpan::bg),
    json::defaulted("bold", &api::records::CheckLogSpan::bold),
    json::defaulted("dim", &api::records::CheckLogSpan::dim),
    json::defaulted("italic", &api::records::CheckLogSpan::italic),
    json::defaulted("underline", &api::records::CheckLogSpan::underline));

template <>
inline constexpr auto json::description<api::records::CheckLogLine> = json::record(
    "CheckLogLine",
    json::required("n", &api::records::CheckLogLine::n),
    json::required("kind", &api::records::CheckLogLine::kind),
    json::required("text", &api::records::CheckLogLine::text),
    json::defaulted("spans", &api::records::CheckLogLine::spans),
    json::required("depth", &api::records::CheckLogLine::depth),
    json::defaulted("group", &api::records::CheckLogLine::group));

template <>
inline constexpr auto json::description<api::records::CheckLogStep> = json::record(
    "CheckLogStep",
    json::required("number", &api::records::CheckLogStep::number),
    json::required("name", &api::records::CheckLogStep::name),
    json::required("lines", &api::records::CheckLogStep::lines),
    json::required("dropped", &api::records::CheckLogStep::dropped));

template <>
inline constexpr auto json::description<api::records::CheckJobLog> = json::record(
    "CheckJobLog",
    json::required("jobId", &api::records::CheckJobLog::job_id),
    json::required("complete", &api::records::CheckJobLog::complete),
    json::required("available", &api::records::CheckJobLog::available),
    json::required("steps", &api::records::CheckJobLog::steps));
