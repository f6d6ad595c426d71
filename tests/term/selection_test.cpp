/*
 * Each test feeds escape sequences and text to a terminal through a Harness, then checks what it
 * reports about selected text, the cells in view, or damage. A selection is made in two steps:
 * start_selection fixes one end and update_selection moves the other, after which the range or the
 * text can be read. Points are {line, column} in grid terms, counted from zero, with negative
 * lines in the scrollback, whereas cursor positions in escape sequences count from one.
 */
#include <gtest/gtest.h>

#include "harness.hpp"

namespace term {
namespace {

using testing::Harness;

TEST(Selection, KindsAndText) {
  Harness h(20, 4);
  h.feed("hello world(x)\r\nsecond line here\r\nthird");
  struct Case {
    const char* name;
    SelectionType type;
    Anchor from;
    Anchor to;
    std::string text;
  };
  // The side of an anchor decides whether its own cell counts. From the right side of column 5 to
  // the right side of column 10 covers columns 6 to 10, "world"; ending on the left side of column
  // 5 stops at column 4, "hello".
  const Case cases[] = {
      {"simple inside a line", SelectionType::Simple, {{0, 0}, Side::Left}, {{0, 4}, Side::Right}, "hello"},
      {"simple ends on left side excludes cell", SelectionType::Simple, {{0, 0}, Side::Left}, {{0, 5}, Side::Left}, "hello"},
      {"simple starts on right side excludes cell", SelectionType::Simple, {{0, 5}, Side::Right}, {{0, 10}, Side::Right}, "world"},
      {"simple backwards", SelectionType::Simple, {{0, 10}, Side::Right}, {{0, 6}, Side::Left}, "world"},
      {"simple across lines trims the line end", SelectionType::Simple, {{0, 6}, Side::Left}, {{1, 5}, Side::Right}, "world(x)\nsecond"},
      {"semantic word", SelectionType::Semantic, {{0, 7}, Side::Left}, {{0, 7}, Side::Left}, "world"},
      {"semantic stops at delimiters", SelectionType::Semantic, {{0, 12}, Side::Left}, {{0, 12}, Side::Left}, "x"},
      {"semantic on a delimiter", SelectionType::Semantic, {{0, 5}, Side::Left}, {{0, 5}, Side::Left}, " "},
      {"semantic span", SelectionType::Semantic, {{1, 1}, Side::Left}, {{1, 8}, Side::Left}, "second line"},
      {"lines", SelectionType::Lines, {{1, 3}, Side::Left}, {{1, 3}, Side::Left}, "second line here"},
      {"lines two", SelectionType::Lines, {{1, 3}, Side::Left}, {{2, 0}, Side::Left}, "second line here\nthird"},
      {"block", SelectionType::Block, {{0, 1}, Side::Left}, {{2, 3}, Side::Right}, "ell\neco\nhir"},
  };
  // All cases share one terminal, so each start_selection must fully replace the selection of the
  // case before.
  for (const auto& c : cases) {
    h.term.start_selection(c.type, c.from.point, c.from.side);
    h.term.update_selection(c.to.point, c.to.side);
    EXPECT_EQ(h.term.selection_to_string(), c.text) << c.name;
  }
}

TEST(Selection, ClickWithoutMoveIsEmpty) {
  Harness h(10, 2);
  h.feed("abc");
  h.term.start_selection(SelectionType::Simple, {0, 1}, Side::Left);
  EXPECT_FALSE(h.term.selection_range());
  EXPECT_EQ(h.term.selection_to_string(), "");
  // Moving from the left to the right side of the same cell is enough to cover it, so column 1
  // gives "b".
  h.term.update_selection({0, 1}, Side::Right);
  EXPECT_EQ(h.term.selection_to_string(), "b");
  // From the right half of one cell to the left half of the next covers nothing.
  h.term.start_selection(SelectionType::Simple, {0, 0}, Side::Right);
  h.term.update_selection({0, 1}, Side::Left);
  EXPECT_FALSE(h.term.selection_range());
}

TEST(Selection, RangeContainsForRendering) {
  Harness h(10, 3);
  // Nothing is printed here: the range follows from the anchors alone, even over empty cells.
  h.term.start_selection(SelectionType::Simple, {0, 5}, Side::Left);
  h.term.update_selection({2, 2}, Side::Right);
  auto r = h.term.selection_range();
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->contains({0, 4}));
  EXPECT_TRUE(r->contains({0, 5}));
  // Lines between the two ends are covered from column 0, although the selection starts at column
  // 5.
  EXPECT_TRUE(r->contains({1, 0}));
  EXPECT_TRUE(r->contains({2, 2}));
  EXPECT_FALSE(r->contains({2, 3}));
  h.term.start_selection(SelectionType::Block, {0, 2}, Side::Left);
  h.term.update_selection({2, 4}, Side::Right);
  r = h.term.selection_range();
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->is_block);
  // A block applies its columns 2 to 4 to the middle line too, where a simple selection would take
  // this cell.
  EXPECT_FALSE(r->contains({1, 1}));
  EXPECT_TRUE(r->contains({1, 3}));
}

