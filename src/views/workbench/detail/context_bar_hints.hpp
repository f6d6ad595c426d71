#pragma once

// The hover cards of an agent pane's context bar: how the agent was launched, what it has used
// and which account it runs under (the "info" button's card), and its model, effort, cost, usage
// windows and account (the card of the bar's readout). The payloads are plain data made from the
// host's `AgentContext` at each render of the bar; a card view copies its payload when it opens.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/agents.hpp"
#include "ui/kit/tooltip.hpp"
#include "ui/ui.hpp"
#include "views/blocks/hints.hpp"

namespace views::workbench {

using views::blocks::HintDetailRow;
using views::blocks::HintUsageRow;

// The sections "Launched with", "Tokens so far" and "Account" of the launch hint.
struct AgentDetails {
  std::vector<HintDetailRow> optimizations;
  std::vector<HintDetailRow> tokens;
  std::vector<HintDetailRow> identity;
  bool empty() const { return optimizations.empty() && tokens.empty() && identity.empty(); }
  bool operator==(const AgentDetails&) const = default;
  // The tooltip of the context bar's "info" button: a card view with its own copy of `hint`.
  static ui::kit::TooltipBuilder build_tooltip(AgentDetails hint);
};

// The usage meters: "Context", "5-hour", "Weekly", each 0..100.
struct UsagePanel {
  std::vector<HintUsageRow> meters;
  std::optional<std::string> model;
  std::optional<std::string> effort;
  std::optional<std::string> cost;
  std::optional<std::string> seat;
  std::optional<std::string> account;
  std::optional<std::string> plan;
  std::string tool;
  bool operator==(const UsagePanel&) const = default;
};

// 999, "1.5k", "12k", "2M": below a thousand the count rounded, then thousands or millions with
// one decimal, a trailing ".0" dropped; a negative count counts as 0.
std::string format_token_count(double count);

AgentDetails build_details(const records::AgentContext& context);
// `now_s`: the current time in seconds since the Unix epoch, for the usage windows' countdowns.
UsagePanel build_usage_panel(const records::AgentContext& context, double now_s);

// The card views, for the tooltips of the bar.
ui::AnyView make_launch_hint_view(AgentDetails hint, ui::App& app);
ui::AnyView make_context_hint_view(UsagePanel hint, ui::App& app);
// The tooltip of the bar's readout: each call makes a `ContextHint` view with its own copy of
// `hint`. It does not look at the tooltip hide flag: the card shows while a menu is open too.
ui::kit::TooltipBuilder build_context_hint(UsagePanel hint);

}  // namespace views::workbench
