/*
 * Flattens workflow runs, jobs and other checks into one list of rows, picks the selection when
 * check data is replaced, and finds search hits in text. Rows hold indexes into the input and must
 * be rebuilt when the runs change, whereas a selection holds ids and can outlive them.
 */
#include "state/checks_rows.hpp"

#include "core/text.hpp"

namespace state::checks {

std::vector<CheckRow> flatten_rows(const std::vector<RunJobs>& runs, std::size_t other_count,
                                   const std::unordered_set<std::uint64_t>& collapsed) {
  std::vector<CheckRow> rows;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    // A run whose id is not in the set, such as a new one, shows expanded. Runs with 2 and 3 jobs,
    // the second collapsed, give four rows: header, job, job, header.
    const bool expanded = !collapsed.contains(runs[r].id);
    rows.push_back({CheckRow::Kind::run_header, r, 0, expanded});
    if (!expanded) continue;
    for (std::size_t j = 0; j < runs[r].jobs.size(); ++j) {
      rows.push_back({CheckRow::Kind::job, r, j, false});
    }
  }
  if (other_count > 0) {
    rows.push_back({CheckRow::Kind::others_header, 0, 0, false});
    for (std::size_t i = 0; i < other_count; ++i) {
      rows.push_back({CheckRow::Kind::other_check, 0, i, false});
    }
  }
  return rows;
}

std::optional<Selection> resolve_selection(const std::vector<RunJobs>& runs,
                                           const Selection& pending) {
  // The job is looked for in every run, and the answer names the run that holds it, even if that
  // is not the pending one.
  if (pending.job) {
    for (const auto& run : runs) {
      for (const auto& [job, failing] : run.jobs) {
        if (job == *pending.job) return Selection{run.id, job};
      }
    }
  }
  for (const auto& run : runs) {
    if (run.id != pending.run) continue;
    // With the job gone or none pending, the run's first failing job is chosen; without a failure
    // the run alone is.
    for (const auto& [job, failing] : run.jobs) {
      if (failing) return Selection{run.id, job};
    }
    return Selection{run.id, std::nullopt};
  }
  return std::nullopt;
}

}  // namespace state::checks

namespace state::text {

std::vector<std::pair<std::size_t, std::size_t>> find_all_ignoring_case(std::string_view text,
                                                                        std::string_view needle) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  // An empty needle would match without advancing, and the loop below would never end.
  if (needle.empty()) return out;
  const std::string hay = core::to_lower_ascii(text);
  const std::string pin = core::to_lower_ascii(needle);
  // Lowering ASCII letters keeps the byte count, so offsets in hay fit text as well. The search
  // resumes behind the whole match: "aa" in "aaaa" gives 0 to 2 and 2 to 4.
  for (std::size_t at = hay.find(pin); at != std::string::npos; at = hay.find(pin, at + pin.size())) {
    out.emplace_back(at, at + pin.size());
  }
  return out;
}

}  // namespace state::text
