#pragma once

#include "views/model/agent_status/agent_status.hpp"

// The status ranks by their initials, so that a table's agent stays one short entry.
namespace test_support::ranks {

using state::agent_status::StatusRank;
inline constexpr StatusRank B = StatusRank::Blocked;
inline constexpr StatusRank W = StatusRank::Working;
inline constexpr StatusRank I = StatusRank::Idle;
inline constexpr StatusRank N = StatusRank::NotRunning;
// A rank by its value, past the ranks too: what the orders do with a value no status has.
constexpr StatusRank rank_value(int value) { return static_cast<StatusRank>(value); }

}  // namespace test_support::ranks