TEST(Selection, WrappedLinesJoinWithoutNewline) {
  Harness h(5, 4);
  // At five columns the rows are "abcde", "fgh i", "j" and "k". The first three are one wrapped
  // line, so a selection starting on row 1 has to grow both up and down.
  h.feed("abcdefgh ij\r\nk");
  h.term.start_selection(SelectionType::Lines, {1, 0}, Side::Left);
  EXPECT_EQ(h.term.selection_to_string(), "abcdefgh ij");
  h.term.start_selection(SelectionType::Semantic, {1, 1}, Side::Left);
  EXPECT_EQ(h.term.selection_to_string(), "abcdefgh");
  h.term.start_selection(SelectionType::Simple, {0, 3}, Side::Left);
  h.term.update_selection({3, 0}, Side::Right);
  EXPECT_EQ(h.term.selection_to_string(), "defgh ij\nk");
}

TEST(Selection, WideCharactersAreSelectedWhole) {
  Harness h(10, 2);
  h.feed("a\xE4\xB8\xAD" "b");
  h.term.start_selection(SelectionType::Simple, {0, 2}, Side::Left);  // the spacer half
  // Only column 2 is covered, yet the character is stored in column 1, so the text must reach back
  // to it.
  h.term.update_selection({0, 2}, Side::Right);
  EXPECT_EQ(h.term.selection_to_string(), "\xE4\xB8\xAD");
}

TEST(Selection, FollowsTextIntoTheScrollback) {
  Harness h(10, 3);
  h.feed("one\r\ntwo\r\nthree");
  h.term.start_selection(SelectionType::Simple, {1, 0}, Side::Left);
  h.term.update_selection({1, 2}, Side::Right);
  h.feed("\r\nfour\r\nfive");
  ASSERT_TRUE(h.term.selection_range());
  EXPECT_EQ(h.term.selection_range()->start, (Point{-1, 0}));
  EXPECT_EQ(h.term.selection_to_string(), "two");
  // Scrolling the display does not move the selection in grid terms.
  h.term.scroll_display(Scroll::delta(2));
  EXPECT_EQ(h.term.selection_to_string(), "two");
}

TEST(Selection, EndsWhenItsTextLeaves) {
  Config config;
  config.scrolling_history = 1;
  Harness h(10, 2, config);
  h.feed("a\r\nb");
  h.term.start_selection(SelectionType::Simple, {0, 0}, Side::Left);
  h.term.update_selection({0, 0}, Side::Right);
  h.feed("\r\nc\r\nd");  // "a" drops out of the one-line scrollback
  EXPECT_FALSE(h.term.has_selection());

  // Scrolling a region moves a selection inside it, and ends one that leaves it.
  Harness r(10, 4);
  r.feed("1\r\n2\r\n3\r\n4\x1b[2;4r");
  r.term.start_selection(SelectionType::Simple, {2, 0}, Side::Left);
  r.term.update_selection({2, 0}, Side::Right);
  r.feed("\x1b[4;1H\n");
  ASSERT_TRUE(r.term.has_selection());
  EXPECT_EQ(r.term.selection_to_string(), "3");
  r.feed("\n");
  EXPECT_FALSE(r.term.has_selection());

  // Clearing the screen or switching screens ends it too.
  Harness c(10, 2);
  c.feed("abc");
  c.term.start_selection(SelectionType::Lines, {0, 0}, Side::Left);
  c.feed("\x1b[2J");
  EXPECT_FALSE(c.term.has_selection());
}

TEST(Display, IteratorCoversTheViewWithOffset) {
  Config config;
  config.scrolling_history = 10;
  Harness h(3, 2, config);
  h.feed("a\r\nb\r\nc");
  std::string seen;
  std::vector<Point> points;
  for (const Indexed& c : h.term.display_iter()) {
    // The cast to char is enough because only ASCII is printed; unwritten cells read as spaces.
    seen += static_cast<char>(c.ch());
    points.push_back(c.point);
  }
  EXPECT_EQ(seen, "b  c  ");
  EXPECT_EQ(points.front(), (Point{0, 0}));
  EXPECT_EQ(points.back(), (Point{1, 2}));
  h.term.scroll_display(Scroll::delta(1));
  seen.clear();
  points.clear();
  for (const Indexed& c : h.term.display_iter()) {
    seen += static_cast<char>(c.ch());
    points.push_back(c.point);
  }
  EXPECT_EQ(seen, "a  b  ");
  // Points stay in grid terms when the view is scrolled, so the top row is line -1, not 0.
  EXPECT_EQ(points.front(), (Point{-1, 0}));
  // The cursor's grid line is unchanged; the view places it one row lower.
  EXPECT_EQ(h.term.renderable_cursor().point, (Point{1, 1}));
}

TEST(Display, DamageTracksChangedCells) {
  Harness h(10, 3);
  EXPECT_TRUE(h.term.fully_damaged());
  h.term.reset_damage();
  EXPECT_FALSE(h.term.fully_damaged());
  h.feed("\x1b[2;3Hxy");
  auto d = h.term.damage();
  ASSERT_EQ(d.size(), 2u);  // the old cursor cell, and the written line
  EXPECT_EQ(d[0].line, 0u);
  EXPECT_EQ(d[1].line, 1u);
  EXPECT_EQ(d[1].left, 2u);
  EXPECT_EQ(d[1].right, 4u);
  h.term.reset_damage();
  h.feed("\r\n\n\n");  // scrolling changes everything
  EXPECT_TRUE(h.term.fully_damaged());
  // Cleared again so that the last check sees only the damage from moving the view.
  h.term.reset_damage();
  h.term.scroll_display(Scroll::delta(1));
  EXPECT_TRUE(h.term.fully_damaged());
}

}  // namespace
}  // namespace term
