#include "views/sidebar/sidebar.hpp"

namespace views::sidebar {

void Sidebar::sync_blocked_keys(std::span<const sidebar::BlockedAgentRow> rows) {
  std::vector<common::IdSetItem> items;
  items.reserve(rows.size());
  for (const auto& row : rows) items.push_back({row.id, row.title, row.detail.value_or("")});
  // Only the set is kept: nothing here acts on which agents came or went since the last refresh.
  (void)blocked_keys_.sync(items);
}

}  // namespace views::sidebar
