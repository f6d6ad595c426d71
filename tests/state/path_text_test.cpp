/*
 * Two groups of pure functions are checked with small tables: text helpers that shorten paths,
 * merge hard line breaks and split off a first line, and the comparison that classifies how an
 * agent choice differs from a base one.
 */
#include <gtest/gtest.h>

#include "views/model/agents/agent_tools.hpp"
#include "views/model/text/path_text.hpp"

namespace path_text_test {

namespace {

namespace t = ::text;

TEST(PathText, PathsBreaksAndFirstLines) {
  struct Path {
    const char* path;
    const char* last;
  };
  for (const auto& c : {Path{"/home/dana/src/api", "api"}, Path{"/home/dana/src/api//", "api"}, Path{"/", "/"},
                        Path{"", "/"}, Path{"notes.md", "notes.md"}, Path{"a/b/", "b"}}) {
    EXPECT_EQ(t::last_path_component(c.path), c.last) << c.path;
  }
  EXPECT_EQ(t::path_label_with_detail("/src/api/", std::nullopt), "api");
  EXPECT_EQ(t::path_label_with_detail("/src/api", std::string("main")), "api \u00b7 main");

  struct Breaks {
    const char* text;
    const char* collapsed;
  };
  // Three backslash-newline pairs in a row shrink to one, while a single pair stays, also at the
  // start of the text.
  for (const auto& c : {Breaks{"one\\\n\\\n\\\ntwo", "one\\\ntwo"}, Breaks{"plain", "plain"}, Breaks{"\\\nlead", "lead"},
                        Breaks{"a\\\nb", "a\\\nb"}, Breaks{"", ""}}) {
    EXPECT_EQ(t::collapse_hard_breaks(c.text), c.collapsed) << c.text;
  }

  EXPECT_EQ(t::split_first_line("  just one line \t"), (std::pair<std::string, std::string>{"just one line", ""}));
  // The first line is trimmed on both sides, and the rest is returned as it stands, without the
  // newline that separated them.
  EXPECT_EQ(t::split_first_line(" Title \nbody\nmore"), (std::pair<std::string, std::string>{"Title", "body\nmore"}));
  EXPECT_EQ(t::split_first_line("\nrest"), (std::pair<std::string, std::string>{"", "rest"}));
}

}  // namespace

namespace {

TEST(AgentChoice, HowAChoiceChanged) {
  const state::AgentChoice base{"claude", "claude:work", "large", "high"};
  auto effort = base;
  effort.effort = "low";
  auto tool = base;
  tool.tool = "codex";
  auto unset = base;
  unset.model.reset();
  using C = state::ChoiceChange;
  struct Case {
    state::AgentChoice current;
    bool messages;
    C change;
  };
  // Once there are messages, any of these differences counts as Changed. Without them the tool
  // decides: another tool gives OtherTool, and a different effort or an unset model gives
  // SameTool.
  for (const auto& c : {Case{base, false, C::Same}, Case{base, true, C::Same}, Case{effort, false, C::SameTool},
                        Case{effort, true, C::Changed}, Case{tool, false, C::OtherTool}, Case{tool, true, C::Changed},
                        Case{unset, false, C::SameTool}}) {
    EXPECT_EQ(state::compare_agent_choice(c.current, base, c.messages), c.change) << c.current.tool << c.messages;
  }
}

}  // namespace

}  // namespace path_text_test
