#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "ui/kit/code_editor.hpp"
#include "ui/kit/keys.hpp"
#include "ui/testing.hpp"
#include "ui/ui.hpp"

namespace {

using namespace ui;
namespace kit = ui::kit;

TEST(KitCodeEditor, EditsScrollsAndUndoesInALargeFile) {
  harness::TestApp t;
  kit::init(t.app());
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "fn line_" + std::to_string(i) + "() {}\n";
  View<kit::CodeEditor> ed;
  auto w = t.open_any({500, 300}, [&](Window&, App& app) {
    ed = app.new_view<kit::CodeEditor>([&](Context<kit::CodeEditor>&) { return kit::CodeEditor(text); });
    return AnyView(ed);
  });
  w.click(Point{200, 5});
  EXPECT_EQ(t.app().read(ed).rope().line_of(t.app().read(ed).cursor()), 0u);
  // Only the visible lines are in the frame.
  EXPECT_FALSE(w.find_text("fn line_500() {}"));
  w.key("pagedown");
  w.key("pagedown");
  EXPECT_GT(t.app().read(ed).first_visible_line(), 10u);
  w.scroll_pixels(Point{200, 150}, Point{0, -20000});
  EXPECT_GT(t.app().read(ed).first_visible_line(), 900u);
  const auto before = t.app().read(ed).rope().size();
  w.key("home");
  w.key("shift-down");
  w.key("backspace");
  const auto& e = t.app().read(ed);
  EXPECT_LT(e.rope().size(), before);
  EXPECT_EQ(e.rope().line_count(), 20000u);
  w.key("ctrl-z");
  EXPECT_EQ(t.app().read(ed).rope().to_string(), text);
  w.key("ctrl-shift-z");
  EXPECT_EQ(t.app().read(ed).rope().line_count(), 20000u);
  w.key("enter");
  EXPECT_EQ(t.app().read(ed).rope().line_count(), 20001u);
}

// Wrapped lines take as many rows as their length needs at the editor's width; a click on a
// continuation row lands in the middle of its line; spaces and tabs can be shown.
TEST(KitCodeEditor, SoftWrapWhitespaceMarksAndLineHeight) {
  harness::TestApp t;
  kit::init(t.app());
  const std::string long_line(200, 'x');
  const std::string text = "short\n" + long_line + "\n\tindented line\nend";
  View<kit::CodeEditor> ed;
  std::vector<std::string> changes;
  auto w = t.open_any({300, 300}, [&](Window&, App& app) {
    ed = app.new_view<kit::CodeEditor>([&](Context<kit::CodeEditor>&) {
      kit::CodeEditor e(text);
      e.soft_wrap(true).whitespace(rgb(0x888888)).line_height(20).font_size(13).line_numbers(false);
      return e;
    });
    return AnyView(ed);
  });
  auto sub = t.app().add_subscriber(ed.id(), typeid(kit::InputChangeEvent), [&](const void*, App& app) {
    changes.push_back(app.read(ed).text());
  });
  w.draw_if_dirty();
  w.draw();
  const auto& e = t.app().read(ed);
  EXPECT_EQ(e.rope().line_count(), 4u);
  EXPECT_GE(e.row_count(), 4u + 3u) << "200 characters need several rows at 300 px";
  // Rows are 20 px: a click on the third row is inside the long line, past its first row.
  w.click(Point{40, 2 * 20 + 10});
  const std::size_t c = t.app().read(ed).cursor();
  EXPECT_GT(c, 6u + 10u);
  EXPECT_LT(c, 6u + 200u);
  EXPECT_EQ(t.app().read(ed).rope().line_of(c), 1u);
  // The end of a wrapped line keeps the caret on the line's last row.
  w.key("end");
  EXPECT_EQ(t.app().read(ed).cursor(), 6u + 200u);
  w.key("right");
  w.key("delete");
  EXPECT_EQ(changes.size(), 1u);
  EXPECT_EQ(t.app().read(ed).rope().line(2), "indented line");
  const auto dir = std::filesystem::path(VASDEL_BINARY_DIR) / "kit-screens";
  std::filesystem::create_directories(dir);
  t.app().update(ed, [](kit::CodeEditor& e, Context<kit::CodeEditor>& cx) { e.set_text("a b\n\tc  d\n" + std::string(60, 'w'), cx); });
  w.draw();
  w.draw();
  ASSERT_TRUE(w.save_png(dir / "code-editor-wrap.png"));
  // A disabled editor takes no typing.
  t.app().update(ed, [](kit::CodeEditor& e, Context<kit::CodeEditor>& cx) { e.set_disabled(true); e.insert("zzz", cx); });
  EXPECT_EQ(t.app().read(ed).rope().line(0), "a b");
}

// The editor keeps its rows' layouts from frame to frame. Whatever happened since (edits that
// change or shift rows, scrolls, a selection, another size, wrapping, line numbers, whitespace
// marks, colours or fonts changing), a frame shows what a newly opened editor in the same state
// shows.
TEST(KitCodeEditor, AFrameFromKeptRowsShowsWhatANewEditorShows) {
  harness::TestApp t;
  kit::init(t.app());
  std::mt19937 rng(20261221);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  // Rows that repeat (braces, blank lines), long ones that wrap, tabs and characters of several bytes.
  const char* const pieces[] = {"}", "", "\treturn x;", "let \u00e9t\u00e9 = \"\u2192\";", "fn row() {",
                                "    // a comment long enough to wrap at the editor's width, and then some more words"};
  std::string text;
  for (int i = 0; i < 400; ++i) text += std::string(pieces[pick(std::size(pieces))]) + "\n";
  struct Settings {
    float size = 0;
    bool wrap = false, numbers = true;
    std::optional<Hsla> ws;
    std::string family;
  } set;
  const Size size{420, 260};
  auto configure = [](kit::CodeEditor& e, const Settings& s) {
    e.font_size(s.size).soft_wrap(s.wrap).line_numbers(s.numbers).whitespace(s.ws).font_family(s.family);
  };
  View<kit::CodeEditor> ed;
  auto w = t.open_any(size, [&](Window&, App& app) {
    ed = app.new_view<kit::CodeEditor>([&](Context<kit::CodeEditor>&) { return kit::CodeEditor(text); });
    return AnyView(ed);
  });
  w.click(Point{300, 5});
  auto change = [&](auto&& fn) {
    t.app().update(ed, [&](kit::CodeEditor& e, Context<kit::CodeEditor>& cx) {
      fn(e, cx);
      configure(e, set);
      cx.notify();
    });
    w.draw_if_dirty();
    w.draw();
  };
  const std::vector<std::pair<const char*, std::function<void(kit::CodeEditor&, Context<kit::CodeEditor>&)>>> steps = {
      {"scroll", [&](kit::CodeEditor& e, Context<kit::CodeEditor>& cx) { e.scroll_by(static_cast<float>(pick(3000)) - 1200, cx); }},
      {"scroll a notch", [&](kit::CodeEditor& e, Context<kit::CodeEditor>& cx) { e.scroll_by(pick(2) ? 63 : -63, cx); }},
      {"type", [&](kit::CodeEditor& e, Context<kit::CodeEditor>& cx) {
         const char* const typed[] = {"x", "\n", "}\n", "\t", "\u00e9", "  "};
         e.move_to(pick(e.rope().size() + 1), false, cx);
         e.insert(typed[pick(std::size(typed))], cx);
       }},
      {"delete", [&](kit::CodeEditor& e, Context<kit::CodeEditor>& cx) {
         e.move_to(pick(e.rope().size() + 1), false, cx);
         e.move_to(e.cursor() + pick(40), true, cx);
         e.backspace(cx);
       }},
      {"select", [&](kit::CodeEditor& e, Context<kit::CodeEditor>& cx) {
         e.move_lines(static_cast<long>(pick(9)) - 4, true, cx);
       }},
      {"size", [&](kit::CodeEditor&, Context<kit::CodeEditor>&) { set.size = set.size == 0 ? 15 : set.size == 15 ? 12 : 0; }},
      {"wrap", [&](kit::CodeEditor&, Context<kit::CodeEditor>&) { set.wrap = !set.wrap; }},
      {"numbers", [&](kit::CodeEditor&, Context<kit::CodeEditor>&) { set.numbers = !set.numbers; }},
      {"whitespace", [&](kit::CodeEditor&, Context<kit::CodeEditor>&) {
         set.ws = set.ws ? std::nullopt : std::optional<Hsla>(rgb(0x888888));
       }},
  };
  // A family nobody has named yet, shaped in whatever stands in for it until it is aliased.
  set.family = "Kept Rows Mono";
  for (int i = 0; i < 90; ++i) {
    std::string what;
    if (i == 40) {
      what = "colours";
      kit::ThemeSettings th;
      th.slots = kit::default_dark_slots();
      th.slots.fg = rgb(0xd0a040);
      th.slots.fg_faint = rgb(0x40a0d0);
      kit::set_theme(t.app(), th);
      change([](kit::CodeEditor&, Context<kit::CodeEditor>&) {});
    } else if (i == 60) {
      what = "fonts";
      t.app().text_system().add_family_alias("Kept Rows Mono", "Inter");
      change([](kit::CodeEditor&, Context<kit::CodeEditor>&) {});
    } else {
      const auto& step = steps[pick(steps.size())];
      what = step.first;
      change(step.second);
    }
    const kit::CodeEditor& kept = t.app().read(ed);
    const std::string now = kept.text();
    const kit::TextRange sel = kept.selection();
    const bool forward = kept.cursor() == sel.end;
    const float top = kept.scroll_top();
    View<kit::CodeEditor> fresh;
    auto other = t.open_any(size, [&](Window&, App& app) {
      fresh = app.new_view<kit::CodeEditor>([&](Context<kit::CodeEditor>&) {
        kit::CodeEditor e(now);
        configure(e, set);
        return e;
      });
      return AnyView(fresh);
    });
    other.click(Point{300, 5});
    other.draw();  // its width known, its rows wrapped to it
    t.app().update(fresh, [&](kit::CodeEditor& e, Context<kit::CodeEditor>& cx) {
      e.move_to(forward ? sel.start : sel.end, false, cx);
      e.move_to(forward ? sel.end : sel.start, true, cx);
      e.scroll_by(top - e.scroll_top(), cx);
    });
    other.draw();
    ASSERT_EQ(t.app().read(fresh).scroll_top(), top) << what << " at step " << i;
    const auto a = w.pixels(), b = other.pixels();
    ASSERT_EQ(a.rgba == b.rgba, true) << what << " at step " << i;
  }
}

// Rows that get fewer (wrapping turned off, a smaller line height, rows wrapped wider) leave the
// view on the text's last rows rather than past its end, where nothing shows.
TEST(KitCodeEditor, FewerRowsKeepTheLastOnesInSight) {
  harness::TestApp t;
  kit::init(t.app());
  std::string text;
  for (int i = 0; i < 300; ++i) text += "row " + std::to_string(i) + " " + std::string(120, 'w') + "\n";
  struct Case {
    const char* name;
    std::function<void(kit::CodeEditor&)> before, after;
    Size window_after;
  };
  const auto nothing = [](kit::CodeEditor&) {};
  const Case cases[] = {
      {"wrapping turned off", [](kit::CodeEditor& e) { e.soft_wrap(true); }, [](kit::CodeEditor& e) { e.soft_wrap(false); }, {400, 300}},
      {"a smaller line height", [](kit::CodeEditor& e) { e.line_height(30); }, [](kit::CodeEditor& e) { e.line_height(15); }, {400, 300}},
      {"rows wrapped wider", [](kit::CodeEditor& e) { e.soft_wrap(true); }, nothing, {1400, 300}},
  };
  // Pixels unlike the gutter's top corner, which only the background paints: the rows' text.
  auto inked = [](const harness::Pixels& p) {
    int n = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        const Rgba a = p.at(x, y), corner = p.at(0, 0);
        n += a.r != corner.r || a.g != corner.g || a.b != corner.b;
      }
    return n;
  };
  for (const Case& c : cases) {
    View<kit::CodeEditor> ed;
    auto w = t.open_any({400, 300}, [&](Window&, App& app) {
      ed = app.new_view<kit::CodeEditor>([&](Context<kit::CodeEditor>&) {
        kit::CodeEditor e(text);
        c.before(e);
        return e;
      });
      return AnyView(ed);
    });
    w.draw();
    w.scroll_pixels(Point{200, 150}, Point{0, -1e7f});
    ASSERT_GT(inked(w.pixels()), 2000) << c.name;
    t.app().update(ed, [&](kit::CodeEditor& e, Context<kit::CodeEditor>& cx) {
      c.after(e);
      cx.notify();
    });
    w.resize(c.window_after);
    w.draw_if_dirty();
    w.draw();
    EXPECT_GT(inked(w.pixels()), 2000) << c.name;
  }
}

