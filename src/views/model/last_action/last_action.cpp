/*
 * Takes tool names out of an agent's action line and sorts them into kinds. `parse_last_action`
 * cuts the line into tool and detail with a coarse kind, while `classify_tool` and
 * `short_tool_name` take a bare name. None of the three calls another, so a caller passes the
 * parsed tool on itself. Names are compared exactly, upper and lower case included.
 */
#include "views/model/last_action/last_action.hpp"

#include <array>

namespace state::last_action {
namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Refusing spaces keeps ordinary prose whole: in "Note to self: retry" the part before the colon
// is no tool name.
bool is_tool_name(std::string_view s) {
  if (s.empty() || !is_letter(s.front())) return false;
  for (char c : s.substr(1))
    if (!is_letter(c) && !is_digit(c) && c != '-' && c != '.' && c != '_') return false;
  return true;
}

}  // namespace

LastAction parse_last_action(std::string_view text) {
  const auto at = text.find(": ");
  // Only the first ": " is tried. Later ones stay in the detail, so "Bash: echo a: b" gives the
  // tool "Bash" and the detail "echo a: b".
  if (at == std::string_view::npos || at == 0 || !is_tool_name(text.substr(0, at))) {
    return LastAction{std::string(text), std::nullopt, LastActionKind::Other};
  }
  const std::string_view tool = text.substr(0, at);
  // A tool outside the two lists keeps its name and split detail but stays Other: "Grep: main"
  // gives "Grep", "main", Other.
  LastActionKind kind = LastActionKind::Other;
  if (tool == "Bash") kind = LastActionKind::Command;
  else if (tool == "Read" || tool == "Edit" || tool == "Write" || tool == "MultiEdit" || tool == "NotebookEdit" ||
           tool == "NotebookRead")
    kind = LastActionKind::File;
  return LastAction{std::string(text.substr(at + 2)), std::string(tool), kind};
}

ToolKind classify_tool(std::string_view name) {
  struct Entry {
    std::string_view name;
    ToolKind kind;
  };
  // Keep the size equal to the number of rows: a larger one would add blank rows of kind 0, which
  // is Shell.
  static constexpr std::array<Entry, 16> kTable{{
      {"Bash", ToolKind::Shell},       {"KillShell", ToolKind::Shell},    {"BashOutput", ToolKind::Shell},
      {"Edit", ToolKind::Edit},        {"Write", ToolKind::Edit},         {"MultiEdit", ToolKind::Edit},
      {"NotebookEdit", ToolKind::Edit}, {"Read", ToolKind::Read},         {"NotebookRead", ToolKind::Read},
      {"LS", ToolKind::Search},        {"Grep", ToolKind::Search},        {"Glob", ToolKind::Search},
      {"WebFetch", ToolKind::Web},     {"WebSearch", ToolKind::Web},      {"Task", ToolKind::Agent},
      {"Agent", ToolKind::Agent},
  }};
  for (const auto& e : kTable)
    if (e.name == name) return e.kind;
  return ToolKind::Other;
}

// The result is a view into `name` and lives no longer than its text.
std::string_view short_tool_name(std::string_view name) {
  constexpr std::string_view prefix = "mcp__";
  if (!name.starts_with(prefix) || name.size() <= prefix.size()) return name;
  // The server's name has at least one character: the search starts one past the prefix.
  const auto sep = name.find("__", prefix.size() + 1);
  if (sep == std::string_view::npos) return name;
  // Cuts at the first separator after the server, so a tool's own double underscores survive:
  // "mcp__a__b__c" gives "b__c". With nothing after the separator the whole name is returned.
  const std::string_view rest = name.substr(sep + 2);
  return rest.empty() ? name : rest;
}

}  // namespace state::last_action
