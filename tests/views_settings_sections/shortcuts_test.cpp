#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>

#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "core/fs.hpp"
#include "state/keymap/commands.hpp"
#include "state/keymap/key_binding_text.hpp"
#include "state/keymap/key_events.hpp"
#include "support/test_folder.hpp"
#include "ui/kit/root.hpp"
#include "ui/testing.hpp"
#include "ui/ui.hpp"
#include "views/common/app/app_keys.hpp"
#include "views/pages/shortcuts_settings/shortcuts_settings.hpp"

namespace {

namespace fs = std::filesystem;
using views::pages::shortcuts_settings::ShortcutsSettings;
using Overrides = state::keymap::KeyOverrides;

TEST(ShortcutKeyEvents, KeyPressesBecomeTheKeystrokesARecordingKeeps) {
  struct Case {
    const char* key;
    std::optional<std::string_view> typed;
    bool ctrl, alt, shift, meta;
    std::optional<std::string> written;  // none: a modifier alone records nothing
  };
  const Case cases[] = {
      {"shift", std::nullopt, false, false, true, false, std::nullopt},
      {"control", std::nullopt, true, false, false, false, std::nullopt},
      {"alt", std::nullopt, false, true, false, false, std::nullopt},
      {"super", std::nullopt, false, false, false, true, std::nullopt},
      {"function", std::nullopt, false, false, false, false, std::nullopt},
      {"n", "n", true, true, false, false, "ctrl+alt+n"},
      {"a", "A", false, false, true, false, "shift+a"},
      {"/", "?", false, false, true, false, "?"},        // a typed sign stands for its key, without shift
      {"1", "!", false, false, true, false, "!"},
      {"5", "5", false, false, true, false, "shift+5"},  // a digit keeps shift
      {"esc", std::nullopt, false, false, false, false, "escape"},
      {"arrowup", std::nullopt, false, false, true, false, "shift+up"},
      {"return", std::nullopt, true, false, false, false, "ctrl+enter"},
      {" ", " ", false, false, false, false, "space"},   // a space is never a sign
      {"section", "\u00A7", false, false, true, false, "\u00A7"},  // a sign of any script stands for its key
      {"e", "\u00C9", false, false, true, false, "shift+e"},  // a letter of any script is not a sign
      {"backspace", "\b", false, false, true, false, "shift+backspace"},  // nor a control character
      {"\u00C9", std::nullopt, false, false, true, false, "\u00E9"},  // one character of any script: no shift
      {"k", "k", false, false, false, true, "meta+k"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const auto k = state::keymap::keystroke_from_key_event(c.key, c.typed, c.ctrl, c.alt, c.shift, c.meta);
    ASSERT_EQ(k.has_value(), c.written.has_value());
    if (k) {
      EXPECT_EQ(state::keymap::write_binding_text({*k}), *c.written);
    }
  }
}

TEST(ShortcutKeyEvents, TerminalsKeepCtrlWithTheirLettersAlone) {
  const std::pair<const char*, bool> cases[] = {
      {"ctrl+c", true},  {"ctrl+r", true},       {"ctrl+\\", true},     {"ctrl+_", true},
      {"mod+w", true},   {"ctrl+k ctrl+s", true},  // the first keystroke decides
      {"ctrl+g", false}, {"ctrl+shift+c", false}, {"ctrl+alt+n", false}, {"ctrl+tab", false},
      {"c", false},      {"g s", false},          {"not a key+", false}, {"ctrl+i", false},
  };
  for (const auto& [text, kept] : cases) EXPECT_EQ(state::keymap::is_terminal_control_key(text, true), kept) << text;
  // With the system key as the primary modifier "mod" is not Ctrl.
  EXPECT_FALSE(state::keymap::is_terminal_control_key("mod+w", false));
  EXPECT_TRUE(state::keymap::is_terminal_control_key("ctrl+w", false));
}

// The shortcuts section in a window of its own, over key overrides kept in a file of the test's,
// with the program's key bindings made as at start-up.
struct ShortcutsPage : ::testing::Test {
  test_support::TestFolder dir{"vasdel-shortcuts"};
  fs::path keys_file;
  ui::harness::TestApp t;
  std::optional<ui::harness::TestWindow> window;
  ui::View<ShortcutsSettings> view;

  void SetUp() override { start("{}"); }

  void start(const std::string& keys_json, ui::Size size = {720, 2600}) {
    keys_file = dir / "keys.json";
    ASSERT_TRUE(core::write_atomic(keys_file, keys_json));
    state::keymap::load_key_overrides(state::keymap::key_override_store(), keys_file);
    views::app::bind_app_keys(t.app());
    auto [w, v] = t.open<ShortcutsSettings>(size, [](ui::Context<ShortcutsSettings>& cx) { return ShortcutsSettings(cx); });
    window.emplace(std::move(w));
    view = v;
  }
  const ShortcutsSettings& state() { return t.app().read(view); }

  std::string chip(const std::string& id) {
    auto found = window->find("record-" + id);
    if (!found) return "<no chip>";
    std::string out;
    for (const auto& e : window->all())
      if (!e.text.empty() && found->bounds.contains(e.bounds.center())) out += e.text;
    return out;
  }
  bool shown(const std::string& id) { return window->find(id).has_value(); }
  void press(std::string key, std::optional<std::string> typed, core::Modifiers m = {}) {
    core::Keystroke k;
    k.key = std::move(key);
    k.modifiers = m;
    k.key_char = std::move(typed);
    window->window().dispatch_input(ui::KeyDownEvent{k, false, false});
    t.draw_dirty_windows();
  }
  void search(const std::string& text) {
    t.app().update(state().search(), [&](ui::kit::InputState& s, ui::Context<ui::kit::InputState>& cx) { s.set_text(text, cx); });
    t.draw_dirty_windows();
  }
  Overrides saved() {
    auto text = core::read_file(keys_file);
    auto file = json::read<state::KeyFile>(text ? *text : "");
    return file ? file->overrides : Overrides{{"<unreadable>", {}}};
  }
  // The key texts bound to run the command, in the framework's notation.
  std::set<std::string> bound(const std::string& id) {
    std::set<std::string> out;
    for (const auto& b : views::app::keymap(t.app()).bindings()) {
      if (b.action.type != typeid(views::app::RunCommand)) continue;
      if (static_cast<const views::app::RunCommand*>(b.action.data.get())->id == id)
        out.insert(ui::unparse_keystrokes(b.keystrokes));
    }
    return out;
  }
  std::vector<std::string> record_ids() {
    std::vector<std::string> out;
    for (const auto& e : window->all())
      if (e.id.starts_with("record-")) out.push_back(e.id.substr(7));
    return out;
  }
};

TEST_F(ShortcutsPage, ListsEveryDesktopCommandInRegistryGroupsWithItsKeys) {
  const std::vector<std::string> groups = {"App", "View", "Agents", "Issues", "Navigation", "Tabs", "Spaces", "Documents"};
  float last_top = -1;
  for (const auto& g : groups) {
    auto b = window->bounds("shortcut-group-" + g);
    ASSERT_TRUE(b) << g;
    EXPECT_GT(b->top(), last_top) << g;
    last_top = b->top();
  }
  EXPECT_EQ(record_ids().size(), 21u);
  EXPECT_EQ(chip("app.palette"), "Ctrl+K   Ctrl+Shift+K");
  EXPECT_EQ(chip("settings.open"), "G then S");
  EXPECT_EQ(chip("terminal.new"), "Not set");
  EXPECT_EQ(chip("view.zoom-in"), "Ctrl+=   Ctrl++");
  // Nothing changed yet: no clash, no Reset all, Unbind only where there are keys.
  EXPECT_FALSE(shown("shortcut-clashes"));
  EXPECT_FALSE(shown("reset-all"));
  EXPECT_TRUE(shown("unbind-app.palette"));
  EXPECT_FALSE(shown("unbind-terminal.new"));
  EXPECT_FALSE(shown("reset-app.palette"));
  EXPECT_TRUE(window->find_text("Find a shortcut"));
  // The chip takes clicks over its whole box, and sits right of the command's title.
  auto title = window->find_text("Open the command menu");
  auto c = window->bounds("record-app.palette");
  ASSERT_TRUE(title && c);
  EXPECT_GT(c->left(), title->bounds.right());
  EXPECT_GE(c->size.height, 28.0f);
  // The group's heading stands above its card.
  auto heading = window->find_text("Navigation");
  auto nav = window->bounds("record-nav.issues");
  ASSERT_TRUE(heading && nav);
  EXPECT_LT(heading->bounds.bottom(), nav->top());
  (void)window->save_png(fs::path(VASDEL_BINARY_DIR) / "shortcuts-settings.png");
}

TEST_F(ShortcutsPage, TheFilterSearchesTitlesGroupsAndShownKeysButNotIds) {
  struct Case {
    const char* query;
    std::vector<std::string> ids;
  };
  const Case cases[] = {
      {"   ", {}},  // everything, checked by count below
      {"  ZOOM ", {"view.zoom-in", "view.zoom-out", "view.zoom-reset"}},
      {"ctrl+shift", {"app.palette", "app-tab.previous", "tab.reopen-closed"}},
      {"app.palette", {}},
      {"app", {"app.palette", "settings.open", "help.shortcuts", "app-tab.new", "app-tab.close", "app-tab.next",
               "app-tab.previous"}},
      {"g then", {"settings.open", "nav.issues", "nav.home", "nav.graph"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    search(c.query);
    const auto ids = record_ids();
    if (std::string_view(c.query).find_first_not_of(' ') == std::string_view::npos) {
      EXPECT_EQ(ids.size(), 21u);
      continue;
    }
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(shown("shortcuts-none"), c.ids.empty());
    if (c.ids.empty()) {
      EXPECT_TRUE(window->find_text("No shortcut matches."));
    }
  }
}

TEST_F(ShortcutsPage, AChordIsRecordedAtOnceSavedAndBoundInTheWindow) {
  ASSERT_TRUE(window->click("record-conversation.new"));
  EXPECT_EQ(chip("conversation.new"), "Press the keys\u2026 (Esc cancels)");
  // Modifiers alone change nothing.
  press("shift", std::nullopt, {.shift = true});
  press("control", std::nullopt, {.control = true});
  press("alt", std::nullopt, {.alt = true});
  EXPECT_EQ(chip("conversation.new"), "Press the keys\u2026 (Esc cancels)");
  press("j", "j", {.control = true, .alt = true});
  EXPECT_FALSE(state().recording());
  EXPECT_EQ(chip("conversation.new"), "Ctrl+Alt+J");
  EXPECT_EQ(saved(), (Overrides{{"conversation.new", {"ctrl+alt+j"}}}));
  EXPECT_EQ(state::keymap::current_overrides(state::keymap::key_override_store()), saved());
  EXPECT_EQ(bound("conversation.new"), (std::set<std::string>{"ctrl-alt-j"}));
  EXPECT_TRUE(shown("reset-conversation.new"));
  EXPECT_TRUE(shown("reset-all"));

  // A new key for the palette is its only key: its second registry key goes.
  ASSERT_TRUE(window->click("record-app.palette"));
  press("p", "p", {.control = true, .alt = true});
  EXPECT_EQ(bound("app.palette"), (std::set<std::string>{"ctrl-alt-p"}));
  EXPECT_EQ(chip("app.palette"), "Ctrl+Alt+P");

  // Reset brings the registry keys back; Reset all drops every change.
  ASSERT_TRUE(window->click("reset-app.palette"));
  EXPECT_EQ(chip("app.palette"), "Ctrl+K   Ctrl+Shift+K");
  EXPECT_FALSE(shown("reset-app.palette"));
  EXPECT_EQ(bound("app.palette"), (std::set<std::string>{"ctrl-k", "ctrl-shift-k"}));
  ASSERT_TRUE(window->click("reset-all"));
  EXPECT_EQ(saved(), Overrides{});
  EXPECT_FALSE(shown("reset-all"));
  EXPECT_EQ(bound("conversation.new"), (std::set<std::string>{"ctrl-alt-n"}));
}

TEST_F(ShortcutsPage, PlainKeysWaitForASecondKeyOrStandAlone) {
  struct Case {
    const char* name;
    std::vector<std::tuple<std::string, std::optional<std::string>, core::Modifiers>> keys;
    std::string shown_between;  // the chip after the first key
    std::vector<std::string> recorded;
  };
  const Case cases[] = {
      {"two plain keys", {{"x", "x", {}}, {"y", "y", {}}}, "X then \u2026", {"x y"}},
      {"shifted first key", {{"x", "X", {.shift = true}}, {"y", "y", {}}}, "Shift+X then \u2026", {"shift+x y"}},
      {"chord second", {{"x", "x", {}}, {"j", "j", {.control = true}}}, "X then \u2026", {"x ctrl+j"}},
      {"one key after the wait", {{"x", "x", {}}}, "X then \u2026", {"x"}},
      {"a typed sign after the wait", {{"1", "!", {.shift = true}}}, "! then \u2026", {"!"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(window->click("record-terminal.new"));
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      const auto& [key, typed, mods] = c.keys[i];
      press(key, typed, mods);
      if (i == 0) {
        EXPECT_EQ(chip("terminal.new"), c.shown_between);
      }
    }
    ASSERT_TRUE(t.run_until([&] { return !state().recording(); }));
    ASSERT_TRUE(saved().contains("terminal.new")) << core::read_file(keys_file).value_or("");
    EXPECT_EQ(saved().at("terminal.new"), c.recorded);
    ASSERT_TRUE(window->click("reset-terminal.new"));
  }
}

TEST_F(ShortcutsPage, EscapeCancelsAndAStaleWaitRecordsNothing) {
  ASSERT_TRUE(window->click("record-conversation.new"));
  press("x", "x");
  press("escape", std::nullopt);
  EXPECT_FALSE(state().recording());
  EXPECT_FALSE(state().first_keystroke());
  EXPECT_EQ(chip("conversation.new"), "Ctrl+Alt+N");
  // A key pressed in an earlier recording does not end a later one: its wait finds a newer
  // generation and leaves the key of the later recording to its own wait.
  ASSERT_TRUE(window->click("record-conversation.new"));
  press("x", "x");
  ASSERT_TRUE(window->click("record-conversation.new"));
  EXPECT_FALSE(state().recording());
  ASSERT_TRUE(window->click("record-conversation.new"));
  press("y", "y");
  ASSERT_TRUE(t.run_until([&] { return !state().recording(); }));
  EXPECT_EQ(saved(), (Overrides{{"conversation.new", {"y"}}}));
  // Escape while recording goes no further than the page.
  ASSERT_TRUE(window->click("record-conversation.new"));
  EXPECT_TRUE(window->key("escape"));
  EXPECT_FALSE(state().recording());
}

TEST_F(ShortcutsPage, ASharedKeyAsksToSwapTakeOrCancel) {
  ASSERT_TRUE(window->click("record-terminal.new"));
  press("g", "g");
  ASSERT_TRUE(t.run_until([&] { return state().pending_conflict().has_value(); }));
  const auto& conflict = *state().pending_conflict();
  EXPECT_EQ(conflict.binding, "g");
  EXPECT_EQ(conflict.others, (std::vector<std::string>{"settings.open", "nav.issues", "nav.home", "nav.graph"}));
  EXPECT_TRUE(window->find_text("G is also Open settings, Go to Issues, Go to Home, Open graph."));
  EXPECT_TRUE(shown("swap-terminal.new") && shown("unbind-other-terminal.new") && shown("cancel-terminal.new"));
  EXPECT_EQ(saved(), Overrides{});

  ASSERT_TRUE(window->click("cancel-terminal.new"));
  EXPECT_FALSE(state().pending_conflict());
  EXPECT_EQ(chip("terminal.new"), "Not set");
  // Escape at the choice is its Cancel, and goes no further than the page (it would leave Settings).
  ASSERT_TRUE(window->click("record-terminal.new"));
  press("g", "g");
  ASSERT_TRUE(t.run_until([&] { return state().pending_conflict().has_value(); }));
  EXPECT_TRUE(window->key("escape"));
  EXPECT_FALSE(state().pending_conflict());
  EXPECT_EQ(chip("terminal.new"), "Not set");
  EXPECT_EQ(saved(), Overrides{});

  // "?" typed with Shift is the key "?", which the shortcuts help already has.
  ASSERT_TRUE(window->click("record-terminal.new"));
  press("/", "?", {.shift = true});
  ASSERT_TRUE(t.run_until([&] { return state().pending_conflict().has_value(); }));
  EXPECT_EQ(state().pending_conflict()->binding, "?");
  EXPECT_EQ(state().pending_conflict()->others, std::vector<std::string>{"help.shortcuts"});
  // A click on a chip drops the pending choice and records that command.
  ASSERT_TRUE(window->click("record-nav.home"));
  EXPECT_FALSE(state().pending_conflict());
  EXPECT_EQ(state().recording(), std::optional<std::string>("nav.home"));
  press("escape", std::nullopt);

  // Unbind the other: the four lose their "g" sequences, the recorded command takes "g".
  ASSERT_TRUE(window->click("record-terminal.new"));
  press("g", "g");
  ASSERT_TRUE(t.run_until([&] { return state().pending_conflict().has_value(); }));
  ASSERT_TRUE(window->click("unbind-other-terminal.new"));
  EXPECT_EQ(saved(), (Overrides{{"terminal.new", {"g"}},
                                {"settings.open", {}},
                                {"nav.issues", {}},
                                {"nav.home", {}},
                                {"nav.graph", {}}}));
  EXPECT_EQ(chip("nav.home"), "Not set");
  EXPECT_FALSE(shown("shortcut-clashes"));
  EXPECT_EQ(bound("nav.home"), std::set<std::string>{});

  // Swap: the other command gets the recorded command's former key.
  ASSERT_TRUE(window->click("reset-all"));
  ASSERT_TRUE(window->click("record-document.new"));
  press("n", "n", {.control = true, .alt = true});
  ASSERT_TRUE(state().pending_conflict());
  EXPECT_EQ(state().pending_conflict()->others, std::vector<std::string>{"conversation.new"});
  ASSERT_TRUE(window->click("swap-document.new"));
  EXPECT_EQ(chip("document.new"), "Ctrl+Alt+N");
  EXPECT_EQ(chip("conversation.new"), "Ctrl+Alt+D");
  EXPECT_EQ(bound("conversation.new"), (std::set<std::string>{"ctrl-alt-d"}));
}

TEST_F(ShortcutsPage, UnbindLeavesTheCommandWithoutKeysUntilReset) {
  ASSERT_TRUE(window->click("unbind-issue.new"));
  EXPECT_EQ(chip("issue.new"), "Not set");
  EXPECT_FALSE(shown("unbind-issue.new"));
  EXPECT_TRUE(shown("reset-issue.new"));
  EXPECT_TRUE(bound("issue.new").empty());
  // Unbound, it is found by its title and no longer by its key.
  search("create issue");
  EXPECT_EQ(record_ids(), std::vector<std::string>{"issue.new"});
  search("g then g");
  EXPECT_EQ(record_ids(), std::vector<std::string>{"nav.graph"});
  search("");
  ASSERT_TRUE(window->click("reset-issue.new"));
  EXPECT_EQ(chip("issue.new"), "C");
  EXPECT_FALSE(shown("reset-issue.new"));
}

TEST(ShortcutsPageStart, SavedClashesAndTerminalKeysAreNamedOnThePage) {
  const test_support::TestFolder dir("vasdel-shortcuts-clash");
  ui::harness::TestApp t;
  ASSERT_TRUE(core::write_atomic(dir / "keys.json",
                                 R"({"overrides": {"terminal.new": ["g"], "space.new": ["ctrl+c"]}})"));
  state::keymap::load_key_overrides(state::keymap::key_override_store(), dir / "keys.json");
  auto [w, v] = t.open<ShortcutsSettings>({720, 900}, [](ui::Context<ShortcutsSettings>& cx) { return ShortcutsSettings(cx); });
  // The first pair in registry order is named, and how many more there are.
  EXPECT_TRUE(w.find_text("Open settings and New terminal share G (and 3 more clashes)."));
  EXPECT_TRUE(w.find_text("A terminal program uses this key: while a terminal has focus it keeps it."));
  // A clash among commands the filter hides is still reported.
  t.app().update(t.app().read(v).search(), [](ui::kit::InputState& s, auto& cx) { s.set_text("zoom", cx); });
  t.draw_dirty_windows();
  EXPECT_TRUE(w.find("shortcut-clashes"));
}

// A change whose file cannot be written says so in the window's notices, and the change stays
// in force for this run.
TEST(ShortcutsPageStart, AChangeThatCannotBeSavedIsNamedAndStillApplies) {
  const test_support::TestFolder dir("vasdel-shortcuts-unsaved");
  ui::harness::TestApp t;
  ASSERT_TRUE(core::write_atomic(dir / "blocker", "a file where the folder should be"));
  const auto keys_file = dir / "blocker" / "keys.json";
  state::keymap::load_key_overrides(state::keymap::key_override_store(), keys_file);
  views::app::bind_app_keys(t.app());
  std::optional<ui::View<ui::kit::Root>> root;
  auto w = t.open_any({720, 2600}, [&](ui::Window& win, ui::App& app) {
    auto page = app.new_view<ShortcutsSettings>([](ui::Context<ShortcutsSettings>& cx) { return ShortcutsSettings(cx); });
    root = ui::kit::make_root(win, app, ui::AnyView(page));
    return ui::AnyView(*root);
  });
  ASSERT_TRUE(w.click("unbind-app.palette"));
  t.draw_dirty_windows();
  const auto notices = views_test::notice_messages(root->read(t.app()));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_TRUE(notices[0].starts_with("Shortcuts not saved: could not ")) << notices[0];
  EXPECT_NE(notices[0].find(keys_file.parent_path().string()), std::string::npos) << notices[0];
  EXPECT_FALSE(fs::exists(keys_file));
  // Unbound all the same: the page and the key bindings show it.
  EXPECT_TRUE(w.find("reset-app.palette"));
  for (const auto& b : views::app::keymap(t.app()).bindings()) {
    if (b.action.type == typeid(views::app::RunCommand)) {
      EXPECT_NE(static_cast<const views::app::RunCommand*>(b.action.data.get())->id, "app.palette");
    }
  }
}

TEST(ShortcutsPageStart, ARegistryThatDoesNotReadGivesAnEmptyPage) {
  ui::harness::TestApp t;
  auto [w, v] = t.open<ShortcutsSettings>({720, 600}, [](ui::Context<ShortcutsSettings>& cx) {
    return ShortcutsSettings(views::pages::shortcuts_settings::desktop_commands_from("{not json"), cx);
  });
  EXPECT_TRUE(w.find_text("Find a shortcut"));
  EXPECT_TRUE(w.find_text("No shortcut matches."));
  EXPECT_FALSE(w.find("shortcut-clashes"));
}

}  // namespace
