// The same byte streams fed to the core and to libvterm give the same screens, for the
// sequences both implement the same way.
#include <gtest/gtest.h>
#include <vterm.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "core/text.hpp"
#include "fmt/format.h"
#include "harness.hpp"

namespace term {
namespace {

using testing::Harness;

struct VtermScreen {
  VtermScreen(int cols, int rows) : vt(vterm_new(rows, cols)) {
    vterm_set_utf8(vt, 1);
    screen = vterm_obtain_screen(vt);
    vterm_screen_enable_altscreen(screen, 1);
    vterm_screen_reset(screen, 1);
  }
  ~VtermScreen() { vterm_free(vt); }
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void feed(std::string_view bytes) { vterm_input_write(vt, bytes.data(), bytes.size()); }

  VTerm* vt;
  VTermScreen* screen;
};

// A cell described the way both engines can: text (with combining marks), the attributes
// libvterm knows, and the colours as index or RGB.
std::string describe_ours(const Harness& h, int line, std::size_t col) {
  const Row& row = h.term.grid()[line];
  const Cell& c = row.cells[col];
  if (c.has(flags::kWideCharSpacer)) return "<spacer>";
  std::string s;
  if (!c.has(flags::kLeadingWideCharSpacer)) core::append_utf8(s, c.ch == U' ' ? U' ' : c.ch);
  if (c.has(flags::kLeadingWideCharSpacer)) s = " ";
  if (const CellExtra* e = row.extra(col)) {
    for (char32_t z : e->zerowidth) core::append_utf8(s, z);
  }
  const unsigned ul = static_cast<unsigned>(c.underline());
  s += fmt::format("|b{}i{}u{}r{}s{}", c.has(flags::kBold) ? 1 : 0, c.has(flags::kItalic) ? 1 : 0,
                   ul > 3 ? 1u : ul, c.has(flags::kInverse) ? 1 : 0, c.has(flags::kStrikeout) ? 1 : 0);
  auto colour = [](Color col, bool fg) -> std::string {
    switch (col.kind()) {
      case Color::Kind::Named:
        if (col.index() == (fg ? named::kForeground : named::kBackground)) return "d";
        return fmt::format("i{}", col.index());
      case Color::Kind::Indexed: return fmt::format("i{}", col.index());
      case Color::Kind::Rgb: return fmt::format("#{:02x}{:02x}{:02x}", col.rgb_value().r, col.rgb_value().g, col.rgb_value().b);
    }
    return "?";
  };
  s += "|" + colour(c.fg, true) + "/" + colour(c.bg, false);
  return s;
}

std::string describe_vterm(const VtermScreen& v, int row, int col) {
  VTermScreenCell c;
  vterm_screen_get_cell(v.screen, VTermPos{row, col}, &c);
  if (c.chars[0] == static_cast<uint32_t>(-1)) return "<spacer>";
  std::string s;
  if (c.chars[0] == 0) {
    s = " ";
  } else {
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i] != 0; ++i) core::append_utf8(s, c.chars[i]);
  }
  s += fmt::format("|b{}i{}u{}r{}s{}", +c.attrs.bold, +c.attrs.italic, +c.attrs.underline, +c.attrs.reverse, +c.attrs.strike);
  auto colour = [](const VTermColor& col, bool fg) -> std::string {
    if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&col) : VTERM_COLOR_IS_DEFAULT_BG(&col)) return "d";
    if (VTERM_COLOR_IS_INDEXED(&col)) return fmt::format("i{}", col.indexed.idx);
    return fmt::format("#{:02x}{:02x}{:02x}", col.rgb.red, col.rgb.green, col.rgb.blue);
  };
  s += "|" + colour(c.fg, true) + "/" + colour(c.bg, false);
  return s;
}

