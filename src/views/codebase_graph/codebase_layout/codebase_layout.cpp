/*
 * Compares two nodes by their entries in a position table and stops fatally when either node has
 * none.
 */
#include "views/codebase_graph/codebase_layout/codebase_layout.hpp"

#include "core/error.hpp"

namespace state::codebase_layout {

bool is_node_before(std::uint64_t a, std::uint64_t b, const Positions& positions) {
  const auto pa = positions.find(a), pb = positions.find(b);
  if (pa == positions.end() || pb == positions.end()) core::fatal("no entry found for key");
  return pb->second > pa->second;
}

}  // namespace state::codebase_layout
