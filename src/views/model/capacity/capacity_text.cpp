/*
 * Words a machine's cores and memory for display: as one summary line, as a rated message about a
 * chosen agent limit, and as three tiles. The rating tests the limit from the worst case down, and
 * every message carries the suggested limit and the summary line. All byte counts go through
 * format_gigabytes, so they read alike everywhere.
 */
#include "views/model/capacity/capacity_text.hpp"

#include <cmath>

#include <fmt/format.h>

namespace state::capacity {

std::string format_gigabytes(std::uint64_t bytes) {
  // A gigabyte is 1024 * 1024 * 1024 bytes here, rounded to one decimal: 16765000000 bytes are
  // about 15.61 and give "15.6 GB".
  const double tenths = std::round(static_cast<double>(bytes) / 1073741824.0 * 10.0);
  // fmt's shortest form writes 16.0 as "16" and keeps "15.6".
  return fmt::format("{} GB", tenths / 10.0);
}

std::string capacity_line(const CapacityFacts& c) {
  return fmt::format("{} cores, {} of memory, {} free now", c.cores,
                     format_gigabytes(c.total_memory), format_gigabytes(c.available_memory));
}

}  // namespace state::capacity

namespace records {

using state::capacity::capacity_line;
using state::capacity::format_gigabytes;

state::capacity::LimitRating MachineCapacity::describe_for_limit(const MachineCapacity& c, std::uint32_t limit) {
  const std::string line = capacity_line(c);
  // Tested before the warning, so a limit above both bounds gets rating 2. Both tests are strict:
  // a limit equal to a bound is not above it.
  if (limit > c.danger_above) {
    return {2, fmt::format("Far above the {} this host can run ({}). With that many agents busy, "
                           "memory can run out: the system may kill agents or other programs "
                           "mid-task, and the desktop may freeze until they stop.",
                           c.suggested_limit, line)};
  }
  if (limit > c.warning_above) {
    return {1, fmt::format("Above the {} recommended for this host ({}). With all of them busy the "
                           "machine slows down: builds and tests take longer, the system starts "
                           "swapping, and the desktop may lag.",
                           c.suggested_limit, line)};
  }
  // Reached only when the limit is above neither bound; it replaces the usual reason.
  if (c.tight_memory) {
    return {0, fmt::format("Recommended for this host: {} ({}). This host has less memory than one "
                           "agent takes with its tools, so 1 is the most it can run, and only "
                           "just: run builds through `vasdel heavy`, one at a time, and add swap "
                           "or zram so a peak does not kill the agent.",
                           c.suggested_limit, line)};
  }
  // Any value other than "cpu" is worded as memory.
  const std::string_view reason = c.limited_by == "cpu" ? "its cores" : "its memory";
  return {0, fmt::format("Recommended for this host: {}, set by {} ({}). Each agent takes about one "
                         "core and 1 GB with the tools it starts; one more than the limit is "
                         "refused until another finishes.",
                         c.suggested_limit, reason, line)};
}

std::array<state::capacity::CapacityTile, 3> MachineCapacity::capacity_rows(const MachineCapacity& c) {
  // The flag marks the tile of the resource that sets the limit; the free memory tile is never
  // marked.
  return {{
      {fmt::format("{}", c.cores), "Cores", c.limited_by == "cpu"},
      {format_gigabytes(c.total_memory), "Memory", c.limited_by == "memory"},
      {format_gigabytes(c.available_memory), "Free now", false},
  }};
}

}  // namespace records
