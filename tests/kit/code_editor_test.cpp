#include <gtest/gtest.h>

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

}  // namespace
