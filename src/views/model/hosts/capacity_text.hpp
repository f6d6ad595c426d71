#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/setup.hpp"

// Texts about a host's capacity for agents, and short elapsed times.
namespace state::capacity {

using CapacityFacts = records::MachineCapacity;

// A byte count in units of 2^30 to one decimal: "16 GB", "15.6 GB".
std::string format_gigabytes(std::uint64_t bytes);

// "{cores} cores, {total} of memory, {available} free now".
std::string capacity_line(const CapacityFacts& c);

struct LimitRating {
  int level = 0;  // 0 within the recommendation, 1 above it, 2 far above it
  std::string text;
  bool operator==(const LimitRating&) const = default;
};
LimitRating describe_for_limit(const CapacityFacts& c, std::uint32_t limit);

struct CapacityRow {
  std::string label;
  std::string value;
  bool emphasised = false;
  bool operator==(const CapacityRow&) const = default;
};
std::array<CapacityRow, 3> capacity_rows(const CapacityFacts& c);

}  // namespace state::capacity

namespace state::duration_text {
// "42s", "3m 07s", "2h 05m"; a negative duration counts as 0.
std::string format_elapsed(std::int64_t ms);
}  // namespace state::duration_text
