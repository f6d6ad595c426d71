/*
 * Checks the path of text from typing and input methods into the focused view, and the system
 * services around it. A small editor stores UTF-8 bytes while the input interface counts UTF-16
 * units, so much here is about converting offsets between the two. Typed text and composition
 * updates reach the editor through a handler it registers when painted and focused. The service
 * tests use recording fakes, except the last, which goes through the Qt services.
 */
#include <gtest/gtest.h>

#include <QtGui/QInputMethodEvent>

#include "core/text.hpp"
#include "ui/input_handler.hpp"
#include "ui/platform/qt_input.hpp"
#include "ui/platform/qt_services.hpp"
#include "ui/testing.hpp"
#include "ui/ui.hpp"

namespace {

using namespace ui;

// A minimal editor: UTF-8 text, a selection and a composition in bytes, the input interface in
// UTF-16 units.
struct Editor {
  std::string text;
  // Byte offsets, with both equal for a plain caret. They have to fall on character boundaries.
  std::size_t sel_start = 0, sel_end = 0;
  // The composition in progress as a byte range, or empty when there is none.
  std::optional<std::pair<std::size_t, std::size_t>> marked;
  FocusHandle focus;
  std::vector<std::string> log;

  // Every offset coming in from the interface goes through b, and every one going out through u.
  std::size_t b(std::size_t u16) const { return utf8_offset_from_utf16(text, u16); }
  std::size_t u(std::size_t byte) const { return utf16_offset_from_utf8(text, byte); }

  AnyElement render(Window&, Context<Editor>& cx) {
    // The handler is registered when the canvas is painted, so it exists only after a draw. The
    // lambda copies the focus handle because it runs after render returns.
    auto handler = std::make_shared<ViewInputHandler<Editor>>(cx.view());
    return div().id("editor").track_focus(focus).size_full().child(
        canvas([focus = focus, handler](Bounds, Window& w, App&) { w.handle_input(focus, handler); }).size_full());
  }

