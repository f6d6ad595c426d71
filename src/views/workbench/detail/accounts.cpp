/*
 * Groups seat accounts by tool for a menu and turns a menu choice into a request plus an optional
 * question. Grouping walks the seats once, then moves the conversation's own tool to the front.
 * For a choice, plan_account_choice calls the matching confirm function, and both of those return
 * nothing unless the agent is busy. No request is sent from here: the caller receives request and
 * question together, and no state is kept between calls.
 */
#include "views/workbench/detail/accounts.hpp"
#include "views/workbench/workbench.hpp"

#include <algorithm>

#include "views/model/agent_status/agent_status.hpp"

namespace views::workbench {

void SeatGroup::sort_current_tool_first(std::vector<SeatGroup>& groups, std::string_view tool) {
  // The sort key is whether the tool differs, and false sorts before true: tools a, b, c with b as
  // the current one become b, a, c.
  std::ranges::stable_sort(groups,
                           [&](const SeatGroup& a, const SeatGroup& b) { return (a.tool != tool) < (b.tool != tool); });
}

std::vector<SeatGroup> Workbench::group_seats_by_tool(const std::vector<records::SeatAccount>& seats,
                                                      const std::string& current, const std::string& tool) {
  std::vector<SeatGroup> groups;
  for (const auto& s : seats) {
    auto it = std::find_if(groups.begin(), groups.end(), [&](const SeatGroup& g) { return g.tool == s.tool; });
    // Growing the vector can move its groups, so `it` is taken afresh from insert and stays valid
    // for the push below.
    if (it == groups.end()) it = groups.insert(groups.end(), SeatGroup{s.tool, {}});
    SeatEntry e;
    e.seat = s.seat;
    // An empty email or name counts as absent, so the label falls through to the next choice.
    e.label = s.email && !s.email->empty() ? *s.email : s.name && !s.name->empty() ? *s.name : s.seat;
    e.current = s.seat == current;
    e.switchable = s.tool == tool && !e.current;
    it->entries.push_back(std::move(e));
  }
  SeatGroup::sort_current_tool_first(groups, tool);
  return groups;
}

namespace {
using state::agent_status::busy_phrase;
using state::agent_status::is_busy;
}  // namespace

std::optional<Confirmation> confirm_switch_after_turn(std::optional<records::AgentActivity> activity,
                                                           const std::string& seat) {
  if (!is_busy(activity)) return std::nullopt;
  return Confirmation{"Switch to " + seat + "?",
                      "The agent " + std::string(busy_phrase(activity)) +
                          ". It moves to that account once its turn ends, with its latest context and memory, and "
                          "is told it moved. Until then you can switch at once or cancel from its account in the "
                          "footer.",
                      "Switch after this turn"};
}

std::optional<Confirmation> confirm_switch_now(std::optional<records::AgentActivity> activity,
                                                    const std::string& seat) {
  if (!is_busy(activity)) return std::nullopt;
  return Confirmation{"Switch to " + seat + " now?",
                      "The agent " + std::string(busy_phrase(activity)) +
                          ". Switching now interrupts it: what it is doing stops, and it resumes on that account at "
                          "once, with its latest context and memory, and is told it moved.",
                      "Switch now"};
}

PlannedSwitch plan_account_choice(const AccountChoice& choice, std::optional<records::AgentActivity> activity) {
  PlannedSwitch out;
  if (const auto* s = std::get_if<account_choice::Switch>(&choice)) {
    out.ask = confirm_switch_after_turn(activity, s->seat);
    // The wait follows from the question: a busy agent has one, so after_turn is true; an idle
    // agent has none, and its request does not wait.
    out.request = {s->seat, out.ask.has_value()};
  } else if (const auto* now = std::get_if<account_choice::SwitchNow>(&choice)) {
    out.ask = confirm_switch_now(activity, now->seat);
    out.request = {now->seat, false};
  }
  // Cancel matches neither branch and leaves with the defaults: no seat, no wait and no question.
  return out;
}

}  // namespace views::workbench
