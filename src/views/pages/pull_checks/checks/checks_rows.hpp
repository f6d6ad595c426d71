#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/checks.hpp"

// The rows of a pull request's checks pane.
namespace state::checks {

struct CheckRow {
  enum class Kind { run_header, job, others_header, other_check };
  Kind kind;
  std::size_t run = 0;    // run header, job: the run's index in "runs"
  std::size_t index = 0;  // job: index in the run's "jobs"; other check: index in "others"
  bool expanded = false;  // run header only
  bool operator==(const CheckRow&) const = default;
};

std::vector<CheckRow> flatten_rows(const records::ChecksView& checks,
                                   const std::set<std::uint64_t>& collapsed);

}  // namespace state::checks
