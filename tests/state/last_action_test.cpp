// An agent's last action read from its line: the tool and its detail, the tool's kind and short
// name.
#include <gtest/gtest.h>

#include "views/model/last_action/last_action.hpp"

namespace {

using state::last_action::LastAction;
using state::last_action::LastActionKind;
using state::last_action::ToolKind;

// The wanted values list the detail first, then the tool, then its kind.
TEST(LastAction, SplitsToolNameFromDetail) {
  struct Case {
    const char* line;
    LastAction want;
  };
  // The split is at the first colon followed by a blank, so "Edit: a: b" keeps "a: b" as its
  // detail and "Bash:make" stays whole. What stands before it must look like a tool name: blanks,
  // a leading digit or nothing at all leave the line unsplit, with no tool. An empty detail is
  // allowed.
  const Case cases[] = {
      {"Bash: make test -j4", {"make test -j4", "Bash", LastActionKind::Command}},
      {"Read: src/main.cpp", {"src/main.cpp", "Read", LastActionKind::File}},
      {"read: src/main.cpp", {"src/main.cpp", "read", LastActionKind::Other}},
      {"mcp__github__create_issue: title", {"title", "mcp__github__create_issue", LastActionKind::Other}},
      {"Looking at it: the build", {"Looking at it: the build", std::nullopt, LastActionKind::Other}},
      {"Bash:make", {"Bash:make", std::nullopt, LastActionKind::Other}},
      {": nothing before", {": nothing before", std::nullopt, LastActionKind::Other}},
      {"Write: ", {"", "Write", LastActionKind::File}},
      {"9lives: x", {"9lives: x", std::nullopt, LastActionKind::Other}},
      {"Edit: a: b", {"a: b", "Edit", LastActionKind::File}},
  };
  for (const auto& c : cases) EXPECT_EQ(state::last_action::parse_last_action(c.line), c.want) << c.line;
}

TEST(LastAction, ClassifiesAndShortensToolNames) {
  EXPECT_EQ(state::last_action::classify_tool("Task"), ToolKind::Agent);
  EXPECT_EQ(state::last_action::classify_tool("LS"), ToolKind::Search);
  EXPECT_EQ(state::last_action::classify_tool("BashOutput"), ToolKind::Shell);
  EXPECT_EQ(state::last_action::classify_tool("NotebookRead"), ToolKind::Read);
  EXPECT_EQ(state::last_action::classify_tool("WebSearch"), ToolKind::Web);
  // Tool names are matched with their case, so a lower-case name falls to Other.
  EXPECT_EQ(state::last_action::classify_tool("grep"), ToolKind::Other);
  // The short name is what follows the second double underscore.
  EXPECT_EQ(state::last_action::short_tool_name("mcp__github__create_issue"), "create_issue");
  // With nothing after the second separator, or no second separator at all, the full name is kept,
  // so a short name never comes out empty here.
  EXPECT_EQ(state::last_action::short_tool_name("mcp__github__"), "mcp__github__");
  EXPECT_EQ(state::last_action::short_tool_name("mcp__github"), "mcp__github");
  EXPECT_EQ(state::last_action::short_tool_name("mcp___x"), "mcp___x");
  EXPECT_EQ(state::last_action::short_tool_name("Bash"), "Bash");
}

}  // namespace
