/*
 * Checks how typed keys become actions, from the text notation up to dispatch in a window. The
 * first tests take the parts alone: keystrokes and chords, context predicates, the action
 * registry, and the keymap that ranks bindings against a stack of contexts. The later ones open a
 * window with nested key contexts, where the focus decides which contexts apply and which
 * listeners run, and also check the observers of that focus. Contexts are listed from the root
 * inwards throughout.
 */
#include <gtest/gtest.h>

#include "ui/actions.hpp"
#include "ui/keymap.hpp"
#include "ui/testing.hpp"
#include "ui/ui.hpp"

namespace {

using namespace ui;

// Has no fields, so two values are equal and only the type tells it from another action. kName is
// the name the registry finds it by.
struct Zoom {
  static constexpr std::string_view kName = "vasdel::Zoom";
  bool operator==(const Zoom&) const = default;
};
struct TerminalZoom {
  static constexpr std::string_view kName = "terminal::ZoomIn";
  bool operator==(const TerminalZoom&) const = default;
};
// Carries data, so its equality includes id: two commands with different ids are different
// actions.
struct RunCommand {
  static constexpr std::string_view kName = "vasdel::RunCommand";
  std::string id;
  bool operator==(const RunCommand&) const = default;
};

// Each text must parse to the given key and modifiers and print back unchanged, which also fixes
// the printed order as ctrl, alt, shift, super.
TEST(Keystroke, ParsesBindingNotation) {
  struct Case {
    const char* text;
    const char* key;
    core::Modifiers mods;
  };
  // The hyphen is both separator and key: in "ctrl--" the first one ends the modifier and the
  // second is the key. "super" sets the platform flag.
  const Case cases[] = {
      {"ctrl-shift-p", "p", {.control = true, .shift = true}},
      {"ctrl-alt-shift-super-left", "left", {.control = true, .alt = true, .shift = true, .platform = true}},
      {"ctrl--", "-", {.control = true}},
      {"ctrl-+", "+", {.control = true}},
      {"ctrl-shift-=", "=", {.control = true, .shift = true}},
      {"ctrl-0", "0", {.control = true}},
      {"shift-backspace", "backspace", {.shift = true}},
      {"escape", "escape", {}},
      {"-", "-", {}},
      {"?", "?", {}},
      {"f12", "f12", {}},
  };
  for (const auto& c : cases) {
    auto k = core::Keystroke::parse(c.text);
    ASSERT_TRUE(k) << c.text;
    EXPECT_EQ(k->key, c.key) << c.text;
    EXPECT_EQ(k->modifiers, c.mods) << c.text;
    EXPECT_EQ(k->unparse(), c.text) << c.text;
  }
  // Refused are the empty text, an unknown modifier, and a modifier with no key after it.
  for (const char* bad : {"", "hyper-x", "ctrl-"}) EXPECT_FALSE(core::Keystroke::parse(bad)) << bad;
}

TEST(Keystroke, ParsesChords) {
  auto g_s = parse_keystrokes("g s");
  ASSERT_TRUE(g_s);
  ASSERT_EQ(g_s->size(), 2u);
  EXPECT_EQ((*g_s)[1].key, "s");
  EXPECT_EQ(unparse_keystrokes(*g_s), "g s");
  // Splitting at the space must leave a hyphen or plus key whole.
  auto minus = parse_keystrokes("ctrl-- ctrl-+");
  ASSERT_TRUE(minus);
  EXPECT_EQ(unparse_keystrokes(*minus), "ctrl-- ctrl-+");
  // A doubled or trailing space would mean an empty keystroke, so the whole chord is refused.
  EXPECT_FALSE(parse_keystrokes("g  s"));
  EXPECT_FALSE(parse_keystrokes("g "));
}

// Builds a context stack with the root first. Each parse result is dereferenced unchecked, so the
// literals must be valid contexts.
std::vector<KeyContext> stack(std::initializer_list<const char*> levels) {
  std::vector<KeyContext> out;
  for (const char* l : levels) out.push_back(*KeyContext::parse(l));
  return out;
}

// The depth is the level, counted from one at the root, where a wanted name was found. A negated
// name counts against the whole stack, above or below that level: Dialog over IssueList blocks the
// first predicate just as Input inside it does.
TEST(KeyContextPredicate, EvaluatesAgainstTheFocusPath) {
  struct Case {
    const char* predicate;
    std::vector<KeyContext> stack;
    // Empty means no match. Zero is a match: a predicate made only of negations holds without
    // naming any level.
    std::optional<std::size_t> depth;
  };
  // "Editor RichField" is one level with two names, so RichField is found at depth 2.
  const Case cases[] = {
      {"IssueList && !Input && !Dialog", stack({"VasdelWindow", "IssueList"}), 2},
      {"IssueList && !Input && !Dialog", stack({"VasdelWindow", "IssueList", "Input"}), std::nullopt},
      {"IssueList && !Input && !Dialog", stack({"VasdelWindow", "Dialog", "IssueList"}), std::nullopt},
      {"VasdelWindow && !Terminal", stack({"VasdelWindow", "IssueList"}), 1},
      {"Terminal", stack({"VasdelWindow", "Workbench", "Terminal"}), 3},
      {"Terminal", stack({"VasdelWindow"}), std::nullopt},
      {"Input || RichField", stack({"VasdelWindow", "Editor RichField"}), 2},
      {"!(Dialog || PopupMenu)", stack({"VasdelWindow"}), 0},
      {"!(Dialog || PopupMenu)", stack({"PopupMenu"}), std::nullopt},
  };
  for (const auto& c : cases) {
    auto p = KeyContextPredicate::parse(c.predicate);
    ASSERT_TRUE(p) << c.predicate;
    EXPECT_EQ(p->depth_matched(c.stack), c.depth) << c.predicate;
  }
  for (const char* bad : {"", "A &&", "(A", "A B", "A & B", "!"}) EXPECT_FALSE(KeyContextPredicate::parse(bad)) << bad;
}

// add makes an action that can be built by name; add_data registers the name but refuses to build
// it, with a message that says why.
TEST(Actions, RegistryBuildsByNameAndRefusesDataActions) {
  ActionRegistry r;
  r.add<Zoom>();
  r.add_data<RunCommand>();
  // Zoom has no data, so the JSON passed along is accepted and has no effect.
  auto zoom = r.build("vasdel::Zoom", R"({"anything": 1})");
  ASSERT_TRUE(zoom);
  EXPECT_EQ(zoom->type, std::type_index(typeid(Zoom)));
  EXPECT_EQ(zoom->name, "vasdel::Zoom");
  auto run = r.build("vasdel::RunCommand");
  ASSERT_FALSE(run);
  EXPECT_EQ(run.error().message(), "vasdel::RunCommand cannot be built from JSON");
  EXPECT_FALSE(r.build("vasdel::Nope"));
  // Found without being added here, so the registry brings it along itself.
  EXPECT_TRUE(r.build("ui::NoAction"));
  EXPECT_TRUE(same_action(AnyAction::of(RunCommand{"a"}), AnyAction::of(RunCommand{"a"})));
  EXPECT_FALSE(same_action(AnyAction::of(RunCommand{"a"}), AnyAction::of(RunCommand{"b"})));
  EXPECT_FALSE(same_action(AnyAction::of(Zoom{}), AnyAction::of(TerminalZoom{})));
}

// Loads one binding. Without ctx it applies everywhere, even on an empty stack. The check is
// EXPECT because the fatal ASSERT macros work only in functions that return void.
KeyBinding bind(const char* keys, AnyAction a, std::optional<std::string_view> ctx = std::nullopt) {
  auto b = KeyBinding::load(keys, std::move(a), ctx);
  EXPECT_TRUE(b) << keys;
  return *b;
}

// Matches come back best first: the deeper context leads, and at equal depth the binding added
// later leads.
TEST(Keymap, DeeperContextThenLaterBindingWinsAndNoActionMasks) {
  Keymap km;
  km.add({bind("ctrl-=", AnyAction::of(Zoom{}), "VasdelWindow"),
          bind("ctrl-=", AnyAction::of(TerminalZoom{}), "Terminal"),
          bind("j", AnyAction::of(RunCommand{"first"}), "IssueList"),
          bind("j", AnyAction::of(RunCommand{"second"}), "IssueList"),
          bind("j", AnyAction::of(NoAction{}), "Input"),
          bind("?", AnyAction::of(RunCommand{"help"}))});
  const auto ctrl_eq = *core::Keystroke::parse("ctrl-=");
  auto in_terminal = km.match({ctrl_eq}, stack({"VasdelWindow", "Terminal"}));
  // Both bindings apply. TerminalZoom matched at level 2 and Zoom at level 1, so TerminalZoom is
  // first and Zoom stays behind it.
  ASSERT_EQ(in_terminal.bindings.size(), 2u);
  EXPECT_EQ(in_terminal.bindings[0]->action.type, std::type_index(typeid(TerminalZoom)));
  auto elsewhere = km.match({ctrl_eq}, stack({"VasdelWindow", "IssueList"}));
  ASSERT_EQ(elsewhere.bindings.size(), 1u);
  EXPECT_EQ(elsewhere.bindings[0]->action.type, std::type_index(typeid(Zoom)));

  const auto j = *core::Keystroke::parse("j");
  auto list = km.match({j}, stack({"VasdelWindow", "IssueList"}));
  ASSERT_EQ(list.bindings.size(), 2u);
  // The action's data is untyped; the cast is right because both "j" bindings for IssueList hold a
  // RunCommand.
  EXPECT_EQ(static_cast<const RunCommand*>(list.bindings[0]->action.data.get())->id, "second");
  // NoAction matches at level 3 and hides the two commands at level 2. The result is empty and
  // does not contain NoAction itself.
  EXPECT_TRUE(km.match({j}, stack({"VasdelWindow", "IssueList", "Input"})).bindings.empty());

  // "?" is typed as shift-/ with the character "?".
  core::Keystroke question{"/", {.shift = true}, "?"};
  // The binding is found through the typed character, although the key is "/" with shift down.
  EXPECT_EQ(km.match({question}, {}).bindings.size(), 1u);
  // The lookup from action to keys compares by value, so a fresh RunCommand with the same id finds
  // the binding.
  EXPECT_EQ(km.bindings_for(AnyAction::of(RunCommand{"help"})).size(), 1u);
  km.clear();
  EXPECT_TRUE(km.bindings().empty());
}

// A window whose focused field sits inside a list: the focus path is root -> list -> field.
struct Page {
  FocusHandle list_focus, field_focus;
  std::vector<std::string> log;
  // Makes the list's handler pass the action on, so one page shows both an action that ends there
  // and one that reaches the root.
  bool list_declines = false;

