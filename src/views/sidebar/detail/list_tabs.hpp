#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/enums_common.hpp"
#include "views/sidebar/detail/agent_refs.hpp"

// The sidebar's four list tabs (spaces, agents, pull requests, running) as the tab bar shows
// them: which are visible, which one shows when the user hid the current one, and how the
// agents tab groups its agents.
namespace views::sidebar {

// The indices 0 to 3, in order, whose key ("spaces", "agents", "pulls", "running") is not hidden.
std::vector<std::uint8_t> list_visible_tabs(const std::vector<std::string>& hidden);

// The tab to show: `current` unless its key is hidden; then the first visible tab in the fixed
// order; "spaces" (0) when all four are hidden.
std::uint8_t resolve_shown_tab(std::uint8_t current, const std::vector<std::string>& hidden);

// The agents tab's status groups, in this order: "Needs you" (blocked), "Working", "Idle".
struct AgentStatusGroup {
  std::string_view name;
  // The live activity the group stands for; its status mark is the group's icon.
  records::AgentActivity activity;
  std::vector<AgentRef> agents;
};
std::array<AgentStatusGroup, 3> group_agents_by_status(const std::vector<AgentRef>& agents);

}  // namespace views::sidebar
