#include <gtest/gtest.h>

#include <QtGui/QGlyphRun>

#include "ui/platform/qt_text.hpp"
#include "ui/testing.hpp"
#include "ui/ui.hpp"

namespace {

using namespace ui;

TextLayoutRequest request(std::string text, float size = 14) {
  TextLayoutRequest r;
  r.runs = {TextRun{text.size(), Font{}, black(), {}, {}, {}}};
  r.text = std::move(text);
  r.font_size = size;
  r.line_height = size * 1.5f;
  return r;
}

TEST(Text, WrapsTruncatesAndClamps) {
  harness::TestApp t;
  TextSystem& ts = t.app().text_system();
  auto whole = ts.layout(request("The quick brown fox jumps over the lazy dog"));
  ASSERT_EQ(whole->lines.size(), 1u);
  const float full = whole->width;

  auto wrapped_req = request("The quick brown fox jumps over the lazy dog");
  wrapped_req.wrap_width = full / 2;
  auto wrapped = ts.layout(wrapped_req);
  EXPECT_GE(wrapped->lines.size(), 2u);
  EXPECT_LE(wrapped->width, full / 2 + 0.5f);
  EXPECT_EQ(wrapped->size().height, wrapped->line_height * static_cast<float>(wrapped->lines.size()));

  auto trunc_req = wrapped_req;
  trunc_req.max_lines = 1;
  trunc_req.truncate = true;
  auto truncated = ts.layout(trunc_req);
  ASSERT_EQ(truncated->lines.size(), 1u);
  EXPECT_TRUE(truncated->clamped);
  EXPECT_TRUE(truncated->lines[0].ellipsis);
  EXPECT_TRUE(truncated->text.ends_with("\u2026"));
  EXPECT_LE(truncated->width, full / 2 + 0.5f);
  // What is painted is that one line: no glyph of the text cut off lies below it.
  ASSERT_TRUE(truncated->platform);
  for (const auto& run : truncated->platform->runs)
    for (const QPointF& at : run.glyphs.positions()) EXPECT_LT(run.origin.y() + at.y(), truncated->line_height);

  auto clamp_req = request(std::string(200, 'a') + " " + std::string(50, 'b') + " end");
  clamp_req.wrap_width = 120;
  clamp_req.max_lines = 2;
  clamp_req.truncate = true;
  auto clamped = ts.layout(clamp_req);
  EXPECT_EQ(clamped->lines.size(), 2u);
  EXPECT_TRUE(clamped->lines.back().ellipsis);
  EXPECT_LE(clamped->width, 120.5f);

  // Fitting text is not touched.
  auto short_req = request("ok");
  short_req.wrap_width = 200;
  short_req.truncate = true;
  short_req.max_lines = 1;
  EXPECT_EQ(ts.layout(short_req)->text, "ok");
}

TEST(Text, HitTestingMapsPointsAndByteIndices) {
  harness::TestApp t;
  auto l = t.app().text_system().layout(request("héllo wörld"));
  // Every byte index of a character boundary round-trips through its caret position.
  for (std::size_t i : {std::size_t(0), std::size_t(1), std::size_t(3), std::size_t(7), std::size_t(13)}) {
    const Point p = l->position_for_index(i);
    EXPECT_EQ(l->index_for_point({p.x + 0.1f, 2}), i) << i;
  }
  EXPECT_FALSE(l->exact_index_for_point({l->width + 10, 2}));
  EXPECT_EQ(l->exact_index_for_point({0.5f, 2}), 0u);
}

TEST(Text, ForcedCellWidthPlacesEveryGlyphOnTheGrid) {
  harness::TestApp t;
  auto r = request("ab\u2502iW", 13);
  r.runs[0].font.family = "JetBrainsMono Nerd Font";
  r.cell_width = 8;
  auto l = t.app().text_system().layout(r);
  ASSERT_EQ(l->lines.size(), 1u);
  EXPECT_EQ(l->width, 5 * 8);
  EXPECT_EQ(l->position_for_index(5).x, 3 * 8);  // after the three-byte box-drawing char
}

TEST(Text, FontsAreEmbeddedAndAliased) {
  harness::TestApp t;
  auto families = t.app().text_system().families();
  EXPECT_NE(std::find(families.begin(), families.end(), "Inter"), families.end());
  EXPECT_NE(std::find(families.begin(), families.end(), "JetBrains Mono"), families.end());
  const auto m = t.app().text_system().metrics(Font{"JetBrainsMono Nerd Font", {}, {}}, 13);
  EXPECT_NEAR(m.em_advance, 13 * 0.6f, 0.3f);  // JetBrains Mono advances are 600/1000 em
}

}  // namespace

namespace {

// Layout measures one-line texts by their cached natural width; it must be the laid-out width.
TEST(Text, LineWidthIsTheLaidOutWidth) {
  harness::TestApp t;
  TextSystem& ts = t.app().text_system();
  Font semibold;
  semibold.weight = FontWeight{FontWeight::kSemibold};
  Font italic;
  italic.style = FontStyle::Italic;
  const struct {
    std::string text;
    Font font;
    float size;
  } cases[] = {
      {"Conversation 42 — refactor the sidebar rows", Font{}, 13},
      {"AV Wa fi ffl", semibold, 17},
      {"naïve café, 日本語 and emoji 🙂", italic, 12},
      {"", Font{}, 14},
  };
  for (const auto& c : cases) {
    TextLayoutRequest r;
    r.text = c.text;
    r.runs = {TextRun{c.text.size(), c.font, black(), {}, {}, {}}};
    r.font_size = c.size;
    r.line_height = c.size * 1.25f;
    const float laid_out = ts.layout(r)->width;
    EXPECT_FLOAT_EQ(ts.line_width(c.text, c.font, c.size), laid_out) << c.text;
    EXPECT_FLOAT_EQ(ts.line_width(c.text, c.font, c.size), laid_out) << c.text << " (cached)";
  }
  // Same text, other font: another entry.
  EXPECT_NE(ts.line_width("Wide text", Font{}, 14), ts.line_width("Wide text", Font{}, 20));
}

}  // namespace