  AnyElement render(Window&, Context<Page>& cx) {
    return div()
        .id("root")
        .size_full()
        .key_context("VasdelWindow")
        .capture_key_down(cx.listener([](Page& p, const KeyDownEvent& e, Window&, Context<Page>&) {
          p.log.push_back("capture " + e.keystroke.unparse());
        }))
        .on_action<Zoom>(cx.listener([](Page& p, const Zoom&, Window&, Context<Page>&) { p.log.push_back("root zoom"); }))
        .child(div()
                   .id("list")
                   .key_context("IssueList")
                   .track_focus(list_focus)
                   .size(px(100))
                   .on_action<Zoom>(cx.listener([](Page& p, const Zoom&, Window& w, Context<Page>&) {
                     // A bubbling action stops at the first handler that runs unless that handler
                     // calls propagate.
                     p.log.push_back("list zoom");
                     if (p.list_declines) w.propagate();
                   }))
                   .capture_action<Zoom>(cx.listener([](Page& p, const Zoom&, Window& w, Context<Page>&) {
                     // Capture runs before the list's own handler. The propagate call lets the
                     // action go on to it.
                     p.log.push_back("list capture zoom");
                     w.propagate();
                   }))
                   .on_key_down(cx.listener([](Page& p, const KeyDownEvent& e, Window&, Context<Page>&) {
                     // Hears a key only if no binding used it, so its entry in the log shows that
                     // nothing matched.
                     p.log.push_back("list key " + e.keystroke.unparse());
                   }))
                   .child(div().id("field").key_context("Input").track_focus(field_focus).size(px(20))));
  }
};

TEST(KeyDispatch, BindingsAndActionsRunThroughTheFocusPath) {
  harness::TestApp t;
  auto& km = t.app().global<Keymap>();
  // Only ctrl-z excludes Input; the chord needs just IssueList.
  km.add({bind("ctrl-z", AnyAction::of(Zoom{}), "IssueList && !Input"), bind("g s", AnyAction::of(Zoom{}), "IssueList")});
  auto [w, view] = t.open<Page>({200, 200}, [](Context<Page>&) { return Page{}; });
  auto& page = const_cast<Page&>(t.app().read(view));
  Window& win = w.window();

  int ins = 0, outs = 0;
  // The subscription is kept in a variable because letting go of it ends the watching.
  auto sub = win.observe_focus(page.list_focus, [&](bool in, Window&, App&) { (in ? ins : outs)++; });
  page.list_focus.focus(win);
  w.draw();
  EXPECT_EQ(ins, 1);
  // The focus is on the list, so the path is VasdelWindow and IssueList; the field's Input is not
  // part of it.
  ASSERT_EQ(win.context_stack().size(), 2u);

  EXPECT_TRUE(w.key("ctrl-z"));
  // No "list key" entry, since the binding used the key, and no "root zoom", since the list did
  // not decline.
  EXPECT_EQ(page.log, (std::vector<std::string>{"capture ctrl-z", "list capture zoom", "list zoom"}));

  page.log.clear();
  page.list_declines = true;
  // Counts as handled although no action has run yet.
  EXPECT_TRUE(w.key("g"));  // waits for the rest of the chord
  EXPECT_EQ(win.pending_keystrokes().size(), 1u);
  EXPECT_TRUE(w.key("s"));
  // The capture listener hears both keys of the chord. This time the list declines, so the action
  // goes on to the root.
  EXPECT_EQ(page.log, (std::vector<std::string>{"capture g", "capture s", "list capture zoom", "list zoom", "root zoom"}));

  // Inside the field the binding's "!Input" keeps it off, so the key reaches the listeners.
  page.log.clear();
  page.field_focus.focus(win);
  w.draw();
  EXPECT_EQ(ins, 1);  // the focus stays inside the list
  EXPECT_TRUE(page.list_focus.contains_focused(win));
  EXPECT_FALSE(page.list_focus.is_focused(win));
  // Unhandled: the focus path now includes Input, the binding no longer applies, and no listener
  // claims the key.
  EXPECT_FALSE(w.key("ctrl-z"));
  EXPECT_EQ(page.log, (std::vector<std::string>{"capture ctrl-z", "list key ctrl-z"}));

  win.blur();
  // One loss in total, so the earlier move from list to field was not reported as one.
  EXPECT_EQ(outs, 1);
}

// Watchers of the focus let go while it stays where it is are dropped on the way (a long list
// scrolled through makes and lets go of many), and those kept among them still hear the move.
TEST(KeyDispatch, FocusWatchersLetGoWhileTheFocusStaysNeverDropTheOthers) {
  harness::TestApp t;
  auto [w, view] = t.open<Page>({200, 200}, [](Context<Page>&) { return Page{}; });
  auto& page = const_cast<Page&>(t.app().read(view));
  Window& win = w.window();
  int heard = 0, heard_let_go = 0;
  std::vector<Subscription> kept;
  // Each round makes 20 watchers that end with the round and one that is kept: 1000 dropped and 50
  // kept, all while the focus has not moved.
  for (int i = 0; i < 50; ++i) {
    std::vector<Subscription> let_go;
    for (int j = 0; j < 20; ++j)
      let_go.push_back(win.observe_focus(page.list_focus, [&](bool, Window&, App&) { ++heard_let_go; }));
    // Added while the round's 20 are still registered, so the kept watchers lie between the ones
    // that go away.
    kept.push_back(win.observe_focus(page.list_focus, [&](bool in, Window&, App&) { heard += in ? 1 : 0; }));
  }
  page.list_focus.focus(win);
  w.draw();
  // Each kept watcher hears the single move exactly once.
  EXPECT_EQ(heard, 50);
  EXPECT_EQ(heard_let_go, 0);
}

}  // namespace
