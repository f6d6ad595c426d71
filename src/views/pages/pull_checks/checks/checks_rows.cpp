#include "views/pages/pull_checks/checks/checks_rows.hpp"

#include "core/text.hpp"

namespace state::checks {

std::vector<CheckRow> flatten_rows(const records::ChecksView& checks,
                                   const std::unordered_set<std::uint64_t>& collapsed) {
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
namespace state::text {

std::vector<std::pair<std::size_t, std::size_t>> find_all_ignoring_case(std::string_view text,
                                                                        std::string_view needle) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  if (needle.empty()) return out;
  const std::string hay = core::to_lower_ascii(text);
  const std::string pin = core::to_lower_ascii(needle);
  for (std::size_t at = hay.find(pin); at != std::string::npos; at = hay.find(pin, at + pin.size())) {
    out.emplace_back(at, at + pin.size());
  }
  return out;
}

}  // namespace state::text
