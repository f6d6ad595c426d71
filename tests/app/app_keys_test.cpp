/*
 * Follows a key from its binding to the handler it reaches. A registry builds actions from names,
 * bind_app_keys fills the app's keymap with fixed and command bindings, and overrides loaded from
 * a file replace the keys of commands. The override store is reached without the app, so tests
 * that depend on it load their overrides first and bind afterwards. A small window with one
 * focusable element per context then shows which binding wins for a keystroke.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>

#include "core/fs.hpp"
#include "state/keymap/commands.hpp"
#include "support/test_folder.hpp"
#include "ui/kit/keys.hpp"
#include "ui/testing.hpp"
#include "ui/ui.hpp"
#include "views/common/app/app_keys.hpp"
#include "views/sidebar/sidebar_keys.hpp"
#include "views/terminal/terminal_keys.hpp"

namespace app_keys_test {

namespace {

namespace fs = std::filesystem;
using namespace ui;

// A test app whose key overrides come from a file of the test's own.
struct KeysEnv : ::testing::Test {
  test_support::TestFolder dir{"vasdel-keys"};
  harness::TestApp t;
  // Starts from a file without overrides, so a test that loads none sees the default keys.
  void SetUp() override { load_overrides("{}"); }
  // Writes the same file each time, so a second call in a test replaces the earlier overrides
  // instead of adding to them. A failed write leaves this helper before the load.
  void load_overrides(const std::string& text) {
    const auto path = dir / "keys-test.keys.json";
    ASSERT_TRUE(core::write_atomic(path, text));
    state::keymap::load_key_overrides(state::keymap::key_override_store(), path);
  }
};

// Bindings whose action is `vasdel::RunCommand` with `id`, as (keys, context) texts.
std::vector<std::pair<std::string, std::string>> command_bindings(App& app, const std::string& id) {
  // Collects in keymap order, so the expected lists also fix the order of a command's keys. A
  // binding without a context is given an empty context text, as in {"ctrl-k", ""}.
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& b : views::app::keymap(app).bindings()) {
    // The action's data is held without its type, so the cast below is valid only after this check
    // has passed.
    if (b.action.type != typeid(views::app::RunCommand)) continue;
    if (static_cast<const views::app::RunCommand*>(b.action.data.get())->id != id) continue;
    out.emplace_back(unparse_keystrokes(b.keystrokes), b.context ? b.context->text() : "");
  }
  return out;
}

// Without a context it counts the name wherever it is bound. With one, the context text must match
// exactly, and bindings that have no context are left out.
std::size_t count_if_name(App& app, std::string_view name, std::optional<std::string> context = {}) {
  std::size_t n = 0;
  for (const auto& b : views::app::keymap(app).bindings())
    if (b.action.name == name && (!context || (b.context && b.context->text() == *context))) ++n;
  return n;
}

TEST(AppActions, RegistryBuildsUnitActionsFromAnyJsonAndRefusesDataActions) {
  harness::TestApp t;
  views::app::register_actions(t.app());
  const auto& r = views::app::action_registry(t.app());
  // A unit action has no fields to fill, so the number is accepted and ignored.
  auto quit = r.build("vasdel::Quit", "42");
  ASSERT_TRUE(quit);
  EXPECT_EQ(quit->type, std::type_index(typeid(views::app::Quit)));
  // These carry data, and even an empty object is refused instead of giving an action with default
  // fields. The error names the action that was asked for.
  for (const char* name : {"vasdel::RunCommand", "vasdel::OpenChecks", "vasdel::OpenPullRequest"}) {
    auto a = r.build(name, "{}");
    ASSERT_FALSE(a) << name;
    EXPECT_EQ(a.error().message(), std::string(name) + " cannot be built from JSON");
  }
  // The twenty window-level actions come first, in their order; five carry documentation.
  const auto names = r.names();
  // The window-level names checked here sit at indexes 1 to 20, so at least 21 names must exist
  // before they are indexed. The name at index 0 is left unchecked.
  ASSERT_GE(names.size(), 21u);
  EXPECT_EQ(names[1], "vasdel::ToggleFullScreen");
  EXPECT_EQ(names[20], "vasdel::OpenAppSettings");
  int documented = 0;
  // has_value adds 0 or 1, which makes the sum the number of documented actions.
  for (std::size_t i = 1; i <= 20; ++i) documented += r.find(names[i])->documentation.has_value();
  EXPECT_EQ(documented, 5);
  EXPECT_TRUE(r.find("rich_field::WriteWithAi"));
  EXPECT_TRUE(r.find("terminal::ZoomReset"));
}

TEST(AppActions, DataActionsCompareByTheirData) {
  using views::app::CheckTarget;
  using views::app::OpenChecks;
  // The first two comparisons change just the innermost part, 1 against 2 and 1 against none, so
  // equality has to reach through the optional target.
  const OpenChecks a{"s1", 4, CheckTarget{7, 1}};
  EXPECT_NE(a, (OpenChecks{"s1", 4, CheckTarget{7, 2}}));
  EXPECT_NE(a, (OpenChecks{"s1", 4, CheckTarget{7, std::nullopt}}));
  EXPECT_EQ(a, (OpenChecks{"s1", 4, CheckTarget{7, 1}}));
  EXPECT_EQ((OpenChecks{"s1", 4, std::nullopt}), (OpenChecks{"s1", 4, std::nullopt}));
  // The wrapped form must compare the data too: two RunCommand actions of the same type differ
  // when their ids do.
  EXPECT_FALSE(same_action(AnyAction::of(views::app::RunCommand{"a"}), AnyAction::of(views::app::RunCommand{"b"})));
  EXPECT_TRUE(same_action(AnyAction::of(views::app::Quit{}), AnyAction::of(views::app::Quit{})));
}

// Every unit action of the views' table is built from any JSON value, and a unit action equals
// only its own kind.
TEST(AppActions, UnitActionsOfTheViewsTable) {
  harness::TestApp t;
  views::app::register_actions(t.app());
  const auto& r = views::app::action_registry(t.app());
  for (const char* name :
       {"rich_field::Backspace", "rich_field::WordBackspace", "rich_field::Delete", "rich_field::Left",
        "issues::NextIssue", "issues::PreviousIssue", "issues::OpenIssue", "issues::FocusSearch",
        "workbench::ResizePaneLeft", "workbench::ResizePaneRight", "workbench::ResizePaneUp",
        "workbench::ResizePaneDown", "pull_request::PreviousFile", "pull_request::NextThread",
        "pull_request::PreviousThread", "pull_request::ToggleViewed", "terminal::ZoomOut", "terminal::ZoomReset",
        "sidebar::SettingsChord", "sidebar::SwitchWorkspaceChord"}) {
    // Null, a number and an object holding a list: three unlike kinds of JSON for each name, so
    // acceptance can't hang on one shape.
    for (const char* json : {"null", "7", R"({"any": [1, 2]})"}) {
      auto a = r.build(name, json);
      ASSERT_TRUE(a) << name << " from " << json;
      EXPECT_EQ(a->name, name);
    }
  }
  using views::sidebar::SettingsChord;
  using views::sidebar::SwitchWorkspaceChord;
  EXPECT_TRUE(same_action(AnyAction::of(SettingsChord{}), AnyAction::of(SettingsChord{})));
  EXPECT_FALSE(same_action(AnyAction::of(SettingsChord{}), AnyAction::of(SwitchWorkspaceChord{})));
  // One side carries data and the other none, and the differing type alone makes them unequal.
  EXPECT_FALSE(same_action(AnyAction::of(views::app::Quit{}), AnyAction::of(views::app::OpenPullRequest{"s", 1})));
}

TEST_F(KeysEnv, StartUpBindsEveryStepInOrder) {
  ui::kit::init(t.app());
  // Taken between the two steps: this size is the index at which the program's own bindings must
  // begin.
  const auto kit_count = views::app::keymap(t.app()).bindings().size();
  views::app::bind_app_keys(t.app());
  const auto& bindings = views::app::keymap(t.app()).bindings();
  // Guards the index below, which exists only if bind_app_keys added something.
  ASSERT_GT(bindings.size(), kit_count);
  // The program's bindings follow the kit's.
  EXPECT_EQ(bindings[kit_count].action.name, "sidebar::SettingsChord");
  EXPECT_EQ(bindings[kit_count].context->text(), "PopupMenu");
  EXPECT_EQ(bindings.back().action.name, "terminal::ZoomReset");
  EXPECT_EQ(count_if_name(t.app(), "rich_field::Redo", "RichField"), 2u);
  EXPECT_EQ(count_if_name(t.app(), "terminal::ZoomIn", "Terminal"), 3u);

  // Neither key has a context, so the palette opens from a text field as well. The plain keys "g
  // s" and "?" below are typeable and are therefore limited to the window's typing-free context.
  EXPECT_EQ(command_bindings(t.app(), "app.palette"),
            (std::vector<std::pair<std::string, std::string>>{{"ctrl-k", ""}, {"ctrl-shift-k", ""}}));
  const std::string window(views::app::kWindowTypingFree);
  EXPECT_EQ(command_bindings(t.app(), "settings.open"), (std::vector<std::pair<std::string, std::string>>{{"g s", window}}));
  EXPECT_EQ(command_bindings(t.app(), "help.shortcuts"), (std::vector<std::pair<std::string, std::string>>{{"?", window}}));
  // A command without a default key gets no binding at all, not one with empty keystrokes.
  EXPECT_TRUE(command_bindings(t.app(), "terminal.new").empty());

  // Terminal pass-through: single keystrokes bound elsewhere, but not ctrl with shift or super.
  std::vector<std::string> masked;
  // A no-op binding in "Terminal" shadows the same key bound elsewhere, so that the key is left
  // for the shell. The loop gathers these keys to compare them by text.
  for (const auto& b : bindings)
    if (b.is_no_action() && b.context && b.context->text() == "Terminal") masked.push_back(unparse_keystrokes(b.keystrokes));
  auto has = [&](const char* k) { return std::find(masked.begin(), masked.end(), k) != masked.end(); };
  EXPECT_TRUE(has("escape"));
  EXPECT_TRUE(has("c"));
  // The commands' single ctrl chords are the shell's too (ctrl-w, ctrl-k and ctrl-t edit its line);
  // chords with ctrl and shift together or with the system key, and multi-key chords stay.
  EXPECT_TRUE(has("ctrl-t"));
  EXPECT_TRUE(has("ctrl-k"));
  EXPECT_TRUE(has("ctrl-w"));
  EXPECT_FALSE(has("ctrl-shift-t"));
  EXPECT_FALSE(has("ctrl-shift-k"));
  EXPECT_FALSE(has("ctrl-alt-shift-super-left"));
  EXPECT_FALSE(has("g s"));
  // A key is masked once, however many bindings use it.
  EXPECT_EQ(std::count(masked.begin(), masked.end(), "escape"), 1);
  // The kit's own single keys reach a terminal too; its ctrl-shift ones keep their meaning.
  EXPECT_TRUE(has("ctrl-c"));
  EXPECT_FALSE(has("ctrl-shift-z"));
}

// Each text gives one no-op binding in "Terminal", in the order given; a text that is no keystroke
// gives none and the others still do.
TEST(TerminalKeys, PassThroughBindingsFollowTheTextsAndSkipWhatDoesNotParse) {
  const auto none = views::terminal::make_pass_through_bindings({});
  EXPECT_TRUE(none.empty());
  // Five texts give three bindings: the empty text and "hyper-x" do not parse, while "ctrl-a b c"
  // stays one binding of three keystrokes.
  const auto made = views::terminal::make_pass_through_bindings({"f5", "ctrl-a b c", "", "hyper-x", "alt-f"});
  std::vector<std::string> texts;
  for (const auto& b : made) {
    EXPECT_TRUE(b.is_no_action());
    // Stops before the context is dereferenced on the next line.
    ASSERT_TRUE(b.context);
    EXPECT_EQ(b.context->text(), "Terminal");
    texts.push_back(unparse_keystrokes(b.keystrokes));
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"f5", "ctrl-a b c", "alt-f"}));
}

// Loads the overrides before binding, since the command bindings are made from what the store
// holds at that moment.
TEST_F(KeysEnv, OverridesDecideTheCommandBindingsAndRebindingIsStable) {
  // "CTRL+J" is lowercased and kept, while "a b c d" is dropped. An empty list, as for nav.home,
  // and a list whose only text is dropped, as for nav.graph, both leave the command without a key.
  load_overrides(R"({"overrides": {"app.palette": ["CTRL+J", "a b c d"], "issue.new": ["shift+a", "alt+a"],
                                  "nav.home": [], "nav.graph": ["g g x"]}})");
  // Overrides are kept in their normal form, without the texts that do not parse.
  EXPECT_EQ(state::keymap::current_overrides(state::keymap::key_override_store()).at("app.palette"),
            std::vector<std::string>{"ctrl+j"});
  views::app::bind_app_keys(t.app());
  const std::string window(views::app::kWindowTypingFree);
  // The store writes ctrl+j with a plus and the keymap writes ctrl-j with a dash; both are the
  // same chord.
  EXPECT_EQ(command_bindings(t.app(), "app.palette"), (std::vector<std::pair<std::string, std::string>>{{"ctrl-j", ""}}));
  // The context is chosen per key and not per command: shift-a types a letter and is limited to
  // the typing-free window, while alt-a holds everywhere.
  EXPECT_EQ(command_bindings(t.app(), "issue.new"),
            (std::vector<std::pair<std::string, std::string>>{{"shift-a", window}, {"alt-a", ""}}));
  EXPECT_TRUE(command_bindings(t.app(), "nav.home").empty());
  EXPECT_TRUE(command_bindings(t.app(), "nav.graph").empty());

  // Three counts are taken: all bindings, one terminal action and one text field action. If a
  // rebuild appended instead of replacing, repeating it three times would make them grow.
  const auto before = views::app::keymap(t.app()).bindings().size();
  const auto zoom_before = count_if_name(t.app(), "terminal::ZoomIn");
  const auto fixed_before = count_if_name(t.app(), "rich_field::Backspace");
  for (int i = 0; i < 3; ++i) views::app::rebind_command_keys(t.app());
  EXPECT_EQ(views::app::keymap(t.app()).bindings().size(), before);
  EXPECT_EQ(count_if_name(t.app(), "terminal::ZoomIn"), zoom_before);
  EXPECT_EQ(count_if_name(t.app(), "rich_field::Backspace"), fixed_before);
  EXPECT_EQ(command_bindings(t.app(), "app.palette").size(), 1u);

  // A changed override shows after the rebuild; the fixed bindings keep their place in front.
  load_overrides(R"({"overrides": {"app.palette": []}})");
  // The rebuild is what carries the newly loaded file into the keymap; the empty list then takes
  // away the ctrl-j that was bound before.
  views::app::rebind_command_keys(t.app());
  EXPECT_TRUE(command_bindings(t.app(), "app.palette").empty());
  EXPECT_EQ(views::app::keymap(t.app()).bindings().front().action.name, "sidebar::SettingsChord");
}

// A window with the program's contexts: the root declares "VasdelWindow"; inside it a terminal,
// a text input and a popup menu can take the focus.
struct Shell {
  // The test moves the focus through these handles, one for each nested context.
  FocusHandle terminal, input, menu;
  std::vector<std::string> log;

  AnyElement render(Window&, Context<Shell>& cx) {
    // Makes a handler for whatever action type it is attached to. An action with an id has it
    // appended, so RunCommand logs "run app.palette" while a unit action logs just its label.
    auto record = [&cx](const char* what) {
      return cx.listener([what](Shell& s, const auto& a, Window&, Context<Shell>&) {
        std::string entry = what;
        if constexpr (requires { a.id; }) entry += " " + a.id;
        s.log.push_back(entry);
      });
    };
    // The handlers sit on the root and the contexts on its children, so an action started in a
    // focused child has to travel up to be logged. The children are siblings, so two of their
    // contexts never hold together.
    return div()
        .id("root")
        .size_full()
        .key_context("VasdelWindow")
        .on_action<views::app::RunCommand>(record("run"))
        .on_action<views::app::LeaveSettings>(record("leave"))
        .on_action<views::sidebar::SettingsChord>(record("settings chord"))
        .on_action<views::terminal::ZoomIn>(record("terminal zoom"))
        .child(div().id("terminal").key_context("Terminal").track_focus(terminal).size(px(20)))
        .child(div().id("input").key_context("Input").track_focus(input).size(px(20)))
        .child(div().id("menu").key_context("PopupMenu").track_focus(menu).size(px(20)));
  }
};

TEST_F(KeysEnv, KeysReachTheirActionsOnlyWhereTheirContextHolds) {
  views::app::bind_app_keys(t.app());
  auto [w, view] = t.open<Shell>({300, 200}, [](Context<Shell>&) { return Shell{}; });
  // The app hands out a const view; the test needs to clear its log and focus its handles from
  // outside.
  auto& shell = const_cast<Shell&>(t.app().read(view));
  Window& win = w.window();
  // Clears the log first, so the result holds just what these keys caused. A sequence such as "g
  // s" is sent as two separate keystrokes, and the log is returned as a copy.
  auto press = [&](const char* keys) {
    shell.log.clear();
    const auto strokes = parse_keystrokes(keys);
    for (const auto& k : *strokes) win.dispatch_keystroke(k);
    return shell.log;
  };
  using Log = std::vector<std::string>;

  // Nothing focused: the window's bindings.
  EXPECT_EQ(press("ctrl-k"), (Log{"run app.palette"}));
  EXPECT_EQ(press("g s"), (Log{"run settings.open"}));
  EXPECT_EQ(press("escape"), (Log{"leave"}));
  EXPECT_EQ(press("ctrl-="), (Log{"run view.zoom-in"}));

  // Typing keys must stay with the field, so "c" and escape log nothing, while ctrl-k has no
  // context and still runs its command. The focus change is drawn before keys are sent.
  shell.input.focus(win);
  w.draw();
  EXPECT_EQ(press("c"), (Log{}));
  EXPECT_EQ(press("escape"), (Log{}));
  EXPECT_EQ(press("ctrl-k"), (Log{"run app.palette"}));

  shell.menu.focus(win);
  w.draw();
  // The same keys opened the settings from the window; inside the menu the binding for its own
  // context comes first.
  EXPECT_EQ(press("g s"), (Log{"settings chord"}));

  shell.terminal.focus(win);
  w.draw();
  // The no-op bindings at work: keys that ran commands in the window log nothing here, while their
  // ctrl-shift forms still do.
  EXPECT_EQ(press("c"), (Log{}));
  EXPECT_EQ(press("escape"), (Log{}));
  EXPECT_EQ(press("ctrl-k"), (Log{}));
  EXPECT_EQ(press("ctrl-t"), (Log{}));
  EXPECT_EQ(press("ctrl-w"), (Log{}));
  EXPECT_EQ(press("ctrl-shift-t"), (Log{"run tab.reopen-closed"}));
  EXPECT_EQ(press("ctrl-shift-k"), (Log{"run app.palette"}));
  // With no focus this key zoomed the view; in the terminal its own zoom binding takes precedence.
  EXPECT_EQ(press("ctrl-="), (Log{"terminal zoom"}));
}

}  // namespace

}  // namespace app_keys_test