// Feeds both engines and reports the first differing cell, or the cursor. Without `attrs` only
// the text is compared: the engines give erased cells different attributes (libvterm keeps
// the whole pen, this core only the background).
void expect_same(const std::string& name, std::string_view bytes, int cols, int rows, bool attrs = true) {
  Harness h(static_cast<std::size_t>(cols), static_cast<std::size_t>(rows));
  VtermScreen v(cols, rows);
  h.feed(bytes);
  v.feed(bytes);
  EXPECT_EQ(h.term.check_invariants(), "") << name;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      std::string ours = describe_ours(h, r, static_cast<std::size_t>(c));
      std::string theirs = describe_vterm(v, r, c);
      if (!attrs) {
        ours = ours.substr(0, ours.find('|'));
        theirs = theirs.substr(0, theirs.find('|'));
      }
      if (ours != theirs) {
        ADD_FAILURE() << name << ": cell " << r << "," << c << " ours '" << ours << "' libvterm '" << theirs << "'";
        return;
      }
    }
  }
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(v.vt), &pos);
  EXPECT_EQ(h.term.cursor_point(), (Point{pos.row, static_cast<std::size_t>(pos.col)})) << name << ": cursor";
}

TEST(Differential, SequenceFamilies) {
  const std::pair<const char*, std::string> cases[] = {
      {"text and wrap", "hello\r\nworld 0123456789012345678901234567890123456789 wrapped"},
      {"cursor moves", "\x1b[5;10Hx\x1b[2Ay\x1b[3Bz\x1b[4Dw\x1b[6Cv\x1b[2;2Hu\x1b[Et\x1b[2Fs\x1b[12Gr\x1b[7dq"},
      {"erase", "aaaaaaaaaaaaaaaaaaaa\r\nbbbbbbbbbbbbbbbbbbbb\r\ncccccccccccccccccccc\x1b[2;5H\x1b[K\x1b[1;3H\x1b[1K\x1b[3;4H\x1b[3X"},
      {"erase display", "abc\r\ndef\r\nghi\r\njkl\x1b[2;2H\x1b[J\x1b[1;1Hx\x1b[1J"},
      {"insert delete chars", "abcdefghij\x1b[1;3H\x1b[2@XY\x1b[1;8H\x1b[3P"},
      {"insert delete lines", "1\r\n2\r\n3\r\n4\r\n5\r\n6\x1b[2;1H\x1b[2L\x1b[5;1H\x1b[M"},
      {"scroll region", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\x1b[2;5r\x1b[5;1H\n\nX\x1b[2;1H\x1bM\x1bMY\x1b[S\x1b[2T\x1b[r"},
      // Regions at the edges: the last two lines, past the bottom, the whole screen, and zeros
      // for the defaults. Regions of one line or upside down are not here: libvterm takes them
      // or resets to the whole screen where this core, as xterm, ignores them (the screen tests
      // hold those).
      {"edge scroll regions",
       "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\x1b[7;8r\x1b[8;1H\nA\x1b[7;1H\x1bMB\x1b[5;99r\x1b[8;1H\nC\x1b[S"
       "\x1b[0;0r\x1b[8;1H\nD\x1b[1;8r\x1b[T\x1b[3;1HE"},
      {"origin mode", "\x1b[3;6r\x1b[?6h\x1b[1;1HA\x1b[10;3HB\x1b[?6l\x1b[1;1HC"},
      {"tabs", "a\tb\tc\x1b[3g\x1b[1;5H\x1bH\r\td\x1b[2;1H\x1b[2Ie\x1b[Zf"},
      {"sgr attributes", "\x1b[1mB\x1b[3mI\x1b[4mU\x1b[7mR\x1b[9mS\x1b[0mN\x1b[21mD\x1b[24;22;23;27;29mP"},
      {"sgr colours", "\x1b[31mr\x1b[42mg\x1b[93mY\x1b[104mB\x1b[38;5;200mx\x1b[48;5;17my\x1b[38;2;1;2;3mz\x1b[39;49mq"},
      {"erase keeps background", "\x1b[44m\x1b[2J\x1b[3;3Hx\x1b[K"},
      {"wide characters", "a\xE4\xB8\xAD" "b\xE6\x96\x87\xE5\xAD\x97\x1b[2;3Hx"},
      {"wide at the edge", "0123456789012345678\xE4\xB8\xAD" "z"},
      {"combining", "e\xCC\x81 a\xCC\x88\xCC\xA3"},
      {"dec graphics", "\x1b(0lqqk\r\nx  x\r\nmqqj\x1b(B"},
      {"save restore", "\x1b[3;4H\x1b[1;31m\x1b" "7\x1b[0m\x1b[H\x1b" "8x"},
      {"alternate screen", "main\x1b[?1049h\x1b[2;2Halt\x1b[?1049lback"},
      {"insert mode", "abcdef\x1b[1;2H\x1b[4hXY\x1b[4lZ"},
      {"reverse index at top", "1\r\n2\x1b[H\x1bM\x1bMtop"},
      {"line feed at bottom scrolls", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11"},
      {"autowrap off", "\x1b[?7l0123456789012345678901234\x1b[?7h"},
      {"decaln", "\x1b#8\x1b[2;2Hx"},
      {"backspace and cr", "abc\b\bX\rY"},
      {"utf8 replacement", "a\xff" "b\xe2\x82" "c"},
      {"control in csi", "\x1b[2\r;5Hx"},
  };
  for (const auto& [name, bytes] : cases) expect_same(name, bytes, 20, 8);
}

// Random streams from a vocabulary of sequences both engines implement alike.
TEST(Differential, RandomStreams) {
  const char* vocabulary[] = {
      "hello ", "x", "0123456789", "\r\n", "\r", "\n", "\t",
      "\x1b[H", "\x1b[5;7H", "\x1b[4C", "\x1b[2D", "\x1b[K", "\x1b[1K", "\x1b[2K",
      "\x1b[J", "\x1b[1J", "\x1b[2X", "\x1b[L", "\x1b[2M", "\x1b[S", "\x1b[T",
      "\x1b[2;6r", "\x1b[r", "\x1bM", "\x1b" "D", "\x1b" "E", "\x1b" "7", "\x1b" "8",
      "\x1b[1;31m", "\x1b[0m", "\x1b[7;44m", "\x1b[38;5;100m", "\x1b[4m",
      "e\xCC\x81",
  };
  // Not here: the alternate screen with saved cursors (libvterm shares one saved cursor
  // between the screens, this core keeps one per screen as xterm does), and cursor up and
  // down, which stop at the scrolling margins here as in xterm but not in libvterm, and wide
  // characters, whose overwritten halves are blanked here but left behind by libvterm, and
  // inserting or deleting characters above or below the margins, which libvterm ignores.
  std::mt19937 rng(1234);
  for (int round = 0; round < 200; ++round) {
    std::string bytes;
    const int pieces = 20 + static_cast<int>(rng() % 60);
    for (int i = 0; i < pieces; ++i) bytes += vocabulary[rng() % std::size(vocabulary)];
    expect_same("random stream " + std::to_string(round), bytes, 17, 7, false);
    if (HasFailure()) {
      std::string shown;
      for (unsigned char ch : bytes) shown += ch == 0x1b ? std::string("\\e") : std::string(1, static_cast<char>(ch));
      ADD_FAILURE() << "stream: " << shown;
      break;
    }
  }
}

// Recorded streams (a shell session, a full-screen editor, a colour test) agree with libvterm
// along the way, not only at the end.
TEST(Differential, RecordedStreams) {
  const std::pair<const char*, bool> fixtures[] = {
      {"shell_session.vt", false}, {"vim_session.vt", false}, {"colour_test.vt", true}};
  for (const auto& [file, attrs] : fixtures) {
    std::ifstream in(std::string(VASDEL_FIXTURES_DIR) + "/term/" + file, std::ios::binary);
    ASSERT_TRUE(in) << file;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 1000u) << file;
    for (std::size_t end = 256; end < bytes.size() + 256; end += 256) {
      const std::size_t n = std::min(end, bytes.size());
      expect_same(fmt::format("{} up to byte {}", file, n), std::string_view(bytes).substr(0, n), 80, 24, attrs);
      if (HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace term
