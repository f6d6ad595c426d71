#include <gtest/gtest.h>

#include "harness.hpp"
#include "term/width.hpp"

namespace term {
namespace {

using testing::Harness;

struct ScreenCase {
  const char* name;
  std::string input;
  std::string screen;
  int line;
  std::size_t column;
};

void run_cases(std::size_t cols, std::size_t lines, std::initializer_list<ScreenCase> cases) {
  for (const auto& c : cases) {
    Harness h(cols, lines);
    h.feed(c.input);
    EXPECT_EQ(h.screen(), c.screen) << c.name;
    EXPECT_EQ(h.term.cursor_point(), (Point{c.line, c.column})) << c.name;
  }
}

TEST(Screen, PrintingAndWrapping) {
  run_cases(10, 4, {
      {"plain", "abc", "abc", 0, 3},
      {"exact width stays on the last column", "0123456789", "0123456789", 0, 9},
      {"wraps", "0123456789AB", "0123456789\nAB", 1, 2},
      {"cr lf", "ab\r\ncd", "ab\ncd", 1, 2},
      {"lf keeps column", "ab\ncd", "ab\n  cd", 1, 4},
      {"no autowrap overwrites last column", "\x1b[?7l0123456789AB", "012345678B", 0, 9},
      {"backspace", "abc\b\bX", "aXc", 0, 2},
      {"backspace at pending wrap", "0123456789\bX", "01234567X9", 0, 9},
      {"scrolls at bottom", "1\r\n2\r\n3\r\n4\r\n5", "2\n3\n4\n5", 3, 1},
      {"repeat last char", "x\x1b[3b", "xxxx", 0, 4},
      {"linefeed newline mode", "\x1b[20hab\ncd", "ab\ncd", 1, 2},
      {"insert mode", "abcd\x1b[1G\x1b[4hXY", "XYabcd", 0, 2},
  });
}

TEST(Screen, CursorMovement) {
  run_cases(10, 5, {
      {"cup", "\x1b[3;4HX", "\n\n   X", 2, 4},
      {"cup defaults home", "abc\x1b[HX", "Xbc", 0, 1},
      {"cup clamps", "\x1b[99;99H", "", 4, 9},
      {"cuu cud cuf cub", "\x1b[3;3H\x1b[A\x1b[2C\x1b[B\x1b[3D", "", 2, 1},
      {"cnl cpl", "\x1b[2;5H\x1b[2E", "", 3, 0},
      {"cha vpa", "\x1b[7G\x1b[4d", "", 3, 6},
      {"hpr vpr", "\x1b[2a\x1b[2e", "", 2, 2},
      {"cub stops at left", "\x1b[5D", "", 0, 0},
      {"save restore", "\x1b[2;3H\x1b" "7\x1b[H\x1b" "8X", "\n  X", 1, 3},
      {"scosc scorc", "\x1b[4;2H\x1b[s\x1b[H\x1b[uX", "\n\n\n X", 3, 2},
      {"origin mode", "\x1b[2;4r\x1b[?6h\x1b[1;1HX\x1b[9;1HY", "\nX\n\nY", 3, 1},
      {"cuu stops at top margin", "\x1b[2;4r\x1b[3;1H\x1b[5A", "", 1, 0},
      {"cud stops at bottom margin", "\x1b[2;4r\x1b[2;1H\x1b[9B", "", 3, 0},
  });
}

TEST(Screen, TabStops) {
  run_cases(20, 2, {
      {"default stops", "\tA\tB", "        A       B", 0, 17},
      {"last column", "\t\t\t\tX", "                   X", 0, 19},
      {"set and clear", "\x1b[3g\x1b[5G\x1bH\r\tX", "    X", 0, 5},
      {"cht cbt", "\x1b[2I\x1b[ZX", "        X", 0, 9},
  });
}

TEST(Screen, Erase) {
  const std::string fill = "aaaaaaaa\r\nbbbbbbbb\r\ncccccccc\x1b[2;4H";
  run_cases(8, 3, {
      {"el right", fill + "\x1b[K", "aaaaaaaa\nbbb\ncccccccc", 1, 3},
      {"el left", fill + "\x1b[1K", "aaaaaaaa\n    bbbb\ncccccccc", 1, 3},
      {"el all", fill + "\x1b[2K", "aaaaaaaa\n\ncccccccc", 1, 3},
      {"ed below", fill + "\x1b[J", "aaaaaaaa\nbbb", 1, 3},
      {"ed above", fill + "\x1b[1J", "\n    bbbb\ncccccccc", 1, 3},
      {"ed all", fill + "\x1b[2J", "", 1, 3},
      {"ech", fill + "\x1b[2X", "aaaaaaaa\nbbb  bbb\ncccccccc", 1, 3},
      {"ech past end", fill + "\x1b[99X", "aaaaaaaa\nbbb\ncccccccc", 1, 3},
  });
}

TEST(Screen, InsertDelete) {
  const std::string fill = "abcdefgh\r\n12345678\r\nABCDEFGH\x1b[2;3H";
  run_cases(8, 3, {
      {"ich", fill + "\x1b[2@", "abcdefgh\n12  3456\nABCDEFGH", 1, 2},
      {"dch", fill + "\x1b[2P", "abcdefgh\n125678\nABCDEFGH", 1, 2},
      {"dch past end", fill + "\x1b[20P", "abcdefgh\n12\nABCDEFGH", 1, 2},
      {"il", fill + "\x1b[L", "abcdefgh\n\n12345678", 1, 2},
      {"dl", fill + "\x1b[M", "abcdefgh\nABCDEFGH", 1, 2},
      {"il outside region does nothing", fill + "\x1b[1;2r\x1b[3;1H\x1b[L", "abcdefgh\n12345678\nABCDEFGH", 2, 0},
  });
}

TEST(Screen, ScrollingRegions) {
  const std::string fill = "1\r\n2\r\n3\r\n4\r\n5";
  run_cases(4, 5, {
      {"lf at region bottom", fill + "\x1b[2;4r\x1b[4;1H\nX", "1\n3\n4\nX\n5", 3, 1},
      {"ri at region top", fill + "\x1b[2;4r\x1b[2;1H\x1bMX", "1\nX\n2\n3\n5", 1, 1},
      {"su sd", fill + "\x1b[2;4r\x1b[S", "1\n3\n4\n\n5", 0, 0},
      {"sd", fill + "\x1b[2;4r\x1b[2T", "1\n\n\n2\n5", 0, 0},
      {"lf below region at bottom stays", fill + "\x1b[1;2r\x1b[5;1H\nX", "1\n2\n3\n4\nX", 4, 1},
      // A region of one line, or one whose top is below its bottom, is ignored: the region in
      // force stays and the cursor does not go home.
      {"one-line region ignored", fill + "\x1b[2;4r\x1b[3;3r\x1b[4;1H\nX", "1\n3\n4\nX\n5", 3, 1},
      {"inverted region ignored", fill + "\x1b[2;4r\x1b[4;2r\x1b[4;1H\nX", "1\n3\n4\nX\n5", 3, 1},
      {"ignored region leaves the cursor", fill + "\x1b[3;3rX", "1\n2\n3\n4\n5X", 4, 2},
      {"bottom past the screen is the last line", fill + "\x1b[4;99r\x1b[5;1H\nX", "1\n2\n3\n5\nX", 4, 1},
      {"two-line region at the bottom", fill + "\x1b[4;5r\x1b[5;1H\nX", "1\n2\n3\n5\nX", 4, 1},
      {"ind nel", "a\x1b" "Db\x1b" "Ec", "a\n b\nc", 2, 1},
      {"decaln", "\x1b#8", "EEEE\nEEEE\nEEEE\nEEEE\nEEEE", 0, 0},
  });
}

// Columns per character: combining marks take none, East Asian wide and fullwidth characters
// two, and so do the unassigned code points of the CJK blocks; any other unassigned code point
// takes one.
TEST(Screen, CharacterWidths) {
  const std::pair<char32_t, int> cases[] = {
      {U'a', 1},       {0x0301, 0},  {0x00AD, 1},  {0x200B, 0},  {0x1160, 0},  {0x4E2D, 2},
      {0xFF21, 2},     {0x1F600, 2}, {0x3400, 2},  {0x9FFF, 2},  {0x2A6DF, 2}, {0x0378, 1},
      {0x07FC, 1},     {0x0530, 1},  {0xE0080, 1}, {0x10FFFD, 1},
  };
  for (const auto& [c, width] : cases) EXPECT_EQ(char_width(c), width) << std::hex << static_cast<unsigned>(c);
}

// Inputs the fuzz target broke the storage rules with, fed as output; each keeps them.
TEST(Screen, FuzzFoundInputs) {
  const struct {
    const char* name;
    std::string bytes;
    std::string screen;
  } cases[] = {
      // An unassigned code point (read as wide once), backspace onto its right half, then two
      // characters inserted there: the spacer used to move right without its character.
      {"inserting at a spacer", std::string("[\x1b*\xdf\xbc\b\0\0\x1b[4h#8", 14), "[#8\u07fc"},
      {"inserting at a spacer of a wide character", "[\xe4\xb8\xad\b\x1b[4h#8", "[ #8"},
  };
  for (const auto& c : cases) {
    Harness h(20, 6);
    for (std::size_t i = 0; i < c.bytes.size(); ++i) {
      h.feed(std::string_view(c.bytes).substr(i, 1));
      ASSERT_EQ(h.term.check_invariants(), "") << c.name << ", after byte " << i;
    }
    EXPECT_EQ(h.screen(), c.screen) << c.name;
  }
}

TEST(Screen, WideAndZeroWidthCharacters) {
  Harness h(6, 3);
  h.feed("a\xE4\xB8\xAD" "b");  // a, CJK wide, b
  EXPECT_EQ(h.screen(), "a\xE4\xB8\xAD" "b");
  EXPECT_TRUE(h.cell(0, 1).has(flags::kWideChar));
  EXPECT_TRUE(h.cell(0, 2).has(flags::kWideCharSpacer));
  EXPECT_EQ(h.term.cursor_point(), (Point{0, 4}));

  // Overwriting half of a wide character blanks the other half.
  h.feed("\x1b[1;3HX");
  EXPECT_EQ(h.screen(), "a X" "b");
  EXPECT_FALSE(h.cell(0, 1).has(flags::kWideChar));

  // Inserting at the right half of one splits it into two blanks.
  for (const char* insert : {"\x1b[@", "\x1b[4hX"}) {
    Harness i(6, 1);
    i.feed("a\xE4\xB8\xAD" "b\x1b[1;3H");
    i.feed(insert);
    EXPECT_EQ(i.term.check_invariants(), "") << insert;
    EXPECT_EQ(i.screen(), insert[2] == '@' ? "a   b" : "a X b") << insert;
  }

  // A wide character that does not fit wraps and leaves a marker cell.
  Harness w(4, 3);
  w.feed("abc\xE4\xB8\xAD");
  EXPECT_TRUE(w.cell(0, 3).has(flags::kLeadingWideCharSpacer));
  EXPECT_TRUE(w.term.grid()[0].wrapped);
  EXPECT_EQ(w.term.line_text(1), "\xE4\xB8\xAD");

  // Combining marks join the previous character, also at a pending wrap.
  Harness z(3, 2);
  z.feed("e\xCC\x81" "b" "c\xCC\xA7");
  EXPECT_EQ(z.term.line_text(0), "e\xCC\x81" "bc\xCC\xA7");
  Indexed first = *z.term.display_iter();
  EXPECT_EQ(first.zerowidth(), std::u32string_view(U"\u0301"));
  z.feed("d");
  EXPECT_EQ(z.term.line_text(1), "d");
}

TEST(Screen, Charsets) {
  run_cases(10, 2, {
      {"dec graphics", "\x1b(0lqk\x1b(Bq", "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90q", 0, 4},
      {"shift out to g1", "\x1b)0a\x0eq\x0fq", "a\xE2\x94\x80q", 0, 3},
      {"uk", "\x1b(A#", "\xC2\xA3", 0, 1},
  });
}

TEST(Screen, Sgr) {
  struct Case {
    const char* seq;
    std::uint16_t flags;
    Color fg;
    Color bg;
  };
  const Color dfg = kDefaultForeground;
  const Color dbg = kDefaultBackground;
  const auto ul = [](UnderlineKind k) { return static_cast<std::uint16_t>(static_cast<unsigned>(k) << flags::kUnderlineShift); };
  const Case cases[] = {
      {"1", flags::kBold, dfg, dbg},
      {"2", flags::kDim, dfg, dbg},
      {"3", flags::kItalic, dfg, dbg},
      {"4", ul(UnderlineKind::Single), dfg, dbg},
      {"4:2", ul(UnderlineKind::Double), dfg, dbg},
      {"4:3", ul(UnderlineKind::Curly), dfg, dbg},
      {"4:4", ul(UnderlineKind::Dotted), dfg, dbg},
      {"4:5", ul(UnderlineKind::Dashed), dfg, dbg},
      {"4:3;4:0", 0, dfg, dbg},
      {"21", ul(UnderlineKind::Double), dfg, dbg},
      {"5", flags::kBlink, dfg, dbg},
      {"7", flags::kInverse, dfg, dbg},
      {"8", flags::kHidden, dfg, dbg},
      {"9", flags::kStrikeout, dfg, dbg},
      {"1;2;22", 0, dfg, dbg},
      {"3;7;8;9;23;27;28;29", 0, dfg, dbg},
      {"31;42", 0, Color::named(1), Color::named(2)},
      {"91;103", 0, Color::named(9), Color::named(11)},
      {"38;5;200;48;5;17", 0, Color::indexed(200), Color::indexed(17)},
      {"48;5;300;38;5;7;1", flags::kBold, Color::indexed(7), Color::indexed(255)},
      {"38;5;9;1;48;5;2", flags::kBold, Color::indexed(9), Color::indexed(2)},
      {"38;5;9;38:5:3", 0, Color::indexed(3), dbg},
      {"38;5", 0, dfg, dbg},
      {"38:5:200", 0, Color::indexed(200), dbg},
      {"38;2;1;2;3", 0, Color::rgb({1, 2, 3}), dbg},
      {"38:2::1:2:3;48:2:4:5:6", 0, Color::rgb({1, 2, 3}), Color::rgb({4, 5, 6})},
      {"38;2;300;2;3", 0, Color::rgb({255, 2, 3}), dbg},
      {"31;39;41;49", 0, dfg, dbg},
      {"1;31;0", 0, dfg, dbg},
      {"1;38;5", 0, dfg, dbg},  // truncated colour: bold is set before it
  };
  for (const auto& c : cases) {
    Harness h(10, 2);
    h.feed(std::string("\x1b[") + c.seq + "mX");
    const Cell& cell = h.cell(0, 0);
    const std::uint16_t expected = std::string(c.seq) == "1;38;5" ? flags::kBold : c.flags;
    EXPECT_EQ(cell.flags, expected) << c.seq;
    EXPECT_EQ(cell.fg, c.fg) << c.seq;
    EXPECT_EQ(cell.bg, c.bg) << c.seq;
  }
  // Underline colour is an extra of the cell.
  Harness h(10, 2);
  h.feed("\x1b[58:2::9:8:7mU\x1b[59mV");
  Indexed u = *h.term.display_iter();
  EXPECT_EQ(u.underline_color(), Color::rgb({9, 8, 7}));
  EXPECT_FALSE(h.cell(0, 1).has(flags::kHasExtra));
  // Erasing uses the current background.
  h.feed("\x1b[44m\x1b[2K");
  EXPECT_EQ(h.cell(0, 5).bg, Color::named(4));
}

TEST(Screen, Scrollback) {
  Config config;
  config.scrolling_history = 5;
  Harness h(10, 3, config);
  for (int i = 1; i <= 10; ++i) h.feed(std::to_string(i) + "\r\n");
  // Lines 1..10 and an empty line: 3 on screen, 5 kept, 3 dropped.
  EXPECT_EQ(h.term.history_size(), 5u);
  EXPECT_EQ(h.screen(), "9\n10");
  EXPECT_EQ(h.term.line_text(-5), "4");
  EXPECT_EQ(h.term.line_text(-1), "8");

  h.term.scroll_display(Scroll::delta(2));
  EXPECT_EQ(h.term.display_offset(), 2u);
  EXPECT_EQ(h.screen(), "7\n8\n9");
  // New output keeps the scrolled view on the same lines.
  h.feed("x\r\n");
  EXPECT_EQ(h.term.display_offset(), 3u);
  EXPECT_EQ(h.screen(), "7\n8\n9");
  h.term.scroll_display(Scroll::top());
  EXPECT_EQ(h.term.display_offset(), 5u);
  h.term.scroll_display(Scroll::delta(100));
  EXPECT_EQ(h.term.display_offset(), 5u);
  h.term.scroll_display(Scroll::page_down());
  EXPECT_EQ(h.term.display_offset(), 2u);
  h.term.scroll_display(Scroll::bottom());
  EXPECT_EQ(h.screen(), "10\nx");

  // Clearing the scrollback.
  h.feed("\x1b[3J");
  EXPECT_EQ(h.term.history_size(), 0u);
  EXPECT_EQ(h.screen(), "10\nx");

  // A region that does not start at the top, or deleting lines, keeps no history; one that
  // starts at the top keeps the line that leaves it (the status line below stays).
  Harness r(10, 3);
  r.feed("a\r\nb\r\nc\x1b[2;3r\x1b[3;1H\n\x1b[r\x1b[H\x1b[M");
  EXPECT_EQ(r.term.history_size(), 0u);
  r.feed("\x1b[H\x1b[2J1\r\n2\r\nstatus\x1b[1;2r\x1b[2;1H\nnew");
  EXPECT_EQ(r.term.history_size(), 1u);
  EXPECT_EQ(r.term.line_text(-1), "1");
  EXPECT_EQ(r.screen(), "2\nnew\nstatus");
}

TEST(Screen, AlternateScreen) {
  Harness h(10, 3);
  h.feed("main\x1b[?1049h");
  EXPECT_TRUE(h.term.mode(mode::kAltScreen));
  EXPECT_EQ(h.screen(), "");
  h.feed("\x1b[2;2Halt\r\n\n\n\n");
  EXPECT_EQ(h.term.history_size(), 0u);  // the alternate screen keeps no scrollback
  h.feed("\x1b[?1049l");
  EXPECT_FALSE(h.term.mode(mode::kAltScreen));
  EXPECT_EQ(h.screen(), "main");
  EXPECT_EQ(h.term.cursor_point(), (Point{0, 4}));
}

TEST(Screen, SynchronizedUpdateShowsWholeFrames) {
  Harness h(10, 3);
  h.feed("a\x1b[?2026hb");
  EXPECT_TRUE(h.term.sync_active());
  EXPECT_EQ(h.screen(), "a");
  h.feed("c\x1b[?2026ld\x1b[?2026he");  // one update ends, the next begins in the same chunk
  EXPECT_EQ(h.screen(), "abcd");
  EXPECT_TRUE(h.term.sync_active());
  h.term.stop_sync();  // the owner's timeout
  EXPECT_FALSE(h.term.sync_active());
  EXPECT_EQ(h.screen(), "abcde");
  h.feed("\x1b[?2026h\x1b[2;1Hnew\x1b[?2026l\x1b[3;1Hnext");
  EXPECT_EQ(h.screen(), "abcde\nnew\nnext");
}

TEST(Screen, ResetClearsModesAndScreen) {
  Harness h(10, 3);
  h.feed("\x1b[?1h\x1b[?2004h\x1b[31mabc\x1b" "c");
  EXPECT_EQ(h.screen(), "");
  EXPECT_EQ(h.term.modes(), mode::kDefault);
  h.feed("x");
  EXPECT_EQ(h.cell(0, 0).fg, kDefaultForeground);
}

TEST(Screen, RepeatedUpdateStartsCostNoMoreThanTheirBytes) {
  // Each start inside an update used to hold the rest back again, with a buffer of its own.
  Harness h(10, 2);
  std::string bytes;
  for (int i = 0; i < 200'000; ++i) bytes += "\x1b[?2026h";
  h.feed(bytes + "x\x1b[?2026ly");
  EXPECT_FALSE(h.term.sync_active());
  EXPECT_EQ(h.screen(), "xy");
  h.feed(bytes + "z");  // held back whole, then shown when the update ends in a later chunk
  EXPECT_EQ(h.screen(), "xy");
  h.feed("\x1b[?2026l");
  EXPECT_FALSE(h.term.sync_active());
  EXPECT_EQ(h.screen(), "xyz");
}

TEST(Screen, ResetStartsOverAtTheSameSize) {
  Harness h(10, 3);
  h.feed("a\r\nb\r\nc\r\nd\x1b]2;title\a\x1b]4;1;#010203\a\x1b[?1h\x1b[2;3r\x1b[5 q\x1b[?1049h");
  h.term.start_selection(SelectionType::Lines, {0, 0}, Side::Left);
  h.term.resize(12, 4);
  h.feed("\x1b[?2026hheld\x1b[3");  // an update held back, a sequence half read
  h.term.reset();
  EXPECT_EQ(h.term.columns(), 12u);
  EXPECT_EQ(h.term.screen_lines(), 4u);
  EXPECT_EQ(h.term.history_size(), 0u);
  EXPECT_EQ(h.term.modes(), mode::kDefault);
  EXPECT_EQ(h.term.title(), "");
  EXPECT_FALSE(h.term.colors()[1]);
  EXPECT_EQ(h.term.cursor_style(), CursorStyle{});
  EXPECT_FALSE(h.term.has_selection());
  EXPECT_FALSE(h.term.sync_active());
  EXPECT_TRUE(h.term.fully_damaged());
  EXPECT_EQ(h.term.check_invariants(), "");
  // It then behaves as a new core: the whole screen scrolls, and nothing of the old sequence is left.
  const std::string after = "1m\r\n2\r\n3\r\n4\r\n5\x1b[H\x1b[3b";
  Harness fresh(12, 4);
  h.feed(after);
  fresh.feed(after);
  EXPECT_EQ(h.screen(), fresh.screen());
  EXPECT_EQ(h.screen(), "555\n3\n4\n5");
  EXPECT_EQ(h.term.history_size(), 1u);
}

}  // namespace
}  // namespace term
