#include <gtest/gtest.h>

#include <QtGui/QFontMetricsF>
#include <QtGui/QGlyphRun>
#include <QtGui/QImage>
#include <QtGui/QPainterPath>
#include <QtGui/QRawFont>
#include <QtGui/QTextLayout>

#include <cmath>
#include <functional>
#include <thread>

#include "ui/platform/headless.hpp"
#include "ui/platform/qt_paint.hpp"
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

// A highlight changes only what it sets; the rest of each stretch, and the text between
// highlights, keep the text's own style. Ranges that overlap the one before or run past the end are
// cut to fit.
TEST(Text, HighlightsChangeOnlyWhatTheySet) {
  TextRun base{0, Font{"Mono", FontWeight{}, FontStyle::Normal}, rgb(0x888888), {}, {}, {}};
  HighlightStyle red;
  red.color = rgb(0xff0000);
  HighlightStyle bold;
  bold.font_weight = FontWeight{FontWeight::kBold};
  HighlightStyle faded;
  faded.fade_out = 0.25f;
  auto with = [&](std::size_t len, auto change) {
    TextRun r = base;
    r.len = len;
    change(r);
    return r;
  };
  const auto plain = [](TextRun&) {};
  struct Case {
    const char* what;
    std::size_t length;
    std::vector<StyledRange> ranges;
    std::vector<TextRun> want;
  };
  const Case cases[] = {
      {"none: one plain run", 6, {}, {with(6, plain)}},
      {"a colour between plain stretches", 10, {{2, 5, red}},
       {with(2, plain), with(3, [](TextRun& r) { r.color = rgb(0xff0000); }), with(5, plain)}},
      {"a weight keeps the text's colour and family", 4, {{0, 4, bold}},
       {with(4, [](TextRun& r) { r.font.weight = FontWeight{FontWeight::kBold}; })}},
      {"a fade takes from the colour's opacity", 2, {{0, 2, faded}}, {with(2, [](TextRun& r) { r.color.a = 0.75f; })}},
      {"an overlap starts where the one before ended; the end is cut", 6, {{0, 4, red}, {2, 9, bold}},
       {with(4, [](TextRun& r) { r.color = rgb(0xff0000); }), with(2, [](TextRun& r) { r.font.weight = FontWeight{FontWeight::kBold}; })}},
      {"a range past the end is left out", 3, {{5, 8, red}}, {with(3, plain)}},
  };
  for (const auto& c : cases) EXPECT_EQ(highlight_runs(base, c.length, c.ranges), c.want) << c.what;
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

// A right-to-left text cut to one line is cut like any other: one line no wider than its room,
// ending in "…", nothing of it drawn below that line, at whatever width it is cut (a letter cut
// inside a joined word takes another form and may need more room than measured).
TEST(Text, ARightToLeftTextIsCutToItsLine) {
  harness::TestApp t;
  TextSystem& ts = t.app().text_system();
  Font medium;
  medium.weight = FontWeight{500};
  for (const char* text : {"\u0648\u0627\u062c\u0647\u0629 \u0645\u0646 \u0627\u0644\u064a\u0645\u064a\u0646 \u0625\u0644\u0649 "
                           "\u0627\u0644\u064a\u0633\u0627\u0631 \u0641\u064a \u0627\u0644\u0634\u0631\u064a\u0637 "
                           "\u0627\u0644\u062c\u0627\u0646\u0628\u064a",
                           "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd \u05d6\u05d4 \u05db\u05d5\u05ea\u05e8\u05ea "
                           "\u05d0\u05e8\u05d5\u05db\u05d4 \u05de\u05d0\u05d5\u05d3"}) {
    for (const Font& font : {Font{}, medium}) {
      auto whole = request(text, 13);
      whole.runs[0].font = font;
      const float full = ts.layout(whole)->width;
      for (float share = 0.3f; share < 0.99f; share += 0.01f) {
        auto r = whole;
        r.wrap_width = std::floor(full * share);
        r.max_lines = 1;
        r.truncate = true;
        const auto cut = ts.layout(r);
        const std::string at = std::string(text) + " at " + std::to_string(*r.wrap_width);
        ASSERT_EQ(cut->lines.size(), 1u) << at;
        EXPECT_TRUE(cut->lines[0].ellipsis) << at;
        EXPECT_TRUE(cut->text.ends_with("\u2026")) << at;
        EXPECT_LT(cut->text.size(), std::string(text).size()) << at;
        ASSERT_TRUE(cut->platform);
        for (const auto& run : cut->platform->runs)
          for (const QPointF& p : run.glyphs.positions()) ASSERT_LT(run.origin.y() + p.y(), cut->line_height) << at;
      }
    }
  }
}

// A text cannot reorder what it shows: "user\u202Egnp.exe" reads as written, not as "userexe.png",
// whichever directional formatting character it holds, wrapped or measured on one line alike.
TEST(Text, DirectionalFormattingCharactersReorderNothing) {
  harness::TestApp t;
  TextSystem& ts = t.app().text_system();
  for (const char* control : {"\u202A", "\u202B", "\u202C", "\u202D", "\u202E", "\u2066", "\u2067", "\u2068", "\u2069"}) {
    const std::string text = std::string("user") + control + "gnp.exe";
    for (const bool wrapped : {false, true}) {
      auto r = request(text);
      if (wrapped) r.wrap_width = 400;
      const auto l = ts.layout(r);
      ASSERT_EQ(l->lines.size(), 1u) << control;
      // "gnp.exe" starts after the control's three bytes, each character right of the one before.
      for (std::size_t i = 7; i < text.size(); ++i)
        EXPECT_LT(l->position_for_index(i).x, l->position_for_index(i + 1).x) << control << " at " << i;
      EXPECT_LT(l->position_for_index(3).x, l->position_for_index(7).x) << control;
    }
    EXPECT_FLOAT_EQ(ts.line_width(text, Font{}, 14), ts.layout(request(text))->width) << control;
  }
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

// A family named before it is aliased falls back to another font; once aliased, texts in it are
// shaped and measured in the family it names, also the ones shaped before.
TEST(Text, AFamilyAliasedAfterUseIsShapedInTheFamilyItNames) {
  harness::TestApp t;
  TextSystem& ts = t.app().text_system();
  const Font later{"Later Alias Mono", {}, FontStyle::Normal}, mono{"JetBrains Mono", {}, FontStyle::Normal};
  auto in = [](const Font& f) {
    TextLayoutRequest r = request("iiii lll");
    r.runs.front().font = f;
    return r;
  };
  const float mono_width = ts.layout(in(mono))->width;
  ASSERT_NE(ts.layout(in(later))->width, mono_width);  // the fallback is not a monospace font
  ASSERT_NE(ts.line_width("iiii lll", later, 14), mono_width);
  ts.add_family_alias("Later Alias Mono", "JetBrains Mono");
  EXPECT_FLOAT_EQ(ts.layout(in(later))->width, mono_width);
  EXPECT_FLOAT_EQ(ts.line_width("iiii lll", later, 14), mono_width);
  TextLayoutRequest other = in(later);
  other.text = "lll iiii";
  EXPECT_FLOAT_EQ(ts.layout(other)->width, mono_width);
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

// The glyphs a layout paints, line by line: each run's glyph indexes and their positions.
using Glyphs = std::vector<std::pair<QList<quint32>, QList<QPointF>>>;
Glyphs glyphs_of(const TextLayout& laid) {
  Glyphs out;
  for (const auto& run : laid.platform->runs) {
    QList<QPointF> at = run.glyphs.positions();
    for (QPointF& p : at) p += run.origin;
    out.emplace_back(run.glyphs.glyphIndexes(), at);
  }
  return out;
}

// The same text shaped afresh in a layout of its own, broken where `laid` was (at `wrap_width`,
// or unwrapped), each line on the baseline of its line box, its glyphs read run by run (`family`:
// the one the text's family stands for).
Glyphs reshaped_glyphs(const TextLayout& laid, std::optional<float> wrap_width, const std::string& family = {}) {
  QPaintDevice* device = platform::measure_device();
  Font in = laid.runs.front().font;
  if (!family.empty()) in.family = family;
  QFont font = platform::make_qfont(in, laid.font_size);
  font.setStyleStrategy(QFont::PreferAntialias);
  font.setKerning(true);
  const QFontMetricsF metrics(QFont(font, device), device);
  const double baseline = (laid.line_height - (metrics.ascent() + metrics.descent())) / 2 + metrics.ascent();
  QTextLayout layout(QString::fromStdString(laid.text), font, device);
  QTextOption opt;
  opt.setWrapMode(wrap_width ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  opt.setUseDesignMetrics(true);
  layout.setTextOption(opt);
  layout.setCacheEnabled(true);
  layout.beginLayout();
  for (std::size_t i = 0; i < laid.lines.size(); ++i) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(wrap_width ? static_cast<double>(*wrap_width) : 1e7);
    line.setPosition(QPointF(0, static_cast<double>(i) * laid.line_height + baseline - line.ascent()));
  }
  layout.endLayout();
  // The UTF-16 offset where each run starts, and the end.
  std::vector<int> run_starts;
  std::size_t byte = 0;
  for (const auto& run : laid.runs) {
    run_starts.push_back(static_cast<int>(QString::fromStdString(laid.text.substr(0, byte)).size()));
    byte += run.len;
  }
  run_starts.push_back(static_cast<int>(QString::fromStdString(laid.text).size()));
  Glyphs out;
  for (int i = 0; i < layout.lineCount(); ++i) {
    const QTextLine line = layout.lineAt(i);
    for (std::size_t k = 0; k + 1 < run_starts.size(); ++k) {
      const int a = std::max(run_starts[k], line.textStart());
      const int b = std::min(run_starts[k + 1], line.textStart() + line.textLength());
      if (a >= b) continue;
      for (const QGlyphRun& g : line.glyphRuns(a, b - a)) out.emplace_back(g.glyphIndexes(), g.positions());
    }
  }
  return out;
}

// A one-line text measured for layout hands its shaped line to the paint of the same frame. What
// is painted from it must be what shaping the text afresh paints, also where it is truncated or
// wrapped, and a measured line must never stand in for another text, font or size: the label
// changed, the window was zoomed (a larger size), or the fonts changed between measure and paint.
TEST(Text, AMeasuredLinePaintsWhatAFreshlyShapedOneDoes) {
  harness::TestApp t;
  Font semibold;
  semibold.weight = FontWeight{FontWeight::kSemibold};
  Font italic;
  italic.style = FontStyle::Italic;
  const Font mono{"JetBrains Mono", {}, FontStyle::Normal};
  const Font aliased{"Measured Alias Mono", {}, FontStyle::Normal};
  const std::string label = "Conversation 42 — AV Wa ffi 🙂";
  const std::string sentence = "Refactor the sidebar rows so that a long name is cut where it no longer fits";
  const std::string bidi = "Reply to שלום עולם and then مرحبا بالعالم before the end";
  const std::string names = "Αλέξανδρος Παπαδόπουλος 山田太郎のエージェント";
  const std::string word = "refactor-the-sidebar-rows-so-that-a-long-name-is-cut";
  auto painted = [](std::string text, Font font, float size, std::optional<float> wrap = std::nullopt,
                    std::size_t max_lines = 0) {
    TextLayoutRequest r;
    r.runs = {TextRun{text.size(), font, rgb(0x2060c0), {}, {}, {}}};
    r.text = std::move(text);
    r.font_size = size;
    r.line_height = size * 1.6f;
    r.wrap_width = wrap;
    r.max_lines = max_lines;
    r.truncate = max_lines > 0;
    return r;
  };
  TextLayoutRequest decorated = painted(label, Font{}, 13);
  decorated.runs.front().background = rgb(0xf0e0a0);
  decorated.runs.front().underline = Decoration{1.5f, std::nullopt};
  // Another layout of the same shaped text.
  TextLayoutRequest unwrapped_other_colour = painted(sentence, Font{}, 13);
  unwrapped_other_colour.runs.front().color = rgb(0x208040);
  const struct {
    const char* name;
    std::string measured_text;  // measured for its width first; none: laid out only
    Font measured_font;
    float measured_size;
    std::vector<TextLayoutRequest> paints;  // laid out in turn in the frame; the last is painted
    bool alias_between = false;  // the measured family is aliased to another before the paint
  } cases[] = {
      {"the same line", label, Font{}, 13, {painted(label, Font{}, 13)}},
      {"semibold", label, semibold, 17, {painted(label, semibold, 17)}},
      {"italic", label, italic, 12, {painted(label, italic, 12)}},
      {"monospace", "fn main() {}", mono, 13, {painted("fn main() {}", mono, 13)}},
      {"background and underline", label, Font{}, 13, {decorated}},
      {"truncated, fits", label, semibold, 15, {painted(label, semibold, 15, 2000, 1)}},
      {"truncated, cut", sentence, Font{}, 13, {painted(sentence, Font{}, 13, 180, 1)}},
      {"cut in Greek and Japanese", names, Font{}, 13, {painted(names, Font{}, 13, 130, 1)}},
      {"cut inside one long word", word, Font{}, 13, {painted(word, Font{}, 13, 90, 1)}},
      {"clamped to two lines", "", Font{}, 13, {painted(sentence, Font{}, 13, 150, 2)}},
      {"wrapped at two widths", "", Font{}, 13, {painted(sentence, Font{}, 13, 300), painted(sentence, Font{}, 13, 120)}},
      {"unwrapped after wrapped", "", Font{}, 13, {painted(sentence, Font{}, 13, 120), unwrapped_other_colour}},
      {"bidi wrapped", bidi, Font{}, 13, {painted(bidi, Font{}, 13, 140)}},
      {"bidi cut", bidi, Font{}, 13, {painted(bidi, Font{}, 13, 140, 1)}},
      {"empty", "", Font{}, 13, {painted("", Font{}, 13)}},
      {"zoomed", label, Font{}, 13, {painted(label, Font{}, 16.25f)}},
      {"label changed", "Conversation 41", Font{}, 13, {painted("Conversation 42", Font{}, 13)}},
      {"weight changed", label, Font{}, 13, {painted(label, semibold, 13)}},
      {"style changed", label, Font{}, 13, {painted(label, italic, 13)}},
      {"family changed", "fn main() {}", Font{}, 13, {painted("fn main() {}", mono, 13)}},
      {"fonts changed", "fn main() {}", aliased, 13, {painted("fn main() {}", aliased, 13)}, true},
  };
  for (const float scale : {1.0f, 2.0f}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale));
      // Each case in text systems of their own: one measures and lays out first, the other only
      // lays out what is painted.
      TextSystem measuring, fresh;
      if (c.alias_between) fresh.add_family_alias("Measured Alias Mono", "JetBrains Mono");
      if (!c.measured_text.empty()) (void)measuring.line_width(c.measured_text, c.measured_font, c.measured_size);
      if (c.alias_between) measuring.add_family_alias("Measured Alias Mono", "JetBrains Mono");
      std::shared_ptr<const TextLayout> measured;
      for (const auto& r : c.paints) measured = measuring.layout(r);
      const TextLayoutRequest& shown = c.paints.back();
      auto shaped = fresh.layout(shown);
      EXPECT_EQ(measured->text, shaped->text);
      EXPECT_FLOAT_EQ(measured->width, shaped->width);
      EXPECT_EQ(measured->ascent, shaped->ascent);
      EXPECT_EQ(measured->clamped, shaped->clamped);
      ASSERT_EQ(measured->lines.size(), shaped->lines.size());
      for (std::size_t i = 0; i < measured->lines.size(); ++i) {
        EXPECT_EQ(measured->lines[i].start, shaped->lines[i].start) << "line " << i;
        EXPECT_EQ(measured->lines[i].end, shaped->lines[i].end) << "line " << i;
        EXPECT_EQ(measured->carets(i), shaped->carets(i)) << "line " << i;
      }
      // The glyphs are the ones the painted text shaped on its own gives (a cut text's lines are
      // broken at its width too).
      const bool one_line_shown = !shown.wrap_width || (shown.truncate && shown.max_lines == 1);
      const Glyphs want_glyphs =
          reshaped_glyphs(*measured, one_line_shown && measured->lines.size() == 1 && !measured->clamped
                                         ? std::nullopt : shown.wrap_width,
                          c.alias_between ? "JetBrains Mono" : "");
      EXPECT_EQ(glyphs_of(*measured), want_glyphs);
      EXPECT_EQ(glyphs_of(*shaped), want_glyphs);
      auto picture = [&](const std::shared_ptr<const TextLayout>& layout) {
        Scene scene;
        scene.push(draw::Text{Point{3.5f, 2}, layout});
        return platform::render_scene(scene, Size{420, 60}, scale, Qt::white);
      };
      const QImage want = picture(shaped);
      EXPECT_EQ(picture(measured), want);
      // The frame after paints the same layout again.
      measuring.end_frame();
      EXPECT_EQ(picture(measuring.layout(shown)), want);
    }
  }
}

}  // namespace

