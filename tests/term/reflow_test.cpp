#include <gtest/gtest.h>

#include "harness.hpp"

namespace term {
namespace {

using testing::Harness;

TEST(Reflow, NarrowingRewrapsAndWideningJoins) {
  Harness h(10, 4);
  h.feed("0123456789abcde\r\nxy");
  EXPECT_EQ(h.screen(), "0123456789\nabcde\nxy");
  h.term.resize(5, 4);
  EXPECT_EQ(h.screen(), "01234\n56789\nabcde\nxy");
  EXPECT_EQ(h.term.cursor_point(), (Point{3, 2}));
  h.term.resize(20, 4);
  EXPECT_EQ(h.screen(), "0123456789abcde\nxy");
  EXPECT_EQ(h.term.cursor_point(), (Point{1, 2}));
  EXPECT_FALSE(h.term.grid()[0].wrapped);
}

TEST(Reflow, LinesLeavingTheTopGoToTheScrollbackAndComeBack) {
  Harness h(6, 3);
  h.feed("aaaaaabbbbbb\r\ncc");
  h.term.resize(3, 3);
  EXPECT_EQ(h.term.history_size(), 2u);
  EXPECT_EQ(h.term.line_text(-2), "aaa");
  EXPECT_EQ(h.term.line_text(-1), "aaa");
  EXPECT_EQ(h.screen(), "bbb\nbbb\ncc");
  EXPECT_EQ(h.term.cursor_point(), (Point{2, 2}));
  h.term.resize(6, 3);
  EXPECT_EQ(h.term.history_size(), 0u);
  EXPECT_EQ(h.screen(), "aaaaaa\nbbbbbb\ncc");
}

TEST(Reflow, CursorAtPendingWrapAndPromptPosition) {
  Harness h(4, 3);
  h.feed("abcd");  // cursor waits on the last column
  h.term.resize(8, 3);
  EXPECT_EQ(h.term.cursor_point(), (Point{0, 4}));
  h.feed("e");
  EXPECT_EQ(h.screen(), "abcde");

  Harness p(10, 3);
  p.feed("$ ");
  p.term.resize(4, 3);
  EXPECT_EQ(p.term.cursor_point(), (Point{0, 2}));
  p.feed("x");
  EXPECT_EQ(p.screen(), "$ x");
}

TEST(Reflow, WideCharactersMoveWhole) {
  Harness h(6, 3);
  h.feed("ab\xE4\xB8\xAD\xE4\xB8\xAD");  // ab + two wide characters = 6 columns
  h.term.resize(5, 3);
  // The second wide character no longer fits on the first line.
  EXPECT_EQ(h.term.line_text(0), "ab\xE4\xB8\xAD");
  EXPECT_TRUE(h.cell(0, 4).has(flags::kLeadingWideCharSpacer));
  EXPECT_EQ(h.term.line_text(1), "\xE4\xB8\xAD");
  h.term.resize(6, 3);
  EXPECT_EQ(h.term.line_text(0), "ab\xE4\xB8\xAD\xE4\xB8\xAD");
  EXPECT_EQ(h.term.line_text(1), "");
}

TEST(Reflow, RowsGrowAndShrink) {
  Harness h(5, 4);
  h.feed("1\r\n2\r\n3\r\n4\r\n5\r\n6");  // 2 lines in the scrollback
  h.term.resize(5, 6);
  EXPECT_EQ(h.term.history_size(), 0u);
  EXPECT_EQ(h.screen(), "1\n2\n3\n4\n5\n6");
  EXPECT_EQ(h.term.cursor_point(), (Point{5, 1}));
  h.term.resize(5, 2);
  EXPECT_EQ(h.screen(), "5\n6");
  EXPECT_EQ(h.term.history_size(), 4u);

  // Blank lines below the cursor are dropped rather than pushing text into the scrollback.
  Harness b(5, 6);
  b.feed("top");
  b.term.resize(5, 2);
  EXPECT_EQ(b.term.history_size(), 0u);
  EXPECT_EQ(b.screen(), "top");
}

TEST(Reflow, TheCursorKeepsItsLineWhenAFullScrollbackDropsLines) {
  Config config;
  config.scrolling_history = 3;
  Harness h(10, 4, config);
  // Seven lines of the full width: three in the scroll-back, four on the screen; the cursor
  // goes back to the top line.
  for (int i = 0; i < 7; ++i) h.feed(std::to_string(i) + "123456789" + (i < 6 ? "\r\n" : ""));
  h.feed("\x1b[H");
  // Each line takes two rows now: more than the scroll-back keeps.
  h.term.resize(5, 4);
  EXPECT_EQ(h.term.history_size(), 3u);
  EXPECT_EQ(h.term.cursor_point(), (Point{0, 0}));
  EXPECT_EQ(h.screen(), "31234\n56789\n41234\n56789");
  h.feed("X");
  EXPECT_EQ(h.term.line_text(0), "X1234");
  EXPECT_EQ(h.term.check_invariants(), "");
}

TEST(Reflow, AlternateScreenIsCutNotRewrapped) {
  Harness h(6, 3);
  h.feed("\x1b[?1049h123456\r\nabc");
  h.term.resize(3, 3);
  EXPECT_EQ(h.screen(), "123\nabc");
  EXPECT_EQ(h.term.history_size(), 0u);
  h.feed("\x1b[?1049l");
  EXPECT_EQ(h.term.columns(), 3u);
}

TEST(Reflow, AWrapMarkerWhoseContinuationWasCutIsDropped) {
  Harness h(4, 3);
  h.feed("abc\xE4\xB8\xAD\x1b[1;1H");  // the wide character wraps, leaving a marker on the first row
  h.term.resize(4, 1);                     // the row below the cursor goes
  EXPECT_EQ(h.screen(), "abc");
  h.term.resize(6, 1);
  EXPECT_EQ(h.term.check_invariants(), "");
  EXPECT_EQ(h.screen(), "abc");
}

TEST(Reflow, WideningUnderAPendingWrapLeavesRoomOnBothScreens) {
  for (const bool alternate : {false, true}) {
    Harness h(6, 3);
    h.feed(alternate ? "\x1b[?1049h123456" : "123456");
    h.feed("\x1b" "7");  // the saved cursor is widened too
    h.term.resize(8, 3);
    EXPECT_EQ(h.term.check_invariants(), "") << alternate;
    EXPECT_EQ(h.term.cursor_point(), (Point{0, 6})) << alternate;
    h.feed("x\x1b" "8y");
    EXPECT_EQ(h.screen(), "123456y") << alternate;
  }
}

TEST(Reflow, ExtrasTravelWithTheirCells) {
  Harness h(6, 3);
  h.feed("abcd\x1b]8;;http://x\ae\xCC\x81" "f\x1b]8;;\a");
  h.term.resize(3, 3);
  // "abc" / "de\u0301f": the link and the accent are on the second line now.
  int found = 0;
  for (const Indexed& c : h.term.display_iter()) {
    if (c.hyperlink()) {
      ++found;
      EXPECT_EQ(c.point.line, 1);
    }
    if (!c.zerowidth().empty()) {
      EXPECT_EQ(c.point, (Point{1, 1}));
    }
  }
  EXPECT_EQ(found, 2);
}

TEST(Reflow, ResizeClampsToMinimum) {
  Harness h(10, 3);
  h.term.resize(0, 0);
  EXPECT_EQ(h.term.columns(), 2u);
  EXPECT_EQ(h.term.screen_lines(), 1u);
  h.feed("abc");
  EXPECT_EQ(h.term.line_text(0), "c");
}

}  // namespace
}  // namespace term
