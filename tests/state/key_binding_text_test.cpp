#include <gtest/gtest.h>

#include "state/key_binding_text.hpp"

namespace {

TEST(KeyBindingText, NormalFormAndFrameworkNotation) {
  struct Case {
    const char* text;
    std::optional<std::string> normal;
    std::optional<std::string> framework;
  };
  const Case cases[] = {
      {"mod+k", "ctrl+k", "ctrl-k"},
      {"mod+=", "ctrl+=", "ctrl-="},
      {"mod++", "ctrl++", "ctrl-+"},
      {"mod+-", "ctrl+-", "ctrl--"},
      {"mod+shift+t", "ctrl+shift+t", "ctrl-shift-t"},
      {"Shift+Ctrl+Tab", "ctrl+shift+tab", "ctrl-shift-tab"},
      {"mod+alt+n", "ctrl+alt+n", "ctrl-alt-n"},
      {"g s", "g s", "g s"},
      {"?", "?", "?"},
      {"shift+/", "/", "/"},
      {"cmd+alt+shift+ctrl+k", "ctrl+alt+shift+meta+k", "ctrl-alt-shift-super-k"},
      {"a b c", std::nullopt, std::nullopt},
      {"ctrl+", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(state::keymap::normalise_binding_text(c.text), c.normal) << c.text;
    EXPECT_EQ(state::keymap::to_framework_keys(c.text, true), c.framework) << c.text;
  }
  EXPECT_EQ(state::keymap::to_framework_keys("mod+k", false), "cmd-k");
}

}  // namespace
