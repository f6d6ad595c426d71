#pragma once

// Moving an agent to another account (seat) of its tool: the seats grouped for the account menu,
// the questions asked before moving a busy agent, and what a menu choice asks for.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "records/agents.hpp"
#include "records/conversations.hpp"
#include "views/model/workbench/arrangement.hpp"

namespace views::workbench {

struct SeatEntry {
  std::string seat;
  std::string label;        // the email, else the name, else the seat
  bool current = false;     // the conversation runs on it
  bool switchable = false;  // a seat of the conversation's tool other than the current one
  bool operator==(const SeatEntry&) const = default;
};
struct SeatGroup {
  std::string tool;
  std::vector<SeatEntry> entries;
  bool operator==(const SeatGroup&) const = default;
  // The group of `tool` (the agent's own) first; the others keep the order their tool first
  // appeared in. Stable.
  static void sort_current_tool_first(std::vector<SeatGroup>& groups, std::string_view tool);
};

namespace account_choice {
struct Switch {
  std::string seat;
};
struct SwitchNow {
  std::string seat;
};
struct Cancel {};
}  // namespace account_choice
using AccountChoice = std::variant<account_choice::Switch, account_choice::SwitchNow, account_choice::Cancel>;

// What is sent: the seat (none cancels the switch waiting for the end of the turn) and whether the
// move waits for the end of the agent's turn.
struct SeatSwitchRequest {
  std::optional<std::string> seat;
  bool after_turn = false;
  bool operator==(const SeatSwitchRequest&) const = default;
};

// The questions before moving a working or waiting agent; none for an idle one.
std::optional<Confirmation> confirm_switch_after_turn(std::optional<records::AgentActivity> activity,
                                                           const std::string& seat);
std::optional<Confirmation> confirm_switch_now(std::optional<records::AgentActivity> activity,
                                                    const std::string& seat);

// The request a choice makes for an agent in `activity`, and the question to ask first, if any.
struct PlannedSwitch {
  SeatSwitchRequest request;
  std::optional<Confirmation> ask;
};
PlannedSwitch plan_account_choice(const AccountChoice& choice, std::optional<records::AgentActivity> activity);

}  // namespace views::workbench
