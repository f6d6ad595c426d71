#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

// The order of the codebase graph's nodes by their computed position.
namespace state::codebase_layout {

using Positions = std::unordered_map<std::uint64_t, double>;

// a comes before b when b's position is greater; equal positions and NaN give false, so a stable
// sort keeps such nodes in their order. Every node sorted has a position.
bool is_node_before(std::uint64_t a, std::uint64_t b, const Positions& positions);

}  // namespace state::codebase_layout
