#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// An agent's last action as the agent tool writes it ("Bash: make test", "Read: src/main.cpp"):
// the tool's name and what it worked on, a coarse kind, and the finer tool kind views colour by.
namespace state::last_action {

enum class LastActionKind : std::uint8_t { Command = 0, File = 1, Other = 2 };

struct LastAction {
  std::string detail;
  std::optional<std::string> tool;
  LastActionKind kind = LastActionKind::Other;
  bool operator==(const LastAction&) const = default;
};

// Splits at the first ": " when what precedes it is a tool name (an ASCII letter, then letters,
// digits, "-", "." or "_"); otherwise the whole line is the detail.
LastAction parse_last_action(std::string_view text);

enum class ToolKind : std::uint8_t { Shell = 0, Edit = 1, Read = 2, Search = 3, Web = 4, Agent = 5, Other = 6 };
// By exact name ("Bash", "Edit", "Read", "Grep", "WebFetch", "Task", ...); any other is Other.
ToolKind classify_tool(std::string_view name);

// The tool's own name of a tool served through an external tool server ("mcp__server__tool" ->
// "tool"); the whole name otherwise.
std::string_view short_tool_name(std::string_view name);

}  // namespace state::last_action
