#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/base64.hpp"
#include "core/fs.hpp"
#include "ui/kit/keys.hpp"
#include "views/common/app/app_keys.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/runner_texts.hpp"
#include "views/drafts.hpp"
#include "views/editor/block_editor.hpp"
#include "views/editor/slash_menu/slash_items.hpp"
#include "views/editor/block_editor_host_hooks.hpp"
#include "views/host_session.hpp"
#include "views/editor/slash_menu/slash_menu.hpp"
#include "views/common/forge_text/forge_text.hpp"
#include "theme/theme.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder

namespace {

using views::block_editor::BlockEditor;
using views::block_editor::BlockEditorEvent;
using views::rich_text::RichField;
using Tag = state::blocks::BlockKind::Tag;

// An editor in a window with the program's keys, the events it emits counted.
class EditorScreen : public ::testing::Test {
 protected:
  void open(const std::string& markdown, ui::Size size = {640, 480}) {
    views::app::bind_app_keys(h.app());
    state::slash_menu::reset_recent();
    auto [w, f] = h.open<Frame>([](auto& cx) { return Frame(cx); }, size);
    window.emplace(std::move(w));
    editor = h.app().read(f).editor;
    holder = h.app().new_view<Listener>([&](ui::Context<Listener>& cx) {
      Listener l;
      l.sub = cx.subscribe<BlockEditorEvent>(editor, [this](Listener&, const auto&, const BlockEditorEvent& ev, auto&) {
        events.push_back(ev.kind);
        sent.push_back(ev);
      });
      return l;
    });
    act([&](BlockEditor& ed, ui::Window& win, auto& cx) { ed.set_markdown(markdown, win, cx); });
    window->draw();
  }
  template <typename F>
  void act(F f) {
    h.app().update_in(editor, &window->window(), [&](BlockEditor& ed, auto& cx) { f(ed, window->window(), cx); });
    h.run_until_idle();
    window->draw();
  }
  const BlockEditor& ed() { return h.app().read(editor); }
  std::string markdown() { return ed().export_markdown(h.app()); }
  const RichField& field(std::size_t i) { return h.app().read(ed().blocks()[i].field); }
  std::size_t changes() { return static_cast<std::size_t>(std::count(events.begin(), events.end(), BlockEditorEvent::Kind::Changed)); }
  void focus(std::size_t i) {
    act([i](BlockEditor& e, ui::Window&, auto& cx) { e.focus_block(i, cx); });
    ASSERT_TRUE(h.run_until([&] {
      window->draw();
      return field(i).focus_handle().is_focused(window->window());
    }));
  }
  void type(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      window->type(text.substr(i, 1));
      h.run_until_idle();
      window->draw();
    }
  }
  void key(const std::string& k) {
    ASSERT_TRUE(window->key(k)) << k;
    h.run_until_idle();
    window->draw();
  }

  // The page around the editor: the window's background, a column of the page's width.
  struct Frame {
    explicit Frame(ui::Context<Frame>& cx) : editor(cx.new_view<BlockEditor>([](auto& ecx) { return BlockEditor(ecx); })) {}
    ui::View<BlockEditor> editor;
    ui::AnyElement render(ui::Window&, ui::Context<Frame>& cx) {
      const views::ui::Look look(cx.app());
      return ui::AnyElement(ui::div()
                                .size_full()
                                .bg(views::ui::hsla(look.c().app()))
                                .text_color(views::ui::hsla(look.c().fg()))
                                .p(ui::px(24))
                                .child(editor));
    }
    static constexpr std::string_view kTypeName = "EditorFrame";
  };
  struct Listener {
    ui::Subscription sub;
    ui::AnyElement render(ui::Window&, ui::Context<Listener>&) { return {}; }
    static constexpr std::string_view kTypeName = "Listener";
  };
  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  ui::View<BlockEditor> editor;
  ui::View<Listener> holder;
  std::vector<BlockEditorEvent::Kind> events;
  std::vector<BlockEditorEvent> sent;
};

TEST_F(EditorScreen, ExportRecordsKeepCodeAsTypedAndMarksAsForgeMarkdown) {
  open("## Plan\n\nSome **bold** word\n\n```sh\necho *not bold* [x](y)\n```\n\n- [x] done\n");
  std::vector<state::blocks::Block> blocks;
  ASSERT_EQ(ed().collect_export_blocks(h.app(), blocks), 4u);
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_EQ(blocks[0].kind, state::blocks::BlockKind::heading(2));
  EXPECT_EQ(blocks[0].text, "Plan");
  EXPECT_EQ(blocks[1].kind.tag, Tag::Paragraph);
  EXPECT_EQ(blocks[1].text, "Some **bold** word");
  EXPECT_EQ(blocks[2].kind, state::blocks::BlockKind::code("sh"));
  EXPECT_EQ(blocks[2].text, "echo *not bold* [x](y)");
  EXPECT_EQ(blocks[3].kind, state::blocks::BlockKind::check(true));
  EXPECT_EQ(blocks[3].text, "done");
  EXPECT_EQ(markdown(), state::blocks::write_markdown(blocks));
}

// A save takes the blocks as they stand and writes them on another thread: what it writes is the
// markdown the editor gave when it was taken, whatever is edited meanwhile (typing, a split, a
// join, marks, undo, indenting, a whole new document), and the next save writes the edits.
TEST_F(EditorScreen, ASavesSnapshotWritesTheDocumentAsTakenWhateverIsEditedMeanwhile) {
  const std::string documents[] = {
      "",
      "One paragraph",
      "## Plan\n\nSome **bold**, *italic*, ~~old~~, `code` and [a link](https://example.com) [[Notes|the notes]]\n",
      "- one\n  - nested\n- two\n\n1. first\n2. second\n\n- [x] done\n- [ ] open\n",
      "```cpp\nint x = 1;\n```\n\n> quoted\n> more\n\n| a | b |\n| --- | --- |\n| 1 | x |\n\n---\n\nAfter",
      "gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80 **fett**\n\nzwei",
  };
  struct Edit {
    const char* name;
    std::function<void()> run;
  };
  const Edit edits[] = {
      {"typing at the end", [&] { focus(0); key("end"); type("xyz"); }},
      {"a split", [&] { focus(0); key("end"); key("left"); key("enter"); type("N"); }},
      {"a join", [&] { if (ed().blocks().size() > 1) { focus(1); key("home"); key("backspace"); } }},
      {"a mark", [&] { focus(0); key("end"); key("shift-left"); key("shift-left"); key("ctrl-b"); }},
      {"typing undone", [&] { focus(0); key("end"); type("abc"); key("ctrl-z"); type("d"); }},
      {"an indent", [&] { focus(ed().blocks().size() - 1); key("tab"); type("t"); }},
      {"a new document", [&] { act([](BlockEditor& e, ui::Window& w, auto& cx) { e.set_markdown("# Other\n\ntext", w, cx); }); }},
  };
  auto take = [&] {
    views::block_editor::ExportSnapshot s;
    act([&](BlockEditor& e, ui::Window&, auto&) { s = e.snapshot_export_blocks(); });
    return s;
  };
  for (const std::string& doc : documents) {
    for (const Edit& edit : edits) {
      SCOPED_TRACE(std::string(edit.name) + " in " + doc);
      events.clear();
      open(doc);
      const std::string before = markdown();
      const auto first = take();
      EXPECT_EQ(BlockEditor::write_export_snapshot(first), before);
      edit.run();
      const std::string after = markdown();
      // A second save taken while the first is still held, then more typing.
      const auto second = take();
      focus(0);
      key("home");
      type("Q");
      EXPECT_EQ(BlockEditor::write_export_snapshot(first), before);
      EXPECT_EQ(BlockEditor::write_export_snapshot(second), after);
      EXPECT_EQ(BlockEditor::write_export_snapshot(take()), markdown());
    }
  }
}

TEST_F(EditorScreen, TypedShortcutsBecomeBlocksAndEnterContinuesTheList) {
  open("");
  ASSERT_EQ(ed().blocks().size(), 1u);
  EXPECT_EQ(field(0).placeholder(), views::block_editor::kPlaceholder);
  EXPECT_TRUE(window->find_text(std::string(views::block_editor::kPlaceholder)).has_value() ||
              window->find("block-" + std::to_string(ed().blocks()[0].field.id().value)).has_value());
  EXPECT_EQ(changes(), 0u) << "loading is not editing";
  focus(0);
  type("# Title");
  EXPECT_EQ(ed().blocks()[0].kind.tag, Tag::Heading);
  EXPECT_EQ(field(0).placeholder(), "") << "a heading shows no placeholder";
  key("enter");
  type("- one");
  key("enter");
  type("two");
  EXPECT_EQ(markdown(), "# Title\n\n- one\n- two\n");
  EXPECT_GT(changes(), 0u);
  // Enter on an empty item ends the list; Backspace at a paragraph's start joins it to the block above.
  key("enter");
  key("enter");
  EXPECT_EQ(ed().blocks().back().kind.tag, Tag::Paragraph);
  type("x");
  key("left");
  key("backspace");
  EXPECT_EQ(markdown(), "# Title\n\n- one\n- twox\n");
  EXPECT_EQ(ed().blocks().back().kind.tag, Tag::Bullet);
  EXPECT_EQ(field(2).caret(), 3u) << "the caret stays at the join";
  window->save_png(std::string(VASDEL_BINARY_DIR) + "/views-editor-typed.png");
}

TEST_F(EditorScreen, MarkdownShortcutsAndMarksWhileTyping) {
  open("");
  focus(0);
  type("---");
  ASSERT_EQ(ed().blocks().size(), 2u);
  EXPECT_EQ(ed().blocks()[0].kind.tag, Tag::Divider);
  EXPECT_TRUE(field(1).focus_handle().is_focused(window->window()));
  type("say **hi** x");
  EXPECT_EQ(markdown(), "---\n\nsay **hi** x\n");
  // Backspace at the start of the paragraph below a divider removes the divider.
  key("home");
  key("backspace");
  EXPECT_EQ(markdown(), "say **hi** x\n");
  key("end");
  key("enter");
  type("[] ");
  EXPECT_EQ(ed().blocks()[1].kind.tag, Tag::Check) << "[] at a paragraph's start";
  type("task");
  ASSERT_TRUE(window->click("task-1"));
  h.run_until_idle();
  EXPECT_TRUE(ed().blocks()[1].kind.checked);
  EXPECT_EQ(markdown(), "say **hi** x\n\n- [x] task\n");
  key("tab");
  EXPECT_EQ(ed().blocks()[1].indent, 0u) << "an item below a paragraph does not indent";
  type("```");
  EXPECT_EQ(ed().blocks()[1].kind.tag, Tag::Check) << "a fence is a shortcut of paragraphs only";
}

// A nested list item turned into another kind leaves its list depth behind: only list items are
// written indented, so a quote drawn indented would come back unindented once the document is
// saved and opened again.
TEST_F(EditorScreen, ANestedItemTurnedIntoAQuoteReadsBackAsItWasShown) {
  open("- a\n  - b\n");
  ASSERT_EQ(ed().blocks()[1].indent, 1u);
  focus(1);
  type(" /quote");
  key("enter");
  ASSERT_EQ(ed().blocks()[1].kind.tag, Tag::Quote);
  const auto shown = ed().blocks()[1].indent;
  const std::string saved = markdown();
  act([&](BlockEditor& e, ui::Window& w, auto& cx) { e.set_markdown(saved, w, cx); });
  ASSERT_EQ(ed().blocks().size(), 2u) << saved;
  EXPECT_EQ(ed().blocks()[1].kind.tag, Tag::Quote);
  EXPECT_EQ(ed().blocks()[1].indent, shown) << saved;
}

TEST_F(EditorScreen, UndoAndRedoInAField) {
  open("abc");
  focus(0);
  type("def");
  EXPECT_EQ(field(0).text(), "abcdef");
  key("ctrl-z");
  EXPECT_EQ(field(0).text(), "abc") << "one run of typing is one undo step";
  key("ctrl-shift-z");
  EXPECT_EQ(field(0).text(), "abcdef");
  key("shift-left");
  key("shift-left");
  key("ctrl-b");
  EXPECT_EQ(markdown(), "abcd**ef**\n");
  key("ctrl-z");
  EXPECT_EQ(markdown(), "abcdef\n");
  // Undo brings the selection back but leaves the caret's side as it is now.
  key("ctrl-shift-z");
  key("end");
  ASSERT_FALSE(field(0).reversed());
  key("ctrl-z");
  EXPECT_EQ(std::pair(field(0).selection_start(), field(0).selection_end()), std::pair(std::size_t{4}, std::size_t{6}));
  EXPECT_FALSE(field(0).reversed()) << "the snapshot was taken with the caret at the start";
}

// Enter and Backspace at a block's start cannot be taken back, but the typing around them can:
// an undo in the block that stays must never bring back text that moved, nor drop text that joined.
TEST_F(EditorScreen, UndoAroundASplitOrAJoinKeepsEveryWordOnce) {
  struct Case {
    const char* name;
    const char* markdown;
    std::function<void()> edit;  // types, then splits or joins; the caret ends in block 0
    const char* after_edit;      // the document once edited
    const char* after_undo;      // one undo in block 0
  };
  const std::vector<Case> cases = {
      {"typing, then Enter right after it in the middle of a paragraph", "one two",
       [&] {
         key("home");
         for (int i = 0; i < 4; ++i) key("right");
         type("HI ");
         key("enter");
         focus(0);
       },
       "one HI \n\ntwo\n", "one \n\ntwo\n"},
      {"typing at a paragraph's end, then Enter there", "one",
       [&] {
         type(" two");
         key("enter");
         type("abc");
         focus(0);
       },
       "one two\n\nabc\n", "one\n\nabc\n"},
      {"typing, then the paragraph below joined to it", "ab\n\ncd",
       [&] {
         type("X");
         focus(1);
         key("home");
         key("backspace");
       },
       "abXcd\n", "abcd\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(c.markdown);
    focus(0);
    c.edit();
    ASSERT_EQ(markdown(), c.after_edit);
    ASSERT_TRUE(field(0).focus_handle().is_focused(window->window()));
    key("ctrl-z");
    EXPECT_EQ(markdown(), c.after_undo);
    key("ctrl-z");
    EXPECT_EQ(markdown(), c.after_undo) << "the split or join itself stays";
    key("ctrl-y");
    EXPECT_EQ(markdown(), c.after_edit);
  }
}

// A line break typed in a code block, or with Shift+Enter anywhere, is typing: it joins one undo
// step with the letters around it. A word step goes a word from the caret even over a selection.
TEST_F(EditorScreen, LineBreaksAreTypingAndWordStepsStartAtTheCaret) {
  open("```\nab\n```");
  focus(0);
  key("end");
  key("enter");
  type("cd");
  EXPECT_EQ(field(0).text(), "ab\ncd");
  key("ctrl-z");
  EXPECT_EQ(field(0).text(), "ab") << "the break and the letters after it are one step";

  open("abc");
  focus(0);
  key("end");
  type("d");
  key("shift-enter");
  type("e");
  EXPECT_EQ(field(0).text(), "abcd\ne");
  key("ctrl-z");
  EXPECT_EQ(field(0).text(), "abc");

  open("one two three");
  focus(0);
  key("home");
  for (int i = 0; i < 3; ++i) key("shift-right");
  key("ctrl-right");
  EXPECT_EQ(std::pair(field(0).selection_start(), field(0).selection_end()), std::pair(std::size_t{7}, std::size_t{7}))
      << "from the caret after \"one\" to the end of \"two\"";
  key("end");
  for (int i = 0; i < 5; ++i) key("shift-left");
  key("alt-left");
  EXPECT_EQ(std::pair(field(0).selection_start(), field(0).selection_end()), std::pair(std::size_t{4}, std::size_t{4}))
      << "from the caret before \"three\" to the start of \"two\"";
}

// In a block of several lines (a code block, a table's source), Home and End keep to the caret's
// own line: End stops before its line break, so what is typed there stays on that line.
TEST_F(EditorScreen, HomeAndEndKeepToTheirLineInABlockOfSeveralLines) {
  open("```\none two\nthree\n```");
  ASSERT_EQ(field(0).text(), "one two\nthree");
  focus(0);
  h.app().update_in(ed().blocks()[0].field, &window->window(), [&](RichField& r, auto& cx) { r.focus_at(4, window->window(), cx); });
  window->draw();
  key("end");
  EXPECT_EQ(field(0).selection_start(), 7u);
  type("!");
  EXPECT_EQ(field(0).text(), "one two!\nthree");
  key("shift-home");
  EXPECT_EQ(std::pair(field(0).selection_start(), field(0).selection_end()), std::pair(std::size_t{0}, std::size_t{8}));
  h.app().update_in(ed().blocks()[0].field, &window->window(), [&](RichField& r, auto& cx) { r.focus_at(11, window->window(), cx); });
  window->draw();
  key("home");
  EXPECT_EQ(field(0).selection_start(), 9u);
  key("end");
  EXPECT_EQ(field(0).selection_start(), 14u) << "the last line has no break to stop before";
}

// A word step passes the punctuation and spaces beside the caret, then the letters and digits of
// the word (also letters outside ASCII); deleting by word takes the same run.
TEST_F(EditorScreen, WordStepsPassPunctuationThenTheWord) {
  struct Case {
    const char* text;
    std::size_t caret;
    const char* key;
    std::size_t start, end;
    const char* after;  // the text after the key
  };
  const Case cases[] = {
      {"foo, ", 5, "ctrl-left", 0, 0, "foo, "},
      {"foo, bar", 3, "ctrl-right", 8, 8, "foo, bar"},
      {"a.b", 0, "alt-right", 1, 1, "a.b"},
      {"say: hello!", 11, "ctrl-shift-left", 5, 11, "say: hello!"},
      {"say: hello", 3, "ctrl-shift-right", 3, 10, "say: hello"},
      {"gr\xC3\xBC\xC3\x9F" "e, ", 9, "ctrl-left", 0, 0, "gr\xC3\xBC\xC3\x9F" "e, "},
      {"foo, ", 5, "ctrl-backspace", 0, 0, ""},
      {"one (two)", 9, "alt-backspace", 5, 5, "one ("},
  };
  for (const auto& c : cases) {
    open(c.text);
    focus(0);
    h.app().update_in(ed().blocks()[0].field, &window->window(),
                      [&](RichField& r, auto& cx) { r.focus_at(c.caret, window->window(), cx); });
    key(c.key);
    EXPECT_EQ(std::pair(field(0).selection_start(), field(0).selection_end()), std::pair(c.start, c.end))
        << c.text << " " << c.key;
    EXPECT_EQ(field(0).text(), c.after) << c.text << " " << c.key;
  }
}

// Pasted text ends its lines with LF whatever the clipboard held, takes the marks at the
// selection's start and goes in as it was copied: "**x**" stays as written, and it takes the
// place of the selection. An empty clipboard, or one without text, changes nothing.
TEST_F(EditorScreen, PastedTextTakesLfLineEndsAndStaysAsWritten) {
  open("**bold**");
  focus(0);
  key("end");
  h.app().clipboard().write_text("one\r\ntwo ");
  key("ctrl-v");
  EXPECT_EQ(field(0).text(), "boldone\ntwo ");
  const auto marks = state::rich::marks_for_insertion_at(field(0).content(), 5);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].kind, state::rich::Mark::Kind::Bold);
  h.app().clipboard().write_text("**x**");
  key("ctrl-v");
  EXPECT_EQ(field(0).text(), "boldone\ntwo **x**");
  h.app().clipboard().write_text("");
  key("ctrl-v");
  EXPECT_EQ(field(0).text(), "boldone\ntwo **x**");
  h.app().clipboard().write(ui::ClipboardItem{{ui::ClipboardEntry(ui::ClipboardImage{"png", "\x89PNG"})}});
  key("ctrl-v");
  EXPECT_EQ(field(0).text(), "boldone\ntwo **x**");
  key("shift-left");
  key("shift-left");
  h.app().clipboard().write_text("!");
  key("ctrl-v");
  EXPECT_EQ(field(0).text(), "boldone\ntwo **x!");
}

