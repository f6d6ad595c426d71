/*
 * Flattens a checks view into one list of rows: each run's header, its jobs unless the run's id is
 * in `collapsed`, then the other checks under a header that appears only when there are some. Rows
 * hold indices, so they mean something only beside the view they were made from.
 */
#include "views/pages/pull_checks/checks/checks_rows.hpp"

namespace state::checks {

std::vector<CheckRow> flatten_rows(const records::ChecksView& checks,
                                   const std::set<std::uint64_t>& collapsed) {
  std::vector<CheckRow> rows;
  const auto& runs = checks.runs;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const bool expanded = !collapsed.contains(runs[r].id);
    rows.push_back({CheckRow::Kind::run_header, r, 0, expanded});
    if (!expanded) continue;
    for (std::size_t j = 0; j < runs[r].jobs.size(); ++j) {
      rows.push_back({CheckRow::Kind::job, r, j, false});
    }
  }
  if (!checks.others.empty()) {
    rows.push_back({CheckRow::Kind::others_header, 0, 0, false});
    for (std::size_t i = 0; i < checks.others.size(); ++i) {
      rows.push_back({CheckRow::Kind::other_check, 0, i, false});
    }
  }
  return rows;
}

}  // namespace state::checks