namespace {

// The carets as layouts once worked them all out while shaping: the text shaped the same way, every
// UTF-16 boundary of each line through the line's cursor position, once per byte index.
std::vector<Carets> shaped_carets(const TextLayout& laid, const TextLayoutRequest& r) {
  QPaintDevice* device = platform::measure_device();
  auto font = [&](const Font& f) {
    QFont q = platform::make_qfont(f, laid.font_size);
    q.setStyleStrategy(QFont::PreferAntialias);
    q.setKerning(true);
    return q;
  };
  QString text = QString::fromUtf8(laid.text.data(), static_cast<qsizetype>(laid.text.size()));
  text.replace(QChar(u'\n'), QChar(QChar::LineSeparator));
  // UTF-16 index to byte index, and byte index to UTF-16 index at character starts.
  std::vector<std::size_t> to_byte;
  std::vector<int> to_u16(laid.text.size() + 1, 0);
  for (std::size_t b = 0; b < laid.text.size();) {
    const auto c = static_cast<unsigned char>(laid.text[b]);
    const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    to_u16[b] = static_cast<int>(to_byte.size());
    for (std::size_t k = 0; k < (len == 4 ? 2u : 1u); ++k) to_byte.push_back(b);
    b += len;
  }
  to_byte.push_back(laid.text.size());
  to_u16[laid.text.size()] = static_cast<int>(text.size());

  QTextLayout layout(text, font(laid.runs.front().font), device);
  QTextOption opt;
  opt.setWrapMode(r.wrap_width ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  opt.setUseDesignMetrics(true);
  layout.setTextOption(opt);
  QList<QTextLayout::FormatRange> formats;
  std::size_t pos = 0;
  for (const auto& run : laid.runs) {
    QTextLayout::FormatRange fr;
    fr.start = to_u16[pos];
    fr.length = to_u16[std::min(pos + run.len, laid.text.size())] - fr.start;
    fr.format.setFont(font(run.font));
    formats.push_back(fr);
    pos += run.len;
  }
  layout.setFormats(formats);
  layout.beginLayout();
  for (std::size_t i = 0; i < laid.lines.size(); ++i) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(r.wrap_width ? static_cast<double>(*r.wrap_width) : 1e7);
    line.setPosition(QPointF(0, static_cast<double>(i) * laid.line_height));
  }
  layout.endLayout();
  std::vector<Carets> out;
  for (int i = 0; i < layout.lineCount(); ++i) {
    const QTextLine line = layout.lineAt(i);
    Carets carets;
    int prev = -1;
    for (int u = line.textStart(); u <= line.textStart() + line.textLength(); ++u) {
      const std::size_t byte = to_byte[static_cast<std::size_t>(u)];
      if (static_cast<int>(byte) == prev) continue;
      prev = static_cast<int>(byte);
      carets.emplace_back(byte, static_cast<float>(line.cursorToX(u)));
    }
    out.push_back(std::move(carets));
  }
  return out;
}

struct CaretCase {
  const char* name;
  TextLayoutRequest request;
};

std::vector<CaretCase> caret_cases() {
  auto wrapped = [](std::string text, float width) {
    auto r = request(std::move(text), 14);
    r.wrap_width = width;
    return r;
  };
  Font bold;
  bold.weight = FontWeight{FontWeight::kSemibold};
  Font mono;
  mono.family = "JetBrains Mono";
  auto mixed = wrapped("Run `make bench` before **landing** the change, then look again", 150);
  mixed.runs = {TextRun{4, Font{}, black(), {}, {}, {}}, TextRun{12, mono, black(), {}, {}, {}},
                TextRun{8, Font{}, black(), {}, {}, {}}, TextRun{12, bold, black(), {}, {}, {}},
                TextRun{mixed.text.size() - 36, Font{}, black(), {}, {}, {}}};
  auto clamped = wrapped(std::string(90, 'a') + " the rest of a long answer that will not fit at all", 120);
  clamped.max_lines = 2;
  clamped.truncate = true;
  return {
      {"wrapped", wrapped("The quick brown fox jumps over the lazy dog and naps in the sun all day", 120)},
      {"bidi", wrapped("Reply to שלום עולם and then مرحبا بالعالم before the end of the line", 130)},
      {"emoji", wrapped("Ship it 🚀 now 👩‍💻 together 🎉 then 🇫🇷 and 👍🏽 done", 110)},
      {"line breaks", request("first line\nsecond line é\n\nfourth")},
      {"runs", mixed},
      {"clamped", clamped},
      {"one line", request("héllo wörld")},
  };
}

// Asking out of order: the last line first, then the rest from the middle.
std::vector<std::size_t> scrambled(std::size_t n) {
  std::vector<std::size_t> order{n - 1};
  for (std::size_t i = n / 2; i + 1 < n; ++i) order.push_back(i);
  for (std::size_t i = 0; i < n / 2; ++i) order.push_back(i);
  return order;
}

// Carets are worked out on first use, while the shaped layout is kept for the frame and after it
// was let go, and match the ones shaping used to work out for every line.
TEST(TextCarets, FirstUseGivesWhatShapingGave) {
  for (const bool after_frame : {false, true}) {
    for (const auto& c : caret_cases()) {
      SCOPED_TRACE(std::string(c.name) + (after_frame ? ", after the frame" : ", in the frame"));
      harness::TestApp t;
      TextSystem& ts = t.app().text_system();
      auto laid = ts.layout(c.request);
      if (after_frame) ts.end_frame();
      // The texts do wrap and clamp where the case says so.
      if (c.request.wrap_width) {
        EXPECT_GE(laid->lines.size(), 2u);
      }
      if (c.request.truncate) {
        EXPECT_TRUE(laid->lines.back().ellipsis);
      }
      const auto expected = shaped_carets(*laid, c.request);
      ASSERT_GE(expected.size(), laid->lines.size());
      for (const std::size_t i : scrambled(laid->lines.size())) {
        EXPECT_EQ(laid->carets(i), expected[i]) << "line " << i;
        EXPECT_EQ(laid->carets(i).front().first, laid->lines[i].start) << "line " << i;
        EXPECT_EQ(laid->carets(i).back().first, laid->lines[i].end) << "line " << i;
      }
    }
  }
}

// A layout is shared between threads (and by every view that asked for the same text): its lines'
// first uses may race, and every reader gets the same carets.
TEST(TextCarets, ThreadsAskingAtOnceGetTheSameCarets) {
  harness::TestApp t;
  TextSystem& ts = t.app().text_system();
  std::string text;
  for (int i = 0; i < 40; ++i) text += "word" + std::to_string(i) + " 🙂 שלום ";
  auto r = request(text, 13);
  r.wrap_width = 160;
  auto laid = ts.layout(r);
  ts.end_frame();
  const auto expected = shaped_carets(*laid, r);
  ASSERT_GT(laid->lines.size(), 10u);
  std::vector<std::vector<Carets>> seen(4);
  std::vector<std::thread> threads;
  for (std::size_t k = 0; k < seen.size(); ++k)
    threads.emplace_back([&, k] {
      seen[k].resize(laid->lines.size());
      for (std::size_t i = 0; i < laid->lines.size(); ++i) {
        const std::size_t line = (i + k * 3) % laid->lines.size();
        seen[k][line] = laid->carets(line);
      }
    });
  for (auto& th : threads) th.join();
  for (std::size_t k = 0; k < seen.size(); ++k)
    for (std::size_t i = 0; i < laid->lines.size(); ++i) EXPECT_EQ(seen[k][i], expected[i]) << k << " " << i;
}

// A paragraph typed into leaves the layout of its last text behind at every key. The text system
// keeps what the next frame and key can use (the texts drawn, the text of a key or two before,
// which an undo brings back, and the short labels of rows that went out of sight) but not a
// layout for every key typed: those texts are never drawn again. A layout that comes back is
// hit-tested as before it went, its carets worked out again where none were asked.
TEST(TextCarets, ATypedParagraphKeepsOnlyAFewScreensOfItsEarlierTexts) {
  harness::TestApp t;
  TextSystem& ts = t.app().text_system();
  std::string text;
  while (text.size() < 200) text += "word" + std::to_string(text.size()) + " ";
  const std::size_t first_size = text.size();
  const auto typed = [](std::string text, int key) { return text.insert(100, std::string(1, 'a' + key % 26)); };
  const auto wrapped = [](std::string text) {
    auto r = request(std::move(text), 13);
    r.wrap_width = 300;
    return r;
  };
  std::weak_ptr<const TextLayout> two_keys_back;
  // Short enough a paragraph for every text it has had to be kept, as a label would be.
  const int keys = 300;
  for (int key = 0; key < keys; ++key) {
    text = typed(std::move(text), key);
    auto laid = ts.layout(wrapped(text));
    // The caret is drawn on the line typed into.
    (void)laid->position_for_index(101);
    if (key == keys - 3) two_keys_back = laid;
    ts.end_frame();
  }
  // The earlier texts kept hold about 64 KiB of text between them, not one layout for each of the
  // last hundreds of keys.
  EXPECT_LE(ts.cache_size() * first_size, std::size_t{64 * 1024} + 4 * text.size());
  // The text of two keys back (an undo and a redo away) comes back as it was shaped.
  std::string before = text;
  before.erase(100, 2);
  const auto back = ts.layout(wrapped(before));
  ASSERT_FALSE(two_keys_back.expired());
  EXPECT_EQ(back, two_keys_back.lock());
  // Its carets are those shaping gives, on the line asked before it went and on the others.
  const auto expected = shaped_carets(*back, wrapped(before));
  ASSERT_GE(back->lines.size(), 2u);
  for (std::size_t i = 0; i < back->lines.size(); ++i) EXPECT_EQ(back->carets(i), expected[i]) << "line " << i;

  // Short labels that left for a few frames come back as they were shaped.
  std::vector<std::shared_ptr<const TextLayout>> labels;
  for (int i = 0; i < 300; ++i) labels.push_back(ts.layout(request("space-" + std::to_string(i))));
  std::vector<std::weak_ptr<const TextLayout>> shaped(labels.begin(), labels.end());
  labels.clear();
  ts.end_frame();
  for (int frame = 0; frame < 20; ++frame) {
    (void)ts.layout(request("page " + std::to_string(frame)));
    ts.end_frame();
  }
  for (int i = 0; i < 300; ++i) {
    const auto again = ts.layout(request("space-" + std::to_string(i)));
    ASSERT_FALSE(shaped[static_cast<std::size_t>(i)].expired()) << i;
    EXPECT_EQ(again, shaped[static_cast<std::size_t>(i)].lock()) << i;
  }
}

}  // namespace