// A clipboard item the platform inserts goes in as typing: a markup shortcut it ends with applies,
// and it takes the place of a composition under way; an item without text changes nothing, not
// even the composition.
TEST_F(EditorScreen, AnInsertedClipboardItemGoesInAsTyping) {
  open("");
  focus(0);
  const auto insert = [&](ui::ClipboardItem item) {
    h.app().update_in(ed().blocks()[0].field, &window->window(), [&](RichField& r, auto& cx) {
      r.paste_clipboard_text(std::move(item), window->window(), cx);
    });
    h.run_until_idle();
  };
  insert(ui::ClipboardItem::from_text("a\r\n**x**"));
  EXPECT_EQ(field(0).text(), "a\nx");
  EXPECT_EQ(state::rich::collect_marks_at(field(0).content().spans, field(0).text().size() - 1),
            std::vector{state::rich::Mark::bold()});
  h.app().update_in(ed().blocks()[0].field, &window->window(), [&](RichField& r, auto& cx) {
    r.replace_and_mark_text_in_range(std::nullopt, "ka", ui::Utf16Range{0, 0}, window->window(), cx);
  });
  h.run_until_idle();
  ASSERT_TRUE(field(0).marked_range().has_value());
  insert(ui::ClipboardItem{{ui::ClipboardEntry(ui::ClipboardImage{"png", "\x89PNG"})}});
  EXPECT_EQ(field(0).text(), "a\nxka");
  EXPECT_TRUE(field(0).marked_range().has_value());
  insert(ui::ClipboardItem::from_text("P"));
  EXPECT_EQ(field(0).text(), "a\nxP");
  EXPECT_FALSE(field(0).marked_range().has_value());
}

// The input method's questions about a field holding a character of two UTF-16 units: the text
// of a range reaching past the end stops at the end and says where; a point names the character
// under it, and a point on no character (past the line's end, below the last line) names none.
TEST_F(EditorScreen, TheInputMethodIsAnsweredInUtf16UnitsAndOnlyForCharactersUnderAPoint) {
  open("W😀x");
  focus(0);
  ui::Window& w = window->window();
  h.app().update_in(ed().blocks()[0].field, &w, [&](RichField& r, auto& cx) { r.focus_at(0, w, cx); });
  h.run_until_idle();
  window->draw();
  ui::InputHandler* ih = w.input_handler();
  ASSERT_NE(ih, nullptr);
  std::optional<ui::Utf16Range> adjusted;
  EXPECT_EQ(ih->text_for_range({1, 9}, adjusted, w, h.app()), "😀x");
  EXPECT_EQ(adjusted, (ui::Utf16Range{1, 4}));
  const auto start = field(0).caret_bounds();
  ASSERT_TRUE(start);
  const auto end = ih->bounds_for_range({4, 4}, w, h.app());
  ASSERT_TRUE(end);
  const float mid = start->origin.y + start->size.height / 2;
  struct Case {
    const char* where;
    ui::Point at;
    std::optional<std::size_t> index;
  };
  const Case cases[] = {
      {"on the first character", {start->origin.x + 1, mid}, 0},
      {"on the last character", {end->origin.x - 1, mid}, 3},
      {"past the line's end", {end->origin.x + 40, mid}, std::nullopt},
      {"below the last line", {start->origin.x + 1, mid + 10 * start->size.height}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ih->character_index_for_point(c.at, w, h.app()), c.index) << c.where;
}

TEST_F(EditorScreen, SlashMenuAddsACodeBlock) {
  open("Hello");
  focus(0);
  key("enter");
  type("/");
  ASSERT_TRUE(ed().slash_menu().has_value());
  ASSERT_TRUE(window->find("slash-menu").has_value());
  EXPECT_TRUE(window->find_text("Heading 1").has_value());
  type("cod");
  const auto items = ed().visible_slash_items(h.app());
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items.front().title, "Code block");
  window->save_png(std::string(VASDEL_BINARY_DIR) + "/views-editor-slash.png");
  key("enter");
  ASSERT_TRUE(ed().slash_menu().has_value());
  EXPECT_EQ(ed().slash_menu()->mode, views::block_editor::SlashMenuMode::CodeLanguage);
  type("rus");
  key("enter");
  EXPECT_FALSE(ed().slash_menu().has_value());
  ASSERT_EQ(ed().blocks().size(), 2u);
  EXPECT_EQ(ed().blocks()[1].kind, state::blocks::BlockKind::code("rust"));
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return field(1).focus_handle().is_focused(window->window());
  }));
  type("fn a()");
  key("enter");
  type("}");
  EXPECT_EQ(markdown(), "Hello\n\n```rust\nfn a()\n}\n```\n");
}

// The window draws only what asked for a frame: the menu opened by the keystroke shows in the
// frames that follow it, placed at the caret the field laid out in the first of them.
TEST_F(EditorScreen, TheMenuOfALoneSlashShowsInTheFramesThatFollowIt) {
  open("Hello");
  focus(0);
  key("enter");
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return field(1).focus_handle().is_focused(window->window());
  }));
  window->window().dispatch_input(ui::KeyDownEvent{ui::keystroke_for_char(U'/'), false, false});
  for (int frames = 0; frames < 5 && window->draw_if_dirty();) ++frames;
  ASSERT_TRUE(ed().slash_menu().has_value());
  const auto menu = window->find("slash-menu");
  ASSERT_TRUE(menu.has_value());
  const auto caret = field(1).caret_bounds();
  ASSERT_TRUE(caret.has_value());
  EXPECT_GE(menu->bounds.top(), caret->bottom());
  EXPECT_NEAR(menu->bounds.left(), caret->left(), 1.0f);
}

TEST_F(EditorScreen, EscapeKeepsTheMenuClosedUntilTheTriggerMoves) {
  open("");
  focus(0);
  type("a /he");
  ASSERT_TRUE(ed().slash_menu().has_value());
  key("escape");
  EXPECT_FALSE(ed().slash_menu().has_value());
  type("a");
  EXPECT_FALSE(ed().slash_menu().has_value()) << "a dismissed menu stays closed";
  type(" /");
  EXPECT_TRUE(ed().slash_menu().has_value()) << "a new trigger opens it";
  type(" ");
  EXPECT_FALSE(ed().slash_menu().has_value()) << "a space closes it";
  type("x/");
  EXPECT_FALSE(ed().slash_menu().has_value()) << "a slash inside a word is no trigger";
  // Choosing "Heading 2" takes the space before the "/" with the query.
  act([](BlockEditor& e, ui::Window& w, auto& cx) { e.set_markdown("Hello", w, cx); });
  focus(0);
  type(" /heading 2");
  EXPECT_FALSE(ed().slash_menu().has_value()) << "white space in the query closes the menu";
  act([](BlockEditor& e, ui::Window& w, auto& cx) { e.set_markdown("Hello", w, cx); });
  focus(0);
  type(" /h2");
  key("enter");
  EXPECT_EQ(markdown(), "## Hello\n");
}

TEST_F(EditorScreen, TablesMoveByCellAndAreTidiedWhenLeft) {
  open("Intro\n\n| a | b |\n|:-|-|\n| c | d |");
  ASSERT_EQ(ed().blocks()[1].kind.tag, Tag::Table);
  const std::string table_id = "table-" + std::to_string(ed().blocks()[1].field.id().value);
  EXPECT_TRUE(window->find(table_id).has_value()) << "an unfocused table is drawn";
  focus(1);
  act([](BlockEditor&, ui::Window&, auto&) {});
  key("ctrl-a");
  key("left");
  key("tab");
  const RichField& f = field(1);
  EXPECT_EQ(f.text().substr(f.selection_start(), f.selection_end() - f.selection_start()), "a");
  for (int i = 0; i < 3; ++i) key("tab");
  key("tab");  // past the last cell: a new row
  EXPECT_EQ(field(1).text(), "| a | b |\n|:-|-|\n| c | d |\n|  |  |");
  key("escape");
  EXPECT_EQ(field(1).text(), "| a | b |\n| :--- | --- |\n| c | d |\n|  |  |") << "left tables are normalised";
}

// A click on a drawn table's cell opens its source with the caret in that cell, so what is typed
// next lands in the cell and is still there once the table is left and tidied.
TEST_F(EditorScreen, AClickOnATablesCellTypesIntoThatCell) {
  struct Case {
    std::string row_text, column_text;  // the clicked cell is in the row of the one and the column of the other
    std::string left;                   // the table once it is left
  };
  const std::vector<Case> cases = {
      {"d", "d", "| a | b |\n| --- | --- |\n| c | dX |\n| e |  |"},
      {"a", "a", "| aX | b |\n| --- | --- |\n| c | d |\n| e |  |"},
      {"e", "d", "| a | b |\n| --- | --- |\n| c | d |\n| e | X |"},  // an empty cell
  };
  for (const auto& k : cases) {
    open("Intro\n\n| a | b |\n|-|-|\n| c | d |\n| e |  |");
    ASSERT_EQ(ed().blocks()[1].kind.tag, Tag::Table);
    const auto row = window->find_text(k.row_text);
    const auto column = window->find_text(k.column_text);
    ASSERT_TRUE(row && column) << k.row_text;
    window->click(ui::Point{column->bounds.center().x, row->bounds.center().y});
    ASSERT_TRUE(h.run_until([&] {
      window->draw();
      return field(1).focus_handle().is_focused(window->window());
    })) << k.row_text;
    type("X");
    key("escape");
    EXPECT_EQ(field(1).text(), k.left) << k.row_text << " / " << k.column_text;
  }
  // Typed past the last bar (the caret at the source's end), the text is a cell of a new column.
  open("Intro\n\n| a | b |\n|-|-|\n| c | d |");
  focus(1);
  type("Z");
  key("escape");
  EXPECT_EQ(field(1).text(), "| a | b |  |\n| --- | --- | --- |\n| c | d | Z |");
}

// A new table's empty body rows are drawn a line tall each, so that the user sees them and can
// click into them.
TEST_F(EditorScreen, ANewTablesEmptyRowsAreDrawnALineTall) {
  open("Intro\n\n" + std::string(views::block_editor::kTableTemplate));
  ASSERT_EQ(ed().blocks()[1].kind.tag, Tag::Table);
  const auto table = window->bounds("table-" + std::to_string(ed().blocks()[1].field.id().value));
  const auto head = window->find_text("Column 1");
  ASSERT_TRUE(table && head);
  EXPECT_GE(table->size.height, 3 * head->bounds.size.height) << table->size.height;
}

// A table's wiki links read as the document page reads them: the section left out of the text and
// the address, a blank label giving way to the name.
TEST_F(EditorScreen, TableWikiLinksDropTheSectionAndABlankLabel) {
  open("Intro\n\n| a | b |\n|-|-|\n| [[Plan#Goals]] | [[Plan| ]] |");
  ASSERT_EQ(ed().blocks()[1].kind.tag, Tag::Table);
  EXPECT_FALSE(window->find_text("Plan#Goals").has_value());
  const auto links = window->find_all_text("Plan");
  ASSERT_EQ(links.size(), 2u) << "both links show the name";
  window->click(links.front().bounds.center());
  h.run_until_idle();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().target, "wiki:Plan");
}

TEST_F(EditorScreen, AttachmentsAndLoadedDocuments) {
  open("");
  records::DocumentAttachment a;
  a.id = "att1";
  a.name = "Plan.pdf";
  a.size = 2048;
  a.embed = "![Plan.pdf](attachment:att1)";
  act([&](BlockEditor& e, ui::Window& w, auto& cx) { e.append_attachment_block(a, w, cx); });
  ASSERT_EQ(ed().blocks().size(), 1u) << "an empty document gives way to the attachment";
  EXPECT_EQ(changes(), 1u);
  EXPECT_TRUE(window->find_text("Plan.pdf\u2026").has_value()) << "attachments not loaded yet";
  act([&](BlockEditor& e, ui::Window&, auto& cx) {
    e.set_attachments({}, cx);
  });
  EXPECT_TRUE(window->find_text("Plan.pdf \u00b7 not found in this document").has_value());
  EXPECT_EQ(markdown(), "![Plan.pdf](attachment:att1)\n");
  act([](BlockEditor& e, ui::Window& w, auto& cx) { e.set_markdown("Two\n\n\n\nparagraphs", w, cx); });
  EXPECT_EQ(field(0).placeholder(), "");
  EXPECT_EQ(field(1).placeholder(), "");
  EXPECT_EQ(changes(), 1u) << "set_markdown emits nothing";
  h.save_both_themes(*window, std::string(VASDEL_BINARY_DIR) + "/views-editor-attachment");
}

// A click on an attachment's card focuses the block of that card, also when another block shows
// the same attachment.
TEST_F(EditorScreen, AnAttachmentsCardFocusesItsOwnBlock) {
  open("![Plan.pdf](attachment:att1)\n\n![Call.mp3](attachment:att2)\n\nAfter\n\n![Plan.pdf](attachment:att1)");
  ASSERT_EQ(ed().blocks().size(), 4u);
  const auto focused_index = [&]() -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < ed().blocks().size(); ++i)
      if (ed().focused_field() == ed().blocks()[i].field.id()) return i;
    return std::nullopt;
  };
  for (const std::size_t card_of : {std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
    act([](BlockEditor& e, ui::Window&, auto& cx) { e.focus_block(2, cx); });
    h.run_until_idle();
    window->draw();
    // The attachment cards are numbered by their block's index.
    const auto card = window->bounds("attachment-" + std::to_string(card_of));
    ASSERT_TRUE(card.has_value()) << card_of;
    window->click(ui::Point{card->center().x, card->top() + 3});
    h.run_until_idle();
    EXPECT_EQ(focused_index(), card_of);
  }
}

TEST_F(EditorScreen, AFoundAttachmentsButtonsHandItToTheOwnerWithoutFocusingTheBlock) {
  open("![Plan.pdf](attachment:att1)\n\n![Call.mp3](attachment:att2)");
  std::vector<records::DocumentAttachment> table;
  for (const auto& [id, name, kind] : {std::tuple{"att1", "Plan.pdf", "file"}, std::tuple{"att2", "Call.mp3", "audio"}}) {
    records::DocumentAttachment a;
    a.id = id;
    a.name = name;
    a.kind = kind;
    a.size = 2048;
    table.push_back(a);
  }
  act([&](BlockEditor& e, ui::Window&, auto& cx) { e.set_attachments(table, cx); });
  ASSERT_EQ(ed().blocks().size(), 2u);
  struct Case {
    std::string button;
    std::string label;
    std::string attachment;
    bool open;
  };
  const std::vector<Case> cases = {
      {"attachment-open-0", "Open", "att1", true},
      {"attachment-download-0", "Download", "att1", false},
      {"attachment-play-1", "Play in the system's player", "att2", true},
      {"attachment-download-1", "Download", "att2", false},
  };
  EXPECT_FALSE(window->find("attachment-play-0").has_value()) << "a document is not played";
  EXPECT_FALSE(window->find("attachment-open-1").has_value()) << "audio is played, not opened";
  EXPECT_TRUE(window->find_text("Call.mp3 \u00b7 " + views::ui::format_byte_size(2048)).has_value())
      << "audio and video carry a caption with the size";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    const auto box = window->bounds(c.button);
    ASSERT_TRUE(box.has_value());
    // A round icon button: its action is named by its tooltip, not by a label beside the icon.
    EXPECT_EQ(box->size.height, 28);
    EXPECT_EQ(box->size.width, 28);
    for (const auto& found : window->find_all_text(c.label)) EXPECT_FALSE(box->contains(found.bounds.center()));
    window->mouse_move(box->center());
    EXPECT_TRUE(h.run_until([&] {
      window->draw();
      return window->find_text(c.label).has_value();
    })) << "its tooltip names the action";
    sent.clear();
    ASSERT_TRUE(window->click(c.button));
    h.run_until_idle();
    window->draw();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, BlockEditorEvent::Kind::OpenAttachment);
    EXPECT_EQ(sent[0].target, c.attachment);
    EXPECT_EQ(sent[0].open, c.open);
    EXPECT_FALSE(ed().focused_field().has_value()) << "the button keeps the card as it is";
  }
  h.save_both_themes(*window, std::string(VASDEL_BINARY_DIR) + "/views-editor-attachment-buttons");
  // Elsewhere on the card, a click opens the raw line.
  const auto card = window->bounds("attachment-0");
  ASSERT_TRUE(card.has_value());
  window->click(ui::Point{card->center().x, card->top() + 3});
  h.run_until_idle();
  window->draw();
  EXPECT_EQ(ed().focused_field(), ed().blocks()[0].field.id());
}

}  // namespace

namespace {

TEST_F(EditorScreen, DrawsEveryKindOfBlock) {
  open("# Plan\n\nSome **bold**, *italic*, `code` and [[Roadmap|a link]].\n\n- one\n  - two\n- [x] done\n- [ ] open\n\n"
       "1. first\n2. second\n\n> A quote\n\n```rust\nfn main() {}\n```\n\n---\n\n| Name | Size |\n| --- | --- |\n"
       "| a.txt | 2 |\n\n![Shot](attachment:att9)\n",
       {520, 760});
  const auto& blocks = ed().blocks();
  ASSERT_EQ(blocks.size(), 13u);
  EXPECT_TRUE(window->find_text("\u2022").has_value());
  EXPECT_TRUE(window->find_text("\u25e6").has_value()) << "an odd indent's bullet";
  EXPECT_TRUE(window->find_text("2.").has_value()) << "numbered items show their ordinals";
  EXPECT_TRUE(window->find("task-4").has_value());
  EXPECT_TRUE(window->find("table-" + std::to_string(blocks[11].field.id().value)).has_value());
  EXPECT_TRUE(window->find_text("Shot\u2026").has_value());
  // The check box sits beside its text, the code box holds its text inside its padding.
  const auto box = window->bounds("task-4");
  const auto row = window->bounds("block-" + std::to_string(blocks[4].field.id().value));
  ASSERT_TRUE(box && row);
  EXPECT_LT(box->origin.x, row->origin.x + 40);
  EXPECT_GE(box->origin.y, row->origin.y);
  EXPECT_EQ(views::block_editor::list_ordinals(blocks)[7], 2u);
  EXPECT_EQ(markdown(),
            "# Plan\n\nSome **bold**, *italic*, `code` and [[Roadmap|a link]].\n\n- one\n  - two\n- [x] done\n- [ ] open\n\n"
            "1. first\n2. second\n\n> A quote\n\n```rust\nfn main() {}\n```\n\n---\n\n| Name | Size |\n| --- | --- |\n"
            "| a.txt | 2 |\n\n![Shot](attachment:att9)\n")
      << "a document read and written changes nothing";
  h.save_both_themes(*window, std::string(VASDEL_BINARY_DIR) + "/views-editor-kinds");
  window->resize({300, 760});
  window->draw();
  (void)window->save_png(std::string(VASDEL_BINARY_DIR) + "/views-editor-kinds-narrow.png");
}

// A change of the interface zoom reaches the text of every block, the heading's and the list
// item's as the marks beside them, and back.
TEST_F(EditorScreen, TheBlocksTextFollowsTheZoom) {
  open("# Roadmap\n\n1. Offline mode for the mobile app\n\n- [ ] Ship it\n");
  const auto sizes = [&] {
    std::vector<float> out;
    for (const auto& b : ed().blocks()) out.push_back(h.app().read(b.field).style().font_size);
    return out;
  };
  const auto at_100 = sizes();
  ASSERT_EQ(at_100.size(), 3u);
  theme::set_ui_zoom_percent(h.app(), 150);
  window->window().refresh();
  const auto scaled = [&] {
    window->draw();
    const auto now = sizes();
    for (std::size_t i = 0; i < now.size(); ++i)
      if (std::abs(now[i] - at_100[i] * 1.5f) > 0.01f) return false;
    return true;
  };
  EXPECT_TRUE(h.run_until(scaled));
  theme::set_ui_zoom_percent(h.app(), 100);
  window->window().refresh();
  EXPECT_TRUE(h.run_until([&] {
    window->draw();
    return sizes() == at_100;
  }));
}

}  // namespace

namespace {

TEST(SlashDates, WholeCalendarDaysFromTheLocalDate) {
  using state::slash_menu::date_text_from;
  EXPECT_EQ(date_text_from(2026, 12, 31, 0), "2026-12-31");
  EXPECT_EQ(date_text_from(2026, 12, 31, 1), "2027-01-01");
  EXPECT_EQ(date_text_from(2028, 2, 28, 1), "2028-02-29");
  EXPECT_EQ(date_text_from(2027, 2, 28, 1), "2027-03-01");
  EXPECT_EQ(date_text_from(2026, 3, 5, 0), "2026-03-05");
  EXPECT_EQ(state::slash_menu::date_text(0).size(), 10u);
}

TEST_F(EditorScreen, TodayReplacesTheSlashAndQuery) {
  open("");
  focus(0);
  type("Due /to");
  key("enter");
  EXPECT_EQ(field(0).text(), "Due " + state::slash_menu::date_text(0));
}

}  // namespace

