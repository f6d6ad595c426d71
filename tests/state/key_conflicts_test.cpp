// The key map's conflict rules over the built-in registry: what a new key collides with, and the
// overrides after checking, swapping or taking keys over.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "state/keymap/key_conflicts.hpp"

namespace key_conflicts_test {

namespace {

namespace km = state::keymap;
using km::AssignMode;

std::vector<km::CommandBinding> registry() {
  std::vector<km::CommandBinding> out;
  for (const auto& c : state::vasdel_command::keep_desktop_commands(state::vasdel_command::read_registry()))
    out.push_back(km::binding_from_command(c));
  return out;
}

TEST(KeyConflicts, AssigningAKeyChecksSwapsOrTakesOver) {
  const auto bindings = registry();
  ASSERT_FALSE(bindings.empty());
  const auto defaults = km::resolve_bindings(bindings, {}, true);
  EXPECT_EQ(defaults.at("app.palette"), (std::vector<std::string>{"ctrl+k", "ctrl+shift+k"}));
  EXPECT_TRUE(defaults.at("terminal.new").empty());
  EXPECT_TRUE(km::find_conflicts(bindings, defaults).empty()) << "the defaults never collide";

  const std::vector<std::string> gs = {"settings.open", "nav.issues", "nav.home", "nav.graph"};
  const auto check = km::assign_binding(bindings, {}, true, "terminal.new", "g", AssignMode::Check);
  EXPECT_EQ(check.conflicts, gs);
  EXPECT_TRUE(check.overrides.empty()) << "a check with conflicts assigns nothing";

  for (const auto mode : {AssignMode::TakeOver, AssignMode::Swap}) {
    const auto taken = km::assign_binding(bindings, {}, true, "terminal.new", "g", mode);
    EXPECT_EQ(taken.conflicts, gs);
    EXPECT_EQ(taken.overrides.at("terminal.new"), (std::vector<std::string>{"g"}));
    // terminal.new had no key before: a swap hands nothing back.
    for (const auto& id : gs) EXPECT_TRUE(taken.overrides.at(id).empty()) << id;
  }

  const auto swapped = km::assign_binding(bindings, {}, true, "app-tab.new", "mod+shift+t", AssignMode::Swap);
  EXPECT_EQ(swapped.conflicts, (std::vector<std::string>{"tab.reopen-closed"}));
  EXPECT_EQ(swapped.overrides.at("app-tab.new"), (std::vector<std::string>{"ctrl+shift+t"}));
  EXPECT_EQ(swapped.overrides.at("tab.reopen-closed"), (std::vector<std::string>{"ctrl+t"}));

  // A text that does not parse changes nothing.
  const km::KeyOverrides some = {{"nav.home", {"g x"}}};
  EXPECT_EQ(km::assign_binding(bindings, some, true, "nav.home", "ctrl+", AssignMode::TakeOver), (km::AssignOutcome{some, {}}));

  // One command bound to g alone clashes with the four chords that start with g.
  const auto keys = km::resolve_bindings(bindings, {{"help.shortcuts", {"g"}}}, true);
  EXPECT_EQ(km::find_conflicts(bindings, keys),
            (std::vector<km::KeyConflict>{{"settings.open", "help.shortcuts", "g"}, {"help.shortcuts", "nav.issues", "g"},
                                          {"help.shortcuts", "nav.home", "g"}, {"help.shortcuts", "nav.graph", "g"}}));

  EXPECT_TRUE(km::overrides_without(some, std::nullopt).empty());
  EXPECT_TRUE(km::overrides_without(some, "nav.home").empty());
  EXPECT_EQ(km::overrides_without(some, "nav.graph"), some);
}

TEST(KeyConflicts, WhichCommandsClash) {
  const km::CommandBinding edited{"a", {}, "editor"};
  const km::EffectiveKeys keys = {{"a", {"k"}}, {"chord", {"k s"}}, {"long", {"kk"}}, {"global", {"k"}},
                                  {"other", {"k"}}, {"none", {}}};
  struct Case {
    km::CommandBinding other;
    const char* binding;
    bool clash;
  };
  const Case cases[] = {
      {{"a", {}, "editor"}, "k", false},          // itself
      {{"chord", {}, "editor"}, "k", true},       // its chord starts with the new key
      {{"chord", {}, "editor"}, "k s", true},
      {{"long", {}, "editor"}, "k", false},       // kk is another key
      {{"global", {}, "global"}, "k", true},      // global meets every context
      {{"other", {}, "terminal"}, "k", false},    // two other contexts never meet
      {{"none", {}, "editor"}, "k", false},
      {{"missing", {}, "editor"}, "k", false},
  };
  for (const auto& c : cases) EXPECT_EQ(km::conflicts_with(edited, c.binding, keys, c.other), c.clash) << c.other.id;
}

}  // namespace

namespace {

TEST(KeyConflicts, KeystrokesApartKeepWhatDoesNotCollide) {
  const std::vector<std::string> sequences = {"ctrl+k", "ctrl+kk", "ctrl+j", "ctrl+k ctrl+s", "ctrl+s ctrl+k"};
  const struct {
    std::string given;
    std::vector<std::string> kept;
  } cases[] = {
      {"ctrl+k", {"ctrl+kk", "ctrl+j", "ctrl+s ctrl+k"}},
      {"ctrl+k ctrl+s", {"ctrl+kk", "ctrl+j", "ctrl+s ctrl+k"}},
      {"alt+x", sequences},
  };
  for (const auto& c : cases) EXPECT_EQ(km::select_keystrokes_apart(sequences, c.given), c.kept) << c.given;
  EXPECT_TRUE(km::select_keystrokes_apart({}, "ctrl+k").empty());
}

}  // namespace

namespace {

TEST(KeyConflicts, OtherCommandsInAnOverlappingContextWithACollidingKey) {
  auto command = [](std::string id, std::string context) {
    state::CommandSpec c;
    c.id = std::move(id);
    c.context = std::move(context);
    return c;
  };
  const std::vector<state::CommandSpec> commands = {
      command("edited", "editor"),  command("same-ctx", "editor"), command("global", "global"),
      command("other-ctx", "terminal"), command("chord", "editor"),  command("unbound", "editor"),
      command("prefix", "editor")};
  const std::map<std::string, std::vector<std::string>> keys = {
      {"edited", {"ctrl+k"}},    {"same-ctx", {"ctrl+j", "ctrl+k"}}, {"global", {"ctrl+k"}},
      {"other-ctx", {"ctrl+k"}}, {"chord", {"ctrl+k ctrl+s"}},       {"prefix", {"ctrl+kk"}}};
  // The edited command never conflicts with itself; "ctrl+kk" is another key, not a chord start.
  EXPECT_EQ(state::keymap::collect_conflicting_commands(commands, commands[0], keys, "ctrl+k"),
            (std::vector<std::string>{"same-ctx", "global", "chord"}));
  // A chord conflicts with a command bound to its first keystroke alone.
  EXPECT_EQ(state::keymap::collect_conflicting_commands(commands, commands[0], keys, "ctrl+j ctrl+x"),
            (std::vector<std::string>{"same-ctx"}));
  // A global command being edited meets every context.
  EXPECT_EQ(state::keymap::collect_conflicting_commands(commands, commands[2], keys, "ctrl+k"),
            (std::vector<std::string>{"edited", "same-ctx", "other-ctx", "chord"}));
}

}  // namespace

}  // namespace key_conflicts_test
