#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <span>

#include "records/enums_common.hpp"
#include "records/pulls.hpp"
#include "records/spaces.hpp"
#include "views/model/agent_tree/agent_tree.hpp"
#include "views/model/run_tree/run_tree.hpp"
#include "views/sidebar/pull_tree/pull_tree.hpp"
#include "views/sidebar/detail/agent_refs.hpp"
#include "theme/colors.hpp"
#include "ui/ui.hpp"
#include "views/model/wording/wording.hpp"

// The sidebar's four list tabs (spaces, agents, pull requests, running) as the tab bar shows
// them: which are visible, which one shows when the user hid the current one, and how the
// agents tab groups its agents.
namespace views::sidebar {

// The indices 0 to 3, in order, whose key ("spaces", "agents", "pulls", "running") is not hidden.
std::vector<std::uint8_t> list_visible_tabs(const std::vector<std::string>& hidden);

// The tab to show: `current` unless its key is hidden; then the first visible tab in the fixed
// order; "spaces" (0) when all four are hidden.
std::uint8_t resolve_shown_tab(std::uint8_t current, const std::vector<std::string>& hidden);

// The agents tab's status groups "By state", in this order: "Needs you" (blocked), "Working",
// "Idle", each with the top-level agents of its state and their subtrees; a state without agents
// leaves no group.
struct AgentStatusGroup {
  std::string_view name;
  // The live activity the group stands for; its status mark is the group's icon.
  records::AgentActivity activity;
  std::vector<state::agent_tree::AgentTreeNode> nodes;
};
// The group of a status rank ("Needs you", "Working", "Idle"), with no nodes; none for a rank
// that has no group.
std::optional<AgentStatusGroup> status_group_of(state::agent_order::StatusRank rank);

// The running tab's kinds "By kind", in this order: "Servers", "Builds", "Containers", "Other";
// `icon` heads the kind's group. A kind with nothing in it leaves no group.
struct RunningKind {
  std::string_view key, heading, icon;
};
struct RunningKindGroup {
  const RunningKind* kind = nullptr;
  std::vector<state::run_tree::RunRow> rows;
};

// The pull requests tab's actions "By action", in rank order: "Needs your review", "Changes
// requested or failing", "Ready to merge", "Waiting", "Others' open", "Merged this week". `open`
// is whether the group starts unfolded; `status` colours the group's request icon.
struct PullAction {
  std::string_view key, heading, hint;
  bool open = true;
  records::PullRequestStatus status = records::PullRequestStatus::Open;
};
struct PullActionGroup {
  const PullAction* action = nullptr;
  std::vector<state::pull_tree::PullRankRow> rows;
};

// What a folded space group of the agents tab counts for its marker: every agent of its tree
// (nested ones too) by its row's state; done is a finished conversation not seen yet, queued and
// background ones count as idle.
records::AgentCounts count_agent_statuses(std::span<const state::agent_tree::AgentTreeNode> nodes,
                                      std::span<const AgentRef> agents);

}  // namespace views::sidebar

namespace views::sidebar::tabs {

// One tab of the bar, ready for the render to lay out: its element id ("tab-" and the label),
// tooltip, built icon and, when not 0, a count in its colour.
struct TabItem {
  std::string id;  // "tab-Spaces", "tab-Agents", "tab-" and the requests' short plural, "tab-Run"
  std::string tooltip;
  ui::AnyElement icon;
  std::uint64_t count = 0;  // none is drawn for 0
  theme::Color count_color;
};

// Appends one item per visible tab (indices of `list_visible_tabs`), in that order; `current` is
// the tab shown. The agents tab counts `agents` (the sidebar's conversations and terminal agents
// together) by activity once both lists are in; `agents_incomplete` (empty when they are) says
// why they are not ("loading", "not all could be listed"): those are then only some of the agents,
// and the tab gives no number but that word in its tooltip; `requests_summary` is
// what of the requests needs the user ("1 to review · 2 failing", "Nothing needs you"), none
// until a listing of them has loaded.
void build_tab_items(ui::App& app, const std::vector<std::uint8_t>& visible, std::uint8_t current,
                     std::span<const AgentRef> agents, std::string_view agents_incomplete, const wording::RequestWording& wording,
                     const std::optional<std::string>& requests_summary, std::uint64_t requests_needing,
                     std::uint64_t running, const theme::ThemeColors& colors, int zoom_percent,
                     std::vector<TabItem>& out);

}  // namespace views::sidebar::tabs
