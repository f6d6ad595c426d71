#include "views/sidebar/sidebar.hpp"

namespace views::sidebar {

void Sidebar::sync_blocked_keys(std::span<const sidebar::BlockedAgentRow> rows) {
  blocked_keys_.keys = sidebar::collect_blocked_keys(rows);
  blocked_keys_.count = blocked_keys_.keys.size();
  blocked_keys_.filled = true;
}

}  // namespace views::sidebar