namespace {

// A scrolling page around the editor, as the editor page holds it.
struct ScrollPage {
  explicit ScrollPage(ui::Context<ScrollPage>& cx)
      : editor(cx.new_view<BlockEditor>([](auto& ecx) { return BlockEditor(ecx); })) {}
  ui::View<BlockEditor> editor;
  ui::AnyElement render(ui::Window&, ui::Context<ScrollPage>&) {
    return ui::AnyElement(ui::div().id("page").size_full().flex_col().overflow_y_scroll().child(ui::cached(editor)));
  }
  static constexpr std::string_view kTypeName = "ScrollPage";
};

TEST(LongDocuments, OnlyTheBlocksNearSightAreBuiltAndScrollingBuildsMore) {
  views_test::ViewHarness h;
  views::app::bind_app_keys(h.app());
  std::string md;
  for (int i = 0; i < 2000; ++i) md += "Paragraph " + std::to_string(i) + "\n\n";
  auto [window, page] = h.open<ScrollPage>([](auto& cx) { return ScrollPage(cx); }, {600, 400});
  const auto editor = h.app().read(page).editor;
  h.app().update_in(editor, &window.window(), [&](BlockEditor& e, auto& cx) { e.set_markdown(md, window.window(), cx); });
  window.draw();
  h.run_until_idle();
  window.draw();
  auto shown = [&](int i) {
    return window.find("block-" + std::to_string(h.app().read(editor).blocks()[static_cast<std::size_t>(i)].field.id().value))
        .has_value();
  };
  EXPECT_TRUE(shown(0));
  EXPECT_FALSE(shown(1500)) << "far blocks are not built";
  const auto tail = window.bounds("block-editor-tail");
  ASSERT_TRUE(tail.has_value());
  EXPECT_GT(tail->origin.y, 2000 * 28) << "the blocks not built keep their room";
  for (int i = 0; i < 30; ++i) {
    window.scroll_pixels({300, 200}, {0, -1000});
    h.run_until_idle();
    window.draw();
  }
  ASSERT_TRUE(h.run_until([&] {
    window.draw();
    for (int i = 400; i < 2000; ++i)
      if (shown(i)) return true;
    return false;
  })) << "scrolling builds the blocks coming into sight";
  // The rows in sight are built one under the other, each where its block belongs.
  std::optional<ui::Bounds> row;
  float last_bottom = -1e9f;
  std::size_t in_sight = 0;
  for (int i = 0; i < 2000; ++i) {
    const auto& blocks = h.app().read(editor).blocks();
    const auto b = window.bounds("block-" + std::to_string(blocks[static_cast<std::size_t>(i)].field.id().value));
    if (!b || b->bottom() < 0 || b->top() > 400) continue;
    EXPECT_GT(b->top(), last_bottom) << i;
    if (in_sight > 0) {
      EXPECT_LT(b->top() - last_bottom, 40) << "no gap in sight before block " << i;
    }
    last_bottom = b->bottom();
    ++in_sight;
    if (!row && b->top() > 100) row = b;
  }
  EXPECT_GE(in_sight, 10u);
  ASSERT_TRUE(row.has_value());
  window.click(ui::Point{row->left() + 20, row->top() + row->size.height / 2});
  h.run_until_idle();
  window.draw();
  ASSERT_TRUE(h.app().read(editor).focused_field().has_value()) << "a click focuses the block under it";
  window.type("!");
  h.run_until_idle();
  EXPECT_NE(h.app().read(editor).export_markdown(h.app()).find("!"), std::string::npos);
}

// A long document of every kind of block, `n` pieces of markdown, the marks written several ways.
std::string mixed_document(int n) {
  std::string md;
  for (int i = 0; i < n; ++i) {
    const std::string k = std::to_string(i);
    const std::string blocks[] = {
        "## Heading *" + k + "*",
        "Some __bold__ and _italic_, [a link](https://example.com/" + k + ") and [[Notes|the notes]]",
        "- item ~~" + k + "~~\n  - nested `code`",
        "```sh\necho *" + k + "* [x](y)\n```",
        "> quoted **" + k + "**\n> more",
        "| a | b |\n| --- | --- |\n| " + k + " | *x* |",
        "1. first " + k + "\n2. second",
        "- [x] done " + k,
        "---",
    };
    md += blocks[i % 9] + "\n\n";
  }
  return md;
}

// The blocks of a long document far from sight get their fields only when drawn or edited. Until
// then they save what their fields would write (marks written another way come out as the
// fields write them), a save taken before an edit keeps writing what it took, and typing, its
// undo and a join in blocks never drawn change those blocks and no other.
TEST(LongDocuments, BlocksNeverDrawnSaveAsTheirFieldsWouldThroughEditsJoinsAndUndo) {
  views_test::ViewHarness h;
  views::app::bind_app_keys(h.app());
  const std::string md = mixed_document(3000);
  auto [window, page] = h.open<ScrollPage>([](auto& cx) { return ScrollPage(cx); }, {600, 400});
  const auto editor = h.app().read(page).editor;
  auto update = [&](auto f) {
    h.app().update_in(editor, &window.window(), [&](BlockEditor& e, auto& cx) { f(e, cx); });
    h.run_until_idle();
    window.draw();
  };
  auto load = [&] { update([&](BlockEditor& e, auto& cx) { e.set_markdown(md, window.window(), cx); }); };
  const auto& ed = [&]() -> const BlockEditor& { return h.app().read(editor); };
  auto exported = [&] {
    std::vector<state::blocks::Block> out;
    ed().collect_export_blocks(h.app(), out);
    return out;
  };
  auto focus = [&](std::size_t i) {
    update([&](BlockEditor& e, auto& cx) { e.focus_block(i, cx); });
    ASSERT_TRUE(h.run_until([&] {
      window.draw();
      return h.app().read(ed().blocks()[i].field).focus_handle().is_focused(window.window());
    }));
  };
  auto key = [&](const std::string& k) {
    ASSERT_TRUE(window.key(k)) << k;
    h.run_until_idle();
    window.draw();
  };

  // Every block given its field: what the document saves then is what it saved before.
  load();
  // Far down: a paragraph to type into, and a later one that follows a heading, to join to it.
  const auto loaded = exported();
  std::size_t typed_into = 0, joined = 0;
  for (std::size_t i = loaded.size() * 9 / 10; i < loaded.size() && !joined; ++i) {
    if (loaded[i].kind.tag != Tag::Paragraph) continue;
    if (!typed_into) typed_into = i;
    else if (loaded[i - 1].kind.tag == Tag::Heading) joined = i;
  }
  ASSERT_GT(joined, 0u);
  ASSERT_FALSE(ed().blocks()[typed_into].field) << "a block far from sight has no field yet";
  const std::string never_drawn = ed().export_markdown(h.app());
  views::block_editor::ExportSnapshot taken;
  update([&](BlockEditor& e, auto&) { taken = e.snapshot_export_blocks(); });
  update([&](BlockEditor& e, auto& cx) {
    for (std::size_t i = 0; i < e.blocks().size(); ++i) e.focus_block(i, cx);
    for (const auto& b : e.blocks()) ASSERT_TRUE(b.field);
    EXPECT_EQ(e.export_markdown(h.app()), never_drawn);
  });
  // The next frame let the fields far from sight go: the same again.
  EXPECT_FALSE(ed().blocks()[typed_into].field);
  EXPECT_EQ(ed().export_markdown(h.app()), never_drawn);
  EXPECT_EQ(BlockEditor::write_export_snapshot(taken), never_drawn);
  EXPECT_NE(never_drawn.find("**bold** and *italic*"), std::string::npos) << "marks come out as the fields write them";

  // Typed into a block never drawn, then undone; a save taken before the edit, and a document
  // loaded over it, leave what that save writes as it was.
  load();
  const auto before = exported();
  update([&](BlockEditor& e, auto&) { taken = e.snapshot_export_blocks(); });
  const std::string saved = BlockEditor::write_export_snapshot(taken);
  ASSERT_FALSE(ed().blocks()[typed_into].field);
  focus(typed_into);
  window.type("Z");
  h.run_until_idle();
  window.draw();
  auto after = exported();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (i == typed_into) {
      EXPECT_EQ(after[i].text, before[i].text + "Z");
    } else {
      EXPECT_EQ(after[i], before[i]) << i;
    }
  }
  EXPECT_EQ(BlockEditor::write_export_snapshot(taken), saved);
  key("ctrl-z");
  EXPECT_EQ(exported(), before) << "the typing is undone";

  // Backspace at the start of a paragraph never drawn joins it to the heading above, never drawn
  // either.
  ASSERT_FALSE(ed().blocks()[joined - 1].field);
  focus(joined);
  key("home");
  key("backspace");
  after = exported();
  ASSERT_EQ(after.size(), before.size() - 1);
  EXPECT_EQ(after[joined - 1].text, before[joined - 1].text + before[joined].text);
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (i != joined - 1) {
      EXPECT_EQ(after[i], before[i < joined ? i : i + 1]) << i;
    }
  }
  key("ctrl-z");
  EXPECT_EQ(exported(), after) << "the join itself stays, every word once";

  update([&](BlockEditor& e, auto& cx) { e.set_markdown("# Other", window.window(), cx); });
  EXPECT_EQ(BlockEditor::write_export_snapshot(taken), saved);
}

// Scrolled far away, blocks let go of their fields unless a field holds more than its text (the
// caret and a composition at it, a selection, steps to undo). Nothing typed is lost or changed:
// the document saves what it saved before the scroll, far away and back again, each block comes
// back showing what it showed, and the caret, the selection, the composition and the undo steps
// are where they were.
TEST(LongDocuments, FieldsFarFromSightGoWithoutLosingWhatWasTyped) {
  views_test::ViewHarness h;
  views::app::bind_app_keys(h.app());
  auto [window, page] = h.open<ScrollPage>([](auto& cx) { return ScrollPage(cx); }, {600, 400});
  ui::Window& w = window.window();
  const auto editor = h.app().read(page).editor;
  const auto& ed = [&]() -> const BlockEditor& { return h.app().read(editor); };
  auto settle = [&] {
    h.run_until_idle();
    window.draw();
  };
  auto update = [&](auto f) {
    h.app().update_in(editor, &w, [&](BlockEditor& e, auto& cx) { f(e, cx); });
    settle();
  };
  // Blocks are named by their ids, which edits above them leave as they are.
  auto index = [&](std::uint64_t id) {
    const auto& blocks = ed().blocks();
    for (std::size_t i = 0; i < blocks.size(); ++i)
      if (blocks[i].id == id) return i;
    ADD_FAILURE() << "no block " << id;
    return std::size_t{0};
  };
  auto field = [&](std::uint64_t id) { return ed().blocks()[index(id)].field; };
  auto in_field = [&](std::uint64_t id, auto f) {
    h.app().update_in(field(id), &w, [&](RichField& r, auto& cx) { f(r, cx); });
    settle();
  };
  auto key = [&](const std::string& k) {
    ASSERT_TRUE(window.key(k)) << k;
    settle();
  };
  auto caret_at = [&](std::uint64_t id, std::size_t at) {
    update([&](BlockEditor& e, auto& cx) { e.focus_block(index(id), cx); });
    ASSERT_TRUE(h.run_until([&] {
      window.draw();
      return field(id) && h.app().read(field(id)).focus_handle().is_focused(w);
    }));
    in_field(id, [&](RichField& r, auto& cx) { r.focus_at(at, w, cx); });
  };
  update([&](BlockEditor& e, auto& cx) { e.set_markdown(mixed_document(3000), w, cx); });
  ASSERT_TRUE(h.run_until([&] { return !ed().loading(); }));
  settle();
  auto nth = [&](Tag tag, int n) {
    for (const auto& b : ed().blocks())
      if (b.kind.tag == tag && n-- == 0) return b.id;
    ADD_FAILURE() << "no such block";
    return std::uint64_t{0};
  };
  const std::uint64_t para = nth(Tag::Paragraph, 0), bullet = nth(Tag::Bullet, 0), code = nth(Tag::Code, 0),
                      table = nth(Tag::Table, 0), check = nth(Tag::Check, 0), heading = nth(Tag::Heading, 1),
                      selected = nth(Tag::Paragraph, 1), quote = nth(Tag::Quote, 0);
  auto next_id = [&](std::uint64_t id) { return ed().blocks()[index(id) + 1].id; };

  // The edits, each as the keys make it: a bold word typed into a marked paragraph and Enter
  // after it (the paragraph's end goes on as a block of its own), Enter inside a list item,
  // a line typed into a code block, a cell typed into a table, a box ticked off, a heading
  // made a paragraph, a selection left in a paragraph, and a composition under way in a quote.
  const state::rich::RichText para_loaded = h.app().read(field(para)).content();
  const std::size_t split_at = para_loaded.text.size() / 2;
  caret_at(para, split_at);
  for (const char c : std::string_view("**B**")) {
    window.type(std::string(1, c));
    settle();
  }
  key("enter");
  const std::uint64_t para_tail = next_id(para);
  caret_at(bullet, 4);
  key("enter");
  const std::uint64_t bullet_tail = next_id(bullet);
  caret_at(code, h.app().read(field(code)).text().size());
  key("enter");
  window.type("x = 1");
  settle();
  caret_at(table, 4);
  window.type("T");
  settle();
  update([&](BlockEditor& e, auto& cx) { e.on_check_click(index(check), cx); });
  caret_at(heading, 0);
  key("backspace");
  caret_at(selected, h.app().read(field(selected)).text().size());
  for (int i = 0; i < 3; ++i) key("shift-left");
  caret_at(quote, 3);
  in_field(quote, [&](RichField& r, auto& cx) { r.replace_and_mark_text_in_range(std::nullopt, "co", std::nullopt, w, cx); });

  const std::string saved = ed().export_markdown(h.app());
  EXPECT_NE(saved.find(",**B**\n"), std::string::npos);
  EXPECT_NE(saved.find("- [ ] done 7"), std::string::npos);
  EXPECT_NE(saved.find("quocoted"), std::string::npos);
  const std::uint64_t edited[] = {para, para_tail, bullet, bullet_tail, code, table, check, heading, selected, quote};
  std::unordered_map<std::uint64_t, std::pair<state::rich::RichText, state::blocks::BlockKind>> shown;
  for (const std::uint64_t id : edited) shown[id] = {h.app().read(field(id)).content(), ed().blocks()[index(id)].kind};
  const RichField& sel = h.app().read(field(selected));
  const std::pair selection{sel.selection_start(), sel.selection_end()};
  ASSERT_LT(selection.first, selection.second);
  const RichField& composing = h.app().read(field(quote));
  const std::pair composition{composing.caret(), composing.marked_range()};
  ASSERT_TRUE(composition.second.has_value());
  auto saves_as_before = [&](const char* where) {
    EXPECT_EQ(ed().export_markdown(h.app()), saved) << where;
    views::block_editor::ExportSnapshot taken;
    update([&](BlockEditor& e, auto&) { taken = e.snapshot_export_blocks(); });
    EXPECT_EQ(BlockEditor::write_export_snapshot(taken), saved) << where;
  };

  // To the end: the fields that held only their text went, those that held more stayed, and no
  // other block of the document's first half has one but the first.
  for (int i = 0; i < 400 && !(window.bounds("block-editor-tail") && window.bounds("block-editor-tail")->top() < 400); ++i) {
    window.scroll_pixels({300, 200}, {0, -3000});
    settle();
  }
  ASSERT_LT(window.bounds("block-editor-tail")->top(), 400);
  saves_as_before("scrolled to the end");
  const std::set<std::uint64_t> held = {para, code, table, selected, quote};
  for (const std::uint64_t id : edited) EXPECT_EQ(static_cast<bool>(field(id)), held.contains(id)) << id;
  const auto& blocks = ed().blocks();
  for (std::size_t i = 1; i < blocks.size() / 2; ++i)
    if (!held.contains(blocks[i].id)) {
      ASSERT_FALSE(blocks[i].field) << i;
    }

  // Back at the top: every block edited shows what it showed.
  const ui::EntityId first = ed().blocks()[0].field.id();
  for (int i = 0; i < 400 && !(window.bounds("block-" + std::to_string(first.value)) &&
                               window.bounds("block-" + std::to_string(first.value))->top() >= 0);
       ++i) {
    window.scroll_pixels({300, 200}, {0, 3000});
    settle();
  }
  saves_as_before("scrolled back");
  for (const std::uint64_t id : edited) {
    ASSERT_TRUE(field(id)) << id;
    EXPECT_EQ(h.app().read(field(id)).content(), shown[id].first) << id;
    EXPECT_EQ(ed().blocks()[index(id)].kind, shown[id].second) << id;
  }
  EXPECT_EQ((std::pair{h.app().read(field(selected)).selection_start(), h.app().read(field(selected)).selection_end()}),
            selection);
  EXPECT_TRUE(h.app().read(field(quote)).focus_handle().is_focused(w));
  EXPECT_EQ((std::pair{h.app().read(field(quote)).caret(), h.app().read(field(quote)).marked_range()}), composition);

  // And they go on as they would have: the composition is committed where it stood, an undo in
  // the paragraph takes the bold word back out, and typing in the paragraph's end goes before it.
  in_field(quote, [&](RichField& r, auto& cx) { r.replace_text_in_range(std::nullopt, "!", w, cx); });
  EXPECT_EQ(h.app().read(field(quote)).text().substr(0, 8), "quo!ted ");
  caret_at(para, split_at + 1);
  key("ctrl-z");
  EXPECT_EQ(h.app().read(field(para)).content(), state::rich::split_at(para_loaded, split_at).first);
  caret_at(para_tail, 0);
  window.type("Y");
  settle();
  EXPECT_EQ(h.app().read(field(para_tail)).text(), "Y" + shown[para_tail].first.text);
}

// A long document shows its start at once and reads the rest on another thread. Meanwhile its
// markdown is the whole document's, a save takes every block, and a block put at the end goes
// after the rest.
TEST(LongDocuments, WhileTheRestIsReadTheDocumentIsWholeToSavesAndEdits) {
  views_test::ViewHarness h;
  views::app::bind_app_keys(h.app());
  std::string md;
  for (int i = 0; i < 4000; ++i) md += (i % 2 ? "Paragraph __" : "- item *") + std::to_string(i) + (i % 2 ? "__\n\n" : "*\n\n");
  auto [window, page] = h.open<ScrollPage>([](auto& cx) { return ScrollPage(cx); }, {600, 400});
  const auto editor = h.app().read(page).editor;
  struct Seen {
    bool loading = false;
    std::size_t blocks = 0;
    std::string markdown, saved;
  };
  // Loaded and, in the same turn (before the rest can come), read or edited.
  auto load_then = [&](auto then) {
    Seen seen;
    h.app().update_in(editor, &window.window(), [&](BlockEditor& e, auto& cx) {
      e.set_markdown(md, window.window(), cx);
      seen.loading = e.loading();
      seen.blocks = e.blocks().size();
      then(e, cx, seen);
    });
    h.run_until_idle();
    window.draw();
    return seen;
  };
  const Seen read = load_then([&](BlockEditor& e, auto&, Seen& seen) {
    seen.markdown = e.export_markdown(h.app());
    seen.saved = BlockEditor::write_export_snapshot(e.snapshot_export_blocks());
    EXPECT_FALSE(e.loading()) << "the save read the rest";
  });
  EXPECT_TRUE(read.loading);
  EXPECT_LT(read.blocks, 4000u) << "the start alone before the first frame";
  const std::string whole = h.app().read(editor).export_markdown(h.app());
  EXPECT_EQ(read.markdown, whole);
  EXPECT_EQ(read.saved, whole);
  EXPECT_NE(whole.find("Paragraph **3999**"), std::string::npos);

  const Seen later = load_then([](BlockEditor&, auto&, Seen&) {});
  EXPECT_TRUE(later.loading);
  EXPECT_FALSE(h.app().read(editor).loading());
  EXPECT_EQ(h.app().read(editor).blocks().size(), 4000u);
  EXPECT_EQ(h.app().read(editor).export_markdown(h.app()), whole);

  // A click below the blocks shown adds the block after the whole document.
  load_then([&](BlockEditor& e, auto& cx, Seen&) { e.on_tail_click(window.window(), cx); });
  const auto& blocks = h.app().read(editor).blocks();
  ASSERT_EQ(blocks.size(), 4001u);
  EXPECT_EQ(h.app().read(editor).block_markup(3999, h.app()), "Paragraph **3999**");
  EXPECT_EQ(h.app().read(editor).block_markup(4000, h.app()), "");
  EXPECT_EQ(h.app().read(editor).focused_field(), blocks.back().field.id());
}

