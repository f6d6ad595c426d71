#pragma once

#include <utility>
#include <vector>

#include "records/runners.hpp"

namespace views::sidebar {

// Every runner the overview lists beside the host that runs it: the hosts in their order, each
// host's runners in theirs; a host without runners adds nothing. The pairs point into `overview`.
inline std::vector<std::pair<const records::RunnerSummary*, const records::RunnerHostSummary*>> collect_runner_pairs(
    const records::RunnersOverview& overview) {
  std::vector<std::pair<const records::RunnerSummary*, const records::RunnerHostSummary*>> pairs;
  for (const auto& host : overview.hosts)
    for (const auto& runner : host.runners) pairs.emplace_back(&runner, &host);
  return pairs;
}

}  // namespace views::sidebar
