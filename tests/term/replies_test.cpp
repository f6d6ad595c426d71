/*
 * Checks what the terminal gives back for what a program sends: replies to status queries, modes,
 * cursor style, palette colours, clipboard and title events, and hyperlinks on cells. Tests feed
 * escape sequences to a Harness and read either the terminal's state or the listener's log. Where
 * a test looks at events by index, it clears the log first if earlier steps could have filled it.
 */
#include <gtest/gtest.h>

#include "harness.hpp"

namespace term {
namespace {

using testing::Harness;

TEST(Replies, StatusAndAttributeQueries) {
  struct Case {
    const char* name;
    std::string input;
    std::string reply;
  };
  // In the DECRQM replies, the number after the semicolon is 1 for set, 2 for reset and 0 for a
  // mode the terminal doesn't know. In origin mode the cursor report counts from the top of the
  // region: with region 2 to 5, moving to 2;3 reports 2;3, though the cursor is on screen row 3.
  const Case cases[] = {
      {"da1", "\x1b[c", "\x1b[?62;22c"},
      {"da1 with zero", "\x1b[0c", "\x1b[?62;22c"},
      {"da2", "\x1b[>c", "\x1b[>1;10;0c"},
      {"dsr ok", "\x1b[5n", "\x1b[0n"},
      {"cpr", "\x1b[3;7H\x1b[6n", "\x1b[3;7R"},
      {"cpr in origin mode", "\x1b[2;5r\x1b[?6h\x1b[2;3H\x1b[6n", "\x1b[2;3R"},
      {"decxcpr", "\x1b[2;2H\x1b[?6n", "\x1b[?2;2R"},
      {"decrqm set", "\x1b[?2004h\x1b[?2004$p", "\x1b[?2004;1$y"},
      {"decrqm reset", "\x1b[?1000$p", "\x1b[?1000;2$y"},
      {"decrqm default on", "\x1b[?7$p", "\x1b[?7;1$y"},
      {"decrqm sync", "\x1b[?2026$p", "\x1b[?2026;2$y"},
      {"decrqm unknown", "\x1b[?4242$p", "\x1b[?4242;0$y"},
      {"decrqm ansi insert", "\x1b[4h\x1b[4$p", "\x1b[4;1$y"},
      {"unknown sequence no reply", "\x1b[?5W\x1b[>5m", ""},
  };
  for (const auto& c : cases) {
    // A new terminal for each case, so that a mode or region set by one can't change the next
    // reply.
    Harness h(20, 6);
    h.feed(c.input);
    EXPECT_EQ(h.log->writes(), c.reply) << c.name;
  }
}

TEST(Replies, ModesSwitchedBySequences) {
  struct Case {
    const char* seq;
    std::uint32_t bit;
  };
  // `seq` carries its own question mark, so private modes and ANSI ones such as 4 and 20 share the
  // table. Three sequences lead to the same alternate screen bit.
  const Case cases[] = {
      {"?1", mode::kAppCursor},           {"?1000", mode::kMouseReportClick}, {"?1002", mode::kMouseDrag},
      {"?1003", mode::kMouseMotion},      {"?1004", mode::kFocusInOut},       {"?1006", mode::kSgrMouse},
      {"?2004", mode::kBracketedPaste},   {"?1049", mode::kAltScreen},        {"?1047", mode::kAltScreen},
      {"?47", mode::kAltScreen},          {"4", mode::kInsert},               {"20", mode::kLineFeedNewLine},
      {"?6", mode::kOrigin},
  };
  for (const auto& c : cases) {
    Harness h(10, 3);
    h.feed(std::string("\x1b[") + c.seq + "h");
    EXPECT_TRUE(h.term.mode(c.bit)) << c.seq;
    h.feed(std::string("\x1b[") + c.seq + "l");
    EXPECT_FALSE(h.term.mode(c.bit)) << c.seq;
  }
  // Defaults, and the modes that are on until switched off.
  Harness h(10, 3);
  EXPECT_TRUE(h.term.mode(mode::kShowCursor));
  EXPECT_TRUE(h.term.mode(mode::kAlternateScroll));
  h.feed("\x1b[?25l\x1b[?1007l");
  EXPECT_FALSE(h.term.mode(mode::kShowCursor));
  EXPECT_FALSE(h.term.mode(mode::kAlternateScroll));
  EXPECT_EQ(h.term.renderable_cursor().shape, CursorShape::Hidden);
  // One mouse mode at a time.
  h.feed("\x1b[?1000h\x1b[?1003h");
  // The mask keeps just the mouse reporting bits, so equality shows that 1003 also cleared the bit
  // 1000 had set.
  EXPECT_EQ(h.term.modes() & mode::kMouseMode, mode::kMouseMotion);
}

TEST(Replies, CursorShapes) {
  struct Case {
    const char* seq;
    CursorShape shape;
    bool blinking;
  };
  // The shapes go in pairs, odd numbers blinking and even ones steady. The last case sets a steady
  // beam first, so that the return to the default by 0 can be seen.
  const Case cases[] = {
      {"\x1b[1 q", CursorShape::Block, true},     {"\x1b[2 q", CursorShape::Block, false},
      {"\x1b[3 q", CursorShape::Underline, true}, {"\x1b[4 q", CursorShape::Underline, false},
      {"\x1b[5 q", CursorShape::Beam, true},      {"\x1b[6 q", CursorShape::Beam, false},
      {"\x1b[6 q\x1b[0 q", CursorShape::Block, false},
  };
  for (const auto& c : cases) {
    Harness h(10, 3);
    h.feed(c.seq);
    EXPECT_EQ(h.term.cursor_style().shape, c.shape) << c.seq;
    EXPECT_EQ(h.term.cursor_style().blinking, c.blinking) << c.seq;
  }
  Harness h(10, 3);
  EXPECT_EQ(h.term.cursor_style(), (CursorStyle{CursorShape::Block, false}));
}

TEST(Replies, ColourSetAndQuery) {
  Harness h(10, 3);
  // One OSC 4 may carry several pairs of index and colour. Each rgb: component is scaled by its
  // own digit count, so f and ffff both become 255.
  h.feed("\x1b]4;1;rgb:ff/80/00\x1b\\\x1b]4;2;#102030;3;rgb:f/ffff/0\a");
  EXPECT_EQ(h.term.colors()[1], (Rgb{255, 128, 0}));
  EXPECT_EQ(h.term.colors()[2], (Rgb{0x10, 0x20, 0x30}));
  EXPECT_EQ(h.term.colors()[3], (Rgb{255, 255, 0}));
  h.feed("\x1b]10;#abcdef\a\x1b]11;rgb:00/00/00\a\x1b]12;#fff\a");
  EXPECT_EQ(h.term.colors()[named::kForeground], (Rgb{0xab, 0xcd, 0xef}));
  EXPECT_EQ(h.term.colors()[named::kBackground], (Rgb{0, 0, 0}));
  // The # form fills the high bits instead of scaling, so a single f becomes f0 and not ff.
  EXPECT_EQ(h.term.colors()[named::kCursor], (Rgb{0xf0, 0xf0, 0xf0}));

  // Queries become requests; the owner picks the colour and the core formats the reply in
  // the terminator of the query.
  h.log->events.clear();
  // Three sequences give four requests, because each further ? in OSC 10 asks for the next colour:
  // first the foreground, then the background.
  h.feed("\x1b]4;1;?\a\x1b]11;?\x1b\\\x1b]10;?;?\a");
  ASSERT_EQ(h.log->events.size(), 4u);
  auto req = [&](std::size_t i) { return std::get<ColorRequest>(h.log->events[i]); };
  EXPECT_EQ(req(0).index, 1u);
  // Each 8-bit component is written twice to make 16 bits, so 16 becomes 1010.
  EXPECT_EQ(req(0).reply(Rgb{255, 0, 16}), "\x1b]4;1;rgb:ffff/0000/1010\a");
  EXPECT_EQ(req(1).index, named::kBackground);
  EXPECT_EQ(req(1).reply(Rgb{1, 2, 3}), "\x1b]11;rgb:0101/0202/0303\x1b\\");
  EXPECT_EQ(req(2).index, named::kForeground);
  EXPECT_EQ(req(3).index, named::kBackground);

  // Resets.
  h.feed("\x1b]104;1\a\x1b]110\a");
  // A reset entry is empty, not black. OSC 104 with an index empties that entry alone, which is
  // why colour 2 stays until the bare form below.
  EXPECT_FALSE(h.term.colors()[1]);
  EXPECT_TRUE(h.term.colors()[2]);
  EXPECT_FALSE(h.term.colors()[named::kForeground]);
  h.feed("\x1b]104\a");
  EXPECT_FALSE(h.term.colors()[2]);
  // Malformed colours and indexes change nothing.
  h.feed("\x1b]4;300;#fff\a\x1b]4;5;bogus\a\x1b]4;x;#fff\a");
  // Entry 5 was never set before, so it would hold a value only if the malformed colour had been
  // taken.
  EXPECT_FALSE(h.term.colors()[5]);
}

TEST(Replies, ColorSpecParsing) {
  EXPECT_EQ(parse_color_spec("rgb:f/f/f"), (Rgb{255, 255, 255}));
  // Scaling rounds to the nearest: 8 of 15 gives 136, 800 of fff gives 127.53 and so 128, and 7fff
  // of ffff below gives 127.498 and so 127.
  EXPECT_EQ(parse_color_spec("rgb:8/80/800"), (Rgb{136, 128, 128}));
  EXPECT_EQ(parse_color_spec("rgb:ffff/0000/7fff"), (Rgb{255, 0, 127}));
  EXPECT_EQ(parse_color_spec("#abc"), (Rgb{0xa0, 0xb0, 0xc0}));
  // Twelve digits make four per component, of which the top two are kept: aabb gives aa.
  EXPECT_EQ(parse_color_spec("#aabbccddeeff"), (Rgb{0xaa, 0xcc, 0xee}));
  EXPECT_FALSE(parse_color_spec("rgb:fffff/0/0"));
  EXPECT_FALSE(parse_color_spec("rgb:1/2"));
  // Four digits can't be shared out among three components.
  EXPECT_FALSE(parse_color_spec("#abcd"));
  EXPECT_FALSE(parse_color_spec("red"));
  EXPECT_EQ(format_color_spec({0x12, 0xab, 0}), "rgb:1212/abab/0000");
}

TEST(Replies, ClipboardTitleAndBell) {
  Harness h(10, 3);
  // The second payload lacks its base64 padding and is still decoded.
  h.feed("\x1b]52;c;aGVsbG8=\a\x1b]52;p;d29ybGQ\x1b\\\x1b]52;c;?\a\x1b]52;c;!!\a");
  ASSERT_EQ(h.log->events.size(), 2u);  // the read request and the broken payload do nothing
  EXPECT_EQ(std::get<ClipboardStore>(h.log->events[0]).text, "hello");
  EXPECT_EQ(std::get<ClipboardStore>(h.log->events[0]).clipboard, 'c');
  EXPECT_EQ(std::get<ClipboardStore>(h.log->events[1]).text, "world");
  EXPECT_EQ(std::get<ClipboardStore>(h.log->events[1]).clipboard, 'p');

  h.log->events.clear();
  // The last \a comes after ST has closed the title, so it rings the bell. Semicolons after the
  // first belong to the title.
  h.feed("\x1b]2;my title\a\x1b]0;other;with;semis\x1b\\\a");
  ASSERT_EQ(h.log->events.size(), 3u);
  EXPECT_EQ(std::get<TitleChanged>(h.log->events[0]).title, "my title");
  EXPECT_EQ(std::get<TitleChanged>(h.log->events[1]).title, "other;with;semis");
  EXPECT_TRUE(std::holds_alternative<Bell>(h.log->events[2]));
  EXPECT_EQ(h.term.title(), "other;with;semis");

  Config no_clipboard;
  no_clipboard.osc52 = ClipboardAccess::Disabled;
  Harness d(10, 3, no_clipboard);
  // The same bytes stored "hello" above, so the setting alone makes the difference.
  d.feed("\x1b]52;c;aGVsbG8=\a");
  EXPECT_TRUE(d.log->events.empty());
}

TEST(Replies, Hyperlinks) {
  Harness h(20, 3);
  h.feed("a\x1b]8;id=x1;https://example.com/a;b\x1b\\link\x1b]8;;\x1b\\z\x1b]8;;file:///tmp\aq\x1b]8;;\a");
  std::vector<const Hyperlink*> links;
  for (const Indexed& c : h.term.display_iter()) {
    // Cells come in column order, so an index into `links` is a column: a at 0, link at 1 to 4, z
    // at 5, q at 6, and an untouched cell at 7.
    if (c.point.line == 0 && c.point.column < 8) links.push_back(c.hyperlink());
  }
  EXPECT_EQ(links[0], nullptr);
  ASSERT_NE(links[1], nullptr);
  EXPECT_EQ(links[1]->id, "x1");
  EXPECT_EQ(links[1]->uri, "https://example.com/a;b");
  // Compares pointers: the cells of one link share a single Hyperlink object.
  EXPECT_EQ(links[4], links[1]);
  EXPECT_EQ(links[5], nullptr);
  ASSERT_NE(links[6], nullptr);
  EXPECT_EQ(links[6]->uri, "file:///tmp");
  EXPECT_FALSE(links[6]->id.empty());  // a link without an id gets one
  EXPECT_EQ(links[7], nullptr);
  // Overwriting a linked cell drops its link.
  h.feed("\x1b[1;2HX");
  // The iterator starts at column 0, so one step reaches the X just written.
  auto it = h.term.display_iter();
  ++it;
  EXPECT_EQ(it->hyperlink(), nullptr);
}

TEST(Replies, EventsReachTheListenerInOrder) {
  Harness h(10, 3);
  // The colour query sits between two queries answered at once, so a request delivered late or
  // early would change the order.
  h.feed("\x1b[c\x1b]4;0;?\a\x1b[5n");
  ASSERT_EQ(h.log->events.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<PtyWrite>(h.log->events[0]));
  EXPECT_TRUE(std::holds_alternative<ColorRequest>(h.log->events[1]));
  EXPECT_EQ(std::get<PtyWrite>(h.log->events[2]).text, "\x1b[0n");
}

}  // namespace
}  // namespace term