// A paragraph of 100 KB nobody is typing in is laid out only as far as can be seen, its height
// past that estimated; what shows of it, where a click lands in it, and where Up from below puts
// the caret are as with the whole text laid out.
TEST(LongDocuments, ALongParagraphIsLaidOutAsFarAsItIsSeenAndActsAsAWhole) {
  views_test::ViewHarness h;
  views::app::bind_app_keys(h.app());
  std::string paragraph;
  for (int i = 0; paragraph.size() < 100000; ++i)
    paragraph += "The request " + std::to_string(i) + " is retried with backoff before the user sees an error. ";
  paragraph.pop_back();
  auto [window, page] = h.open<ScrollPage>([](auto& cx) { return ScrollPage(cx); }, {600, 400});
  const auto editor = h.app().read(page).editor;
  h.app().update_in(editor, &window.window(), [&](BlockEditor& e, auto& cx) {
    e.set_markdown("# Notes\n\n" + paragraph + "\n\nBelow\n", window.window(), cx);
  });
  auto settle = [&] {
    for (int i = 0; i < 3; ++i) {
      window.draw();
      h.run_until_idle();
    }
    window.draw();
  };
  settle();
  const auto& blocks = h.app().read(editor).blocks();
  ASSERT_EQ(blocks.size(), 3u);
  const auto long_field = blocks[1].field;
  const std::string row = "block-" + std::to_string(long_field.id().value);
  const float estimated = window.bounds(row)->size.height;
  // Eight screens down, into the paragraph, and a click into a row in sight.
  for (int i = 0; i < 8; ++i) {
    window.scroll_pixels({300, 200}, {0, -400});
    settle();
  }
  const ui::Point inside{200, 210};
  window.click(inside);
  settle();
  ASSERT_EQ(h.app().read(editor).focused_field(), long_field.id());
  const std::size_t clicked = h.app().read(long_field).caret();
  EXPECT_GT(clicked, 8000u) << "the click lands in the rows scrolled to";
  // Focused, the whole text is laid out: the same rows stand where they stood.
  window.click(inside);
  settle();
  EXPECT_EQ(h.app().read(long_field).caret(), clicked);
  const float whole = window.bounds(row)->size.height;
  EXPECT_GT(whole, 40 * 400.0f) << "the paragraph is many screens tall";
  EXPECT_NEAR(estimated, whole, whole * 0.05f) << "the estimate keeps about the paragraph's room";
  // Up from the start of the block below (out of sight, it has its field once focused), with the
  // paragraph out of hand again, reaches the paragraph's last row.
  h.app().update_in(editor, &window.window(), [&](BlockEditor& e, auto& cx) { e.focus_block(2, cx); });
  settle();
  window.key("home");
  settle();
  window.key("up");
  settle();
  ASSERT_EQ(h.app().read(editor).focused_field(), long_field.id());
  EXPECT_GT(h.app().read(long_field).caret(), paragraph.size() - 120) << "the caret is on the paragraph's last row";
}

}  // namespace

namespace {

records::Mentionable mentionable(std::string kind, std::string id, std::optional<std::string> identifier,
                                 std::string title, std::string workspace) {
  records::Mentionable m;
  m.kind = std::move(kind);
  m.id = std::move(id);
  m.identifier = std::move(identifier);
  m.title = std::move(title);
  m.workspace_id = workspace;
  m.workspace_name = workspace == "w1" ? "Acme" : "Side";
  return m;
}

TEST_F(EditorScreen, MentionsComeFromTheOwnersSourceAtMostEvery15Seconds) {
  open("");
  auto loads = std::make_shared<int>(0);
  auto answer = std::make_shared<core::Result<std::vector<records::Mentionable>>>(
      std::vector<records::Mentionable>{mentionable("doc", "d9", std::nullopt, "Login notes", "w2"),
                                        mentionable("issue", "i1", "ACM-1", "Login timeout", "w1"),
                                        mentionable("doc", "d1", std::nullopt, "Roadmap", "w1")});
  act([&](BlockEditor& e, ui::Window&, auto&) {
    e.set_mention_source([loads, answer] {
      ++*loads;
      return *answer;
    }, std::string("w1"));
  });
  focus(0);
  type("see @");
  ASSERT_TRUE(ed().slash_menu().has_value());
  EXPECT_EQ(ed().slash_menu()->mode, views::block_editor::SlashMenuMode::Mention);
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return ed().mentionables().size() == 3;
  }));
  type("log");
  auto items = ed().visible_slash_items(h.app());
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].title, "ACM-1  Login timeout") << "the current workspace's records first";
  EXPECT_EQ(items[1].title, "Login notes");
  EXPECT_EQ(items[1].detail, "Side");
  key("enter");
  EXPECT_EQ(markdown(), "see @[ACM-1](issue:i1) \n") << "\"@log\" gives way to \"@\", the link and a blank";
  EXPECT_EQ(field(0).caret(), field(0).text().size());
  type("@");
  EXPECT_EQ(*loads, 1) << "a second menu within 15 s loads nothing";
  key("escape");
  type("x");
  EXPECT_FALSE(ed().slash_menu().has_value());

  // With nothing typed after "@", the mentions used last come first (most recent first), still
  // within the current workspace's records.
  type(" @road");
  key("enter");
  type(" @");
  items = ed().visible_slash_items(h.app());
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].title, "Roadmap");
  EXPECT_EQ(items[1].title, "ACM-1  Login timeout");
  EXPECT_EQ(items[2].title, "Login notes");
}

TEST_F(EditorScreen, EmptyMenusSayWhy) {
  open("");
  act([&](BlockEditor& e, ui::Window&, auto&) {
    e.set_mention_source([] { return core::Result<std::vector<records::Mentionable>>(core::fail("offline")); },
                         std::nullopt);
  });
  focus(0);
  type("@zz");
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return window->find_text("Loading\u2026").has_value();
  })) << "a failed load keeps the menu waiting, with no error";
  key("escape");
  type(" /qqqq");
  EXPECT_TRUE(window->find_text("No matching command").has_value());
  key("enter");
  EXPECT_EQ(ed().blocks().size(), 2u) << "Enter with nothing to choose splits the block";
}


// Every entry of the slash menu, picked from the root list with the keys, makes the block it names
// and saves the markdown that block is written as; a new entry has to be added here.
TEST_F(EditorScreen, EverySlashMenuEntryMakesItsBlockAndSavesItsMarkdown) {
  using K = Tag;
  struct Case {
    std::string id;
    std::vector<std::string> then;  // keys and text after the pick ("key:" prefixes a key)
    std::vector<K> kinds;
    std::string markdown;
    int heading = 0;  // the level a heading must have
  };
  const std::string table = "| Column 1 | Column 2 | Column 3 |\n| --- | --- | --- |\n|  |  |  |\n|  |  |  |";
  const std::vector<Case> cases = {
      {"text", {"Done"}, {K::Paragraph}, "Done\n"},
      {"h1", {"Done"}, {K::Heading}, "# Done\n", 1},
      {"h2", {"Done"}, {K::Heading}, "## Done\n", 2},
      {"h3", {"Done"}, {K::Heading}, "### Done\n", 3},
      {"bullet", {"Done"}, {K::Bullet}, "- Done\n"},
      {"numbered", {"Done"}, {K::Numbered}, "1. Done\n"},
      {"checklist", {"Done"}, {K::Check}, "- [ ] Done\n"},
      {"quote", {"Done"}, {K::Quote}, "> Done\n"},
      {"callout", {"Heads up"}, {K::Quote}, "> **Note:** Heads up\n"},
      {"divider", {"Done"}, {K::Divider, K::Paragraph}, "---\n\nDone\n"},
      {"code", {"rust", "key:enter", "Done"}, {K::Code}, "```rust\nDone\n```\n"},
      {"table", {}, {K::Table}, table + "\n"},
      {"mention-issue", {"key:enter"}, {K::Paragraph}, "@[ACM-1](issue:i1) \n"},
      {"mention-doc", {"key:enter"}, {K::Paragraph}, "@[Roadmap](doc:d1) \n"},
      {"doc-link", {"key:enter"}, {K::Paragraph}, "[[Runbook]] \n"},
      {"mermaid", {"key:enter"}, {K::Code},
       "```mermaid\nflowchart LR\n  A[Start] --> B{Decide}\n  B -->|Yes| C[Do it]\n  B -->|No| D[Skip]\n```\n"},
      {"today", {}, {K::Paragraph}, state::slash_menu::date_text(0) + "\n"},
      {"tomorrow", {}, {K::Paragraph}, state::slash_menu::date_text(1) + "\n"},
  };
  std::set<std::string> covered;
  for (const auto& c : cases) covered.insert(c.id);
  for (const auto& e : state::slash_menu::entries()) {
    // "Write with AI" makes no block: it opens the writing assistant, and is only offered with one.
    if (e.action.kind != state::slash_menu::SlashKind::WriteWithAi) {
      EXPECT_TRUE(covered.contains(e.id)) << e.id << " is not checked";
    }
  }

  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    events.clear();
    sent.clear();
    open("");
    act([&](BlockEditor& e, ui::Window&, auto&) {
      e.set_document_titles({"Runbook"});
      e.set_mention_source(
          [] {
            return core::Result<std::vector<records::Mentionable>>(std::vector<records::Mentionable>{
                mentionable("issue", "i1", "ACM-1", "Login timeout", "w1"), mentionable("doc", "d1", std::nullopt, "Roadmap", "w1")});
          },
          std::string("w1"));
    });
    focus(0);
    type("/");
    ASSERT_TRUE(ed().slash_menu().has_value());
    const auto items = ed().visible_slash_items(h.app());
    const auto at = std::ranges::find_if(items, [&](const auto& i) { return i.entry.id == c.id; });
    ASSERT_NE(at, items.end());
    EXPECT_FALSE(std::ranges::any_of(items, [](const auto& i) { return i.entry.id == "ai"; }))
        << "no writing assistant, no entry for it";
    for (auto k = at - items.begin(); k > 0; --k) key("down");
    key("enter");
    if (c.id == "mention-issue" || c.id == "mention-doc") {
      ASSERT_TRUE(h.run_until([&] {
        window->draw();
        return ed().mentionables().size() == 2;
      }));
    }
    for (const auto& step : c.then) {
      if (step.starts_with("key:")) {
        key(step.substr(4));
        continue;
      }
      ASSERT_TRUE(h.run_until([&] {
        window->draw();
        return field(ed().blocks().size() - 1).focus_handle().is_focused(window->window());
      }));
      type(step);
    }
    EXPECT_FALSE(ed().slash_menu().has_value());
    std::vector<K> kinds;
    for (const auto& b : ed().blocks()) kinds.push_back(b.kind.tag);
    EXPECT_EQ(kinds, c.kinds);
    if (c.heading) {
      EXPECT_EQ(static_cast<int>(ed().blocks()[0].kind.level), c.heading);
    }
    EXPECT_EQ(markdown(), c.markdown);
  }
}

// The blocks used last lead the block menu only: in the document-link menu a title that reads like
// a block's id keeps its place in the list of titles.
TEST_F(EditorScreen, RecentBlocksLeadTheBlockMenuAloneNotTheDocumentTitles) {
  open("");
  act([&](BlockEditor& e, ui::Window&, auto&) { e.set_document_titles({"Alpha", "table"}); });
  state::slash_menu::record_use("table");
  focus(0);
  type("/");
  ASSERT_TRUE(ed().slash_menu().has_value());
  const auto root = ed().visible_slash_items(h.app());
  ASSERT_FALSE(root.empty());
  EXPECT_EQ(root.front().entry.id, "table") << "the block used last leads the block menu";
  const auto at = std::ranges::find_if(root, [](const auto& i) { return i.entry.id == "doc-link"; });
  ASSERT_NE(at, root.end());
  for (auto k = at - root.begin(); k > 0; --k) key("down");
  key("enter");
  ASSERT_TRUE(ed().slash_menu().has_value());
  ASSERT_EQ(ed().slash_menu()->mode, views::block_editor::SlashMenuMode::DocumentLink);
  std::vector<std::string> titles;
  for (const auto& item : ed().visible_slash_items(h.app())) titles.push_back(item.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Alpha", "table"}));
}

// Each row of the code languages and of the diagram templates, picked from its sub-menu by the
// keys, makes the block its row names and saves it so: the rows are listed in the order below,
// each showing its label (and a language its id as the hint).
TEST_F(EditorScreen, EveryLanguageAndDiagramRowMakesItsCodeBlock) {
  struct Row {
    std::string id;
    std::string label;
    std::string text;  // what the block holds once picked
  };
  const std::vector<Row> languages = {
      {"", "Plain text", ""},  {"ts", "TypeScript", ""}, {"tsx", "TSX", ""},   {"js", "JavaScript", ""},
      {"json", "JSON", ""},    {"bash", "Shell", ""},    {"python", "Python", ""}, {"rust", "Rust", ""},
      {"go", "Go", ""},        {"sql", "SQL", ""},       {"html", "HTML", ""}, {"css", "CSS", ""},
      {"yaml", "YAML", ""},    {"toml", "TOML", ""},     {"diff", "Diff", ""}, {"md", "Markdown", ""},
      {"swift", "Swift", ""},  {"kotlin", "Kotlin", ""},
  };
  const std::vector<Row> diagrams = {
      {"mermaid", "Flowchart", "flowchart LR\n  A[Start] --> B{Decide}\n  B -->|Yes| C[Do it]\n  B -->|No| D[Skip]"},
      {"mermaid", "Sequence",
       "sequenceDiagram\n  participant A as Client\n  participant B as Server\n  A->>B: Request\n  B-->>A: Response"},
      {"mermaid", "Gantt",
       "gantt\n  title Plan\n  dateFormat YYYY-MM-DD\n  section Work\n  First task :a1, 2026-01-01, 3d\n"
       "  Second task :after a1, 2d"},
      {"mermaid", "Class", "classDiagram\n  class Animal {\n    +name: string\n    +speak()\n  }\n  Animal <|-- Dog"},
      {"mermaid", "State", "stateDiagram-v2\n  [*] --> Idle\n  Idle --> Running: start\n  Running --> Idle: stop"},
      {"mermaid", "Entity relationship", "erDiagram\n  CUSTOMER ||--o{ ORDER : places\n  ORDER ||--|{ LINE : contains"},
      {"mermaid", "Pie", "pie title Share\n  \"A\" : 40\n  \"B\" : 35\n  \"C\" : 25"},
      {"mermaid", "Mind map", "mindmap\n  root((Topic))\n    Idea\n    Question"},
  };
  struct Menu {
    std::string entry;  // the root entry that opens it
    const std::vector<Row>* rows;
    bool hints;
  };
  for (const Menu& menu : {Menu{"code", &languages, true}, Menu{"mermaid", &diagrams, false}}) {
    const auto& rows = *menu.rows;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      SCOPED_TRACE(menu.entry + " row " + std::to_string(r) + " " + rows[r].label);
      open("");
      focus(0);
      type("/" + menu.entry);
      const auto root = ed().visible_slash_items(h.app());
      ASSERT_FALSE(root.empty());
      ASSERT_EQ(root.front().entry.id, menu.entry);
      key("enter");
      const auto items = ed().visible_slash_items(h.app());
      ASSERT_EQ(items.size(), rows.size());
      for (std::size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(items[k].title, rows[k].label);
        EXPECT_EQ(items[k].hint, menu.hints ? rows[k].id : "");
      }
      for (std::size_t k = 0; k < r; ++k) key("down");
      key("enter");
      EXPECT_FALSE(ed().slash_menu().has_value());
      ASSERT_EQ(ed().blocks().size(), 1u);
      EXPECT_EQ(ed().blocks()[0].kind, state::blocks::BlockKind::code(rows[r].id));
      EXPECT_EQ(field(0).text(), rows[r].text);
      EXPECT_EQ(markdown(), "```" + rows[r].id + "\n" + rows[r].text + "\n```\n");
    }
  }
}

// The menu sits below the line being typed when it fits there, else above it, never over it, and
// always inside the window: its list gives way to the room there is.
TEST_F(EditorScreen, TheSlashMenuSitsBesideItsLineInsideTheWindow) {
  struct Case {
    const char* what;
    ui::Size size;
    std::size_t blocks;  // paragraphs before the one typed in
    bool below;
  };
  const std::vector<Case> cases = {
      {"near the top", {640, 600}, 0, true},
      {"near the bottom", {640, 600}, 14, false},
      {"a short window, more room below", {640, 260}, 0, true},
      {"a short window, more room above", {640, 260}, 5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string doc;
    for (std::size_t i = 0; i < c.blocks; ++i) doc += "Line " + std::to_string(i) + "\n\n";
    doc += "Last";
    open(doc, c.size);
    focus(c.blocks);
    type(" /");
    ASSERT_TRUE(ed().slash_menu().has_value());
    const auto menu = window->find("slash-menu");
    ASSERT_TRUE(menu.has_value());
    const auto caret = field(c.blocks).caret_bounds();
    ASSERT_TRUE(caret.has_value());
    if (c.below) {
      EXPECT_GE(menu->bounds.top(), caret->bottom());
    } else {
      EXPECT_LE(menu->bounds.bottom(), caret->top());
    }
    EXPECT_GE(menu->bounds.top(), 0.0f);
    EXPECT_LE(menu->bounds.bottom(), c.size.height);
  }
}

}  // namespace

namespace {

TEST_F(EditorScreen, DiagramsAreDrawnThroughTheOwnersRendererAfterAPause) {
  open("```mermaid\ngraph TD\n  A-->B\n```\n\n```mermaid\nbad\n```\n\n```mermaid\n \n```");
  auto calls = std::make_shared<std::vector<std::string>>();
  auto calls_lock = std::make_shared<std::mutex>();
  // The renderer comes after the document is shown: the editor draws again by itself for it. Each
  // source has a job of its own, so the two may be drawn at once.
  h.app().update_in(editor, &window->window(), [&](BlockEditor& e, auto& cx) {
    e.set_diagram_renderer([calls, calls_lock](const std::string& source, const json::Value&) -> core::Result<records::RenderedDiagram> {
      const std::lock_guard held(*calls_lock);
      calls->push_back(source);
      if (source == "bad") return core::fail("Parse error on line 1");
      return records::RenderedDiagram{R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="80"><rect width="200" height="80" fill="#4a90d9"/></svg>)", 200, 80};
    }, cx);
  });
  ASSERT_TRUE(h.run_until_drawn(*window, [&] { return window->find_text("Parse error on line 1").has_value(); }))
      << "a failed drawing shows why, with its source";
  const auto& blocks = ed().blocks();
  EXPECT_TRUE(window->find("diagram-" + std::to_string(blocks[0].field.id().value)).has_value());
  EXPECT_TRUE(window->find_text("Empty diagram: type Mermaid here.").has_value());
  ASSERT_TRUE(h.run_until([&] { return !ed().diagrams_on_their_way(); }));
  {
    const std::lock_guard held(*calls_lock);
    std::ranges::sort(*calls);
    EXPECT_EQ(*calls, (std::vector<std::string>{"bad", "graph TD\n  A-->B"})) << "each source once; a blank one not at all";
  }
  EXPECT_TRUE(ed().cached_diagram(blocks[0].field.id(), "graph TD\n  A-->B") != nullptr);
  EXPECT_EQ(markdown(), "```mermaid\ngraph TD\n  A-->B\n```\n\n```mermaid\nbad\n```\n\n```mermaid\n \n```\n");
  h.save_both_themes(*window, std::string(VASDEL_BINARY_DIR) + "/views-editor-diagrams");
}

// A diagram is drawn in the diagram colours of the theme shown; another theme draws it again in
// its own colours, and the picture drawn in the old ones stands until the new one comes.
TEST_F(EditorScreen, ADiagramIsDrawnAgainInTheColoursOfANewTheme) {
  open("```mermaid\ngraph TD\n  A-->B\n```");
  auto backgrounds = std::make_shared<std::vector<std::string>>();
  auto mutex = std::make_shared<std::mutex>();
  act([&](BlockEditor& e, ui::Window&, auto& cx) {
    e.set_diagram_renderer([backgrounds, mutex](const std::string&, const json::Value& palette)
                               -> core::Result<records::RenderedDiagram> {
      std::lock_guard lock(*mutex);
      backgrounds->push_back(palette.find("bg") ? palette.find("bg")->as_string() : "");
      return records::RenderedDiagram{R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="80"/>)", 200, 80};
    }, cx);
  });
  auto drawn = [&](std::size_t n) {
    return h.run_until([&] {
      window->draw();
      std::lock_guard lock(*mutex);
      return backgrounds->size() >= n;
    });
  };
  auto show = [&](records::ThemeMode::Kind kind) {
    theme::ThemeSetting setting;
    setting.mode.kind = kind;
    theme::install_setting(h.app(), setting, kind == records::ThemeMode::Kind::Dark);
    window->window().refresh();
  };
  const auto field = ed().blocks()[0].field.id();
  window->window().refresh();
  ASSERT_TRUE(drawn(1));
  // The picture is in the editor once the renderer's answer is back on the UI thread.
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return ed().cached_diagram(field, "graph TD\n  A-->B") != nullptr;
  }));
  show(records::ThemeMode::Kind::Light);
  window->draw();
  EXPECT_TRUE(ed().cached_diagram(field, "graph TD\n  A-->B") != nullptr) << "the old picture stands meanwhile";
  ASSERT_TRUE(drawn(2));
  show(records::ThemeMode::Kind::Light);  // the same colours: nothing is drawn again
  window->draw();
  h.run_until_idle();
  std::lock_guard lock(*mutex);
  ASSERT_EQ(backgrounds->size(), 2u);
  EXPECT_NE((*backgrounds)[0], (*backgrounds)[1]);
  EXPECT_EQ((*backgrounds)[1], views::forge_text::diagram_theme(h.app()).find("bg")->as_string());
}

