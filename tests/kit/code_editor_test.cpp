#include <gtest/gtest.h>

#include <filesystem>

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

}  // namespace
