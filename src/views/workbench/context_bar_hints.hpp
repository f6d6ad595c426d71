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

using views::ui::HintDetailRow;
using views::ui::HintUsageRow;

// The launch hint, the card of the context bar's "info" button: its sections "Launched with",
// "Tokens so far" and "Account". The payload is the card view itself: each tooltip opened makes
// the view from its own copy.
struct LaunchHint {
  static constexpr std::string_view kTypeName = "vasdel_desktop::views::workbench::LaunchHint";
  std::vector<HintDetailRow> launched_with;
  std::vector<HintDetailRow> tokens;
  std::vector<HintDetailRow> account;
  bool empty() const { return launched_with.empty() && tokens.empty() && account.empty(); }
  bool operator==(const LaunchHint&) const = default;
  // The tooltip of the context bar's "info" button: a card view with its own copy of `hint`.
  static ui::kit::TooltipBuilder build_tooltip(LaunchHint hint);
  ui::AnyElement render(ui::Window& window, ui::Context<LaunchHint>& cx);
  // One row of a section: the label (`fg-subtle`) at the left, the value (`fg`, one line cut with
  // "…") at the right.
  static ui::AnyElement render_detail_row(ui::App& app, const HintDetailRow& row);
};

// The context hint, the card of the bar's readout: the usage meters ("Context", "5-hour",
// "Weekly", each 0..100), the model and the account. Like the launch hint, the payload is the view.
struct ContextHint {
  static constexpr std::string_view kTypeName = "vasdel_desktop::views::workbench::ContextHint";
  std::vector<HintUsageRow> meters;
  std::optional<std::string> model;
  std::optional<std::string> effort;
  std::optional<std::string> cost;
  std::optional<std::string> seat;
  std::optional<std::string> account;
  std::optional<std::string> plan;
  std::string tool;
  bool operator==(const ContextHint&) const = default;
  // The tooltip of the bar's readout: each call makes a `ContextHint` view with its own copy of
  // `hint`. While a menu is open the card renders empty, so it never covers the menu.
  static ui::kit::TooltipBuilder build_tooltip(ContextHint hint);
  ui::AnyElement render(ui::Window& window, ui::Context<ContextHint>& cx);
  // One meter: the label, the percentage and the detail over a 4 × zoom bar filled to the
  // percentage.
  static ui::AnyElement render_usage_row(ui::App& app, const HintUsageRow& row);
};

// A titled section of the launch hint: the title 11 × zoom in `fg-faint`, then one detail row per
// fact.
ui::Div render_labelled_group(ui::App& app, std::string_view title, const std::vector<HintDetailRow>& rows);

// 999, "1.5k", "12k", "2M": below a thousand the count rounded, then thousands or millions with
// one decimal, a trailing ".0" dropped; a negative count counts as 0.
namespace agent_context {
std::string format_token_count(double count);

// One line of the details: the value, then its label.
using DetailRow = views::ui::HintDetailRow;
// The seat's details in three groups: how the agent was launched, its tokens so far, whom it runs
// as. The launch card shows them as its three sections.
struct AgentDetails {
  std::vector<DetailRow> optimizations;
  std::vector<DetailRow> tokens;
  std::vector<DetailRow> identity;
  bool empty() const { return optimizations.empty() && tokens.empty() && identity.empty(); }
  bool operator==(const AgentDetails&) const = default;
};
// One meter of the usage panel: its detail, its label and the share used (0..100).
using UsageMeter = views::ui::HintUsageRow;
// What the readout's card shows: the meters, then the model, effort, cost, seat, account and plan.
struct UsagePanel {
  std::vector<UsageMeter> meters;
  std::optional<std::string> model;
  std::optional<std::string> effort;
  std::optional<std::string> cost;
  std::optional<std::string> seat;
  std::optional<std::string> account;
  std::optional<std::string> plan;
  bool operator==(const UsagePanel&) const = default;
};

AgentDetails build_details(const records::AgentContext& context);
// `now_s`: the current time in seconds since the Unix epoch, for the usage windows' countdowns.
UsagePanel build_usage_panel(const records::AgentContext& context, double now_s);
}  // namespace agent_context

// The payloads of the two cards for an agent's context: the launch hint from its details, the
// context hint from its usage panel at `now_s` (seconds since the Unix epoch) with the tool.
LaunchHint build_launch_hint(const records::AgentContext& context);
ContextHint build_context_hint(const records::AgentContext& context, double now_s);

// The card views, for the tooltips of the bar.
ui::AnyView make_launch_hint_view(LaunchHint hint, ui::App& app);
ui::AnyView make_context_hint_view(ContextHint hint, ui::App& app);

}  // namespace views::workbench