// A block that stops being a diagram lets its picture go: made a diagram again, it shows the
// picture of its new source only, not the one it had before.
TEST_F(EditorScreen, ABlockThatIsNoLongerADiagramForgetsItsPicture) {
  open("```mermaid\ngraph TD\n```");
  act([&](BlockEditor& e, ui::Window&, auto& cx) {
    e.set_diagram_renderer([](const std::string&, const json::Value&) -> core::Result<records::RenderedDiagram> {
      return records::RenderedDiagram{R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="80"/>)", 200, 80};
    }, cx);
  });
  const auto field = ed().blocks()[0].field.id();
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return ed().cached_diagram(field, "graph TD") != nullptr;
  }));
  EXPECT_TRUE(ed().cached_diagram(field, "graph LR") != nullptr) << "another source of the block shows its last picture";
  focus(0);
  key("home");
  key("backspace");
  ASSERT_EQ(ed().blocks()[0].kind.tag, Tag::Paragraph);
  ASSERT_EQ(ed().blocks()[0].field.id(), field);
  window->draw();
  EXPECT_EQ(ed().cached_diagram(field, "graph LR"), nullptr);
  EXPECT_FALSE(window->find("diagram-frame-" + std::to_string(field.value) + "-inline").has_value());
}

TEST_F(EditorScreen, ADiagramDeletedDuringThePauseIsNeverDrawn) {
  open("```mermaid\ngraph TD\n  A-->B\n```");
  auto calls = std::make_shared<std::atomic<int>>(0);
  h.app().update_in(editor, &window->window(), [&](BlockEditor& e, auto& cx) {
    e.set_diagram_renderer([calls](const std::string&, const json::Value&) -> core::Result<records::RenderedDiagram> {
      ++*calls;
      return core::fail("no");
    }, cx);
  });
  // This render starts the drawing's job; the block goes before its pause ends.
  window->draw();
  ASSERT_TRUE(ed().diagram_pending("graph TD\n  A-->B"));
  act([&](BlockEditor& e, ui::Window& w, auto& cx) { e.set_markdown("Just text", w, cx); });
  // Once the job's pause is over, whatever it was to ask has been asked.
  ASSERT_TRUE(h.run_until([&] { return !ed().diagrams_on_their_way(); }));
  EXPECT_EQ(calls->load(), 0) << "the host is not asked to draw what no block holds";
}

TEST(ImageEntries, OnlyImageRecordsNotYetRequestedInBlockOrder) {
  using state::blocks::BlockKind;
  using views::block_editor::EditorBlock;
  using views::block_editor::ImageEntry;
  auto attachment = [](std::string id) { return EditorBlock{BlockKind{Tag::Attachment, 0, false, std::move(id)}, {}, 0}; };
  views::block_editor::AttachmentMap table;
  for (const auto& [id, kind] : {std::pair{"shot", "image"}, std::pair{"caps", "Image"}, std::pair{"notes", "file"},
                                 std::pair{"plan", "image"}}) {
    records::DocumentAttachment a;
    a.id = id;
    a.name = std::string(id) + ".png";
    a.kind = kind;
    a.url = std::string("/f/") + id;
    table[id] = a;
  }
  const ImageEntry shot{"shot", "/f/shot", "shot.png"}, plan{"plan", "/f/plan", "plan.png"};
  views::block_editor::RequestedImages asked;
  asked["plan"] = {};
  const struct {
    std::vector<EditorBlock> blocks;
    views::block_editor::RequestedImages requested;
    std::vector<ImageEntry> wanted;
  } cases[] = {
      // Another case of "image", a file, an id the table lacks and a paragraph give nothing; the
      // picture two blocks show comes for each, since nothing asked for it yet.
      {{attachment("shot"), attachment("caps"), attachment("notes"), attachment("gone"),
        EditorBlock{BlockKind::paragraph(), {}, 0}, attachment("plan"), attachment("shot")},
       {},
       {shot, plan, shot}},
      {{attachment("plan"), attachment("plan"), attachment("shot")}, {}, {plan, plan, shot}},
      // A picture already asked for is not given again.
      {{attachment("plan"), attachment("shot"), attachment("plan")}, asked, {shot}},
      {{attachment("notes"), attachment("gone")}, {}, {}},
      {{}, {}, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(views::block_editor::BlockEditor::collect_image_entries(c.blocks, table, c.requested), c.wanted);
}

// A render numbers only the items it builds: every stretch of blocks gets the numbers the whole
// document gives it, however far up its list began.
TEST(ListOrdinals, AStretchIsNumberedAsTheWholeDocumentNumbersIt) {
  using state::blocks::BlockKind;
  using views::block_editor::EditorBlock;
  auto block = [](Tag tag, std::uint8_t indent) { return EditorBlock{BlockKind{tag, 0, false, {}}, {}, indent}; };
  const std::vector<EditorBlock> blocks = {
      block(Tag::Numbered, 0), block(Tag::Numbered, 0), block(Tag::Bullet, 1),   block(Tag::Numbered, 1),
      block(Tag::Numbered, 1), block(Tag::Check, 0),    block(Tag::Numbered, 0), block(Tag::Numbered, 2),
      block(Tag::Numbered, 0), block(Tag::Paragraph, 0), block(Tag::Numbered, 0), block(Tag::Bullet, 0),
      block(Tag::Numbered, 0), block(Tag::Quote, 0),     block(Tag::Bullet, 0),   block(Tag::Numbered, 3),
      block(Tag::Heading, 0),  block(Tag::Numbered, 0)};
  const auto whole = views::block_editor::list_ordinals(blocks);
  EXPECT_EQ(whole, (std::vector<std::uint32_t>{1, 2, 0, 1, 2, 0, 3, 1, 4, 0, 1, 0, 2, 0, 0, 1, 0, 1}));
  for (std::size_t from = 0; from <= blocks.size(); ++from)
    for (std::size_t to = from; to <= blocks.size() + 1; ++to) {
      const auto stretch = views::block_editor::list_ordinals(blocks, from, to);
      const std::vector<std::uint32_t> expected(whole.begin() + static_cast<std::ptrdiff_t>(from),
                                                whole.begin() + static_cast<std::ptrdiff_t>(std::min(to, blocks.size())));
      EXPECT_EQ(stretch, expected) << from << ".." << to;
    }
}

TEST_F(EditorScreen, ImageAttachmentsShowTheirPictureOnceFetched) {
  open("![Shot.png](attachment:att1)\n\n![Cut.png](attachment:att2)\n\n![Notes.txt](attachment:att3)");
  // A 1 × 1 PNG, the same cut after 23 bytes (no size yet), and a text file.
  const std::string png = *core::base64_decode(
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=");
  auto fetched = std::make_shared<std::unordered_map<std::string, int>>();
  auto mutex = std::make_shared<std::mutex>();
  const std::unordered_map<std::string, std::string> files = {
      {"/f/att1", png}, {"/f/att2", png.substr(0, 23)}, {"/f/att3", "plain notes"}};
  std::vector<records::DocumentAttachment> table;
  for (const auto& [id, name, kind] : {std::tuple{"att1", "Shot.png", "image"}, std::tuple{"att2", "Cut.png", "image"},
                                       std::tuple{"att3", "Notes.txt", "file"}}) {
    records::DocumentAttachment a;
    a.id = id;
    a.name = name;
    a.kind = kind;
    a.size = 2048;
    a.url = std::string("/f/") + id;
    table.push_back(a);
  }
  act([&](BlockEditor& e, ui::Window&, auto& cx) {
    e.set_path_fetcher([fetched, mutex, files](const std::string& path) -> core::Result<std::string> {
      std::lock_guard lock(*mutex);
      ++(*fetched)[path];
      return files.at(path);
    });
    e.set_attachments(table, cx);
  });
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    const auto* a = ed().image_preview("att1");
    const auto* b = ed().image_preview("att2");
    return a && b && a->state != BlockEditor::AttachmentPreview::State::Loading &&
           b->state != BlockEditor::AttachmentPreview::State::Loading;
  }));
  window->draw();
  EXPECT_EQ(ed().image_preview("att1")->state, BlockEditor::AttachmentPreview::State::Ready);
  EXPECT_EQ(ed().image_preview("att1")->size_text, "1\u00d71");
  EXPECT_TRUE(window->find("image-frame-att1-inline").has_value());
  EXPECT_TRUE(window->find_text("Shot.png \u00b7 " + views::ui::format_byte_size(2048) + " \u00b7 1\u00d71").has_value());
  EXPECT_EQ(ed().image_preview("att2")->state, BlockEditor::AttachmentPreview::State::Failed) << "a cut header has no size";
  EXPECT_TRUE(window->find("attachment-1").has_value()) << "a failed preview falls back to the card";
  EXPECT_EQ(ed().image_preview("att3"), nullptr) << "a file is not fetched";
  window->window().refresh();
  window->draw();
  h.run_until_idle();
  std::lock_guard lock(*mutex);
  EXPECT_EQ(*fetched, (std::unordered_map<std::string, int>{{"/f/att1", 1}, {"/f/att2", 1}}))
      << "each picture is fetched once, a failed one too";
}

}  // namespace

namespace {

// A picture's click opens its attachment's first block for editing, even where the attachment
// stands twice and the picture of its second block is the one clicked.
TEST_F(EditorScreen, APictureClickFocusesTheFirstBlockOfItsAttachment) {
  open("![Shot.png](attachment:att1)\n\nbetween\n\n![Shot.png](attachment:att1)");
  const std::string png = *core::base64_decode(
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=");
  records::DocumentAttachment shot;
  shot.id = "att1";
  shot.name = "Shot.png";
  shot.kind = "image";
  shot.size = 2048;
  shot.url = "/f/att1";
  act([&](BlockEditor& e, ui::Window&, auto& cx) {
    e.set_path_fetcher([png](const std::string&) -> core::Result<std::string> { return png; });
    e.set_attachments({shot}, cx);
  });
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    const auto* preview = ed().image_preview("att1");
    return preview && preview->state == BlockEditor::AttachmentPreview::State::Ready && window->find("image-frame-att1-inline");
  }));
  ASSERT_EQ(ed().blocks().size(), 3u);
  focus(1);
  act([](BlockEditor& e, ui::Window&, auto& cx) { e.on_preview_click("att1", cx); });
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return field(0).focus_handle().is_focused(window->window());
  }));
  // The picture itself, clicked, does the same.
  focus(1);
  ASSERT_TRUE(window->click(std::string("image-frame-att1-inline")));
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return field(0).focus_handle().is_focused(window->window());
  }));
}

TEST_F(EditorScreen, ADiagramZoomsWithItsToolbarAndTheWheelWithControl) {
  open("```mermaid\ngraph TD\n```\n\nafter");
  act([&](BlockEditor& e, ui::Window&, auto& cx) {
    e.set_diagram_renderer([](const std::string&, const json::Value&) -> core::Result<records::RenderedDiagram> {
      return records::RenderedDiagram{R"(<svg xmlns="http://www.w3.org/2000/svg" width="1200" height="300"><rect width="1200" height="300" fill="#4a90d9"/></svg>)", 1200, 300};
    }, cx);
  });
  const std::string frame = "diagram-frame-" + std::to_string(ed().blocks()[0].field.id().value) + "-inline";
  // A button of the bar: "<frame>-<button>-<inline or full>".
  const std::string base = "diagram-frame-" + std::to_string(ed().blocks()[0].field.id().value);
  auto inline_button = [&](const char* name) { return base + "-inline-" + name; };
  ASSERT_TRUE(h.run_until_shown(*window, frame));
  window->draw();
  const auto bounds = window->bounds(frame);
  ASSERT_TRUE(bounds.has_value());
  EXPECT_GE(bounds->size.height, 96);
  EXPECT_LE(bounds->size.height, 480);
  const auto* camera = ed().diagram_camera(ed().blocks()[0].field.id(), h.app());
  ASSERT_TRUE(camera);
  const float fitted = camera->zoom;
  EXPECT_LT(fitted, 1.0f) << "a wide picture is fitted to the frame";
  EXPECT_FALSE(camera->manual);
  // Inline, the toolbar shows only while the pointer is over the frame.
  const auto button_box = window->bounds(inline_button("zoom-in"));
  ASSERT_TRUE(button_box.has_value());
  const auto toolbar_pixel = [&](ui::Point pointer) {
    window->mouse_move(pointer);
    h.run_until_idle();
    window->draw();
    const auto px = window->pixels();
    const ui::Point at{button_box->left() - 1, button_box->center().y};
    return px.at(static_cast<int>(at.x), static_cast<int>(at.y));
  };
  const auto away = toolbar_pixel(ui::Point{bounds->left() + 4, bounds->bottom() + 40});
  const auto over = toolbar_pixel(bounds->center());
  EXPECT_NE(away, over) << "the bar appears under the pointer";
  EXPECT_EQ(toolbar_pixel(ui::Point{bounds->left() + 4, bounds->bottom() + 40}), away) << "and goes when it leaves";
  // A pinch zooms at the fingers by one plus its change, never below a tenth per step.
  const auto pinch = [&](float delta) {
    window->window().dispatch_input(ui::PinchEvent{bounds->center(), delta, {}});
    h.run_until_idle();
    window->draw();
  };
  pinch(0.5f);
  EXPECT_NEAR(camera->zoom, fitted * 1.5f, 1e-3);
  EXPECT_TRUE(camera->manual);
  pinch(-0.5f);
  EXPECT_NEAR(camera->zoom, fitted * 0.75f, 1e-3);
  const float before_collapse = camera->zoom;
  pinch(-3.0f);
  EXPECT_NEAR(camera->zoom, std::max(before_collapse * 0.1f, 0.1f), 1e-3) << "a tenth, not a flip";
  ASSERT_TRUE(window->click(inline_button("fit")));
  h.run_until_idle();
  window->draw();
  EXPECT_NEAR(camera->zoom, fitted, 1e-3);
  ASSERT_TRUE(window->click(inline_button("zoom-in")));
  h.run_until_idle();
  window->draw();
  EXPECT_NEAR(camera->zoom, fitted * 1.25f, 1e-3);
  EXPECT_TRUE(camera->manual);
  EXPECT_FALSE(ed().focused_field().has_value()) << "the toolbar does not open the source";
  // A wheel without control passes on; with it, zooms at the pointer.
  window->scroll_pixels(bounds->center(), {0, 100});
  h.run_until_idle();
  EXPECT_NEAR(camera->zoom, fitted * 1.25f, 1e-3) << "the page scrolls instead";
  window->scroll_pixels(bounds->center(), {0, 100}, core::Modifiers{true, false, false, false, false});
  h.run_until_idle();
  window->draw();
  EXPECT_NEAR(camera->zoom, fitted * 1.25f * std::exp2(0.2f), 1e-3);
  ASSERT_TRUE(window->click(inline_button("fit")));
  h.run_until_idle();
  window->draw();
  EXPECT_NEAR(camera->zoom, fitted, 1e-3);
  // A click on the picture (press and release, no drag) opens its source for editing.
  window->click(bounds->center());
  h.run_until_idle();
  window->draw();
  EXPECT_EQ(ed().focused_field(), ed().blocks()[0].field.id());
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return field(0).focus_handle().is_focused(window->window());
  })) << "the block's source has the keyboard";
  h.save_both_themes(*window, std::string(VASDEL_BINARY_DIR) + "/views-editor-diagram-frame");
  // Full screen: over the whole window, its own camera, keys for the zoom, Escape back with the
  // keyboard where it was.
  ASSERT_TRUE(window->click(inline_button("full")));
  h.run_until_idle();
  window->draw();
  ASSERT_TRUE(ed().diagram_expanded(h.app()));
  const std::string frame_id = "diagram-frame-" + std::to_string(ed().blocks()[0].field.id().value);
  const auto overlay = window->find(frame_id + "-overlay");
  ASSERT_TRUE(overlay.has_value());
  EXPECT_EQ(overlay->bounds.size, (ui::Size{640, 480}));
  EXPECT_EQ(overlay->bounds.origin, (ui::Point{0, 0}));
  const views::ui::Look look(h.app());
  ASSERT_TRUE(overlay->style->background);
  EXPECT_EQ(overlay->style->background->color, views::ui::hsla(look.c().panel()));
  // The header: a panel-line rule under it, the label at medium weight set in from the left.
  const auto label = window->find_text("Diagram");
  ASSERT_TRUE(label.has_value());
  const auto header_bounds = [&]() -> std::optional<ui::harness::FoundElement> {
    for (const auto& el : window->all())
      if (el.style && el.bounds.size.height == 45 && el.bounds.origin == ui::Point{0, 0} && el.style->border_widths.bottom == 1)
        return el;
    return std::nullopt;
  }();
  ASSERT_TRUE(header_bounds.has_value());
  EXPECT_EQ(header_bounds->style->border_color, views::ui::hsla(look.c().panel_line()));
  const auto label_cell = [&]() -> std::optional<ui::harness::FoundElement> {
    for (const auto& el : window->all())
      if (el.style && el.style->text && el.style->text->font_weight && el.bounds.contains(label->bounds.center()) &&
          el.bounds.size.height < 45)
        return el;
    return std::nullopt;
  }();
  ASSERT_TRUE(label_cell.has_value());
  EXPECT_EQ(label_cell->style->text->font_weight, ui::FontWeight{500});
  EXPECT_EQ(label_cell->style->padding.left, ui::rems(0.5f));
  EXPECT_EQ(label_cell->bounds.left(), 8);
  EXPECT_TRUE(window->find(frame_id + "-close").has_value());
  EXPECT_TRUE(window->find(frame_id + "-full-zoom-in").has_value());
  EXPECT_FALSE(window->find(frame_id + "-full-full").has_value());  // no full screen button in full screen
  (void)window->save_png(std::string(VASDEL_BINARY_DIR) + "/views-editor-diagram-full.png");
  key("escape");
  EXPECT_FALSE(ed().diagram_expanded(h.app()));
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return field(0).focus_handle().is_focused(window->window());
  })) << "the keyboard goes back to the block";
  // The close button shuts it as well.
  ASSERT_TRUE(window->click(inline_button("full")));
  h.run_until_idle();
  window->draw();
  ASSERT_TRUE(ed().diagram_expanded(h.app()));
  ASSERT_TRUE(window->click(frame_id + "-close"));
  h.run_until_idle();
  window->draw();
  EXPECT_FALSE(ed().diagram_expanded(h.app()));
  EXPECT_FALSE(window->find(frame_id + "-overlay").has_value());
}

}  // namespace

