/*
 * Checks the path and text helpers in state::text against literal inputs and results, with the
 * input printed when a table row fails.
 */
#include <gtest/gtest.h>

#include "views/model/text/path_text.hpp"

namespace {

namespace t = state::text;

TEST(PathText, PathsBreaksAndFirstLines) {
  struct Path {
    const char* path;
    const char* last;
  };
  // Trailing slashes are ignored, however many, and a path with no component left, "/" or "",
  // gives "/" rather than an empty name.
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
  // Three breaks in a row become one, while a break at the very start goes entirely.
  for (const auto& c : {Breaks{"one\\\n\\\n\\\ntwo", "one\\\ntwo"}, Breaks{"plain", "plain"}, Breaks{"\\\nlead", "lead"},
                        Breaks{"a\\\nb", "a\\\nb"}, Breaks{"", ""}}) {
    EXPECT_EQ(t::collapse_hard_breaks(c.text), c.collapsed) << c.text;
  }

  EXPECT_EQ(t::split_first_line("  just one line \t"), (std::pair<std::string, std::string>{"just one line", ""}));
  // Only the first newline splits, and it lands in neither half.
  EXPECT_EQ(t::split_first_line(" Title \nbody\nmore"), (std::pair<std::string, std::string>{"Title", "body\nmore"}));
  EXPECT_EQ(t::split_first_line("\nrest"), (std::pair<std::string, std::string>{"", "rest"}));
}

}  // namespace