  std::optional<Utf16Selection> selected_text_range(Window&, Context<Editor>&) {
    return Utf16Selection{{u(sel_start), u(sel_end)}, false};
  }
  std::optional<Utf16Range> marked_text_range(Window&, Context<Editor>&) {
    if (!marked) return std::nullopt;
    return Utf16Range{u(marked->first), u(marked->second)};
  }
  // Reports the range really covered. In "aé😀z" the units 3 to 4 start inside the emoji; they
  // become bytes 3 to 7, so the whole emoji is returned and adjusted is 2 to 4. The max keeps a
  // reversed range from giving a negative length.
  std::optional<std::string> text_for_range(Utf16Range r, std::optional<Utf16Range>& adjusted, Window&,
                                            Context<Editor>&) {
    const std::size_t s = b(r.start), e = std::max(s, b(r.end));
    adjusted = Utf16Range{u(s), u(e)};
    return text.substr(s, e - s);
  }
  // Picks what to overwrite: the given range first, else the composition, else the selection. The
  // caret ends up after the new text and the composition is over, so a caller that wants one must
  // set it afterwards.
  void replace(std::optional<Utf16Range> r, std::string_view s) {
    std::size_t from = sel_start, to = sel_end;
    if (r) from = b(r->start), to = b(r->end);
    else if (marked) from = marked->first, to = marked->second;
    text.replace(from, to - from, s);
    sel_start = sel_end = from + s.size();
    marked.reset();
  }
  void replace_text_in_range(std::optional<Utf16Range> r, std::string_view s, Window&, Context<Editor>& cx) {
    log.push_back("commit " + std::string(s));
    replace(r, s);
    cx.notify();
  }
  void replace_and_mark_text_in_range(std::optional<Utf16Range> r, std::string_view s, std::optional<Utf16Range> sel,
                                      Window&, Context<Editor>& cx) {
    log.push_back("mark " + std::string(s));
    replace(r, s);
    // replace left sel_end at the end of the new text, so its start is found by counting back.
    // Putting "😀x", 5 bytes, after "Hi " gives sel_end 8 and start 3.
    const std::size_t start = sel_end - s.size();
    marked = {start, sel_end};
    // Must come after marked is set, since it moves sel_end. sel counts units inside s: 2 units
    // into "😀x" are 4 bytes, so the caret goes to byte 7.
    if (sel) sel_start = sel_end = start + utf8_offset_from_utf16(s, sel->start);
    cx.notify();
  }
  // Ends the composition but keeps its text.
  void unmark_text(Window&, Context<Editor>&) { marked.reset(); }
  // A made-up layout with 10 pixels for each UTF-16 unit, which makes the expected positions easy
  // to work out.
  std::optional<Bounds> bounds_for_range(Utf16Range r, Window&, Context<Editor>&) {
    return Bounds{{10.0f * static_cast<float>(r.start), 5}, {1, 16}};
  }
  // The inverse of that layout, rounding down: x 37 gives index 3.
  std::optional<std::size_t> character_index_for_point(Point p, Window&, Context<Editor>&) {
    return static_cast<std::size_t>(p.x / 10);
  }
};

TEST(TextInput, Utf16OffsetsCountSurrogatePairs) {
  const std::string s = "a\xC3\xA9\xF0\x9F\x98\x80z";  // a é 😀 z
  EXPECT_EQ(utf16_len(s), 5u);
  // Pairs of UTF-16 and byte offsets. Unit 3 is the second half of the emoji and goes back to its
  // start at byte 3; unit 9 is past the end and stops at the length, 8.
  const std::pair<std::size_t, std::size_t> cases[] = {{0, 0}, {1, 1}, {2, 3}, {3, 3}, {4, 7}, {5, 8}, {9, 8}};
  for (auto [u16, byte] : cases) EXPECT_EQ(utf8_offset_from_utf16(s, u16), byte) << u16;
  EXPECT_EQ(utf16_offset_from_utf8(s, 7), 4u);
  EXPECT_EQ(utf16_offset_from_utf8(s, 5), 2u);  // inside the emoji: its start
}

TEST(TextInput, TypedTextAndCompositionReachTheFocusedView) {
  harness::TestApp t;
  auto [w, view] = t.open<Editor>({200, 100}, [](Context<Editor>&) { return Editor{}; });
  Window& win = w.window();
  // Refers to the live view, so the later checks see each change without reading it again.
  const Editor& ed = t.app().read(view);

  // Without the focus nothing listens.
  w.type("x");
  EXPECT_EQ(ed.text, "");
  ed.focus.focus(win);
  // Without this draw the canvas has not been painted and the window has no handler yet.
  w.draw();
  ASSERT_NE(win.input_handler(), nullptr);

  w.type("Hi ");
  EXPECT_EQ(ed.text, "Hi ");
  EXPECT_FALSE(w.key("ctrl-a"));  // a command key types nothing
  EXPECT_EQ(ed.text, "Hi ");

  // A composition outside the BMP: the caret sits after the pair, counted in UTF-16 units.
  auto* h = win.input_handler();
  // In order: committed text, composition text, caret within the composition in UTF-16 units, then
  // start and length of a replacement.
  apply_ime_update(*h, {"", "\xF0\x9F\x98\x80x", 2, 0, 0}, win, t.app());
  EXPECT_EQ(ed.text, "Hi \xF0\x9F\x98\x80x");
  ASSERT_TRUE(ed.marked);
  // "Hi " takes 3 units, the emoji 2 and the x 1, hence 3 to 6; a caret 2 units in is at 5.
  EXPECT_EQ(h->marked_text_range(win, t.app()), (Utf16Range{3, 6}));
  EXPECT_EQ(h->selected_text_range(win, t.app())->range, (Utf16Range{5, 5}));

  // The next change replaces the composition; a commit ends it.
  apply_ime_update(*h, {"", "\xF0\x9F\x98\x80\xF0\x9F\x98\x81", 4, 0, 0}, win, t.app());
  EXPECT_EQ(ed.text, "Hi \xF0\x9F\x98\x80\xF0\x9F\x98\x81");
  // The committed character takes the place of both emoji, because the editor still has them
  // marked.
  apply_ime_update(*h, {"\xE6\xBC\xA2", "", std::nullopt, 0, 0}, win, t.app());
  EXPECT_EQ(ed.text, "Hi \xE6\xBC\xA2");
  EXPECT_FALSE(ed.marked);

  // An empty update cancels a composition in progress.
  apply_ime_update(*h, {"", "ka", std::nullopt, 0, 0}, win, t.app());
  apply_ime_update(*h, {}, win, t.app());
  EXPECT_EQ(ed.text, "Hi \xE6\xBC\xA2");

  // A replacement counted back from the caret (an input method correcting the last character).
  apply_ime_update(*h, {"!", "", std::nullopt, -1, 1}, win, t.app());
  EXPECT_EQ(ed.text, "Hi !");

  // Focus elsewhere: the handler goes with it.
  win.blur();
  EXPECT_EQ(win.input_handler(), nullptr);
}

// The same route starting from real Qt events, plus the questions an input method asks back.
TEST(TextInput, QtInputMethodEventsAndQueriesGoThroughTheHandler) {
  harness::TestApp t;
  auto [w, view] = t.open<Editor>({200, 100}, [](Context<Editor>&) { Editor e;
    e.text = "ab";
    return e; });
  Window& win = w.window();
  const Editor& ed = t.app().read(view);
  // Input methods are off while no handler is registered.
  EXPECT_FALSE(platform::answer_input_method_query(Qt::ImEnabled, win).toBool());
  ed.focus.focus(win);
  w.draw();
  EXPECT_TRUE(platform::answer_input_method_query(Qt::ImEnabled, win).toBool());

  // The editor starts with text but with its caret at 0, so the caret is moved to the end first.
  const_cast<Editor&>(ed).sel_start = const_cast<Editor&>(ed).sel_end = 2;
  // The emoji fills two units of the QString, so caret 1 falls between its halves.
  QList<QInputMethodEvent::Attribute> attrs{{QInputMethodEvent::Cursor, 1, 1}};
  QInputMethodEvent pre(QString::fromUtf8("\xF0\x9F\x98\x80"), attrs);
  auto update = platform::ime_update_from(pre);
  EXPECT_EQ(update.preedit_caret, 1u);
  apply_ime_update(*win.input_handler(), update, win, t.app());
  EXPECT_EQ(ed.text, "ab\xF0\x9F\x98\x80");

  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8("\xC3\xA9"));
  apply_ime_update(*win.input_handler(), platform::ime_update_from(commit), win, t.app());
  // The commit replaces the whole emoji wherever the caret was, since the marked range comes
  // before the selection.
  EXPECT_EQ(ed.text, "ab\xC3\xA9");
  // "abé" is 4 bytes but 3 units; Qt gets units, and the caret rectangle is at 3 times 10.
  EXPECT_EQ(platform::answer_input_method_query(Qt::ImCursorPosition, win).toInt(), 3);
  EXPECT_EQ(platform::answer_input_method_query(Qt::ImSurroundingText, win).toString(), QString::fromUtf8("ab\xC3\xA9"));
  EXPECT_EQ(platform::answer_input_method_query(Qt::ImCursorRectangle, win).toRectF().x(), 30.0);
}