namespace {

// The field's height follows its width in the layout that gives it the width: a narrower
// window shows the paragraph's new rows in the first frame after the change.
TEST_F(EditorScreen, AFieldIsAsTallAsItsRowsAtTheWidthItIsGiven) {
  const std::string words =
      "The runbook lists what to check before a release: the changelog, the migrations, the flags that "
      "are still on, and who answers the pager over the weekend.";
  open(words, {900, 480});
  const float lh = field(0).style().line_height;
  using Space = ui::AvailableSpace;
  struct Case {
    std::string text;
    std::optional<float> known;
    Space available;
    float width;
    int rows;
  };
  const std::vector<Case> cases = {
      {"", std::nullopt, Space::definite(300), 300, 1},
      {"one\ntwo\nthree", std::nullopt, Space::definite(300), 300, 3},
      {"one\n\nthree", 250, Space::definite(300), 250, 3},
      {words, std::nullopt, Space::max_content(), 10000, 1},
      {words, std::nullopt, Space::min_content(), 10000, 1},
  };
  for (const auto& c : cases) {
    auto f = h.app().new_view<RichField>([&](ui::Context<RichField>& cx) {
      return RichField(state::rich::RichText{c.text, {}}, field(0).style(), window->window(), cx);
    });
    const ui::Size got = h.app().read(f).measure(c.known, c.available, window->window());
    EXPECT_FLOAT_EQ(got.width, c.width) << c.text;
    EXPECT_FLOAT_EQ(got.height, lh * static_cast<float>(c.rows)) << c.text;
  }
  // One logical line wrapped into rows: one line height per row, each row an offset further on.
  const auto wrapped = field(0).layout_lines(200, window->window());
  ASSERT_EQ(wrapped.size(), 1u);
  EXPECT_GE(wrapped[0].wraps.size(), 3u);
  EXPECT_TRUE(std::ranges::is_sorted(wrapped[0].wraps));
  EXPECT_FLOAT_EQ(field(0).measure(200, Space::definite(900), window->window()).height,
                  lh * static_cast<float>(wrapped[0].wraps.size() + 1));
  // Each line's top is the rows above it (a wrapped line's rows included); an empty field with no
  // placeholder lays out one row of its own.
  const struct {
    std::string text;
    std::vector<float> tops;
  } stacks[] = {{"", {0}}, {"one\ntwo\nthree", {0, lh, 2 * lh}}, {words + "\nlast", {0, lh * static_cast<float>(wrapped[0].wraps.size() + 1)}}};
  for (const auto& c : stacks) {
    auto f = h.app().new_view<RichField>([&](ui::Context<RichField>& cx) {
      return RichField(state::rich::RichText{c.text, {}}, field(0).style(), window->window(), cx);
    });
    std::vector<float> tops;
    for (const auto& line : h.app().read(f).layout_lines(200, window->window())) tops.push_back(line.top);
    EXPECT_EQ(tops, c.tops) << c.text;
  }

  // In the window: the block is as tall as its rows in the frame that narrows it (the editor's
  // tail follows the paragraph).
  const float wide = window->bounds("block-editor-tail")->top();
  window->resize({360, 480});
  window->draw();
  const float narrow = window->bounds("block-editor-tail")->top();
  EXPECT_GT(narrow, wide + lh);
  h.run_until_idle();
  window->draw();
  EXPECT_FLOAT_EQ(window->bounds("block-editor-tail")->top(), narrow) << "no second frame corrects it";

  // Asked for its content's width, it lays its lines out unwrapped at 10000 pixels at the zoom.
  theme::set_ui_zoom_percent(h.app(), 150);
  EXPECT_FLOAT_EQ(field(0).measure(std::nullopt, Space::max_content(), window->window()).width, 15000);
  theme::set_ui_zoom_percent(h.app(), 100);
}

// The input method's rectangle of a range: one row high where the range starts, reaching its end,
// and a hairline wide for a caret; nothing before the field was painted.
TEST_F(EditorScreen, AnInputMethodsRangeIsOneRowFromItsStartToItsEndAndNeverNarrowerThanAHairline) {
  open("hello world");
  auto unpainted = h.app().new_view<RichField>([&](ui::Context<RichField>& cx) {
    return RichField(state::rich::RichText{"hello", {}}, field(0).style(), window->window(), cx);
  });
  EXPECT_FALSE(h.app().read(unpainted).bounds_for_utf16_range({0, 2}, window->window()));
  window->draw();
  const auto caret = field(0).bounds_for_utf16_range({3, 3}, window->window());
  const auto word = field(0).bounds_for_utf16_range({0, 5}, window->window());
  const auto reversed = field(0).bounds_for_utf16_range({5, 0}, window->window());
  ASSERT_TRUE(caret && word && reversed);
  EXPECT_FLOAT_EQ(caret->size.width, 1);
  EXPECT_GT(word->size.width, 3);
  EXPECT_EQ(*reversed, *word);
  EXPECT_FLOAT_EQ(word->origin.y, caret->origin.y);
  EXPECT_FLOAT_EQ(word->size.height, field(0).style().line_height);
}

// A rich fragment replaces a range with its own marks and is one undo step.
TEST_F(EditorScreen, ARichFragmentReplacesARangeWithItsMarks) {
  open("hello world");
  using state::rich::Mark;
  const auto f = ed().blocks()[0].field;
  h.app().update(f, [](RichField& r, auto& cx) {
    r.replace_range_with_rich_text(6, 11, state::rich::RichText{"there", {{Mark::bold(), 0, 5}}}, cx);
  });
  EXPECT_EQ(field(0).text(), "hello there");
  EXPECT_EQ(field(0).content().spans, (std::vector<state::rich::MarkSpan>{{Mark::bold(), 6, 11}}));
  EXPECT_EQ(field(0).caret(), 11u);
  EXPECT_EQ(std::count(events.begin(), events.end(), BlockEditorEvent::Kind::Changed), 1);
  h.app().update(f, [](RichField& r, auto& cx) { r.undo(cx); });
  EXPECT_EQ(field(0).text(), "hello world");
  EXPECT_TRUE(field(0).content().spans.empty());
}

// A markdown shortcut typed at a block's start: its bytes go, a code block keeps its text
// without marks and a divider keeps no text.
TEST_F(EditorScreen, ABlockShortcutsBytesGoAndTheNewKindKeepsWhatItShows) {
  open("x");
  using state::blocks::BlockKind;
  using state::rich::Mark;
  using state::rich::RichText;
  const auto f = ed().blocks()[0].field;
  const RichText typed{"- bold", {{Mark::bold(), 2, 6}}};
  const struct {
    const char* what;
    std::size_t n;
    BlockKind kind;
    RichText after;
  } cases[] = {
      {"a list item keeps the marks, moved to the new start", 2, BlockKind::bullet(), {"bold", {{Mark::bold(), 0, 4}}}},
      {"a code block drops them", 2, BlockKind::code("js"), {"bold", {}}},
      {"a divider keeps no text", 2, BlockKind::divider(), {}},
      {"a count past the text takes all of it", 99, BlockKind::bullet(), {}},
  };
  for (const auto& c : cases) {
    h.app().update(f, [&](RichField& r, auto& cx) {
      r.set_content(typed, cx);
      r.apply_block_shortcut(c.n, c.kind, cx);
    });
    EXPECT_EQ(field(0).content(), c.after) << c.what;
  }
}

// The edit steps others ask of a field: positions cut to the text and moved back to a
// character's first byte, and the caret where each step leaves it.
TEST_F(EditorScreen, AFieldsEditStepsPlaceTheCaretWhereTheyEnd) {
  open("x");
  const auto f = ed().blocks()[0].field;
  using Step = std::function<void(RichField&, ui::Window&, ui::Context<RichField>&)>;
  struct Case {
    const char* what;
    std::string before;
    Step step;
    std::string after;
    std::size_t caret;
  };
  const std::vector<Case> cases = {
      {"a command's text goes, its trigger stays", "see /tod",
       [](RichField& r, ui::Window&, auto& cx) { r.delete_command_text(4, 8, cx); }, "see /", 5},
      {"a range whose start is past its end inserts at the start", "abc",
       [](RichField& r, ui::Window&, auto& cx) { r.replace_range_with_rich_text(2, 1, state::rich::RichText{"X", {}}, cx); },
       "abXc", 3},
      {"a position inside a character moves back to its first byte", "h\xC3\xA9llo",
       [](RichField& r, ui::Window&, auto& cx) { r.insert_text_at(2, "!", cx); }, "h!\xC3\xA9llo", 2},
      {"a position beyond the text is its end", "abc", [](RichField& r, ui::Window& w, auto& cx) { r.focus_at(99, w, cx); },
       "abc", 3},
      {"a merged block's text follows, the caret at the junction", "ab",
       [](RichField& r, ui::Window& w, auto& cx) { r.merge_into(state::rich::RichText{"cd", {}}, 2, w, cx); }, "abcd", 2},
      {"entering an empty field from below", "", [](RichField& r, ui::Window& w, auto& cx) { r.enter_from_below(40, w, cx); },
       "", 0},
      {"entering an empty field from above", "", [](RichField& r, ui::Window& w, auto& cx) { r.enter_from_above(40, w, cx); },
       "", 0},
  };
  for (const auto& c : cases) {
    h.app().update(f, [&](RichField& r, auto& cx) { r.set_plain(c.before, cx); });
    window->draw();
    h.app().update(f, [&](RichField& r, auto& cx) { c.step(r, window->window(), cx); });
    EXPECT_EQ(field(0).text(), c.after) << c.what;
    EXPECT_EQ(field(0).caret(), c.caret) << c.what;
  }
  // Plain text carries no marks, whatever the field held.
  using state::rich::Mark;
  h.app().update(f, [](RichField& r, auto& cx) { r.set_content(state::rich::RichText{"bold", {{Mark::bold(), 0, 4}}}, cx); });
  h.app().update(f, [](RichField& r, auto& cx) { r.set_plain("plain", cx); });
  EXPECT_TRUE(field(0).content().spans.empty());
}

TEST(RichFieldUnits, Utf16AndBytes) {
  using views::rich_text::convert_from_utf16_range;
  using views::rich_text::convert_to_utf16_range;
  const std::string text = "a\xF0\x9F\x98\x80" "b";  // a, U+1F600, b
  EXPECT_EQ(convert_to_utf16_range(text, 0, 6), (std::pair<std::size_t, std::size_t>{0, 4}));
  EXPECT_EQ(convert_to_utf16_range(text, 5, 99), (std::pair<std::size_t, std::size_t>{3, 4}));
  EXPECT_EQ(convert_from_utf16_range(text, 1, 2), (std::pair<std::size_t, std::size_t>{1, 5})) << "inside a pair: its end";
  EXPECT_EQ(convert_from_utf16_range(text, 1, 3), (std::pair<std::size_t, std::size_t>{1, 5}));
  EXPECT_EQ(convert_from_utf16_range(text, 0, 50), (std::pair<std::size_t, std::size_t>{0, 6}));
  EXPECT_EQ(convert_from_utf16_range("", 3, 4), (std::pair<std::size_t, std::size_t>{0, 0}));
}

TEST_F(EditorScreen, TheInputMethodComposesInAFieldAndTypingEndsWithoutMarksAfterAShortcut) {
  open("a\xF0\x9F\x98\x80" "b");
  focus(0);
  auto in_field = [&](auto f) {
    h.app().update_in(ed().blocks()[0].field, &window->window(), [&](RichField& r, auto& cx) { f(r, cx); });
    h.run_until_idle();
  };
  in_field([&](RichField& r, auto& cx) {
    std::optional<ui::Utf16Range> used;
    EXPECT_EQ(r.text_for_range({1, 2}, used, window->window(), cx), std::optional<std::string>("\xF0\x9F\x98\x80"));
    EXPECT_EQ(used, (ui::Utf16Range{1, 3}));
    // A composition replaces the selection, then itself; committing ends it.
    r.replace_and_mark_text_in_range(std::nullopt, "xy", ui::Utf16Range{1, 1}, window->window(), cx);
    EXPECT_EQ(r.text(), "a\xF0\x9F\x98\x80" "bxy");
    EXPECT_EQ(r.marked_range(), (std::optional<std::pair<std::size_t, std::size_t>>{{6, 8}}));
    EXPECT_EQ(r.caret(), 7u) << "the caret after the composition's first character";
    r.replace_and_mark_text_in_range(std::nullopt, "", std::nullopt, window->window(), cx);
    EXPECT_EQ(r.text(), "a\xF0\x9F\x98\x80" "b");
    EXPECT_FALSE(r.marked_range().has_value());
    r.replace_and_mark_text_in_range(std::nullopt, "z", std::nullopt, window->window(), cx);
    r.replace_text_in_range(std::nullopt, "Z", window->window(), cx);
    EXPECT_EQ(r.text(), "a\xF0\x9F\x98\x80" "bZ");
    EXPECT_FALSE(r.marked_range().has_value());
    // A caret placed by the editor ends a composition; a place inside a character moves back to
    // the character's first byte.
    r.replace_and_mark_text_in_range(std::nullopt, "q", std::nullopt, window->window(), cx);
    ASSERT_TRUE(r.marked_range().has_value());
    r.focus_at(3, window->window(), cx);
    EXPECT_EQ(r.caret(), 1u);
    EXPECT_FALSE(r.marked_range().has_value());
    r.replace_text_in_range(7, 8, "", {}, cx);
    EXPECT_EQ(r.text(), "a\xF0\x9F\x98\x80" "bZ");
    // A range given end first keeps its order: the caret lands on its end, inside a character
    // moved back to that character's first byte.
    r.select_range_and_focus(6, 3, window->window(), cx);
    EXPECT_EQ(r.selection_start(), 1u);
    EXPECT_EQ(r.selection_end(), 6u);
    EXPECT_EQ(r.caret(), 1u);
    r.select_range_and_focus(1, 6, window->window(), cx);
    EXPECT_EQ(r.caret(), 6u);
    r.focus_at(r.text().size(), window->window(), cx);
  });
  // Typing right after a shortcut made italic text goes on without the mark; after bold text that
  // no shortcut made, it takes the bold.
  type(" *i*");
  type("x");
  EXPECT_EQ(markdown(), "a\xF0\x9F\x98\x80" "bZ *i*x\n");
  key("shift-left");
  key("ctrl-b");
  key("end");
  type("y");
  EXPECT_EQ(markdown(), "a\xF0\x9F\x98\x80" "bZ *i***xy**\n");
}

// An undo while an input method composes takes the composed text's bytes away: the composition
// ends with it, so that the input method's next step lands at the caret and no range names bytes
// past the text.
TEST_F(EditorScreen, AnUndoWhileComposingEndsTheComposition) {
  open("abc");
  focus(0);
  h.app().update_in(ed().blocks()[0].field, &window->window(), [&](RichField& r, auto& cx) {
    r.replace_text_in_range(std::nullopt, "defgh", window->window(), cx);
    r.replace_and_mark_text_in_range(std::nullopt, "ka", std::nullopt, window->window(), cx);
    ASSERT_TRUE(r.marked_range().has_value());
    r.undo(cx);
    EXPECT_FALSE(r.marked_range().has_value());
    const std::string undone = r.text();
    const std::size_t caret = r.caret();
    ASSERT_LE(caret, undone.size());
    r.replace_and_mark_text_in_range(std::nullopt, "x", std::nullopt, window->window(), cx);
    EXPECT_EQ(r.text(), undone.substr(0, caret) + "x" + undone.substr(caret));
  });
}

}  // namespace