// Undo takes back a typed run in one step: a line typed on an empty line goes with one undo and
// the line before it is untouched; a caret move between two runs makes them two steps.
TEST(KitCodeEditor, UndoTakesBackARunOfTypingInOneStep) {
  harness::TestApp t;
  kit::init(t.app());
  View<kit::CodeEditor> ed;
  auto w = t.open_any({500, 300}, [&](Window&, App& app) {
    ed = app.new_view<kit::CodeEditor>([&](Context<kit::CodeEditor>&) { return kit::CodeEditor("first\n\nlast"); });
    return AnyView(ed);
  });
  w.click(Point{200, 5});
  w.key("down");
  w.type("const hello = 1;");
  EXPECT_EQ(t.app().read(ed).rope().to_string(), "first\nconst hello = 1;\nlast");
  w.key("ctrl-z");
  EXPECT_EQ(t.app().read(ed).rope().to_string(), "first\n\nlast");
  w.key("ctrl-shift-z");
  EXPECT_EQ(t.app().read(ed).rope().to_string(), "first\nconst hello = 1;\nlast");
  w.key("home");
  w.type("x ");
  w.key("ctrl-z");
  EXPECT_EQ(t.app().read(ed).rope().to_string(), "first\nconst hello = 1;\nlast");
  w.key("ctrl-z");
  EXPECT_EQ(t.app().read(ed).rope().to_string(), "first\n\nlast");
}


}  // namespace

