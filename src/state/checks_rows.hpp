#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

// The rows of a pull request's checks pane, the selection kept across refreshes, and the places of
// a search text in a log line.
namespace state::checks {

struct CheckRow {
  enum class Kind { run_header, job, others_header, other_check };
  Kind kind;
  std::size_t run = 0;    // run header, job: the run's index in "runs"
  std::size_t index = 0;  // job: index in the run's "jobs"; other check: index in "others"
  bool expanded = false;  // run header only
  bool operator==(const CheckRow&) const = default;
};

// The ids of a workflow run and of its jobs, with whether each job failed or was cancelled.
struct RunJobs {
  std::uint64_t id = 0;
  std::vector<std::pair<std::uint64_t, bool>> jobs;  // (job id, failed or cancelled)
};

std::vector<CheckRow> flatten_rows(const std::vector<RunJobs>& runs, std::size_t other_count,
                                   const std::unordered_set<std::uint64_t>& collapsed);

struct Selection {
  std::uint64_t run = 0;
  std::optional<std::uint64_t> job;
  bool operator==(const Selection&) const = default;
};

// The run and job to select when fresh check data arrives for a pending selection.
std::optional<Selection> resolve_selection(const std::vector<RunJobs>& runs,
                                           const Selection& pending);

}  // namespace state::checks

namespace state::text {
// The byte ranges of the needle's occurrences, ignoring ASCII case, without overlap.
std::vector<std::pair<std::size_t, std::size_t>> find_all_ignoring_case(std::string_view text,
                                                                        std::string_view needle);
}  // namespace state::text
