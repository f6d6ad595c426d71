#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "records/optimization.hpp"

// The status sentences of the optional tools the host adds to its agents; rtk's is
// `records::RtkStatus::describe`.
namespace state::optimization_text {

struct OptimizationStatusText {
  std::string detail;
  std::string label;
  std::optional<std::string> hint;
  std::uint8_t tone = 0;  // 0 ready, 1 needs attention, 2 missing
  bool operator==(const OptimizationStatusText&) const = default;
};

}  // namespace state::optimization_text
