#pragma once

#include <algorithm>
#include <string_view>
#include <vector>

// The seat menu of an agent pane: the seat groups of the agent's own tool first, the others in the
// order their tool first appeared.
namespace views::order::seats {

template <typename Group>
void sort_seat_groups_current_first(std::vector<Group>& groups, std::string_view tool) {
  std::ranges::stable_sort(groups, [&](const Group& a, const Group& b) { return (a.tool != tool) < (b.tool != tool); });
}

}  // namespace views::order::seats
