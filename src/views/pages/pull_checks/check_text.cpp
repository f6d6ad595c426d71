/*
 * Turns pull request checks and their job logs into display text, orderings, visible line indices
 * and search hits. The functions keep no state between calls; each result comes from the arguments
 * alone. Folding rests on the owner that `records::log_line_groups` gives each line: the same
 * owners decide which lines show and which groups must be opened to reveal given lines. A log can
 * be searched directly, or lowered once with `lower_log` and then queried repeatedly; both routes
 * report a line at most once, as a step number and an index into that step's lines.
 */
#include "views/pages/pull_checks/check_text.hpp"

#include <algorithm>
#include <cstring>
#include <numeric>

#include <fmt/format.h>

#include "core/text.hpp"
#include "core/unicode_case.hpp"
#include "views/model/text/find_text.hpp"

namespace state::pull_checks {

using records::CheckState;

// Times are in milliseconds. A finished check with no end time is measured up to `now`, and an end
// before the start reads "0s".
std::optional<std::string> format_elapsed(std::optional<std::int64_t> start, bool finished,
                                          std::optional<std::int64_t> end, std::int64_t now) {
  if (!start) return std::nullopt;
  const std::int64_t to = finished && end ? *end : now;
  // Compared before subtracting: far-apart times must not overflow.
  const std::uint64_t d = to > *start ? static_cast<std::uint64_t>(to) - static_cast<std::uint64_t>(*start) : 0;
  const std::uint64_t s = d / 1000;
  if (d < 60'000) return fmt::format("{}s", s);
  if (d < 3'600'000) return fmt::format("{}m {}s", s / 60, s % 60);
  // For 3,725,000 ms, `s` is 3725: one whole hour, then 125 left-over seconds make 2 minutes,
  // giving "1h 2m".
  return fmt::format("{}h {}m", d / 3'600'000, s % 3600 / 60);
}

// Takes indices into `checks`, both in range. Equal ranks compare false both ways, as the sort
// requires.
bool is_check_before(std::size_t a, std::size_t b, std::span<const records::PullRequestCheck> checks) {
  return records::check_state_rank(checks[a].state) < records::check_state_rank(checks[b].state);
}

// Returns indices and leaves `checks` unmoved; the stable sort keeps checks of equal rank in their
// given order.
std::vector<std::size_t> order_checks_by_state(std::span<const records::PullRequestCheck> checks) {
  std::vector<std::size_t> order(checks.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return is_check_before(a, b, checks); });
  return order;
}

// A first attempt gets no suffix: "pull_request" on attempt 2 reads "pull request · attempt 2", on
// attempt 1 just "pull request".
std::string describe_run_event(const records::CheckWorkflowRun& run) {
  std::string text = run.event;
  std::ranges::replace(text, '_', ' ');
  if (run.attempt >= 2) return fmt::format("{} \u00b7 attempt {}", text, run.attempt);
  return text;
}

std::string line_link(std::string_view job_url, std::uint32_t step, std::uint32_t line) {
  return fmt::format("{}#step:{}:{}", job_url, step, line);
}

// Digits in the largest line number, so 1200 gives 4. With no lines it measures "0" and gives 1.
std::size_t line_number_width(const std::vector<records::CheckLogLine>& lines) {
  std::uint32_t widest = 0;
  for (const auto& line : lines) widest = std::max(widest, line.n);
  return fmt::formatted_size("{}", widest);
}

// `sorted_indices` must ascend, since it is searched by bisection. The header itself doesn't
// count: with a header at 4 and a group of 3, only 5 to 7 do, so {2, 4, 8} gives false.
bool group_holds_any(const std::vector<records::CheckLogLine>& lines, std::size_t header,
                     const std::vector<std::size_t>& sorted_indices) {
  if (header >= lines.size() || lines[header].kind != records::CheckLogLineKind::Group) return false;
  const std::size_t reach = lines[header].group.value_or(0);
  const auto next = std::ranges::upper_bound(sorted_indices, header);
  return next != sorted_indices.end() && *next - header <= reach;
}

// Lines without an owner always show; the others show only while their owner is in `opened`.
std::vector<std::size_t> collect_visible_lines(std::span<const std::optional<std::uint32_t>> owners,
                                               const std::set<std::uint32_t>& opened) {
  std::vector<std::size_t> shown;
  shown.reserve(owners.size());
  for (std::size_t i = 0; i < owners.size(); ++i)
    if (!owners[i] || opened.contains(*owners[i])) shown.push_back(i);
  return shown;
}

std::vector<std::size_t> visible_lines(const std::vector<records::CheckLogLine>& lines,
                                       const std::set<std::uint32_t>& opened) {
  return collect_visible_lines(records::log_line_groups(lines), opened);
}

// Adding the result to the opened groups makes these lines appear in `visible_lines`. Indices past
// the end are skipped.
std::set<std::uint32_t> groups_holding_lines(const std::vector<records::CheckLogLine>& lines,
                                             const std::vector<std::size_t>& indices) {
  std::set<std::uint32_t> groups;
  if (indices.empty()) return groups;
  const auto owners = records::log_line_groups(lines);
  for (std::size_t i : indices)
    if (i < owners.size() && owners[i]) groups.insert(*owners[i]);
  return groups;
}

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `needle` (already lower-cased) occurs in `text` with ASCII case ignored, without a copy
// of the text: a million log lines are searched on each keystroke, so the candidates are found
// with memchr, for both cases of the first letter.
bool contains_lowered(std::string_view text, std::string_view needle) {
  // Keeps the subtraction for `last` from wrapping below zero. `needle` must not be empty, because
  // its first character is read next.
  if (needle.size() > text.size()) return false;
  const char first = needle.front();
  const char other = first >= 'a' && first <= 'z' ? static_cast<char>(first - 'a' + 'A') : first;
  const std::size_t last = text.size() - needle.size();
  const char* base = text.data();
  const auto matches_at = [&](std::size_t at) {
    for (std::size_t k = 1; k < needle.size(); ++k)
      if (lower(base[at + k]) != needle[k]) return false;
    return true;
  };
  const auto next = [&](char c, std::size_t from) -> std::size_t {
    // The range ends at `last`, the final start where the whole needle fits, so `matches_at` never
    // reads past the text.
    const void* hit = std::memchr(base + from, c, last + 1 - from);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - base) : std::string_view::npos;
  };
  std::size_t a = next(first, 0);
  // A first character that is not a letter has no second case, so one cursor does all the work.
  std::size_t b = other == first ? std::string_view::npos : next(other, 0);
  while (a != std::string_view::npos || b != std::string_view::npos) {
    const bool take_a = b == std::string_view::npos || (a != std::string_view::npos && a < b);
    const std::size_t at = take_a ? a : b;
    if (matches_at(at)) return true;
    // Only the cursor just tested moves on; the other still holds its next candidate, so neither
    // case is scanned twice.
    if (take_a) a = at + 1 <= last ? next(first, at + 1) : std::string_view::npos;
    else b = at + 1 <= last ? next(other, at + 1) : std::string_view::npos;
  }
  return false;
}

}  // namespace

