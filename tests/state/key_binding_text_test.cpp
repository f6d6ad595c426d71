#include <gtest/gtest.h>

#include "state/keymap/commands.hpp"
#include "state/keymap/key_binding_text.hpp"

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
  // Where "mod" is the platform key, the framework is given it as "super".
  EXPECT_EQ(state::keymap::to_framework_keys("mod+k", false), "super-k");
}

// A command's keys: its override as a whole when there is one, else its own; each once in its
// normal form, at the place of its first spelling; what does not parse goes.
TEST(KeyBindingText, ResolvedBindingsTakeOverridesWholeAndEachKeyOnce) {
  const auto command = [](std::string id, std::vector<std::string> keys) {
    state::CommandSpec c;
    c.id = std::move(id);
    c.keys = std::move(keys);
    return c;
  };
  const std::vector<state::CommandSpec> commands = {
      command("nav.home", {"shift+mod+h", "g h"}),
      command("nav.back", {"mod+["}),
      command("palette", {"mod+k", "mod+p"}),
      command("sidebar", {"mod+b"}),
  };
  const std::map<std::string, std::vector<std::string>> overrides = {
      {"nav.back", {"ctrl+", "alt+left", "Alt+Left", "mod+["}},  // a broken text, a repeat
      {"palette", {}},                                           // no keys at all
      {"elsewhere", {"mod+e"}},
  };
  std::map<std::string, std::vector<std::string>> out = {{"sidebar", {"stale"}}};
  state::keymap::resolve_bindings(commands, overrides, true, out);
  const std::map<std::string, std::vector<std::string>> expected = {
      {"nav.home", {"ctrl+shift+h", "g h"}},
      {"nav.back", {"alt+left", "ctrl+["}},
      {"palette", {}},
      {"sidebar", {"ctrl+b"}},
  };
  EXPECT_EQ(out, expected);

  std::unordered_set<std::string> produced = {"ctrl+k"};
  const std::vector<std::string> texts = {"mod+k", "ctrl+", "k", "k"};
  std::size_t cursor = 0;
  EXPECT_EQ(state::keymap::next_unique_binding(texts, cursor, true, produced), std::optional<std::string>("k"));
  EXPECT_EQ(cursor, 3u);
  EXPECT_EQ(state::keymap::next_unique_binding(texts, cursor, true, produced), std::nullopt);
  EXPECT_EQ(produced, (std::unordered_set<std::string>{"ctrl+k", "k"}));
}

}  // namespace