namespace {

// What the last frame painted, read from the window's scene.
std::vector<ui::draw::Quad> quads_in(const ui::Window& w, ui::Hsla color) {
  std::vector<ui::draw::Quad> out;
  for (const ui::DrawOp& op : w.scene().ops())
    if (const auto* q = std::get_if<ui::draw::Quad>(&op); q && q->background == ui::Fill(color)) out.push_back(*q);
  return out;
}
std::shared_ptr<const ui::TextLayout> text_painted(const ui::Window& w, std::string_view text) {
  for (const ui::DrawOp& op : w.scene().ops())
    if (const auto* t = std::get_if<ui::draw::Text>(&op); t && t->layout && t->layout->text == text) return t->layout;
  return nullptr;
}
// The run that covers byte `at` of a painted text.
ui::TextRun run_at(const ui::TextLayout& layout, std::size_t at) {
  std::size_t start = 0;
  for (const ui::TextRun& r : layout.runs) {
    if (at < start + r.len) return r;
    start += r.len;
  }
  return layout.runs.back();
}

TEST_F(EditorScreen, MarkedRunsTakeTheirColoursAndDecorations) {
  open("a **b** ~~s~~ `c` [[Plan]] ~~[[Gone]]~~");
  const views::ui::Look look(h.app());
  const auto& c = look.c();
  const ui::Hsla fg = views::ui::hsla(c.fg()), subtle = views::ui::hsla(c.fg_subtle());
  const ui::Hsla link = views::ui::hsla(c.accent_bright());
  const std::string text = "a b s c Plan Gone";
  auto painted = text_painted(window->window(), text);
  ASSERT_TRUE(painted) << "the field paints its text";
  const ui::TextRun plain = run_at(*painted, 0);
  EXPECT_FALSE(plain.underline || plain.strikethrough || plain.background);
  EXPECT_EQ(run_at(*painted, 2).font.weight, ui::FontWeight{ui::FontWeight::kBold});
  EXPECT_EQ(run_at(*painted, 2).color, plain.color);

  struct Case {
    std::string name;
    std::size_t at;
    ui::Hsla color;
    std::optional<ui::Hsla> background, underline, strike;
  };
  const std::vector<Case> cases = {
      {"struck", 4, subtle, {}, {}, subtle},
      {"code", 6, fg, views::ui::hsla(c.control_active()), {}, {}},
      {"linked", 8, link, {}, link.scale_alpha(0.4f), {}},
      {"struck and linked keeps the link colour", 13, link, {}, link.scale_alpha(0.4f), subtle},
  };
  for (const Case& k : cases) {
    const ui::TextRun r = run_at(*painted, k.at);
    EXPECT_EQ(r.color, k.color) << k.name;
    EXPECT_EQ(r.background, k.background) << k.name;
    EXPECT_EQ(r.underline.has_value(), k.underline.has_value()) << k.name;
    if (r.underline && k.underline) {
      EXPECT_EQ(r.underline->color, k.underline) << k.name;
      EXPECT_FLOAT_EQ(r.underline->thickness, look.zoomed(1)) << k.name;
    }
    EXPECT_EQ(r.strikethrough.has_value(), k.strike.has_value()) << k.name;
    if (r.strikethrough && k.strike) {
      EXPECT_EQ(r.strikethrough->color, k.strike) << k.name;
      EXPECT_FLOAT_EQ(r.strikethrough->thickness, look.zoomed(1)) << k.name;
    }
  }
  EXPECT_EQ(run_at(*painted, 6).font.family, "JetBrainsMono Nerd Font");

  // A composition over part of the link is underlined in the field's colour instead, and cuts
  // the run there.
  focus(0);
  h.app().update_in(ed().blocks()[0].field, &window->window(), [&](RichField& r, auto& cx) {
    r.replace_and_mark_text_in_range(ui::Utf16Range{9, 11}, "la", ui::Utf16Range{2, 2}, window->window(), cx);
  });
  h.run_until_idle();
  window->draw();
  painted = text_painted(window->window(), text);
  ASSERT_TRUE(painted);
  const ui::TextRun composed = run_at(*painted, 9), after = run_at(*painted, 11);
  ASSERT_TRUE(composed.underline);
  EXPECT_EQ(composed.underline->color, plain.color);
  EXPECT_EQ(composed.color, link) << "the composition keeps the link's colour";
  ASSERT_TRUE(after.underline);
  EXPECT_EQ(after.underline->color, link.scale_alpha(0.4f)) << "the rest of the link keeps its underline";

  // Code inside a link keeps the link's colour on the code's background.
  h.app().update(ed().blocks()[0].field, [&](RichField& r, auto& cx) {
    using state::rich::Mark;
    r.set_content(state::rich::RichText{"run make", {{Mark::code(), 0, 8}, {Mark::link("https://e.x"), 4, 8}}}, cx);
  });
  window->draw();
  painted = text_painted(window->window(), "run make");
  ASSERT_TRUE(painted);
  EXPECT_EQ(run_at(*painted, 0).color, fg);
  EXPECT_EQ(run_at(*painted, 5).color, link);
  EXPECT_EQ(run_at(*painted, 5).background, views::ui::hsla(c.control_active()));
  // Bold, italic and code together take all three.
  h.app().update(ed().blocks()[0].field, [&](RichField& r, auto& cx) {
    using state::rich::Mark;
    r.set_content(state::rich::RichText{"see docs", {{Mark::bold(), 4, 8}, {Mark::italic(), 4, 8}, {Mark::code(), 4, 8}}}, cx);
  });
  window->draw();
  painted = text_painted(window->window(), "see docs");
  ASSERT_TRUE(painted);
  const ui::TextRun strong_code = run_at(*painted, 5);
  EXPECT_EQ(strong_code.font.family, "JetBrainsMono Nerd Font");
  EXPECT_EQ(strong_code.font.weight, ui::FontWeight{ui::FontWeight::kBold});
  EXPECT_EQ(strong_code.font.style, ui::FontStyle::Italic);
  EXPECT_EQ(strong_code.background, views::ui::hsla(c.control_active()));
}

// Two clicks or more select a word: the one under the pointer, or on the space between two words
// both of them; a third click does the same.
TEST_F(EditorScreen, RepeatedClicksSelectTheWordUnderThePointer) {
  open("alpha beta, gamma");
  focus(0);
  struct Case {
    std::size_t at;
    int clicks;
    std::size_t start, end;
  };
  const Case cases[] = {
      {1, 2, 0, 5},    // inside "alpha"
      {5, 2, 0, 10},   // the space after "alpha": "alpha beta"
      {7, 2, 6, 10},   // inside "beta"
      {10, 2, 6, 17},  // the comma after "beta": up to the end of "gamma"
      {13, 3, 12, 17}, // a third click inside "gamma" still takes the word
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    window->draw();
    const std::string text = field(0).text();
    std::optional<ui::Point> point;
    for (const ui::DrawOp& op : window->window().scene().ops())
      if (const auto* t = std::get_if<ui::draw::Text>(&op); t && t->layout && t->layout->text == text) {
        const ui::Point p = t->layout->position_for_index(c.at);
        const ui::Point q = t->layout->position_for_index(c.at + 1);
        point = ui::Point{t->origin.x + (p.x + q.x) / 2, t->origin.y + p.y + t->layout->line_height / 2};
      }
    ASSERT_TRUE(point);
    window->mouse_down(*point, ui::MouseButton::Left, c.clicks);
    window->mouse_up(*point, ui::MouseButton::Left, c.clicks);
    h.run_until_idle();
    EXPECT_EQ(field(0).selection_start(), c.start);
    EXPECT_EQ(field(0).selection_end(), c.end);
    EXPECT_FALSE(field(0).reversed());
  }
}

// The window point in the middle of the row of byte `at` of a painted text, `dx` to its right.
std::optional<ui::Point> point_at_offset(const ui::Window& w, std::string_view text, std::size_t at, float dx = 0) {
  for (const ui::DrawOp& op : w.scene().ops())
    if (const auto* t = std::get_if<ui::draw::Text>(&op); t && t->layout && t->layout->text == text) {
      const ui::Point p = t->layout->position_for_index(at);
      return ui::Point{t->origin.x + p.x + dx, t->origin.y + p.y + t->layout->line_height / 2};
    }
  return std::nullopt;
}

// Right after a markup shortcut the next letter starts plain; a caret placed again (Home or End,
// a click) types with the marks where it lands, a caret stepped with the arrows does not.
TEST_F(EditorScreen, ACaretPlacedAgainAfterAShortcutTypesWithTheMarksThere) {
  struct Case {
    const char* what;
    std::function<void()> move;
    const char* markdown;
  };
  auto click_at_end = [this] {
    const auto at = point_at_offset(window->window(), field(0).text(), field(0).text().size(), 40);
    ASSERT_TRUE(at);
    window->mouse_down(*at);
    window->mouse_up(*at);
    h.run_until_idle();
    window->draw();
  };
  const Case cases[] = {
      {"nothing", [] {}, "**ab**c\n"},
      {"end", [this] { key("end"); }, "**abc**\n"},
      {"a click past the text", click_at_end, "**abc**\n"},
      {"left and right", [this] { key("left"); key("right"); }, "**ab**c\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    events.clear();
    open("");
    focus(0);
    type("**ab**");
    ASSERT_EQ(markdown(), "**ab**\n");
    c.move();
    type("c");
    EXPECT_EQ(markdown(), c.markdown);
  }
}

// A drag selects only when it began with a press in the field: a button held down from elsewhere
// moves nothing, and once the button is up again a move selects nothing either.
TEST_F(EditorScreen, OnlyADragThatBeganInTheFieldSelects) {
  open("alpha beta gamma");
  focus(0);
  const std::string text = field(0).text();
  ASSERT_TRUE(point_at_offset(window->window(), text, 0));
  auto point = [&](std::size_t at) { return *point_at_offset(window->window(), text, at); };
  window->mouse_move(point(8), ui::MouseButton::Left);
  h.run_until_idle();
  EXPECT_EQ(field(0).selection_start(), field(0).selection_end()) << "a held button from elsewhere";
  window->mouse_down(point(2));
  window->mouse_move(point(8), ui::MouseButton::Left);
  h.run_until_idle();
  EXPECT_EQ(field(0).selection_start(), 2u);
  EXPECT_EQ(field(0).selection_end(), 8u);
  // Released outside the field, the drag is over.
  window->mouse_up({2, 2});
  h.run_until_idle();
  window->mouse_move(point(12), ui::MouseButton::Left);
  h.run_until_idle();
  EXPECT_EQ(field(0).selection_end(), 8u);
  // A caret the editor places while the button is still down ends the drag there.
  window->mouse_down(point(2));
  h.app().update_in(ed().blocks()[0].field, &window->window(), [&](RichField& r, auto& cx) { r.focus_at(5, window->window(), cx); });
  window->mouse_move(point(12), ui::MouseButton::Left);
  h.run_until_idle();
  EXPECT_EQ(field(0).selection_start(), 5u);
  EXPECT_EQ(field(0).selection_end(), 5u);
  window->mouse_up(point(12));
}

TEST_F(EditorScreen, TheCaretIsARowTallBarAndASelectionAtMostThreeRectangles) {
  // Narrow enough that the paragraph wraps into several rows.
  open("alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu", {220, 400});
  focus(0);
  const views::ui::Look look(h.app());
  const ui::Hsla fg = views::ui::hsla(look.c().fg());
  const ui::Hsla selection = views::ui::hsla(look.c().accent()).scale_alpha(0.3f);
  auto painted = text_painted(window->window(), field(0).text());
  ASSERT_TRUE(painted);
  const float row = painted->line_height;
  ASSERT_GE(painted->lines.size(), 3u) << "the text wraps";
  auto select = [&](std::size_t s, std::size_t e) {
    h.app().update_in(ed().blocks()[0].field, &window->window(),
                      [&](RichField& r, auto& cx) { r.select_range_and_focus(s, e, window->window(), cx); });
    h.run_until_idle();
    window->draw();
  };
  select(0, 0);
  auto carets = quads_in(window->window(), fg);
  ASSERT_EQ(carets.size(), 1u);
  EXPECT_FLOAT_EQ(carets[0].bounds.size.width, look.zoomed(1.5f));
  EXPECT_FLOAT_EQ(carets[0].bounds.size.height, row) << "as tall as the row";
  const ui::Point origin = carets[0].bounds.origin;  // the field's top-left: the caret is at 0
  EXPECT_GT(origin.x, 0);
  EXPECT_TRUE(quads_in(window->window(), selection).empty());

  const std::size_t second = painted->lines[1].start, third = painted->lines[2].start;
  select(third + 2, third + 2);
  carets = quads_in(window->window(), fg);
  ASSERT_EQ(carets.size(), 1u);
  const ui::Point at = painted->position_for_index(third + 2);
  EXPECT_FLOAT_EQ(carets[0].bounds.origin.x, origin.x + at.x);
  EXPECT_FLOAT_EQ(carets[0].bounds.origin.y, origin.y + at.y) << "the top of its row";
  EXPECT_FLOAT_EQ(carets[0].bounds.size.height, row);
  // The field's width, taken from the three-row case's full-width middle rectangle.
  float field_width = 0;
  struct Case {
    std::string name;
    std::size_t s, e;
    std::size_t rects;
  };
  for (const Case& k : std::vector<Case>{{"three rows", 2, third + 2, 3},
                                         {"two adjacent rows", 2, second + 2, 2},
                                         {"one row", 1, 3, 1}}) {
    select(k.s, k.e);
    EXPECT_TRUE(quads_in(window->window(), fg).empty()) << k.name << ": no caret beside a selection";
    const auto rects = quads_in(window->window(), selection);
    ASSERT_EQ(rects.size(), k.rects) << k.name;
    const ui::Point p0 = painted->position_for_index(k.s), p1 = painted->position_for_index(k.e);
    EXPECT_FLOAT_EQ(rects.front().bounds.origin.x, origin.x + p0.x) << k.name;
    EXPECT_FLOAT_EQ(rects.front().bounds.origin.y, origin.y + p0.y) << k.name;
    if (k.rects == 1) {
      EXPECT_FLOAT_EQ(rects[0].bounds.size.width, p1.x - p0.x) << k.name;
      EXPECT_FLOAT_EQ(rects[0].bounds.size.height, row) << k.name;
      continue;
    }
    if (k.rects == 3) {
      field_width = rects[1].bounds.size.width;
      for (const auto& line : painted->lines) EXPECT_LE(line.width, field_width) << k.name << ": the middle spans the field";
      EXPECT_FLOAT_EQ(rects[1].bounds.origin.x, origin.x) << k.name;
      EXPECT_FLOAT_EQ(rects[1].bounds.origin.y, origin.y + p0.y + row) << k.name;
      EXPECT_FLOAT_EQ(rects[1].bounds.size.height, p1.y - p0.y - row) << k.name;
    }
    EXPECT_FLOAT_EQ(rects.front().bounds.origin.x + rects.front().bounds.size.width, origin.x + field_width)
        << k.name << ": the start row runs to the right edge";
    EXPECT_FLOAT_EQ(rects.back().bounds.origin.x, origin.x) << k.name << ": the end row starts at the left edge";
    EXPECT_FLOAT_EQ(rects.back().bounds.size.width, p1.x) << k.name;
    EXPECT_FLOAT_EQ(rects.back().bounds.origin.y, origin.y + p1.y) << k.name;
  }
}

// A press on a link's glyphs follows it while the field is unfocused (or with Ctrl); a press
// beside the text, past the link that ends the line, only places the caret there.
TEST_F(EditorScreen, OnlyAPressOnALinksGlyphsFollowsIt) {
  open("see [[Plan]]");
  const std::string text = "see Plan";
  const auto painted = text_painted(window->window(), text);
  ASSERT_TRUE(painted);
  const auto origin = field(0).caret_bounds();
  ASSERT_TRUE(origin);
  const auto follows = [&] { return std::count(events.begin(), events.end(), BlockEditorEvent::Kind::OpenLink); };
  const float y = origin->origin.y + origin->size.height / 2;
  window->click(ui::Point{origin->origin.x + painted->position_for_index(text.size()).x + 120, y});
  h.run_until_idle();
  window->draw();
  EXPECT_EQ(follows(), 0);
  EXPECT_EQ(field(0).caret(), text.size());
  EXPECT_TRUE(field(0).focus_handle().is_focused(window->window()));
  // Focused, a plain press on the link moves the caret; with Ctrl it follows the link.
  const ui::Point on_link{origin->origin.x + painted->position_for_index(5).x + 2, y};
  window->click(on_link);
  h.run_until_idle();
  EXPECT_EQ(follows(), 0);
  window->click(on_link, ui::MouseButton::Left, core::Modifiers{.control = true});
  h.run_until_idle();
  EXPECT_EQ(follows(), 1);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().target, "wiki:Plan");
}

}  // namespace

// ---- the writing assistant ----

namespace {

using views::block_editor::ai::AiPhase;
using Phase = views::block_editor::ai::AiPhase::Kind;
using records::WritingEvent;

WritingEvent start_event(std::string model, bool local) {
  return WritingEvent(WritingEvent::Start{records::WritingProvider::Anthropic, std::move(model), local, std::nullopt});
}
WritingEvent text_event(std::string text) { return WritingEvent(WritingEvent::Text{std::move(text)}); }
WritingEvent done_event(double cost, std::optional<records::WritingBilling> billing) {
  return WritingEvent(WritingEvent::Done{10, 20, cost, cost, billing});
}
WritingEvent error_event(std::string message) { return WritingEvent(WritingEvent::Error{std::move(message)}); }

TEST(WritingAssistantPhases, EventsAndTheEndOfTheStreamMoveThePhase) {
  using B = records::WritingBilling;
  struct Step {
    std::optional<WritingEvent> event;
    bool finished = false;
    std::optional<std::string> error;
  };
  struct Case {
    std::string name;
    std::vector<Step> steps;
    AiPhase expected;
  };
  const auto ev = [](WritingEvent e) { return Step{std::move(e), false, std::nullopt}; };
  const Step end{std::nullopt, true, std::nullopt};
  const std::vector<Case> cases = {
      {"a whole answer", {ev(start_event("haiku", false)), ev(text_event("Hi ")), ev(text_event("there")), ev(done_event(0.5, B::Api)), end},
       AiPhase{Phase::Answered, "Hi there", "haiku", false, views::block_editor::ai::AnswerUsage{0.5, B::Api}, {}}},
      {"no done: no usage", {ev(text_event("Hi")), end}, AiPhase{Phase::Answered, "Hi", "", false, std::nullopt, {}}},
      {"done without billing, local model", {ev(start_event("qwen", true)), ev(done_event(0, std::nullopt))},
       AiPhase{Phase::Answered, "", "qwen", true, views::block_editor::ai::AnswerUsage{0, B::Local}, {}}},
      {"done without billing, cloud model", {ev(done_event(0, std::nullopt))},
       AiPhase{Phase::Answered, "", "", false, views::block_editor::ai::AnswerUsage{0, B::Api}, {}}},
      {"an error after done fails the answer", {ev(text_event("Hi")), ev(done_event(1, B::Api)), ev(error_event("cap reached"))},
       AiPhase::failed("cap reached")},
      {"text after done changes nothing", {ev(done_event(0, B::Subscription)), ev(text_event("late"))},
       AiPhase{Phase::Answered, "", "", false, views::block_editor::ai::AnswerUsage{0, B::Subscription}, {}}},
      {"a broken stream fails an answer", {ev(text_event("Hi")), ev(done_event(0, B::Api)), Step{std::nullopt, true, "the stream broke"}},
       AiPhase::failed("the stream broke")},
      {"the first failure is kept", {ev(error_event("refused")), Step{std::nullopt, true, "POST answered 500"}},
       AiPhase::failed("refused")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AiPhase phase = AiPhase::writing(false);
    for (const auto& s : c.steps) {
      if (s.event) phase.apply_event(*s.event);
      if (s.finished) views::block_editor::ai::apply_finished(phase, s.error);
    }
    EXPECT_EQ(phase, c.expected);
  }
}

TEST(WritingAssistantPhases, OnlyAFinishedAnswerThatIsNotBlankIsTaken) {
  AiPhase phase = AiPhase::writing(false);
  phase.apply_event(text_event(" Hi\n"));
  EXPECT_EQ(phase.finished_text(), std::nullopt) << "still running";
  phase.apply_event(done_event(0, std::nullopt));
  EXPECT_EQ(phase.finished_text(), " Hi\n");
  AiPhase blank = AiPhase::writing(false);
  blank.apply_event(text_event(" \n\u00a0"));
  views::block_editor::ai::apply_finished(blank, std::nullopt);
  EXPECT_EQ(blank.finished_text(), std::nullopt);
  EXPECT_EQ(AiPhase::failed("refused").finished_text(), std::nullopt);
}

TEST(WritingAssistantPhases, WhatEnterAsksAndWhichChipsAreOffered) {
  using views::block_editor::ai::offered_actions;
  using views::block_editor::ai::submit_action;
  struct Case {
    std::string selection, typed, action;
    std::size_t chips;
  };
  for (const auto& c : std::vector<Case>{{"the export", "", "improve", 11},
                                         {"the export", "make it short", "improve", 11},
                                         {"", "a rollout plan", "draft", 1},
                                         {"", "", "continue", 1},
                                         {" \u3000\t", "", "continue", 1}}) {
    SCOPED_TRACE(c.selection + "|" + c.typed);
    EXPECT_EQ(submit_action(c.selection, c.typed), c.action);
    const auto chips = offered_actions(c.selection);
    ASSERT_EQ(chips.size(), c.chips);
    EXPECT_EQ(chips.front().id, c.chips == 1 ? "continue" : "improve");
    if (c.chips == 11) {
      EXPECT_EQ(chips.back().label, "Summarize");
    }
  }
}

// A writing assistant that answers from a script: its status, the events it sends at once, and
// the events it sends once let go (until then it holds the request open, as a model thinking).
struct ScriptedWriting : views::block_editor::ai::WritingBackend {
  std::mutex m;
  std::condition_variable cv;
  core::Result<records::WritingStatus> status_answer = records::WritingStatus{};
  std::vector<WritingEvent> first, rest;
  bool hold = false, released = false;
  std::optional<std::string> failure;
  std::vector<records::WritingRequest> requests;
  int finished = 0;

  core::Result<records::WritingStatus> status() override {
    std::lock_guard lock(m);
    return status_answer;
  }
  core::Result<void> generate(const records::WritingRequest& request, const std::function<bool()>& stop,
                              const std::function<void(WritingEvent)>& sink) override {
    std::vector<WritingEvent> a, b;
    std::optional<std::string> fail;
    {
      std::lock_guard lock(m);
      requests.push_back(request);
      a = first;
      b = rest;
      fail = failure;
    }
    for (auto& e : a) sink(e);
    {
      std::unique_lock lock(m);
      while (hold && !released && !stop()) cv.wait_for(lock, std::chrono::milliseconds(5));
    }
    for (auto& e : b) sink(e);
    std::lock_guard lock(m);
    ++finished;
    if (fail) return core::fail(*fail);
    return {};
  }
  void let_go() {
    std::lock_guard lock(m);
    released = true;
    cv.notify_all();
  }
  std::size_t asked() {
    std::lock_guard lock(m);
    return requests.size();
  }
};

records::WritingStatus anthropic_status(std::optional<std::string> blocked = std::nullopt) {
  records::WritingStatus s;
  s.settings.provider = records::WritingProvider::Anthropic;
  s.settings.anthropic_model = "claude-haiku-5-5";
  s.blocked = std::move(blocked);
  return s;
}

class WritingScreen : public EditorScreen {
 protected:
  void SetUp() override { ui::kit::init(h.app()); }  // the prompt input's keys
  // An inactive window, so that the prompt input's caret does not blink the loop awake.
  void open_inactive(const std::string& markdown) {
    open(markdown);
    window->set_active(false);
  }
  void install() {
    act([&](BlockEditor& e, ui::Window&, auto&) { e.set_writing_generator(backend); });
  }
  const views::block_editor::AiPrompt& prompt() { return *ed().ai_prompt(); }
  bool shows(const std::string& text) {
    return h.run_until_text_shown(*window, text);
  }
  void wait_phase(Phase p) {
    ASSERT_TRUE(h.run_until([&] {
      window->draw();
      return ed().ai_prompt() && prompt().phase.kind == p;
    })) << static_cast<int>(p);
  }
  std::shared_ptr<ScriptedWriting> backend = std::make_shared<ScriptedWriting>();
};

// The one slash entry that makes no block: picked after a word, it keeps the space before the
// "/" and opens the prompt on that block, the document changed as the query goes.
TEST_F(WritingScreen, WriteWithAiFromTheSlashMenuKeepsTheSpaceAndOpensThePrompt) {
  open_inactive("");
  backend->status_answer = anthropic_status();
  install();
  focus(0);
  type("Hello /ai");
  const auto items = ed().visible_slash_items(h.app());
  const auto at = std::ranges::find_if(items, [](const auto& i) { return i.entry.id == "ai"; });
  ASSERT_NE(at, items.end());
  EXPECT_EQ(at->title, "Write with AI");
  for (auto k = at - items.begin(); k > 0; --k) key("down");
  events.clear();
  key("enter");
  EXPECT_FALSE(ed().slash_menu().has_value());
  ASSERT_TRUE(ed().ai_prompt().has_value());
  EXPECT_EQ(prompt().field, ed().blocks()[0].field.id());
  EXPECT_EQ(field(0).text(), "Hello ");
  EXPECT_GE(changes(), 1u);
  ASSERT_EQ(ed().blocks().size(), 1u);
  EXPECT_EQ(ed().blocks()[0].kind.tag, Tag::Paragraph);
}

TEST_F(WritingScreen, ADraftStreamsInAndIsInsertedBelowTheBlock) {
  open_inactive("Intro\n\nThe export is slow.");
  focus(1);
  key("ctrl-j");
  EXPECT_FALSE(ed().ai_prompt().has_value()) << "without an assistant the prompt never opens";
  type("/ai");
  for (const auto& item : ed().visible_slash_items(h.app())) EXPECT_NE(item.title, "Write with AI");
  key("escape");
  for (int i = 0; i < 3; ++i) key("backspace");

  backend->status_answer = anthropic_status();
  backend->first = {start_event("claude-haiku-5-5", false), text_event("- Owner: ")};
  backend->rest = {text_event("Dana"), done_event(0.5, records::WritingBilling::Api)};
  backend->hold = true;
  install();
  key("ctrl-j");
  ASSERT_TRUE(ed().ai_prompt().has_value());
  EXPECT_EQ(h.app().read(prompt().input).placeholder_text(),
            "Ask AI to write something, or press Enter to continue writing\u2026");
  EXPECT_TRUE(h.app().read(prompt().input).focus_handle().is_focused(window->window())) << "the prompt takes the keys";
  EXPECT_TRUE(shows("Cloud \u00b7 claude-haiku-5-5")) << "the badge says where the text goes once the status is in";
  EXPECT_TRUE(window->find("ai-chip-continue").has_value());
  EXPECT_FALSE(window->find("ai-chip-improve").has_value()) << "without a selection only Continue writing";
  const auto panel = window->bounds("ai-panel");
  const auto caret = field(1).caret_bounds();
  ASSERT_TRUE(panel && caret);
  EXPECT_NEAR(panel->top(), caret->origin.y + caret->size.height + 6, 1.0) << "6 px under the caret's line";
  EXPECT_NEAR(panel->size.width, 560, 1.0);

  type("an owner line");
  key("enter");
  ASSERT_TRUE(h.run_until([&] { return backend->asked() == 1; }));
  const records::WritingRequest& sent_request = backend->requests[0];
  EXPECT_EQ(sent_request.action, "draft");
  EXPECT_EQ(sent_request.prompt, "an owner line");
  EXPECT_EQ(sent_request.selection, "");
  EXPECT_EQ(sent_request.context, markdown()) << "a draft sees the whole document";
  EXPECT_TRUE(shows("- Owner: ")) << "the answer shows as it streams";
  EXPECT_TRUE(shows("Writing\u2026 Esc stops"));
  EXPECT_TRUE(window->find("ai-cancel").has_value());
  window->save_png(std::string(VASDEL_BINARY_DIR) + "/views-editor-ai-writing.png");

  backend->let_go();
  wait_phase(Phase::Answered);
  EXPECT_TRUE(shows("US$ 0.5000"));
  EXPECT_EQ(prompt().phase.text, "- Owner: Dana");
  for (const char* id : {"ai-discard", "ai-replace", "ai-insert"}) EXPECT_TRUE(window->find(id).has_value()) << id;
  EXPECT_TRUE(shows("Replace block"));
  h.save_both_themes(*window, std::string(VASDEL_BINARY_DIR) + "/views-editor-ai-answered");
  const std::size_t before = changes();
  ASSERT_TRUE(window->click("ai-insert"));
  h.run_until_idle();
  window->draw();
  EXPECT_FALSE(ed().ai_prompt().has_value());
  EXPECT_EQ(markdown(), "Intro\n\nThe export is slow.\n\n- Owner: Dana\n");
  EXPECT_GT(changes(), before);
  EXPECT_TRUE(field(2).focus_handle().is_focused(window->window())) << "the caret ends in the last block put in";
}

TEST_F(WritingScreen, ContinueSeesTheTextUpToTheCaretAndEscapeStopsThenDiscards) {
  open_inactive("# Notes\n\nFirst line here\n\nLater text");
  backend->status_answer = anthropic_status();
  backend->first = {text_event("partial")};
  backend->rest = {text_event(" late"), done_event(0.01, records::WritingBilling::Api)};
  backend->hold = true;
  install();
  focus(1);
  act([&](BlockEditor& e, ui::Window& w, auto&) {
    h.app().update_in(e.blocks()[1].field, &w, [&](RichField& f, auto& fcx) { f.focus_at(5, w, fcx); });
  });
  key("ctrl-j");
  key("enter");
  ASSERT_TRUE(h.run_until([&] { return backend->asked() == 1; }));
  EXPECT_EQ(backend->requests[0].action, "continue");
  EXPECT_EQ(backend->requests[0].prompt, "");
  EXPECT_EQ(backend->requests[0].context, "# Notes\n\nFirst\n") << "the blocks before and the start of this one";
  EXPECT_TRUE(shows("partial"));
  key("escape");
  EXPECT_EQ(prompt().phase.kind, Phase::Asking) << "Escape while writing stops and keeps the prompt";
  EXPECT_TRUE(prompt().phase.text.empty());
  // What the stopped request still sends changes nothing.
  backend->let_go();
  ASSERT_TRUE(h.run_until([&] {
    std::lock_guard lock(backend->m);
    return backend->finished == 1;
  }));
  h.run_until_idle();
  EXPECT_EQ(prompt().phase.kind, Phase::Asking);
  key("escape");
  EXPECT_FALSE(ed().ai_prompt().has_value()) << "a second Escape discards the prompt";
  EXPECT_TRUE(field(1).focus_handle().is_focused(window->window()));
  EXPECT_EQ(field(1).caret(), 5u) << "the caret goes back where the prompt opened";
  EXPECT_EQ(markdown(), "# Notes\n\nFirst line here\n\nLater text\n");
}

TEST_F(WritingScreen, ASelectionOffersItsActionsAFailureCanBeTriedAgainAndTheAnswerReplacesIt) {
  open_inactive("The export is slow.");
  backend->status_answer = anthropic_status();
  backend->failure = "POST /api/writing/generate answered 502";
  install();
  focus(0);
  act([&](BlockEditor& e, ui::Window& w, auto&) {
    h.app().update_in(e.blocks()[0].field, &w, [&](RichField& f, auto& fcx) { f.select_range_and_focus(11, 18, w, fcx); });
  });
  key("ctrl-j");
  EXPECT_EQ(prompt().selection_text, "is slow");
  EXPECT_TRUE(field(0).in_ai_prompt()) << "the field keeps showing the selection the prompt works on";
  EXPECT_EQ(h.app().read(prompt().input).placeholder_text(),
            "Tell AI what to do with the selection, or pick an action\u2026");
  std::vector<std::string> ids;
  for (const auto& c : views::block_editor::ai::offered_actions("is slow")) ids.emplace_back(c.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"improve", "fix", "shorten", "expand", "formal", "friendly", "list", "table",
                                           "checklist", "translate", "summarize"}));
  for (const auto& id : ids) EXPECT_TRUE(window->find("ai-chip-" + id).has_value()) << id;
  type("punchier");
  ASSERT_TRUE(window->click("ai-chip-shorten"));
  wait_phase(Phase::Failed);
  EXPECT_TRUE(shows("POST /api/writing/generate answered 502"));
  EXPECT_TRUE(window->find("ai-retry").has_value());
  EXPECT_EQ(backend->requests[0], (records::WritingRequest{"shorten", "punchier", "is slow", "The export is slow.\n", ""}));
  EXPECT_EQ(h.app().read(prompt().input).text(), "punchier") << "what was typed stays in the prompt";

