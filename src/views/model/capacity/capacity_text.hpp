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

struct LimitRating {
  int level = 0;  // 0 within the recommendation, 1 above it, 2 far above it
  std::string text;
  bool operator==(const LimitRating&) const = default;
};
LimitRating describe_for_limit(const CapacityFacts& c, std::uint32_t limit);

// One fact of the machine as a tile: its value, its label, and whether it is the resource that
// limits the recommendation.
struct CapacityTile {
  std::string value;
  std::string_view label;
  bool lit = false;
  bool operator==(const CapacityTile&) const = default;
};
// "Cores" (lit when the host is limited by "cpu"), "Memory" (lit when by "memory") and "Free now"
// (never lit), in that order.
std::array<CapacityTile, 3> capacity_rows(const CapacityFacts& c);

}  // namespace state::capacity