// Unlike the log searches below, this passes the query on untrimmed.
std::vector<std::pair<std::size_t, std::size_t>> find_matches(std::string_view text, std::string_view query) {
  return ::text::find_all_ignoring_case(text, query);
}

// A query that is blank after trimming matches nothing.
std::vector<LogMatch> find_log_matches(const records::CheckJobLog& log, std::string_view query) {
  std::vector<LogMatch> out;
  const std::string needle = core::to_lower_ascii(core::trim_unicode(query));
  if (needle.empty()) return out;
  for (const auto& step : log.steps)
    for (std::size_t i = 0; i < step.lines.size(); ++i)
      if (contains_lowered(step.lines[i].text, needle)) out.push_back({step.number, i});
  return out;
}

// `starts` and `lines` run in parallel: the lines "Ab" and "c" give the text "ab\nc\n" and starts
// {0, 3}. Sizes are summed first so that the buffers are reserved in one go.
LoweredLog lower_log(const records::CheckJobLog& log) {
  LoweredLog out;
  std::size_t total = 0, count = 0;
  for (const auto& step : log.steps) {
    count += step.lines.size();
    for (const auto& line : step.lines) total += line.text.size() + 1;
  }
  out.text.reserve(total);
  out.starts.reserve(count);
  out.lines.reserve(count);
  for (const auto& step : log.steps)
    for (std::size_t i = 0; i < step.lines.size(); ++i) {
      out.starts.push_back(out.text.size());
      out.lines.push_back({step.number, i});
      for (char c : step.lines[i].text) out.text.push_back(lower(c));
      // The separator keeps a needle without a newline from matching across two lines, and makes
      // every start distinct even for empty lines.
      out.text.push_back('\n');
    }
  return out;
}

std::vector<LogMatch> find_log_matches(const LoweredLog& log, std::string_view query) {
  std::vector<LogMatch> out;
  const std::string needle = core::to_lower_ascii(core::trim_unicode(query));
  // A newline in the needle could match a separator, so such a query finds nothing.
  if (needle.empty() || needle.find('\n') != std::string::npos) return out;
  const char* base = log.text.data();
  std::size_t at = 0;
  while (at + needle.size() <= log.text.size()) {
    const void* hit = ::memmem(base + at, log.text.size() - at, needle.data(), needle.size());
    if (!hit) break;
    const std::size_t pos = static_cast<std::size_t>(static_cast<const char*>(hit) - base);
    // The line holding the hit; the search goes on after that line's end.
    const auto it = std::upper_bound(log.starts.begin(), log.starts.end(), pos);
    const std::size_t line = static_cast<std::size_t>(it - log.starts.begin()) - 1;
    out.push_back(log.lines[line]);
    at = it == log.starts.end() ? log.text.size() : *it;
  }
  return out;
}

// Cancelled shares the failed icon and differs by its word. A value outside the listed states
// falls through to the queued look.
StateLook state_look(CheckState state) {
  switch (state) {
    case CheckState::Passed: return {"passed", "check-passed"};
    case CheckState::Failed: return {"failed", "check-failed"};
    case CheckState::Cancelled: return {"cancelled", "check-failed"};
    case CheckState::Running: return {"running", "check-running"};
    case CheckState::Queued: return {"queued", "clock"};
    case CheckState::Skipped: return {"skipped", "check-skipped"};
  }
  return {"queued", "clock"};
}

}  // namespace state::pull_checks
