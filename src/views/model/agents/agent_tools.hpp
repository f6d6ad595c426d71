#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "records/agents.hpp"

// The agent tools the host runs, by the id it names them with, and the seat keys that pick one of a
// tool's accounts or profiles ("codex:work").
namespace state {

// The catalogue's name of a tool id ("claude" is "Claude Code", "gemini" "Gemini CLI"), compared
// exactly; an id the catalogue does not hold is its own name.
std::string_view tool_display_name(std::string_view tool_id);

struct AgentSeat {
  std::string tool_id;
  std::string display_name;  // empty for an empty tool id
  std::string seat_label;    // "Active seat" when the key names no seat
  bool operator==(const AgentSeat&) const = default;
};

// Splits at the first ":": the tool id before it, the seat label after it (possibly empty).
AgentSeat parse_agent_seat(std::string_view key);

// What a conversation is set to run with: the tool and, when chosen, the seat, model and effort.
struct AgentChoice {
  std::string tool;
  std::optional<std::string> seat, model, effort;
  bool operator==(const AgentChoice&) const = default;
};
enum class ChoiceChange : std::uint8_t { Same, Changed, SameTool, OtherTool };
// Same when nothing differs; once the conversation has messages any difference is Changed;
// before that, another tool is OtherTool and another seat, model or effort SameTool.
ChoiceChange compare_agent_choice(const AgentChoice& current, const AgentChoice& previous, bool has_messages);


}  // namespace state