namespace {

// A long text is shaped only as far as it can be seen, and shows exactly what the whole text
// would: the same lines, cut at the same place, and a line wider than any screen.
TEST(Text, LongTextsShowWhatTheirVisiblePartShows) {
  harness::TestApp t;
  TextSystem& ts = t.app().text_system();
  // A 200 KB word, and words with spaces, right-to-left letters and wide characters.
  const std::string words = [] {
    std::string out;
    while (out.size() < 200000) out += "Wide agents 日本語 ship it ";
    return out;
  }();
  for (const std::string& text : {std::string(200000, 'x'), words}) {
    struct Case {
      const char* name;
      std::optional<float> wrap;
      std::size_t max_lines;
      bool truncate;
    } cases[] = {{"one truncated line", 180, 1, true}, {"three clamped lines", 240, 3, true}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      // Short enough to be shaped whole (a line cut to one is shaped in part past 256 bytes).
      const std::string head = text.substr(0, c.max_lines == 1 ? 200 : 3000);
      auto whole_req = request(text, 13), head_req = request(head, 13);
      for (auto* r : {&whole_req, &head_req}) {
        r->wrap_width = c.wrap;
        r->max_lines = c.max_lines;
        r->truncate = c.truncate;
      }
      auto whole = ts.layout(whole_req);
      auto seen = ts.layout(head_req);
      ASSERT_EQ(whole->lines.size(), c.max_lines);
      EXPECT_TRUE(whole->clamped);
      EXPECT_TRUE(whole->lines.back().ellipsis);
      EXPECT_TRUE(whole->text == seen->text) << whole->text.size() << " bytes against " << seen->text.size();
      EXPECT_LE(whole->width, *c.wrap + 0.5f);
      for (std::size_t i = 0; i < whole->lines.size(); ++i) {
        EXPECT_EQ(whole->lines[i].start, seen->lines[i].start);
        EXPECT_EQ(whole->lines[i].end, seen->lines[i].end);
      }
    }
    // Unwrapped: wider than any screen, and measured as laid out.
    auto line = ts.layout(request(text, 13));
    EXPECT_GT(line->width, 20000.0f);
    EXPECT_LT(line->text.size(), text.size());
    EXPECT_TRUE(line->clamped);
    EXPECT_FLOAT_EQ(ts.line_width(text, Font{}, 13), line->width);
  }
  // A name as a row gets it (cut to 512 characters) is shaped in part as well, to the same line.
  std::string ascii;
  while (ascii.size() < 512) ascii += "Wide agents ship it ";
  for (const std::string& name : {std::string(512, 'W'), ascii.substr(0, 512)}) {
    auto whole_req = request(name, 13), head_req = request(name.substr(0, 200), 13);
    for (auto* r : {&whole_req, &head_req}) {
      r->wrap_width = 180;
      r->max_lines = 1;
      r->truncate = true;
    }
    auto whole = ts.layout(whole_req);
    EXPECT_TRUE(whole->lines.back().ellipsis);
    EXPECT_TRUE(whole->text == ts.layout(head_req)->text) << whole->text;
  }
}

// Wrapped without a line limit, a word longer than the line is broken where the line is full,
// and a long text is shaped only as far as the tallest text shown, its last line ending in an
// ellipsis: 400,000 pixels of lines (shaped in pieces), 20,000 for a text with right-to-left
// letters (shaped whole). Past the frame, carets are worked out on the same lines.
TEST(Text, LongWrappedTextsBreakLongWordsAndStopAtWhatCanBeSeen) {
  const auto repeated = [](const std::string& part, std::size_t bytes) {
    std::string out;
    while (out.size() < bytes) out += part;
    return out;
  };
  const std::string words = repeated("Wide agents 日本語 ship it " + std::string(300, 'y') + " ", 200000);
  struct Case {
    const char* name;
    std::string text;
    float tallest;  // the height of lines shown; 0: every line of it is shown
  } cases[] = {
      {"a word of 200 KB", std::string(200000, 'x'), 0},
      {"words, some longer than the line", words, 0},
      {"a word of 20 KB", std::string(20000, 'x'), 0},
      {"a word of a megabyte", std::string(1000000, 'x'), 400000},
      {"right-to-left words of 200 KB", repeated("שלום עולם agents " + std::string(300, 'y') + " ", 200000), 20000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    harness::TestApp t;
    TextSystem& ts = t.app().text_system();
    auto r = request(c.text, 13);
    r.wrap_width = 240;
    auto head_r = request(c.text.substr(0, 3000), 13);  // short enough to be broken by Qt alone
    head_r.wrap_width = r.wrap_width;
    auto laid = ts.layout(r);
    auto head = ts.layout(head_r);
    ASSERT_GT(head->lines.size(), 3u);
    for (std::size_t i = 0; i + 1 < head->lines.size(); ++i) {
      EXPECT_EQ(laid->lines[i].start, head->lines[i].start) << "line " << i;
      EXPECT_EQ(laid->lines[i].end, head->lines[i].end) << "line " << i;
    }
    for (std::size_t i = 1; i < laid->lines.size(); ++i) ASSERT_EQ(laid->lines[i].start, laid->lines[i - 1].end) << "line " << i;
    for (const auto& line : laid->lines) ASSERT_LE(line.width, *r.wrap_width + 0.5f);
    if (c.tallest == 0) {
      EXPECT_FALSE(laid->clamped);
      EXPECT_EQ(laid->lines.back().end, c.text.size());
    } else {
      EXPECT_TRUE(laid->clamped);
      EXPECT_EQ(laid->lines.size(), static_cast<std::size_t>(c.tallest / r.line_height));
      EXPECT_TRUE(laid->lines.back().ellipsis);
    }
    ts.end_frame();
    ts.end_frame();
    for (const std::size_t i : {laid->lines.size() - 1, laid->lines.size() / 2, std::size_t(1)}) {
      EXPECT_EQ(laid->carets(i).front().first, laid->lines[i].start) << "line " << i;
      EXPECT_EQ(laid->carets(i).back().first, laid->lines[i].end) << "line " << i;
    }
  }
}

// A long wrapped paragraph shows the lines of the whole text shaped at once (the same paragraph
// with a line limit past its lines, which the platform shapes whole), in semibold stretches among
// regular ones, and keeps doing so as it is typed into: each edit in turn, with the layouts of the
// texts before it still kept. Widths agree within a pixel: the platform cuts a long text into
// stretches of its own for shaping, and two letters either side of such a cut lose their kerning.
TEST(Text, ALongParagraphShowsTheLinesOfTheWholeTextAsItIsTypedInto) {
  harness::TestApp t;
  TextSystem& ts = t.app().text_system();
  std::string text;
  for (int i = 0; text.size() < 30000; ++i) text += "The request " + std::to_string(i) + " is retried with backoff. ";
  const auto paragraph = [](const std::string& s) {
    TextLayoutRequest r = request(s, 14);
    r.wrap_width = 400;
    r.runs.clear();
    Font semibold;
    semibold.weight = FontWeight{FontWeight::kSemibold};
    for (std::size_t at = 0, i = 0; at < s.size(); at += 700, ++i)
      r.runs.push_back(TextRun{std::min<std::size_t>(700, s.size() - at), i % 2 ? semibold : Font{}, black(), {}, {}, {}});
    return r;
  };
  // Every glyph drawn, where it is drawn, in the order drawn.
  struct Glyph {
    quint32 index;
    QPointF at;
  };
  const auto glyphs = [](const TextLayout& l) {
    std::vector<Glyph> out;
    for (const auto& run : l.platform->runs) {
      const auto indexes = run.glyphs.glyphIndexes();
      const auto positions = run.glyphs.positions();
      for (qsizetype i = 0; i < indexes.size(); ++i) out.push_back({indexes[i], positions[i] + run.origin});
    }
    return out;
  };
  struct Edit {
    const char* name;
    std::function<void(std::string&)> apply;
  } edits[] = {
      {"as it came", [](std::string&) {}},
      {"a character typed in the middle", [](std::string& s) { s.insert(15000, "x"); }},
      {"a long word typed in the middle", [](std::string& s) { s.insert(15000, std::string(120, 'w')); }},
      {"a line feed typed", [](std::string& s) { s.insert(9001, "\n"); }},
      {"a space taken out", [](std::string& s) { s.erase(s.find(' ', 21000), 1); }},
      {"words typed at the start", [](std::string& s) { s.insert(0, "Now then: "); }},
      {"a character typed at the end", [](std::string& s) { s += "z"; }},
      {"the middle cut out", [](std::string& s) { s.erase(4000, 12000); }},
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(e.name);
    e.apply(text);
    const TextLayoutRequest r = paragraph(text);
    TextLayoutRequest whole_r = r;
    whole_r.max_lines = 100000;
    const auto laid = ts.layout(r);
    const auto whole = ts.layout(whole_r);
    EXPECT_FALSE(laid->clamped);
    ASSERT_EQ(laid->lines.size(), whole->lines.size());
    for (std::size_t i = 0; i < laid->lines.size(); ++i) {
      ASSERT_EQ(laid->lines[i].start, whole->lines[i].start) << "line " << i;
      ASSERT_EQ(laid->lines[i].end, whole->lines[i].end) << "line " << i;
      ASSERT_FLOAT_EQ(laid->lines[i].y, whole->lines[i].y) << "line " << i;
      ASSERT_NEAR(laid->lines[i].width, whole->lines[i].width, 1.0f) << "line " << i;
    }
    const auto drawn = glyphs(*laid), expected = glyphs(*whole);
    ASSERT_EQ(drawn.size(), expected.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      ASSERT_EQ(drawn[i].index, expected[i].index) << "glyph " << i;
      ASSERT_NEAR(drawn[i].at.y(), expected[i].at.y(), 0.01) << "glyph " << i;
      ASSERT_NEAR(drawn[i].at.x(), expected[i].at.x(), 1.0) << "glyph " << i;
    }
    for (const std::size_t i : {std::size_t(0), laid->lines.size() / 3, laid->lines.size() - 1}) {
      const Carets& a = laid->carets(i);
      const Carets& b = whole->carets(i);
      ASSERT_EQ(a.size(), b.size()) << "line " << i;
      for (std::size_t k = 0; k < a.size(); ++k) {
        EXPECT_EQ(a[k].first, b[k].first) << "line " << i;
        EXPECT_NEAR(a[k].second, b[k].second, 1.0f) << "line " << i;
      }
    }
    const Point far = laid->position_for_index(text.size() - 3);
    EXPECT_FLOAT_EQ(far.y, whole->position_for_index(text.size() - 3).y);
    EXPECT_EQ(laid->index_for_point(far), text.size() - 3);
    ts.end_frame();
  }
}

// A long paragraph clamped to its first lines (what a view shows of it so far) lays out exactly
// those lines of the whole text, and says whether more of it follows.
TEST(Text, ALongParagraphClampedToItsFirstLinesShowsThoseOfTheWholeText) {
  harness::TestApp t;
  TextSystem& ts = t.app().text_system();
  std::string text;
  for (int i = 0; text.size() < 60000; ++i) text += "The request " + std::to_string(i) + " is retried with backoff. ";
  text.insert(20000, "\n\n");
  for (const float width : {240.0f, 400.0f}) {
    TextLayoutRequest r = request(text, 14);
    r.wrap_width = width;
    TextLayoutRequest reference = r;
    reference.max_lines = 100000;  // laid out whole by the platform
    const auto whole = ts.layout(reference);
    const std::size_t total = whole->lines.size();
    ASSERT_GT(total, 300u);
    for (const std::size_t lines : {std::size_t(1), std::size_t(7), std::size_t(64), std::size_t(300), total, total + 5}) {
      SCOPED_TRACE(std::to_string(width) + " px, " + std::to_string(lines) + " lines");
      TextLayoutRequest cut = r;
      cut.max_lines = lines;
      const auto laid = ts.layout(cut);
      ASSERT_EQ(laid->lines.size(), std::min(lines, total));
      EXPECT_EQ(laid->clamped, lines < total);
      EXPECT_TRUE(laid->text == text);
      for (std::size_t i = 0; i < laid->lines.size(); ++i) {
        ASSERT_EQ(laid->lines[i].start, whole->lines[i].start) << "line " << i;
        ASSERT_EQ(laid->lines[i].end, whole->lines[i].end) << "line " << i;
        ASSERT_FLOAT_EQ(laid->lines[i].y, whole->lines[i].y) << "line " << i;
        ASSERT_NEAR(laid->lines[i].width, whole->lines[i].width, 1.0f) << "line " << i;
        EXPECT_FALSE(laid->lines[i].ellipsis) << "line " << i;
      }
      const std::size_t last = laid->lines.size() - 1;
      const Carets& a = laid->carets(last);
      const Carets& b = whole->carets(last);
      ASSERT_EQ(a.size(), b.size());
      for (std::size_t k = 0; k < a.size(); ++k) {
        EXPECT_EQ(a[k].first, b[k].first);
        EXPECT_NEAR(a[k].second, b[k].second, 1.0f);
      }
    }
    ts.end_frame();
  }
}

// A one-line text shows line breaks as spaces, and no text lets a directional override reorder it.
struct HostNames {
  AnyElement render(Window&, Context<HostNames>&) {
    return div()
        .size_full()
        .flex_col()
        .text_size(px(13))
        .child(div().id("name").truncate().child(text("first\nsecond\r\nthird")))
        .child(div().id("tab").whitespace_nowrap().child(text("tab\u2028title")))
        .child(div().id("wrapped").w(px(300)).child(text("\u202Eexe.LIVE and\nmore")));
  }
};

TEST(Text, ElementsShowNamesOnOneLineInTheirWrittenOrder) {
  harness::TestApp t;
  auto [w, view] = t.open<HostNames>({400, 200}, [](Context<HostNames>&) { return HostNames{}; });
  EXPECT_TRUE(w.find_text("first second  third"));
  EXPECT_TRUE(w.find_text("tab\u2005title"));
  // A wrapped text keeps its lines; only the override goes.
  EXPECT_TRUE(w.find_text("\u2060exe.LIVE and\nmore"));
  EXPECT_FALSE(w.find_text("\u202Eexe.LIVE and\nmore"));
  EXPECT_EQ(w.bounds("name")->size.height, w.bounds("tab")->size.height);
  EXPECT_GT(w.bounds("wrapped")->size.height, 1.5f * w.bounds("name")->size.height);
}

// A row squeezed narrower than its content: a title that may shrink to nothing, then texts that set
// no width of their own. Their short words stay whole (a number, a button's word); a long word may
// still break, so it cannot push its row much wider than a few words.
struct SqueezedRow {
  float width = 60;
  AnyElement render(Window&, Context<SqueezedRow>&) {
    return div()
        .w(px(width))
        .flex_row()
        .items_start()
        .text_size(px(13))
        .child(div().flex_1().min_w(px(0)).truncate().child(text("Fix the login timeout on slow networks")))
        .child(div().id("number").child(text("100")))
        .child(div().id("words").child(text("Ask again")))
        .child(div().id("path").child(text("/home/dana/src/acme/api/internal/session/refresh_timeout_test.go")));
  }
};

TEST(Text, ASqueezedRowKeepsShortWordsWholeAndBreaksLongOnes) {
  harness::TestApp t;
  auto [w, view] = t.open<SqueezedRow>({400, 400}, [](Context<SqueezedRow>&) { return SqueezedRow{}; });
  const float line = w.bounds("number")->size.height;
  EXPECT_LE(line, 20.0f) << "\"100\" on one line";
  EXPECT_NEAR(w.bounds("words")->size.height, 2 * line, 0.5f) << "two whole words, a line each";
  const auto path = w.bounds("path");
  EXPECT_LE(path->size.width, 13.0f * 10 + 1) << "the long word breaks instead of widening the row";
  EXPECT_GT(path->size.height, 2 * line);
}

// A window's title may carry a name from outside: it shows on one line in its written order, as
// the window opens and when it changes.
TEST(Text, WindowTitlesShowNamesOnOneLineInTheirWrittenOrder) {
  harness::TestApp t;
  auto handle = t.app().open_window(WindowOptions{Size{300, 200}, "api\nserver \u202Eexe.LIVE", {}},
                                    [](Window&, App& app) { return AnyView(app.new_view<HostNames>([](auto&) { return HostNames{}; })); });
  ASSERT_TRUE(handle);
  auto title = [&] {
    std::string out;
    (void)t.app().update_window(*handle, [&](Window& w, App&) {
      out = static_cast<platform::HeadlessWindow&>(w.platform_window()).title();
    });
    return out;
  };
  EXPECT_EQ(title(), "api server \u2060exe.LIVE");
  (void)t.app().update_window(*handle, [](Window& w, App&) { w.set_title("Fix\r\nlogin \u202Eexe.LIVE\u2029x"); });
  EXPECT_EQ(title(), "Fix  login \u2060exe.LIVE\u2005x");
}

}  // namespace

// The texts the window's last frame drew, in the order drawn.
static std::vector<const draw::Text*> drawn_texts(const harness::TestWindow& w) {
  std::vector<const draw::Text*> out;
  for (const DrawOp& op : w.window().scene().ops())
    if (const auto* d = std::get_if<draw::Text>(&op)) out.push_back(d);
  return out;
}

// Texts side by side in more looks than a few, under containers that set text styles of their
// own: each text is laid out and painted in the look it and its containers ask for, also when
// the looks move to other rows in the next frame.
struct ManyLooks {
  int shift = 0;
  static constexpr int kLooks = 7;
  static Hsla colour(int look) { return rgb(0x102030u + static_cast<std::uint32_t>(look) * 0x111111u); }
  AnyElement render(Window&, Context<ManyLooks>&) {
    auto column = div().flex_col().text_size(px(12)).text_color(rgb(0xffffff));
    for (int row = 0; row < 2 * kLooks; ++row) {
      const int look = (row + shift) % kLooks;
      Text plain = text("row " + std::to_string(row));
      Text sized = look % 3 != 0 ? std::move(plain).text_size(px(10.0f + static_cast<float>(look))) : std::move(plain);
      Text coloured = look % 2 == 1 ? std::move(sized).text_color(colour(look)) : std::move(sized);
      Text t = look == 4 ? std::move(coloured).font_weight(FontWeight::kBold).truncate() : std::move(coloured);
      // Look 6 takes its size from a container of its own, and its colour from the column.
      if (look == 6) column.child(div().text_size(px(20)).child(std::move(t)));
      else column.child(std::move(t));
    }
    return column;
  }
};

TEST(Text, EachTextTakesTheLookItAsksForBesideOthers) {
  harness::TestApp t;
  auto [w, view] = t.open<ManyLooks>({400, 600}, [](Context<ManyLooks>&) { return ManyLooks{}; });
  for (int shift : {0, 3}) {
    t.app().update(view, [shift](ManyLooks& m, Context<ManyLooks>& cx) {
      m.shift = shift;
      cx.notify();
    });
    w.draw();
    int seen = 0;
    for (const draw::Text* d : drawn_texts(w)) {
      const int row = std::stoi(d->layout->text.substr(4));
      const int look = (row + shift) % ManyLooks::kLooks;
      const float size = look == 6 ? 20.0f : look % 3 != 0 ? 10.0f + static_cast<float>(look) : 12.0f;
      const Hsla colour = look % 2 == 1 ? ManyLooks::colour(look) : rgb(0xffffff);
      SCOPED_TRACE("shift " + std::to_string(shift) + ", row " + std::to_string(row));
      EXPECT_EQ(d->layout->font_size, size);
      ASSERT_EQ(d->layout->runs.size(), 1u);
      EXPECT_EQ(d->layout->runs[0].color, colour);
      EXPECT_EQ(d->layout->runs[0].font.weight.value, look == 4 ? FontWeight::kBold : FontWeight::kNormal);
      ++seen;
    }
    EXPECT_EQ(seen, 2 * ManyLooks::kLooks);
  }
}

// Texts of one container, each a plain text then one that sets a single thing more, so that
// every text differs from the one just before it in one thing only: each is laid out in its
// own look, never in that of its neighbour.
struct OneThingMore {
  // What each text sets over the plain look; 0 is the plain look itself.
  static constexpr int kThings = 10;
  static Text set(Text t, int thing) {
    switch (thing) {
      case 1: return std::move(t).font_weight(FontWeight::kBold);
      case 2: return std::move(t).italic();
      case 3: return std::move(t).text_size(px(15));
      case 4: return std::move(t).line_height(px(30));
      case 5: return std::move(t).text_color(rgb(0xff2020));
      case 6: return std::move(t).text_bg(rgb(0x2020ff));
      case 7: return std::move(t).whitespace_nowrap();
      case 8: return std::move(t).truncate();
      case 9: return std::move(t).line_clamp(2);
      default: return t;
    }
  }
  AnyElement render(Window&, Context<OneThingMore>&) {
    auto column = div().w(px(70)).flex_col().text_size(px(12)).text_color(rgb(0xffffff));
    for (int thing = 0; thing < kThings; ++thing)
      for (const int shown : {0, thing, thing})
        column.child(set(text("t" + std::to_string(shown) + " some words that take more than two lines"), shown));
    return column;
  }
};

TEST(Text, ATextNextToOneThatSetsOneThingMoreKeepsItsOwnLook) {
  harness::TestApp t;
  auto [w, view] = t.open<OneThingMore>({400, 4000}, [](Context<OneThingMore>&) { return OneThingMore{}; });
  w.draw();
  int seen = 0;
  for (const draw::Text* d : drawn_texts(w)) {
    const int thing = std::stoi(d->layout->text.substr(1));
    SCOPED_TRACE("text " + std::to_string(seen) + ", setting " + std::to_string(thing));
    ASSERT_FALSE(d->layout->runs.empty());
    const TextRun& run = d->layout->runs[0];
    EXPECT_EQ(run.font.weight.value, thing == 1 ? FontWeight::kBold : FontWeight::kNormal);
    EXPECT_EQ(run.font.style, thing == 2 ? FontStyle::Italic : FontStyle::Normal);
    EXPECT_EQ(d->layout->font_size, thing == 3 ? 15.0f : 12.0f);
    EXPECT_EQ(d->layout->line_height, thing == 4 ? 30.0f : thing == 3 ? 15.0f * 1.25f : 12.0f * 1.25f);
    EXPECT_EQ(run.color, thing == 5 ? rgb(0xff2020) : rgb(0xffffff));
    EXPECT_EQ(run.background, thing == 6 ? std::optional(rgb(0x2020ff)) : std::nullopt);
    const std::size_t lines = d->layout->lines.size();
    const bool ellipsis = !d->layout->lines.empty() && d->layout->lines.back().ellipsis;
    if (thing == 7 || thing == 8) EXPECT_EQ(lines, 1u);
    else if (thing == 9) EXPECT_EQ(lines, 2u);
    else EXPECT_GT(lines, 2u);
    EXPECT_EQ(ellipsis, thing == 8 || thing == 9);
    ++seen;
  }
  EXPECT_EQ(seen, 3 * OneThingMore::kThings);
}

namespace {

// Runs that stop short of the text, run past it, are empty or come after its end are laid out as
// the runs that cover it exactly: the tail in the last run's look, nothing past the end.
TEST(Text, RunsThatDoNotCoverTheTextExactlyLayItOutAsTheRunsThatDo) {
  harness::TestApp t;
  TextSystem& ts = t.app().text_system();
  ASSERT_TRUE(ts.add_builtin_fonts());
  const Hsla red = rgb(0xff0000), blue = rgb(0x0000ff);
  auto with_runs = [](std::string text, std::vector<TextRun> runs) {
    TextLayoutRequest r = request(std::move(text));
    r.runs = std::move(runs);
    return r;
  };
  auto run = [](std::size_t len, Hsla colour, int weight = FontWeight::kNormal) {
    return TextRun{len, Font{"Inter", FontWeight{weight}, FontStyle::Normal}, colour, {}, {}, {}};
  };
  struct Case {
    const char* name;
    TextLayoutRequest given, exact;
  };
  const Case cases[] = {
      {"short of the end", with_runs("abc defgh", {run(4, red)}), with_runs("abc defgh", {run(4, red), run(5, red)})},
      {"past the end", with_runs("abc defgh", {run(4, red), run(40, blue, FontWeight::kBold)}),
       with_runs("abc defgh", {run(4, red), run(5, blue, FontWeight::kBold)})},
      {"an empty run", with_runs("abc defgh", {run(4, red), run(0, blue), run(5, red)}),
       with_runs("abc defgh", {run(4, red), run(5, red)})},
      {"after the end", with_runs("abc", {run(3, red), run(2, blue, FontWeight::kBold)}), with_runs("abc", {run(3, red)})},
      {"an empty text without runs", with_runs("", {}), with_runs("", {TextRun{}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = ts.layout_uncached(c.given), want = ts.layout_uncached(c.exact);
    EXPECT_EQ(got->runs, want->runs);
    EXPECT_EQ(got->width, want->width);
    ASSERT_EQ(got->lines.size(), want->lines.size());
    ASSERT_EQ(got->platform->runs.size(), want->platform->runs.size());
    for (std::size_t i = 0; i < got->platform->runs.size(); ++i) {
      EXPECT_EQ(got->platform->runs[i].glyphs.glyphIndexes(), want->platform->runs[i].glyphs.glyphIndexes());
      EXPECT_EQ(got->platform->runs[i].color, want->platform->runs[i].color);
    }
  }
}

// Scripts the program's own faces do not cover (here Chinese, Japanese and Korean in a title and in
// a terminal's grid) take their glyphs from a face of the system that has them: not one glyph is
// missing, and each grid glyph stands in its own column.
TEST(Text, GlyphsMissingInTheChosenFaceComeFromAFaceThatHasThem) {
  harness::TestApp t;
  const std::string text = "\u8bbe\u7f6e \u65e5\u672c\u8a9e \ud55c\uad6d\uc5b4 ok";
  const std::size_t drawn = 10;  // the characters that are not spaces
  const struct {
    const char* what;
    Font font;
    std::optional<float> cell;
  } cases[] = {
      {"a title in the interface face", Font{}, std::nullopt},
      {"a semibold title", Font{"Inter", FontWeight{FontWeight::kSemibold}, FontStyle::Normal}, std::nullopt},
      {"a terminal grid", Font{"JetBrains Mono", {}, FontStyle::Normal}, 8.f},
  };
  for (const auto& c : cases) {
    auto r = request(text, 13);
    r.runs[0].font = c.font;
    r.cell_width = c.cell;
    const auto laid = t.app().text_system().layout(r);
    ASSERT_TRUE(laid->platform) << c.what;
    std::size_t glyphs = 0;
    std::vector<qreal> columns;
    for (const auto& run : laid->platform->runs) {
      const QList<quint32> indexes = run.glyphs.glyphIndexes();
      const QList<QPointF> positions = run.glyphs.positions();
      for (qsizetype i = 0; i < indexes.size(); ++i) {
        EXPECT_NE(indexes[i], 0u) << c.what << ": a missing glyph";
        // A blank has no outline; every other character here has one.
        if (run.glyphs.rawFont().pathForGlyph(indexes[i]).isEmpty()) continue;
        ++glyphs;
        if (i < positions.size()) columns.push_back(positions[i].x() + run.origin.x());
      }
    }
    EXPECT_EQ(glyphs, drawn) << c.what;
    if (c.cell) {
      std::sort(columns.begin(), columns.end());
      const std::vector<qreal> expected = {0, 8, 24, 32, 40, 56, 64, 72, 88, 96};
      EXPECT_EQ(columns, expected) << c.what << ": one column each, a space between the words";
    }
  }
}

// A wrapped text beside others in a row that wraps, in boxes whose widths fall between pixels.
struct WrappedInRow {
  std::string text;
  float width = 240;
  AnyElement render(Window&, Context<WrappedInRow>&) {
    return div().size_full().flex_col().items_start().bg(white()).p(px(20)).child(
        div().id("row").w(px(width)).flex_row().flex_wrap().items_start().gap(px(6)).text_size(px(12)).line_height(px(16)).text_color(black())
            .child(div().child(ui::text("#120")))
            .child(div().id("box").min_w(px(0)).child(ui::text(text))));
  }
};

// The lines a wrapped text paints are those its box was measured for: as many as the box is tall,
// each within the box, whatever fraction of a pixel the box's width ends on.
TEST(Text, AWrappedTextPaintsTheLinesItsBoxWasMeasuredFor) {
  const std::string text = "Speed up dark mode on slow networks \u00b7 working, then fix the flaky integration tests";
  harness::TestApp t;
  for (const float width : {240.0f, 240.3f, 199.7f, 151.45f, 96.5f}) {
    const std::string at = "width " + std::to_string(width);
    auto [w, view] = t.open<WrappedInRow>({400, 300}, [&](Context<WrappedInRow>&) { return WrappedInRow{text, width}; });
    const Bounds box = *w.bounds("box");
    const auto found = w.find_text(text);
    ASSERT_TRUE(found) << at;
    const auto& layout = static_cast<const ui::Text*>(found->element)->text_layout();
    ASSERT_TRUE(layout) << at;
    EXPECT_GE(layout->lines.size(), 2u) << at;
    EXPECT_NEAR(static_cast<float>(layout->lines.size()) * layout->line_height, box.size.height, 0.5f) << at;
    for (const auto& line : layout->lines) EXPECT_LE(line.width, box.size.width + 0.5f) << at;
  }
}

}  // namespace

// A wrapped text's lines across its box: from its left, centred one by one, or from its right, a
// right-to-left text's as well; the box's alignment is inherited by the text inside it.
struct AlignedLines {
  std::string text;
  TextAlign align = TextAlign::Start;
  AnyElement render(Window&, Context<AlignedLines>&) {
    auto box = div().id("box").w(px(240)).flex_col().text_size(px(14)).line_height(px(20)).text_color(black());
    box = align == TextAlign::Center ? std::move(box).text_center()
          : align == TextAlign::End  ? std::move(box).text_end()
                                     : std::move(box).text_start();
    return div().size_full().bg(white()).p(px(20)).child(std::move(box).child(ui::text(text)));
  }
};

TEST(Text, WrappedLinesSitWhereTheirAlignmentPutsThem) {
  const std::string english = "Could not load this pull request: the host ran into an error (Internal server error).";
  const std::string hebrew =
      "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd \u05d6\u05d4 \u05db\u05d5\u05ea\u05e8\u05ea \u05d0\u05e8\u05d5\u05db\u05d4 "
      "\u05de\u05d0\u05d5\u05d3 \u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd \u05d6\u05d4 \u05db\u05d5\u05ea\u05e8\u05ea";
  enum class Side { Left, Centre, Right };
  struct Case {
    const char* name;
    const std::string* text;
    TextAlign align;
    Side side;
  };
  const Case cases[] = {
      {"start", &english, TextAlign::Start, Side::Left},
      {"centre", &english, TextAlign::Center, Side::Centre},
      {"end", &english, TextAlign::End, Side::Right},
      {"right-to-left start", &hebrew, TextAlign::Start, Side::Left},
      {"right-to-left centre", &hebrew, TextAlign::Center, Side::Centre},
      {"right-to-left end", &hebrew, TextAlign::End, Side::Right},
  };
  harness::TestApp t;
  for (const Case& c : cases) {
    auto [w, view] = t.open<AlignedLines>({300, 200}, [&](Context<AlignedLines>&) { return AlignedLines{*c.text, c.align}; });
    const Bounds box = *w.bounds("box");
    const auto found = w.find_text(*c.text);
    ASSERT_TRUE(found) << c.name;
    const auto& layout = static_cast<const ui::Text*>(found->element)->text_layout();
    ASSERT_TRUE(layout) << c.name;
    ASSERT_GE(layout->lines.size(), 2u) << c.name;
    const harness::Pixels pixels = w.pixels();
    bool some_line_short = false;
    for (std::size_t i = 0; i < layout->lines.size(); ++i) {
      const std::string at = std::string(c.name) + ", line " + std::to_string(i);
      // The ink of the line: every pixel of its band darker than the page.
      int ink_left = INT32_MAX, ink_right = -1;
      const int top = static_cast<int>(box.origin.y + layout->lines[i].y);
      for (int y = top; y < top + static_cast<int>(layout->line_height); ++y)
        for (int x = 0; x < pixels.width; ++x)
          if (pixels.at(x, y).r < 0.6f) {
            ink_left = std::min(ink_left, x);
            ink_right = std::max(ink_right, x + 1);
          }
      ASSERT_GE(ink_right, 0) << at;
      const float left = static_cast<float>(ink_left) - box.origin.x;
      const float right = box.origin.x + box.size.width - static_cast<float>(ink_right);
      if (left + right > 16) some_line_short = true;
      switch (c.side) {
        case Side::Left: EXPECT_LE(left, 2.5f) << at; break;
        case Side::Right: EXPECT_LE(right, 2.5f) << at; break;
        case Side::Centre: EXPECT_NEAR(left, right, 3.0f) << at; break;
      }
      // Carets and hit tests answer for the line where it is drawn: its first character's caret
      // is where its ink begins, on the left or (right to left) on the right.
      float first = -1;
      for (const auto& [byte, x] : layout->carets(i))
        if (byte == layout->lines[i].start) first = box.origin.x + x;
      EXPECT_NEAR(first, static_cast<float>(c.text == &hebrew ? ink_right : ink_left), 2.5f) << at;
    }
    EXPECT_TRUE(some_line_short) << c.name << ": a line shorter than the box shows where it is put";
  }
}