TEST(Services, FakesRecordWhatWasAsked) {
  harness::TestApp t;
  auto& s = t.app().services();
  t.app().clipboard().write_text("copied");
  EXPECT_EQ(t.app().clipboard().read_text(), "copied");
  // text() joins the string entries and passes over the image and the paths, which gives "ab".
  ClipboardItem item{{std::string("a"), ClipboardImage{"png", "\x89PNG"}, std::string("b"),
                      std::vector<std::filesystem::path>{"/tmp/x"}}};
  s.clipboard->write(item);
  EXPECT_EQ(s.clipboard->read()->text(), "ab");
  EXPECT_EQ(s.clipboard->read()->image()->format, "png");
  EXPECT_EQ(s.clipboard->read()->paths().size(), 1u);

  // The downcasts in this test rely on the test app having installed the fakes.
  auto& prompts = static_cast<FakePathPrompts&>(*s.path_prompts);
  // Starts out holding a value, so that the empty answer visibly overwrites it.
  std::optional<std::vector<std::filesystem::path>> got{{"unset"}};
  s.path_prompts->prompt_for_paths({.files = false, .directories = true, .prompt = "Add space"},
                                   [&](auto paths) { got = std::move(paths); });
  ASSERT_EQ(prompts.requests().size(), 1u);
  EXPECT_EQ(prompts.requests()[0].options.prompt, "Add space");
  // True while a request is waiting. The one request is used up here, so the second answer returns
  // false.
  EXPECT_TRUE(prompts.answer(std::nullopt));
  EXPECT_FALSE(got);
  EXPECT_FALSE(prompts.answer(std::nullopt));

  auto& notifier = static_cast<FakeNotifier&>(*s.notifier);
  std::vector<NotificationActivation> activations;
  s.notifier->set_activation_handler([&](const NotificationActivation& a) { activations.push_back(a); });
  ASSERT_TRUE(s.notifier->show({"agent-1", "Done", "body", {{"open", "Open"}}}));
  ASSERT_TRUE(s.notifier->show({"agent-1", "Done again", "", {}}));  // same tag replaces
  ASSERT_EQ(notifier.shown().size(), 1u);
  EXPECT_EQ(notifier.shown()[0].title, "Done again");
  // What the host names reaches the system on one line and in its written order.
  ASSERT_TRUE(s.notifier->show({"agent-2", "api\nfinished", "PR title\r\nsecond \u202Eexe", {{"open", "Op\ven"}}}));
  // A line break becomes a space. In the body "\r\n" becomes two, one for each character, and the
  // right-to-left override U+202E is replaced by U+2060; the vertical tab in the label becomes a
  // space too.
  EXPECT_EQ(notifier.shown()[1].title, "api finished");
  EXPECT_EQ(notifier.shown()[1].body, "PR title  second \u2060exe");
  EXPECT_EQ(notifier.shown()[1].actions[0].label, "Op en");
  s.notifier->withdraw("agent-2");
  // Reaches the handler set above with both the tag and the action's id.
  notifier.activate({"agent-1", "open"});
  EXPECT_EQ(activations, (std::vector<NotificationActivation>{{"agent-1", "open"}}));
  s.notifier->withdraw("agent-1");
  EXPECT_TRUE(notifier.shown().empty());

  auto& opener = static_cast<FakeOpener&>(*s.opener);
  ASSERT_TRUE(s.opener->open_url("https://example.invalid/download"));
  ASSERT_TRUE(s.opener->reveal_path("/tmp/a.txt"));
  // The calls are kept in order, so index 1 is the reveal.
  EXPECT_EQ(opener.calls().size(), 2u);
  EXPECT_EQ(opener.calls()[1].kind, FakeOpener::Call::Kind::Reveal);
}

