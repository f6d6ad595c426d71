#include <gtest/gtest.h>

#include "state/labels.hpp"

namespace {
using namespace state::labels;

TEST(Labels, ConversationLabels) {
  using S = LabelSourceWord;
  struct Case {
    std::string title;
    std::optional<ConversationTabRef> tab;
    std::string label, display;
  };
  const Case cases[] = {
      {"Fix build", std::nullopt, "Fix build", "Fix build"},
      {"", std::nullopt, "", "New conversation"},
      {"t", ConversationTabRef{"", S::name, 1, 0}, "", "New conversation"},
      {"t", ConversationTabRef{"Mine", S::name, 1, 0}, "Mine", "Mine"},
      {"t", ConversationTabRef{"x", S::number, 3, 0}, "Tab 3", "Tab 3"},
      {"t", ConversationTabRef{"x", S::number, 3, 1}, "Tab 3 \u203a 2", "Tab 3 \u203a 2"},
      {"Agent title", ConversationTabRef{"x", S::agent, 3, 1}, "Agent title", "Agent title"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_conversation_label(c.title, c.tab), c.label);
    EXPECT_EQ(display_conversation_label(c.title, c.tab), c.display);
  }
}

TEST(Labels, SeatsAndResume) {
  EXPECT_EQ(take_seat_prefix("claude"), "claude");
  EXPECT_EQ(take_seat_prefix("codex:work:2"), "codex");
  EXPECT_EQ(resume_command("codex:work", "abc", true), "codex --resume abc");
  EXPECT_EQ(resume_command("codex:work", "abc", false), "seats run codex:work --resume abc");
}

TEST(Labels, ShellAgentsAndTools) {
  EXPECT_EQ(tool_display_name("qwen"), "Qwen Code");
  EXPECT_EQ(tool_display_name("commandcode"), "Command Code");
  EXPECT_EQ(tool_display_name("Claude"), "Claude");
  EXPECT_EQ(tool_display_name("claude-x"), "claude-x");
  EXPECT_EQ(tool_display_name(""), "");

  struct Case {
    ShellAgentRef agent;
    std::string name;
  };
  const Case cases[] = {
      {{"claude", "title", "", 2, 1, true}, ""},
      {{"claude", "title", std::nullopt, 2, 1, true}, "Tab 2 \u203a 2"},
      {{"claude", "", std::nullopt, 2, 1, false}, ""},
      {{"qwen", std::nullopt, std::nullopt, 2, 1, false}, "Qwen Code"},
  };
  for (const auto& c : cases) EXPECT_EQ(shell_agent_display_name(c.agent), c.name);
}

TEST(Labels, PaneNames) {
  EXPECT_EQ(choose_pane_display_name("n", "t", "f", false), "n");
  EXPECT_EQ(choose_pane_display_name(std::nullopt, "t", "f", false), "t");
  EXPECT_EQ(choose_pane_display_name(std::nullopt, "t", "f", true), "f");
  EXPECT_EQ(choose_pane_display_name(std::nullopt, std::nullopt, std::nullopt, false), std::nullopt);
}

TEST(Labels, OrderByTab) {
  using K = AgentRef::Kind;
  // A conversation in tab 1 pane 0, one without a tab, and terminal agents in tab 2 panes 1 and 0
  // and in tab 1 pane 0.
  const auto order = order_by_tab({TabPlace{1, 0}, std::nullopt},
                                  {TabPlace{2, 1}, TabPlace{2, 0}, TabPlace{1, 0}});
  const std::vector<AgentRef> expected{{K::conversation, 0}, {K::shell_agent, 2},
                                       {K::shell_agent, 1},  {K::shell_agent, 0},
                                       {K::conversation, 1}};
  EXPECT_EQ(order, expected);
}

}  // namespace