  {
    std::lock_guard lock(backend->m);
    backend->failure.reset();
    backend->first = {text_event("**quick**"), done_event(0, records::WritingBilling::Subscription)};
  }
  ASSERT_TRUE(window->click("ai-retry"));
  wait_phase(Phase::Answered);
  EXPECT_EQ(backend->requests.at(1), backend->requests.at(0)) << "Try again sends the same request";
  EXPECT_TRUE(shows("subscription"));
  EXPECT_TRUE(shows("Replace selection"));
  ASSERT_TRUE(window->click("ai-replace"));
  h.run_until_idle();
  EXPECT_EQ(markdown(), "The export **quick**.\n") << "the answer's marks are kept";
  EXPECT_FALSE(field(0).in_ai_prompt());
  key("ctrl-z");
  EXPECT_EQ(markdown(), "The export is slow.\n") << "one undo takes the answer back out";
}

TEST_F(WritingScreen, ABlockedOrUnreachableAssistantSaysSo) {
  open_inactive("Some text");
  backend->status_answer = anthropic_status("This month's cap of US$ 5.00 is spent.");
  install();
  focus(0);
  key("ctrl-j");
  EXPECT_TRUE(shows("This month's cap of US$ 5.00 is spent."));
  EXPECT_FALSE(window->find("ai-chip-continue").has_value()) << "the blocked text takes the chips' place";
  sent.clear();
  ASSERT_TRUE(window->click("ai-open-settings"));
  h.run_until_idle();
  EXPECT_FALSE(ed().ai_prompt().has_value());
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].kind, BlockEditorEvent::Kind::OpenWritingSettings);

  {
    std::lock_guard lock(backend->m);
    backend->status_answer = core::fail("the host did not answer");
  }
  focus(0);
  key("ctrl-j");
  EXPECT_TRUE(shows("Could not reach the writing assistant: the host did not answer"));
  EXPECT_FALSE(window->find("ai-chip-continue").has_value());
  EXPECT_FALSE(window->find("ai-badge").has_value());
  // The slash menu offers the assistant now, and choosing it keeps the text before the slash.
  key("escape");
  focus(0);
  type(" /ai");
  key("enter");
  EXPECT_TRUE(ed().ai_prompt().has_value());
  EXPECT_EQ(field(0).text(), "Some text ");
}

}  // namespace

namespace {

TEST_F(WritingScreen, EscapeAndDiscardPutTheCaretAtTheSelectionStart) {
  open_inactive("The export is slow.");
  backend->status_answer = anthropic_status();
  install();
  focus(0);
  act([&](BlockEditor& e, ui::Window& w, auto&) {
    h.app().update_in(e.blocks()[0].field, &w, [&](RichField& f, auto& fcx) { f.select_range_and_focus(4, 10, w, fcx); });
  });
  const auto selection = [&] { return std::pair(field(0).selection_start(), field(0).selection_end()); };
  key("ctrl-j");
  ASSERT_TRUE(ed().ai_prompt().has_value());
  type("shorter");
  key("escape");
  EXPECT_FALSE(ed().ai_prompt().has_value());
  EXPECT_TRUE(field(0).focus_handle().is_focused(window->window()));
  EXPECT_EQ(selection(), std::pair(std::size_t{4}, std::size_t{4})) << "Escape leaves the caret at the selection's start";
  EXPECT_EQ(markdown(), "The export is slow.\n");

  // Closing the prompt from the editor's side gives the block back the selection it was asked about.
  act([&](BlockEditor& e, ui::Window& w, auto&) {
    h.app().update_in(e.blocks()[0].field, &w, [&](RichField& f, auto& fcx) { f.select_range_and_focus(4, 10, w, fcx); });
  });
  key("ctrl-j");
  ASSERT_TRUE(ed().ai_prompt().has_value());
  act([&](BlockEditor& e, ui::Window& w, auto& cx) { e.close_ai_prompt(w, cx); });
  EXPECT_FALSE(ed().ai_prompt().has_value());
  EXPECT_EQ(selection(), std::pair(std::size_t{4}, std::size_t{10}));

  // So does the block's own Escape reaching the editor while the prompt is still open.
  key("ctrl-j");
  ASSERT_TRUE(ed().ai_prompt().has_value());
  h.app().update_in(ed().blocks()[0].field, &window->window(), [](RichField&, auto& fcx) {
    fcx.emit(views::rich_text::RichFieldEvent::of(views::rich_text::RichFieldEvent::Kind::Escape));
  });
  h.run_until_idle();
  window->draw();
  EXPECT_FALSE(ed().ai_prompt().has_value());
  EXPECT_TRUE(field(0).focus_handle().is_focused(window->window()));
  EXPECT_EQ(selection(), std::pair(std::size_t{4}, std::size_t{10})) << "the editor's Escape keeps the selection";
  act([&](BlockEditor& e, ui::Window& w, auto&) {
    h.app().update_in(e.blocks()[0].field, &w, [&](RichField& f, auto& fcx) { f.focus_at(4, w, fcx); });
  });

  // "Discard" after an answer leaves the caret at the selection's start.
  backend->first = {text_event("fast"), done_event(0, records::WritingBilling::Subscription)};
  key("ctrl-j");
  ASSERT_TRUE(ed().ai_prompt().has_value());
  key("enter");
  wait_phase(Phase::Answered);
  ASSERT_TRUE(window->click("ai-discard"));
  h.run_until_idle();
  EXPECT_FALSE(ed().ai_prompt().has_value());
  EXPECT_EQ(selection(), std::pair(std::size_t{4}, std::size_t{4}));
  EXPECT_EQ(markdown(), "The export is slow.\n");
}

// What is typed in the prompt is kept on this computer until the assistant answers it: a failed
// request, a closed prompt and the drafts file written for the next start all keep it, the prompt
// opens with it again, and an answer to it lets it go.
TEST_F(WritingScreen, APromptIsKeptUntilItIsAnswered) {
  open_inactive("The export is slow.");
  backend->status_answer = anthropic_status();
  backend->failure = "the host did not answer";
  install();
  focus(0);
  key("ctrl-j");
  type("make it punchier");
  key("enter");
  wait_phase(Phase::Failed);
  const auto kept = [&]() -> std::optional<std::string> {
    const auto* d = views::drafts::Drafts::find(h.app(), "writing-prompt");
    if (!d || !d->field("text")) return std::nullopt;
    return *d->field("text");
  };
  EXPECT_EQ(kept(), "make it punchier");
  views::drafts::Drafts::flush(h.app());
  const auto file = core::read_file(h.drafts_file);
  ASSERT_TRUE(file);
  EXPECT_NE(file->find("make it punchier"), std::string::npos) << "kept for the next start";
  EXPECT_TRUE(views::drafts::Drafts::any_unconfirmed(h.app())) << "the window asks before it closes";

  key("escape");
  key("escape");
  ASSERT_FALSE(ed().ai_prompt().has_value());
  key("ctrl-j");
  ASSERT_TRUE(ed().ai_prompt().has_value());
  EXPECT_EQ(h.app().read(prompt().input).text(), "make it punchier") << "the prompt opens with what was typed";

  {
    std::lock_guard lock(backend->m);
    backend->failure.reset();
    backend->first = {text_event("Export is slow!"), done_event(0, records::WritingBilling::Subscription)};
  }
  key("enter");
  wait_phase(Phase::Answered);
  EXPECT_EQ(backend->requests.back().prompt, "make it punchier");
  EXPECT_FALSE(kept()) << "answered, the prompt has done its work";
}

}  // namespace

namespace {

// The editor's host hooks over the fake host: the raw bytes of a path arrive piece by piece and
// are handed over whole; a refusal names the path and the status, not the body it came with.
TEST(BlockEditorHostHooks, FetchBytesGathersEveryPieceAndARefusalNamesThePath) {
  views_test::ViewHarness h;
  auto picture = test_support::Response::text("\x89PNG\r\n");
  picture.content_type = "image/png";
  picture.pieces = {std::string("\0\0\0\rIHDR", 8), "rest of it"};
  h.host.route("GET", "/files/att1", [picture](const test_support::Request&) { return picture; });
  h.host.route("GET", "/files/gone",
               [](const test_support::Request&) { return test_support::Response::error(404, "no such attachment"); });
  const auto api = views::host_api(h.app());

  const auto bytes = views::block_editor::host_fetch_bytes(api, "/files/att1");
  ASSERT_TRUE(bytes) << bytes.error().message();
  EXPECT_EQ(*bytes, std::string("\x89PNG\r\n") + std::string("\0\0\0\rIHDR", 8) + "rest of it");

  const auto refused = views::block_editor::host_fetch_bytes(api, "/files/gone");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "/files/gone answered 404");
}

}  // namespace

namespace {

// The steps from the matcher's ranked positions to the menu's items: ranked order is kept, the
// preferred workspace's records lead without reordering among themselves, and the mention list
// stops at the editor's limit.
TEST(SlashMenuSteps, RankedPositionsBecomeItemsInOrder) {
  namespace sm = state::slash_menu;
  std::vector<records::Mentionable> candidates;
  for (int i = 0; i < 45; ++i)
    candidates.push_back(mentionable("doc", "d" + std::to_string(i), std::nullopt, "Doc " + std::to_string(i),
                                     i == 3 || i == 7 ? "w1" : "w2"));
  std::vector<std::uint64_t> ranked;
  for (int i = 44; i >= 0; --i) ranked.push_back(static_cast<std::uint64_t>(i));

  auto [own, others] = sm::split_preferred_first(ranked, candidates, std::string("w1"));
  EXPECT_EQ(own, (std::vector<std::uint64_t>{7, 3}));
  EXPECT_EQ(others.size(), 43u);
  EXPECT_EQ(others.front(), 44u);
  auto [none, all] = sm::split_preferred_first(ranked, candidates, std::nullopt);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(all, ranked);

  own.insert(own.end(), others.begin(), others.end());
  const auto mentions = sm::take_mention_items(own, candidates, views::block_editor::kMentionLimit);
  ASSERT_EQ(mentions.size(), 40u);
  EXPECT_EQ(mentions[0].mention.id, "d7");
  EXPECT_EQ(mentions[1].mention.id, "d3");
  EXPECT_EQ(mentions[2].mention.id, "d44");

  const auto languages = sm::make_language_items({0, 7}, views::block_editor::code_languages());
  ASSERT_EQ(languages.size(), 2u);
  EXPECT_EQ(languages[0].id, "");
  EXPECT_EQ(languages[0].title, "Plain text");
  EXPECT_EQ(languages[1].title, "Rust");

  const auto entries = sm::entries();
  const auto choices = sm::clone_block_choices({2, 0}, entries);
  ASSERT_EQ(choices.size(), 2u);
  EXPECT_EQ(choices[0].entry.id, entries[2].id);
  EXPECT_EQ(choices[1].entry.id, entries[0].id);

  // Nothing matched: no items in any mode.
  EXPECT_TRUE(sm::make_language_items({}, views::block_editor::code_languages()).empty());
  EXPECT_TRUE(sm::clone_block_choices({}, entries).empty());
  EXPECT_TRUE(sm::take_mention_items({}, candidates, views::block_editor::kMentionLimit).empty());
}

}  // namespace

// The Recent section: ids in recent order, ids naming no entry skipped without counting, at most
// three, each a copy in the "Recent" group that leaves the menu's own entry as it was.
TEST(SlashMenuRecent, WalksRecentIdsIntoAtMostThreeEntries) {
  using namespace state::slash_menu;
  const std::vector<SlashEntry> menu = entries();
  struct Case {
    const char* name;
    std::vector<std::string> recent;
    std::vector<std::string> want;
  };
  const std::vector<Case> cases = {
      {"none", {}, {}},
      {"unknown ids only", {"gone", "lost"}, {}},
      {"unknown ids do not count", {"code", "gone", "h1", "quote", "checklist"}, {"code", "h1", "quote"}},
      {"fewer than three", {"quote", "gone"}, {"quote"}},
  };
  for (const auto& c : cases) {
    RecentEntries walk{std::span<const std::string>(c.recent)};
    std::vector<std::string> got;
    while (auto e = next_recent_entry(walk, menu)) {
      EXPECT_EQ(e->group, "Recent") << c.name;
      got.push_back(e->id);
    }
    EXPECT_EQ(got, c.want) << c.name;
    EXPECT_FALSE(next_recent_entry(walk, menu).has_value()) << c.name;
    // The editor's main menu takes the same section.
    std::vector<std::string> listed;
    for (const auto& e : views::block_editor::BlockEditor::collect_recent_entries(c.recent, menu)) listed.push_back(e.id);
    EXPECT_EQ(listed, c.want) << c.name;
  }
  EXPECT_NE(menu.front().group, "Recent");
}
