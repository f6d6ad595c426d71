/*
 * Tests the pieces the terminal view is made of, without a shell. Most are plain functions run
 * through tables: measuring output, scanning it for a mode, fitting the grid, choosing colours and
 * building the reconnect address. The last two tests need the harness for its text system, first
 * to shape styled lines and then to paint a finished frame, whose recorded drawing operations are
 * compared in paint order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "theme/colors.hpp"
#include "theme/theme.hpp"
#include "views/terminal/detail/colours.hpp"
#include "views/terminal/detail/frame.hpp"
#include "views/terminal/detail/terminal_listener.hpp"
#include "views/terminal/terminal_view.hpp"
#include "views/view_harness.hpp"

namespace terminal_parts_test {

namespace {

using namespace views::terminal;

// Returns a fresh value, so a test can overwrite an entry without touching another test's theme.
theme::ThemeColors dark_theme() { return theme::derive_theme_colors(theme::DARK_BASE, theme::Kind::dark(), std::nullopt); }

TEST(TerminalParts, Utf16LengthOfOutput) {
  struct Case {
    std::string bytes;
    std::uint64_t units;
  };
  // The count goes by lead bytes: one unit for each character of up to three bytes, two for a
  // four-byte one, nothing for continuation bytes. A split character therefore adds up correctly,
  // 2 + 0. In "1234567" plus a four-byte character the lead is the eighth byte and the rest falls
  // in the next word, giving 7 + 2 = 9.
  const std::vector<Case> cases = {
      {"", 0}, {"abc", 3}, {"\xc3\xa9", 1}, {"\xe2\x82\xac", 1}, {"\xf0\x9f\x98\x80", 2}, {"a\xf0\x9f\x98\x80\xc3\xa9\r\n", 6},
      // A character split across messages counts once, with its lead byte.
      {"\xf0\x9f", 2}, {"\x98\x80", 0},
      // Longer output, read eight bytes at a time: sequences inside a word and across two.
      {"abcdefgh\xc3\xa9ijklmnop", 17}, {"1234567\xf0\x9f\x98\x80", 9}, {"12345\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac", 8},
      {[] { std::string s; for (int i = 0; i < 16; ++i) s += "\xf0\x9f\x98\x80"; return s; }(), 32},
  };
  for (const auto& c : cases) EXPECT_EQ(utf16_length(c.bytes), c.units) << c.bytes;
}

TEST(TerminalParts, ListenerQueuesWritesAndColourQueriesOnly) {
  TerminalListener listener;
  // What the view does nothing with leaves the queue as it was.
  const std::vector<term::Event> ignored = {term::TitleChanged{"vim"}, term::TitleReset{}, term::Bell{},
                                            term::ClipboardStore{'c', "copied"}};
  for (const auto& e : ignored) listener.send_event(e);
  EXPECT_TRUE(listener.take().empty());

  listener.send_event(term::PtyWrite{"\x1b[0n"});
  // Dropped between two writes, to show that an ignored event neither leaves a gap nor changes the
  // order of the others.
  listener.send_event(term::Bell{});
  listener.send_event(term::PtyWrite{"\x1b[1;1R"});
  listener.send_event(term::ColorRequest{7, [](term::Rgb c) { return "rgb " + std::to_string(c.r); }});
  auto taken = listener.take();
  ASSERT_EQ(taken.size(), 3u);
  const auto* first = std::get_if<TerminalRequest::Write>(&taken[0].request);
  const auto* second = std::get_if<TerminalRequest::Write>(&taken[1].request);
  const auto* query = std::get_if<TerminalRequest::ColorQuery>(&taken[2].request);
  // `get_if` gives null for another kind of request, so this has to stop the test before the
  // pointers are used.
  ASSERT_TRUE(first && second && query);
  EXPECT_EQ(first->text, "\x1b[0n") << "in the order the core reported them";
  EXPECT_EQ(second->text, "\x1b[1;1R");
  EXPECT_EQ(query->index, 7u);
  // The reply function travels with the request and runs only when someone supplies the colour;
  // the listener does not answer the query itself.
  EXPECT_EQ(query->reply(term::Rgb{9, 0, 0}), "rgb 9");
  EXPECT_TRUE(listener.take().empty()) << "taking empties the queue";

  listener.send_event(term::PtyWrite{"x"});
  listener.clear();
  EXPECT_TRUE(listener.take().empty());
}

TEST(TerminalParts, ResumeParameterAndBackoff) {
  // The parameter is sent even without a resume point, with an empty value.
  EXPECT_EQ(with_resume("/api/panes/p1/shell?cols=80&rows=24", std::nullopt),
            "/api/panes/p1/shell?cols=80&rows=24&resume=");
  EXPECT_EQ(with_resume("/x?a=1", ResumePoint{"s-9", 1234}), "/x?a=1&resume=s-9:1234");
  // The delay starts at 250 and doubles with each attempt until the cap: attempt 4 gives 4000, and
  // attempt 5 would give 8000 but is held at 5000.
  const std::vector<int> expected = {250, 500, 1000, 2000, 4000, 5000, 5000, 5000};
  for (std::uint32_t n = 0; n < expected.size(); ++n) EXPECT_EQ(reconnect_delay(n).count(), expected[n]) << n;
}

TEST(TerminalParts, ColourSchemeModeScan) {
  struct Case {
    std::string bytes;
    std::optional<bool> mode;
  };
  // The number must match a whole parameter, so 20311 does not count, but it may stand anywhere in
  // a list. The final letter decides, "h" for on and "l" for off, and the last match in the output
  // wins. No value means that the output says nothing about the mode, as with a sequence that has
  // not ended yet.
  const std::vector<Case> cases = {
      {"\x1b[?2031h", true},
      {"\x1b[?2031l", false},
      {"\x1b[?1;2031l", false},
      {"\x1b[?2031;1h", true},
      {"\x1b[?20311h", std::nullopt},
      {"\x1b[?h", std::nullopt},
      {"\x1b[?2031h then \x1b[?2031l", false},
      {"\x1b[?1049h", std::nullopt},
      {"\x1b[?2031", std::nullopt},
  };
  // The message leaves out the leading escape byte so that it prints as text. `substr(1)` throws
  // on an empty string, so every case needs at least one byte.
  for (const auto& c : cases) EXPECT_EQ(scan_color_scheme_mode(c.bytes), c.mode) << c.bytes.substr(1);
}

TEST(TerminalParts, GridFitsTheBounds) {
  struct Case {
    float width, height, cell, line;
    std::uint16_t cols, rows;
    float cell_width;
  };
  const float nan = std::nanf("");
  const float inf = INFINITY;
  // Whole cells are counted first, then the cell is widened to fill the row: 799.5 / 10 gives 79
  // columns, each 799.5 / 79 wide. The grid never falls below 2 columns and 1 row; there the cell
  // keeps its width, so 15 pixels still give 2 columns of 10. Sizes that are not finite and cells
  // of size zero also end at the minimum, because converting such a quotient to an integer is
  // undefined in C++.
  const std::vector<Case> cases = {
      {799.5f, 180, 10, 18, 79, 10, 799.5f / 79},
      {15, 18, 10, 18, 2, 1, 10},
      {800, 0, 10, 18, 80, 1, 10},
      {-4, -4, 10, 18, 2, 1, 10},
      {nan, nan, 10, 18, 2, 1, 10},
      {inf, 100, 10, 18, 2, 5, 10},
      {100, 100, 0, 0, 2, 1, 0},
  };
  for (const auto& c : cases) {
    const GridFit fit = fit_grid(c.width, c.height, c.cell, c.line);
    EXPECT_EQ(fit.cols, c.cols) << c.width;
    EXPECT_EQ(fit.rows, c.rows) << c.height;
    EXPECT_FLOAT_EQ(fit.cell_width, c.cell_width) << c.width;
  }
}

TEST(TerminalParts, CellColours) {
  const auto theme = dark_theme();
  const Palette none{};
  // Rounds instead of cutting, since a channel such as 2/255 times 255 may come out just under 2.
  auto bytes = [](ui::Rgba c) {
    return std::array<int, 3>{static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
                              static_cast<int>(std::lround(c.b * 255))};
  };
  using A = std::array<int, 3>;
  // Indexes 16 to 231 form a cube of six steps per channel: 196 is 16 + 36 * 5, full red with no
  // green or blue. From 232 on come greys of 8 + 10 * (index - 232), so 255 gives 238. Indexes
  // below 16 come from the theme.
  EXPECT_EQ(bytes(cell_colour(term::Color::indexed(16), none, theme)), (A{0, 0, 0}));
  EXPECT_EQ(bytes(cell_colour(term::Color::indexed(231), none, theme)), (A{255, 255, 255}));
  EXPECT_EQ(bytes(cell_colour(term::Color::indexed(196), none, theme)), (A{255, 0, 0}));
  EXPECT_EQ(bytes(cell_colour(term::Color::indexed(232), none, theme)), (A{8, 8, 8}));
  EXPECT_EQ(bytes(cell_colour(term::Color::indexed(255), none, theme)), (A{238, 238, 238}));
  EXPECT_EQ(bytes(cell_colour(term::Color::rgb({1, 2, 3}), none, theme)), (A{1, 2, 3}));
  EXPECT_EQ(cell_colour(term::Color::indexed(1), none, theme), theme_rgba(theme.ansi(1)));
  EXPECT_EQ(cell_colour(term::kDefaultBackground, none, theme), theme_rgba(theme.terminal_background()));

  // A program's own palette entry wins on screen and in the answer to its query.
  Palette own{};
  own[1] = term::Rgb{10, 20, 30};
  EXPECT_EQ(bytes(cell_colour(term::Color::named(1), own, theme)), (A{10, 20, 30}));
  EXPECT_EQ(query_colour(1, own, theme), (term::Rgb{10, 20, 30}));
  EXPECT_EQ(query_colour(196, none, theme), (term::Rgb{255, 0, 0}));
  // Queries may go past the 256 palette entries: 257 has an answer, 262 has none.
  EXPECT_EQ(query_colour(262, none, theme), std::nullopt);
  EXPECT_TRUE(query_colour(257, none, theme).has_value());

  // Dim blends toward the background: on black, 0.66 of the colour.
  auto black_bg = theme;
  black_bg[theme::Entry::terminal_background] = {0, 0, 0, 1};
  const ui::Rgba dimmed = dim_colour({1, 0, 0, 1}, black_bg);
  EXPECT_NEAR(dimmed.r, 0.66f, 1e-5);
  auto white_bg = theme;
  white_bg[theme::Entry::terminal_background] = {1, 1, 1, 1};
  // Red has no green, so all of it comes from the white background: 0 * 0.66 + 1 * 0.34.
  EXPECT_NEAR(dim_colour({1, 0, 0, 1}, white_bg).g, 0.34f, 1e-5);
  // Dimming blends only the colour; a see-through colour stays as see-through.
  EXPECT_FLOAT_EQ(dim_colour({1, 0, 0, 0.5f}, black_bg).a, 0.5f);
}

TEST(TerminalParts, DarkOrLightBackground) {
  auto theme = dark_theme();
  struct Case {
    float grey;
    bool dark;
  };
  // The three channels are equal, so the result does not depend on how each is weighted, and the
  // greys stay clear of the exact boundary.
  for (const auto& c : std::vector<Case>{{0.0f, true}, {0.4f, true}, {0.6f, false}, {1.0f, false}}) {
    theme[theme::Entry::terminal_background] = {c.grey, c.grey, c.grey, 1};
    EXPECT_EQ(is_dark(theme), c.dark) << c.grey;
  }
  EXPECT_EQ(scheme_report(true), "\x1b[?997;1n");
  EXPECT_EQ(scheme_report(false), "\x1b[?997;2n");
}

// Each row keeps its place, its text and its spans as runs of the terminal font: weight, slant,
// colour and marks one zoom thick, at the terminal's size on its grid.
TEST(TerminalParts, ShapedLinesKeepTheirOrderTextAndSpans) {
  views_test::ViewHarness h;
  const ui::Rgba red{1, 0, 0, 1}, white{1, 1, 1, 1};
  // Each span holds a style and a length, and the lengths add up to the line's text. The flags
  // after the colour are bold, italic, underline and strikethrough, as the checks below show.
  const std::vector<StyledLine> lines{
      {"ab  ", {{{red, true, false, false, false}, 2}, {{white, false, false, true, false}, 2}}},
      {"", {}},
      {"x", {{{white, false, true, false, true}, 1}}},
  };
  const auto shaped = TerminalView::shape_lines(lines, {15, 19, 9, 1.5f}, h.app().text_system());
  ASSERT_EQ(shaped.size(), 3u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The empty line must have a layout too: painting places lines by their index, so a missing
    // entry would move the later rows up.
    ASSERT_TRUE(shaped[i]) << i;
    EXPECT_EQ(shaped[i]->text, lines[i].text) << i;
    EXPECT_EQ(shaped[i]->font_size, 15) << i;
    EXPECT_EQ(shaped[i]->line_height, 19) << i;
  }
  const auto& first = shaped[0]->runs;
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].len, 2u);
  EXPECT_EQ(first[0].font.family, kFontFamily);
  EXPECT_EQ(first[0].font.weight.value, ui::FontWeight::kBold);
  EXPECT_EQ(first[0].color, ui::to_hsla(red));
  EXPECT_FALSE(first[0].underline);
  ASSERT_TRUE(first[1].underline);
  EXPECT_EQ(first[1].underline->thickness, 1.5f);
  EXPECT_EQ(first[1].font.weight.value, ui::FontWeight::kNormal);
  const auto& last = shaped[2]->runs;
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0].font.style, ui::FontStyle::Italic);
  ASSERT_TRUE(last[0].strikethrough);
}

// The grid's paint: backgrounds, then the cursor as its shape and the focus say, then each line at
// its place in the list, then the character under a focused block cursor over everything.
TEST(TerminalParts, TheGridPaintsBackgroundsTheCursorAndTheLinesInOrder) {
  // The smallest view that can call the grid's paint. The canvas callback runs after `render` has
  // returned, so it captures copies of the frame and the focus flag.
  struct GridPaint {
    TerminalFrame frame;
    bool focused = false;
    ui::AnyElement render(ui::Window&, ui::Context<GridPaint>&) {
      return ui::div().size_full().child(
          ui::canvas([frame = frame, focused = focused](ui::Bounds b, ui::Window& w, ui::App& app) {
            TerminalView::paint_grid(b.origin, frame, focused, w, app);
          }).size_full());
    }
  };
  struct Case {
    const char* name;
    bool focused;
    std::optional<term::CursorShape> shape;  // none: no cursor
    std::optional<ui::Bounds> filled;        // the filled cursor quad
    bool outlined;                           // the 1-pixel box instead
    bool char_over;                          // the character under the cursor painted last
  };
  // The cursor sits at column 4 of grid row 1; a cell is 10 wide and 20 high; the UI zoom, read by
  // the paint itself, is 150 %.
  const std::vector<Case> cases = {
      {"focused block", true, term::CursorShape::Block, ui::Bounds{{40, 20}, {10, 20}}, false, true},
      {"focused underline", true, term::CursorShape::Underline, ui::Bounds{{40, 37}, {10, 3}}, false, false},
      {"focused bar", true, term::CursorShape::Beam, ui::Bounds{{40, 20}, {3, 20}}, false, false},
      {"focused hollow", true, term::CursorShape::HollowBlock, std::nullopt, true, false},
      {"unfocused block", false, term::CursorShape::Block, std::nullopt, true, false},
      {"unfocused bar", false, term::CursorShape::Beam, std::nullopt, true, false},
      {"no cursor", true, std::nullopt, std::nullopt, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    views_test::ViewHarness h;
    // Must come before the draw, because the paint takes the zoom from the app and not from the
    // frame.
    theme::set_ui_zoom_percent(h.app(), 150);
    auto layout = [&](std::string text) {
      ui::TextLayoutRequest req;
      req.text = std::move(text);
      // The run's length is read from `req.text`, as `text` has already been moved from.
      req.runs.push_back(make_span_run({ui::Rgba{1, 1, 1, 1}}, req.text.size(), 1));
      req.font_size = 14;
      req.line_height = 20;
      return h.app().text_system().layout(req);
    };
    const ui::Hsla red = ui::to_hsla(ui::Rgba{1, 0, 0, 1});
    TerminalFrame frame;
    frame.cell_size = {10, 20};
    frame.lines = {layout("first"), layout("second"), layout("third")};
    // Row 1, columns 2 up to but not including 5: with 10 by 20 cells that is the quad at 20, 20
    // with size 30 by 20 expected below. The cursor's column 4 lies inside it.
    frame.background_runs = {{1, 2, 5, red}};
    const auto under = layout("x");
    if (c.shape) frame.cursor = CursorMark{1, 4, *c.shape, under};
    auto [w, v] = h.open<GridPaint>([&](auto&) { return GridPaint{frame, c.focused}; }, {200, 100});
    w.draw();
    std::vector<ui::draw::Quad> quads;
    std::vector<ui::draw::Text> texts;
    std::vector<char> order;  // 'b' background, 'c' cursor, 't' text, in paint order
    for (const auto& op : w.window().scene().ops()) {
      if (const auto* q = std::get_if<ui::draw::Quad>(&op)) {
        // Tells the two kinds of quad apart by colour alone, which works as long as the cursor is
        // not drawn in this same red.
        order.push_back(q->background.color == red ? 'b' : 'c');
        quads.push_back(*q);
      } else if (const auto* t = std::get_if<ui::draw::Text>(&op)) {
        order.push_back('t');
        texts.push_back(*t);
      }
    }
    // Builds the expected order from the case: a focused block gives "bctttt", no cursor gives
    // "bttt". Comparing the whole string also catches an operation that should not be there.
    std::string expected = "b";
    if (c.shape) expected += "c";
    expected += "ttt";
    if (c.char_over) expected += "t";
    EXPECT_EQ(std::string(order.begin(), order.end()), expected);
    ASSERT_FALSE(quads.empty());
    EXPECT_EQ(quads[0].bounds, (ui::Bounds{{20, 20}, {30, 20}}));
    // Lines by their index in the list: 20 apart from the top.
    ASSERT_GE(texts.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(texts[i].origin, (ui::Point{0, 20.0f * static_cast<float>(i)})) << i;
      EXPECT_EQ(texts[i].layout, frame.lines[i]) << i;
    }
    if (c.char_over) {
      ASSERT_EQ(texts.size(), 4u);
      EXPECT_EQ(texts[3].origin, (ui::Point{40, 20}));
      EXPECT_EQ(texts[3].layout, under);
    }
    if (!c.shape) continue;
    ASSERT_EQ(quads.size(), 2u);
    const auto& cursor = quads[1];
    if (c.filled) {
      EXPECT_EQ(cursor.bounds, *c.filled);
      EXPECT_GT(cursor.background.color.a, 0);
      EXPECT_EQ(cursor.border_widths, (ui::Edges<float>{}));
    }
    if (c.outlined) {
      EXPECT_EQ(cursor.bounds, (ui::Bounds{{40, 20}, {10, 20}}));
      // The outline's inside is fully transparent, so the background run beneath it stays visible.
      EXPECT_EQ(cursor.background.color.a, 0);
      EXPECT_EQ(cursor.border_widths, (ui::Edges<float>{1, 1, 1, 1}));
    }
  }
}

}  // namespace

}  // namespace terminal_parts_test
