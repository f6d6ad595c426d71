/*
 * Gives the display names of agent tools and seats and classes how one choice of tool and settings
 * differs from another. Seat keys are split first and their tool part is then named through the
 * same fixed catalogue. Nothing here keeps state between calls.
 */
#include "views/model/agents/agent_tools.hpp"

#include <array>
#include <utility>

namespace state {

std::string_view tool_display_name(std::string_view tool_id) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> kCatalogue{{
      {"claude", "Claude Code"},
      {"codex", "Codex"},
      {"gemini", "Gemini CLI"},
      {"opencode", "OpenCode"},
      {"antigravity", "Antigravity"},
      {"copilot", "GitHub Copilot"},
      {"kiro", "Kiro"},
      {"commandcode", "Command Code"},
      {"cursor", "Cursor"},
      {"qwen", "Qwen Code"},
      {"kimi", "Kimi"},
      {"grok", "Grok"},
      {"kilo", "Kilo Code"},
      {"devin", "Devin"},
      {"amp", "Amp"},
      {"aider", "Aider"},
      {"pi", "Pi"},
  }};
  for (const auto& [id, name] : kCatalogue)
    if (id == tool_id) return name;
  // This view borrows the caller's characters, so it must not outlive them; catalogue names last
  // for the whole program.
  return tool_id;
}

AgentSeat parse_agent_seat(std::string_view key) {
  AgentSeat seat;
  const auto colon = key.find(':');
  // Without a colon, npos makes this take the whole key. "codex:a:b" gives "codex" and "a:b",
  // while "codex:" gives an empty label rather than "Active seat".
  seat.tool_id = std::string(key.substr(0, colon));
  seat.display_name = std::string(tool_display_name(seat.tool_id));
  seat.seat_label = colon == std::string_view::npos ? std::string("Active seat") : std::string(key.substr(colon + 1));
  return seat;
}

ChoiceChange compare_agent_choice(const AgentChoice& current, const AgentChoice& previous, bool has_messages) {
  if (current == previous) return ChoiceChange::Same;
  if (has_messages) return ChoiceChange::Changed;
  // Another tool wins even when the seat or model differs too.
  return current.tool != previous.tool ? ChoiceChange::OtherTool : ChoiceChange::SameTool;
}

}  // namespace state

std::string records::AgentContext::seat_label(const AgentContext& context) {
  if (const auto& account = context.account) {
    // An empty email or name counts as absent and falls through to the next choice.
    if (account->email && !account->email->empty()) return *account->email;
    if (account->name && !account->name->empty()) return *account->name;
  }
  return context.seat;
}
