#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/checks.hpp"

// What the checks pane says about runs, jobs and log lines, and which lines of a log show: the
// pure rules under its rows, each a function of the records it is given.
namespace state::pull_checks {

// "5s", "1m 5s", "2h 3m" from `start` to `end` once `finished`, else to `now`; a negative span
// counts as 0; nothing without a start.
std::optional<std::string> format_elapsed(std::optional<std::int64_t> start, bool finished,
                                          std::optional<std::int64_t> end, std::int64_t now);

// The run's event with "_" read as blanks, and " · attempt N" from the second attempt on.
std::string describe_run_event(const records::CheckWorkflowRun& run);

// The forge's anchor of one line of a job's log.
std::string line_link(std::string_view job_url, std::uint32_t step, std::uint32_t line);

// Decimal digits of the largest line number of a step (at least 1).
std::size_t line_number_width(const std::vector<records::CheckLogLine>& lines);

// Whether any of `sorted_indices` (ascending) lies among the lines the header at `header` reaches
// by its count, a group nested in it included: whether a search shows that header's caret open.
bool group_holds_any(const std::vector<records::CheckLogLine>& lines, std::size_t header,
                     const std::vector<std::size_t>& sorted_indices);

// The indices of the lines that show when the groups whose header `n` is in `opened` are open:
// a line shows when it lies in no group or its own group is open. Which group a line lies in is
// the log record's rule (`records::log_line_groups`): a header's count reaches that many lines
// after it, and a nested header takes the lines it reaches from the header around it.
std::vector<std::size_t> visible_lines(const std::vector<records::CheckLogLine>& lines,
                                       const std::set<std::uint32_t>& opened);
// The positions of the lines whose group header (`owners[i]`, none outside every group) is open
// or absent, in order.
std::vector<std::size_t> collect_visible_lines(std::span<const std::optional<std::uint32_t>> owners,
                                               const std::set<std::uint32_t>& opened);

// The header `n` of the group each of the given lines lies in directly.
std::set<std::uint32_t> groups_holding_lines(const std::vector<records::CheckLogLine>& lines,
                                             const std::vector<std::size_t>& indices);

// The byte ranges of every occurrence of `query` in `text`, ASCII letters compared without case,
// left to right without overlaps; none for an empty query.
std::vector<std::pair<std::size_t, std::size_t>> find_matches(std::string_view text, std::string_view query);

struct LogMatch {
  std::uint32_t step = 0;
  std::size_t line = 0;
  bool operator==(const LogMatch&) const = default;
};
// The lines of a log holding the search text (trimmed; ASCII case ignored), in log order.
std::vector<LogMatch> find_log_matches(const records::CheckJobLog& log, std::string_view query);

// A log's lines lower-cased (ASCII) end to end, one "\n" after each, made once per log so that a
// search of a million lines is one pass over one text.
struct LoweredLog {
  std::string text;
  std::vector<std::size_t> starts;  // where each line begins in `text`
  std::vector<LogMatch> lines;      // the step number and line index of each line, in order
};
LoweredLog lower_log(const records::CheckJobLog& log);
// The same matches as `find_log_matches`, found in the lowered copy.
std::vector<LogMatch> find_log_matches(const LoweredLog& log, std::string_view query);


// Whether the check at position `a` of `checks` stands before the one at `b`: by the state's rank
// (failed, cancelled, running, queued, passed, skipped); checks of one state are not told apart.
bool is_check_before(std::size_t a, std::size_t b, std::span<const records::PullRequestCheck> checks);
// Check positions by the records' state rank (`is_check_before`); a state's checks keep the
// host's order. Moves positions, not the checks.
std::vector<std::size_t> order_checks_by_state(std::span<const records::PullRequestCheck> checks);

// The word, icon and theme colour entry of a check state.
struct StateLook {
  std::string_view word;
  std::string_view icon;
};
StateLook state_look(records::CheckState state);

}  // namespace state::pull_checks