// An upper-case letter becomes the lower-case key with shift, in ASCII and beyond it. "?" stays as
// it is without shift, since the character does not say which key produced it.
TEST(TextInput, TypedCharactersBecomeKeystrokesAsAutomationSendsThem) {
  struct Case {
    char32_t c;
    const char* key;
    bool shift;
  };
  const Case cases[] = {{U' ', "space", false}, {U'H', "h", true}, {U'i', "i", false}, {U'?', "?", false},
                        {U'\u00C9', "\xC3\xA9", true}, {U'\u00DF', "\xC3\x9F", false}, {U'\u00B5', "\xC2\xB5", false}};
  for (const auto& c : cases) {
    const core::Keystroke k = keystroke_for_char(c.c);
    EXPECT_EQ(k.key, c.key) << static_cast<std::uint32_t>(c.c);
    EXPECT_EQ(k.modifiers, (core::Modifiers{.shift = c.shift})) << static_cast<std::uint32_t>(c.c);
    std::string typed;
    // key_char holds the character as typed even where the key has a name: for a space the key is
    // "space" and key_char is " ".
    core::append_utf8(typed, c.c);
    EXPECT_EQ(k.key_char, typed);
  }
}

}  // namespace

namespace {

TEST(Services, QtClipboardCarriesTextImagesAndPaths) {
  ui::harness::TestApp t;  // the Qt application object
  auto services = ui::platform::qt_services("vasdel-test");
  auto& clip = *services.clipboard;
  clip.write_text("h\xC3\xA9llo");
  EXPECT_EQ(clip.read_text(), "h\xC3\xA9llo");
  // The path contains a space, which has to survive the trip through the clipboard.
  clip.write({{std::string("see"), std::vector<std::filesystem::path>{"/tmp/a b.txt"}}});
  auto item = clip.read();
  ASSERT_TRUE(item);
  EXPECT_EQ(item->paths(), (std::vector<std::filesystem::path>{"/tmp/a b.txt"}));
  // An address that does not parse is refused before anything is asked of the system.
  EXPECT_FALSE(services.opener->open_url("no scheme here"));
}

}  // namespace
