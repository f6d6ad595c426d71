#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.hpp"
#include "term/packed.hpp"

namespace term {
namespace {

using testing::Harness;

// What a row shows: every cell (character, colours, attributes, wide-character marks), the
// extras of its cells and whether it continues on the next row.
std::string describe(const Row& row) {
  std::string out;
  for (std::size_t c = 0; c < row.size(); ++c) {
    const Cell& cell = row.cells[c];
    out += std::to_string(c) + ":" + std::to_string(static_cast<std::uint32_t>(cell.ch)) + "/" +
           std::to_string(cell.fg.raw()) + "/" + std::to_string(cell.bg.raw()) + "/" + std::to_string(cell.flags);
    if (const CellExtra* e = row.extra(c)) {
      out += "{";
      for (char32_t z : e->zerowidth) out += std::to_string(static_cast<std::uint32_t>(z)) + ",";
      if (e->hyperlink) out += e->hyperlink->id + "|" + e->hyperlink->uri;
      if (e->underline_color) out += "|u" + std::to_string(e->underline_color->raw());
      out += "}";
    }
    out += " ";
  }
  return out + (row.wrapped ? "wrapped" : "ends");
}

struct Case {
  const char* name;
  const char* bytes;
};

// Three rows of 10 columns each.
const Case kCases[] = {
    {"styles at run edges", "\x1b[31ma\x1b[42mb\x1b[0mc\x1b[1;3;9md\x1b[0m e\x1b[7m \x1b[0m\r\n\x1b[2;5m12\x1b[22m3\x1b[0m"},
    {"coloured blanks at the end", "ab\x1b[44m   \x1b[0m\r\n\x1b[45mx\x1b[K\x1b[0m\r\n\x1b[46m\x1b[2K"},
    {"every kind of colour and underline", "\x1b[38;2;1;2;3;48;5;200mx\x1b[4:3my\x1b[58;2;9;8;7mz\x1b[21mw\x1b[0m"},
    {"wide characters", "a\xE4\xB8\xAD" "b\xE6\x96\x87\r\n123456789\xE4\xB8\xAD"},
    {"combining marks", "e\xCC\x81 \xE4\xB8\xAD\xCC\x81" "a\xCC\x81\xCC\x82\xCC\x83"},
    {"lines exactly at the width", "0123456789\r\n0123456789abc"},
    {"a wrapped line of blanks", "          x"},
    {"hyperlinks", "\x1b]8;id=7;http://x\x1b\\link\x1b]8;;\x1b\\ \x1b]8;;file:///a\x1b\\b\x1b]8;;\x1b\\"},
    {"text beyond ASCII", "h\xC3\xA9llo \xC3\xBC\x1b[32m\xE2\x94\x82\x1b[0m\r\nx\xE2\x80\x8B"},
    {"reverse video to the last column", "\x1b[7m0123456789\x1b[0m\r\n\x1b[7m          "},
};

// Three rows of 20 columns: short lines, kept in the line itself when plain, and their edges.
const Case kShortCases[] = {
    {"short plain lines", "a\r\n\r\n012345678901234"},
    {"fifteen and sixteen characters", "012345678901234\r\n0123456789012345\r\n01234567890123456"},
    {"the short end of a wrapped line", "0123456789abcdefghij01234"},
    {"a short wrapped line", "012345678901234     x"},
    {"a short line with one colour", "01234\x1b[31m5\x1b[0m"},
    {"a short line beyond ASCII", "abc\xC3\xA9"},
    {"a short line with a coloured blank after it", "abc\x1b[41m \x1b[0m\r\nabc\x1b[1m \x1b[0m"},
    {"a short line with a link", "ab\x1b]8;;http://x\x1b\\c\x1b]8;;\x1b\\"},
};

// Prints the case, then pushes its three rows into the scroll-back.
std::vector<std::string> print_and_push(Harness& h, const Case& c) {
  h.feed(c.bytes);
  std::vector<std::string> rows;
  for (int l = 0; l < 3; ++l) rows.push_back(describe(h.term.grid()[l]));
  h.feed("\x1b[0m\x1b[3;1H\n\n\n");
  return rows;
}

void check_way_up_and_back(const Case& c, std::size_t cols) {
  Harness h(cols, 3);
  const std::vector<std::string> rows = print_and_push(h, c);
  ASSERT_EQ(h.term.history_size(), 3u) << c.name;
  for (int l = 0; l < 3; ++l) EXPECT_EQ(describe(h.term.grid()[l - 3]), rows[static_cast<std::size_t>(l)]) << c.name << ", line " << l;
  EXPECT_EQ(h.term.check_invariants(), "") << c.name;

  // Rewrapped narrower and back, then made tall enough to bring the lines back onto the
  // screen, they are the rows they were.
  h.term.resize(4, 3);
  EXPECT_EQ(h.term.check_invariants(), "") << c.name;
  h.term.resize(cols, 6);
  ASSERT_EQ(h.term.history_size(), 0u) << c.name;
  for (int l = 0; l < 3; ++l) EXPECT_EQ(describe(h.term.grid()[l]), rows[static_cast<std::size_t>(l)]) << c.name << ", back on line " << l;
  EXPECT_EQ(h.term.check_invariants(), "") << c.name;
}

TEST(Scrollback, LinesKeepEveryCellOnTheirWayUpAndBack) {
  for (const Case& c : kCases) check_way_up_and_back(c, 10);
  for (const Case& c : kShortCases) check_way_up_and_back(c, 20);
}

TEST(Scrollback, RecycledLinesHoldOnlyTheirOwnText) {
  // A full scroll-back reuses the oldest line for the newest: lines of every length and kind
  // follow each other through it.
  Config config;
  config.scrolling_history = 20;
  Harness h(20, 2, config);
  std::vector<std::string> expected;
  for (int i = 0; i < 80; ++i) {
    std::string text = std::to_string(i);
    switch (i % 4) {
      case 0: text += std::string(static_cast<std::size_t>(i % 17), 'x'); break;
      case 1: text += "\xE4\xB8\xAD"; break;
      case 2: text = "\x1b[3" + std::to_string(i % 8) + "m" + text + "\x1b[0m y"; break;
      default: break;
    }
    h.feed(text + "\r\n");
  }
  ASSERT_EQ(h.term.history_size(), 20u);
  // Lines 59..78 are in the scroll-back, 79 on the screen above the empty last line.
  for (int i = 59; i < 79; ++i) {
    std::string text = std::to_string(i);
    if (i % 4 == 0) text += std::string(static_cast<std::size_t>(i % 17), 'x');
    if (i % 4 == 1) text += "\xE4\xB8\xAD";
    if (i % 4 == 2) text += " y";
    expected.push_back(text);
    EXPECT_EQ(h.term.line_text(i - 79), text) << i;
  }
  // Text taken across more scroll-back lines than are unpacked at once.
  std::string joined;
  for (const auto& e : expected) joined += e + "\n";
  joined += "79";
  EXPECT_EQ(h.term.bounds_to_string({-20, 0}, {0, 19}, false), joined);
  EXPECT_EQ(h.term.check_invariants(), "");
}

TEST(Scrollback, CellsBeyondUnicodeAreKeptWhole) {
  Row row(4);
  row.cells[0].ch = 0x7FFF'FFFF;
  row.cells[0].fg = Color::indexed(9);
  row.cells[1].ch = U'a';
  row.cells[2].ch = 0x0020'0000;
  row.cells[2].flags = flags::kBold;
  row.occ = 3;
  row.wrapped = true;
  EXPECT_EQ(describe(PackedLine(row).unpacked(4)), describe(row));
}

}  // namespace
}  // namespace term
