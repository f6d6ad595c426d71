/*
 * Works out what a newly picked tool, account, model or effort means for an open chat, and words
 * the question to ask before acting on it. The pick in force is derived from the chat's context,
 * compared with the new one to get a switch kind, and that kind selects the question; a kind that
 * needs no confirmation yields none. The functions share no state and only compute values, so
 * carrying out the switch is left to the caller.
 */
#include "views/chat/detail/agent_switch.hpp"

#include <fmt/format.h>

#include "views/common/picker_bar.hpp"
#include "views/model/agents/agent_tools.hpp"

namespace views::chat {

state::AgentPick agent_pick_from_context(const records::AgentContext& context, const records::AgentOptionsCatalog& catalog) {
  state::AgentPick pick = state::AgentPick::from_context(context);
  // A context that names no tool can still name its seat, so the catalog entry for that seat
  // supplies the tool. With an empty or unlisted seat the tool stays empty.
  if (pick.tool.empty())
    for (const auto& account : catalog.seats)
      if (!context.seat.empty() && account.seat == context.seat) {
        pick.tool = account.tool;
        break;
      }
  return pick;
}

SwitchKind agent_switch_kind(const state::AgentPick& current, const state::AgentPick& next, bool free) {
  const auto choice = [](const state::AgentPick& p) { return state::AgentChoice{p.tool, p.seat, p.model, p.effort}; };
  // A chat that is loading or answering counts as one with messages: switching under it in place
  // would pull the agent away mid-answer.
  switch (state::compare_agent_choice(choice(next), choice(current), !free)) {
    case state::ChoiceChange::Same: return SwitchKind::None;
    case state::ChoiceChange::SameTool:
    case state::ChoiceChange::OtherTool: return SwitchKind::InPlace;
    // Leaves the switch for the return below, where the tool decides: a new model on the same tool
    // gives Restart, a different tool gives NewChat.
    case state::ChoiceChange::Changed: break;
  }
  return current.tool != next.tool ? SwitchKind::NewChat : SwitchKind::Restart;
}

std::string provider_name(const records::AgentOptionsCatalog& options, const std::string& tool) {
  for (const auto& p : options.providers)
    if (p.tool == tool) return p.name;
  // A tool the catalog does not list is shown by its own identifier, so the questions always have
  // something to print.
  return tool;
}

namespace {

std::string model_label(const records::AgentOptionsCatalog& options, const state::AgentPick& pick) {
  const records::AgentProviderOption* provider = nullptr;
  for (const auto& p : options.providers)
    if (p.tool == pick.tool) {
      provider = &p;
      break;
    }
  std::string label = ui::describe_model_choice(provider, pick.model, pick.effort);
  // Matched by exact text: if the wording of that label changes, this test must follow, or the
  // title would read "Restart on Default?".
  return label == "Default" ? std::string("the CLI's defaults") : label;
}

std::string account_label(const records::AgentOptionsCatalog& options, const state::AgentPick& pick) {
  if (!pick.seat) return "the default account";
  for (const auto& s : options.seats) {
    if (s.seat != *pick.seat) continue;
    // The email is preferred, then the name; the seat's identifier is the last resort.
    if (s.email) return *s.email;
    if (s.name) return *s.name;
    return s.seat;
  }
  return "the default account";
}

}  // namespace

std::optional<ConfirmRequest> agent_switch_question(SwitchKind kind, const state::AgentPick& current,
                                                    const state::AgentPick& next,
                                                    const records::AgentOptionsCatalog& options) {
  if (kind == SwitchKind::Restart) {
    const std::string model = model_label(options, next);
    // Two unset seats also compare equal, so the account is mentioned only when it changes.
    if (current.seat == next.seat)
      return ConfirmRequest{
          fmt::format("Restart on {}?", model),
          fmt::format("{} takes its model when it starts: the agent restarts on the same session with the new one, "
                      "from your next message.",
                      provider_name(options, next.tool)),
          "Restart"};
    const std::string account = account_label(options, next);
    return ConfirmRequest{
        fmt::format("Move to {}?", account),
        fmt::format("The agent restarts on {} with the same session and {}, from your next message.", account, model),
        "Move"};
  }
  if (kind == SwitchKind::NewChat) {
    const std::string now = provider_name(options, current.tool);
    const std::string then = provider_name(options, next.tool);
    return ConfirmRequest{
        fmt::format("New chat on {}?", then),
        fmt::format("This chat has messages and stays on {}. A new chat on {} opens beside it, empty: its messages "
                    "do not go along.",
                    now, then),
        "Open new chat"};
  }
  return std::nullopt;
}

// A pick without a seat is addressed by its tool: seat "s2" gives "s2", no seat on tool "t" gives
// "t".
std::string switch_seat(const state::AgentPick& pick) { return pick.seat.value_or(pick.tool); }

}  // namespace views::chat
