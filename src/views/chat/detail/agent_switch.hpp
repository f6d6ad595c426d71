#pragma once

// How a chat takes another agent, account, model or effort picked in its composer: the pick it
// runs on now, what kind of change a new pick is, and the question asked before a change that
// restarts the agent or opens a new chat. Pure rules; the view carries them out.

#include <cstdint>
#include <optional>

#include "json/value.hpp"
#include "records/agents.hpp"
#include "views/model/dialogs/confirm_request.hpp"
#include "state/home_prefs.hpp"

namespace views::chat {

// The pick the conversation runs on: its tool, its seat when that is not just the tool's name,
// the model and effort it was launched with, in chat mode, not following the default. A host may
// leave the tool out of its report: the tool is then the one whose account the seat is, among
// the host's accounts, so that the pickers still say which agent runs.
state::AgentPick agent_pick_from_context(const records::AgentContext& context, const records::AgentOptionsCatalog& catalog);

enum class SwitchKind : std::uint8_t {
  None = 0,     // nothing the agent runs on changes
  InPlace = 1,  // the chat is empty and idle: switched at once
  Restart = 2,  // the same tool on another account, model or effort: the agent restarts
  NewChat = 3,  // another tool while the chat has messages: a new chat beside this one
};

// Compares tool, seat, model and effort (absent equals only absent); mode, optimisation level and
// following the default are not the agent's to change here.
SwitchKind agent_switch_kind(const state::AgentPick& current, const state::AgentPick& next, bool free);

// The provider's name for a tool, the tool itself when the host lists no such provider.
std::string provider_name(const records::AgentOptionsCatalog& options, const std::string& tool);

// The question asked before a restart or a new chat; none for the kinds that ask nothing.
std::optional<ConfirmRequest> agent_switch_question(SwitchKind kind, const state::AgentPick& current,
                                                    const state::AgentPick& next,
                                                    const records::AgentOptionsCatalog& options);

// The seat a switch sends: the pick's, or its tool's name.
std::string switch_seat(const state::AgentPick& pick);

}  // namespace views::chat
