#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/setup.hpp"

// Texts about a host's capacity for agents.
namespace state::capacity {

using CapacityFacts = records::MachineCapacity;

// A byte count in units of 2^30 to one decimal: "16 GB", "15.6 GB".
std::string format_gigabytes(std::uint64_t bytes);

// "{cores} cores, {total} of memory, {available} free now".
std::string capacity_line(const CapacityFacts& c);

// What `records::MachineCapacity::describe_for_limit` gives.
struct LimitRating {
  int level = 0;  // 0 within the recommendation, 1 above it, 2 far above it
  std::string text;
  bool operator==(const LimitRating&) const = default;
};

// One row of `records::MachineCapacity::capacity_rows`. One fact of the machine as a tile: its value, its label, and whether it is the resource that
// limits the recommendation.
struct CapacityTile {
  std::string value;
  std::string_view label;
  bool lit = false;
  bool operator==(const CapacityTile&) const = default;
};

}  // namespace state::capacity
