#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QRawFont>
#include <QtGui/QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <tuple>
#include <unordered_map>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "core/text.hpp"
#include "ui/line_width_cache.hpp"
#include "ui/platform/fonts_data.hpp"
#include "ui/platform/qt_text.hpp"
#include "ui/text.hpp"

namespace ui {

namespace platform {

QPaintDevice* measure_device() {
  static QImage* device = [] {
    auto* img = new QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    const int dpm = static_cast<int>(std::lround(72.0 / 0.0254));
    img->setDotsPerMeterX(dpm);
    img->setDotsPerMeterY(dpm);
    return img;
  }();
  return device;
}

QColor to_qcolor(Hsla c) {
  const Rgba r = to_rgba(c);
  return QColor::fromRgbF(std::clamp(r.r, 0.0f, 1.0f), std::clamp(r.g, 0.0f, 1.0f),
                          std::clamp(r.b, 0.0f, 1.0f), std::clamp(r.a, 0.0f, 1.0f));
}

}  // namespace platform

namespace {

using platform::measure_device;

std::size_t hash_combine(std::size_t seed, std::size_t v) {
  return seed ^ (v + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

struct RequestHash {
  std::size_t operator()(const TextLayoutRequest& r) const noexcept {
    std::size_t h = std::hash<std::string>()(r.text);
    h = hash_combine(h, std::hash<float>()(r.font_size));
    h = hash_combine(h, std::hash<float>()(r.line_height));
    h = hash_combine(h, r.wrap_width ? std::hash<float>()(*r.wrap_width) : 7);
    h = hash_combine(h, r.max_lines * 31 + r.truncate + static_cast<std::size_t>(r.align) * 7);
    h = hash_combine(h, r.cell_width ? std::hash<float>()(*r.cell_width) : 11);
    for (const auto& run : r.runs) {
      h = hash_combine(h, run.len);
      h = hash_combine(h, std::hash<std::string>()(run.font.family));
      h = hash_combine(h, static_cast<std::size_t>(run.font.weight.value) * 3 + static_cast<std::size_t>(run.font.style));
      h = hash_combine(h, std::hash<float>()(run.color.h + run.color.s * 3 + run.color.l * 7 + run.color.a * 13));
    }
    return h;
  }
};

// The caches' keys carry their hash: a text not shaped yet is looked for in every recent frame's
// map, and is hashed once for all of them; walking a bucket compares the hashes before the texts.
struct LayoutKey {
  TextLayoutRequest request;
  std::size_t hash = 0;
};
struct KeyProbe {
  const TextLayoutRequest* request;
  std::size_t hash;
  explicit KeyProbe(const TextLayoutRequest& r) : request(&r), hash(RequestHash{}(r)) {}
};
struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(const LayoutKey& k) const noexcept { return k.hash; }
  std::size_t operator()(const KeyProbe& k) const noexcept { return k.hash; }
};
struct KeyEqual {
  using is_transparent = void;
  bool operator()(const LayoutKey& a, const LayoutKey& b) const { return a.hash == b.hash && a.request == b.request; }
  bool operator()(const KeyProbe& a, const LayoutKey& b) const { return a.hash == b.hash && *a.request == b.request; }
  bool operator()(const LayoutKey& a, const KeyProbe& b) const { return a.hash == b.hash && a.request == *b.request; }
};

// Whatever is drawn, host text included (a title, a body, a name, a field), cannot reorder what
// it shows: directional formatting characters (embeddings, overrides and isolates) are shaped as
// U+2060 WORD JOINER, as core::neutralize_bidi_controls rewrites them, one UTF-16 unit for one, so
// every offset holds and the text itself (what is copied or edited) keeps them.
void neutralize_bidi_controls(QString& s) {
  for (QChar& c : s) {
    const char16_t u = c.unicode();
    if ((u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069)) c = QChar(0x2060);
  }
}

// UTF-16 offsets of every UTF-8 byte boundary, and back.
struct OffsetMap {
  std::vector<int> byte_to_u16;           // size = bytes + 1 (non-boundaries map to the char start)
  std::vector<std::size_t> u16_to_byte;   // size = u16 length + 1
  QString text;
  explicit OffsetMap(const std::string& s) {
    text = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    // "\n" breaks the line; the layout breaks at the line separator (one UTF-16 unit too).
    text.replace(QChar(u'\n'), QChar(QChar::LineSeparator));
    neutralize_bidi_controls(text);
    byte_to_u16.assign(s.size() + 1, 0);
    u16_to_byte.assign(static_cast<std::size_t>(text.size()) + 1, s.size());
    std::size_t b = 0;
    int u = 0;
    while (b < s.size()) {
      const unsigned char c = static_cast<unsigned char>(s[b]);
      std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
      if (b + len > s.size()) len = s.size() - b;
      const int units = len == 4 ? 2 : 1;
      for (std::size_t k = 0; k < len; ++k) byte_to_u16[b + k] = u;
      for (int k = 0; k < units && static_cast<std::size_t>(u + k) < u16_to_byte.size(); ++k)
        u16_to_byte[static_cast<std::size_t>(u + k)] = b;
      b += len;
      u += units;
    }
    byte_to_u16[s.size()] = static_cast<int>(text.size());
    u16_to_byte[static_cast<std::size_t>(text.size())] = s.size();
  }
};

// One measured line: the key is kept whole so that a hash collision can never give a wrong width.
// The text's direction is that of its first strong character, as the platform would find it;
// found once here, since the platform looks for it again at every line it makes, from the start of
// the text: a long text that begins with thousands of neutral characters ("- - - …") would take
// time in the square of its length.
// A line is aligned within the wrap width only: an unwrapped one is as wide as it is. The sides
// are the box's, whatever the text's direction (`TextAlign`).
QTextOption text_option(const std::optional<float>& wrap_width, const QString& text,
                        TextAlign align = TextAlign::Start) {
  QTextOption opt;
  opt.setWrapMode(wrap_width ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  opt.setUseDesignMetrics(true);
  opt.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
  if (wrap_width && align == TextAlign::Center) opt.setAlignment(Qt::AlignHCenter);
  else if (wrap_width && align == TextAlign::End) opt.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
  return opt;
}

// Whether the text from `start` holds no space to break at within `units` UTF-16 units (and goes
// on past them).
bool unbroken_run(const QString& text, int start, int units) {
  if (start + units >= text.size()) return false;
  for (int i = start; i < start + units; ++i) {
    const QChar c = text.at(i);
    if (c.isSpace() && c != QChar(0x00A0) && c != QChar(0x2007) && c != QChar(0x202F)) return false;
  }
  return true;
}

// Breaks the text into lines, each on a baseline centred in its line box; stops after `limit`
// lines (0: none). Gives the lines made and whether text was left over.
// With `long_word` (UTF-16 units, more than a line can hold; 0: off), a line that starts with a
// word at least that long is broken anywhere: breaking at word boundaries first walks the whole
// word for every line of it, which for a word of megabytes never ends.
std::pair<std::size_t, bool> break_lines(QTextLayout& layout, const std::optional<float>& wrap_width,
                                         float line_height, float baseline_offset, std::size_t limit,
                                         int long_word = 0) {
  std::size_t count = 0;
  bool more = false;
  const QString text = layout.text();
  const QTextOption words = layout.textOption();
  QTextOption anywhere = words;
  anywhere.setWrapMode(QTextOption::WrapAnywhere);
  bool broken_anywhere = false;
  int start = 0;
  layout.beginLayout();
  for (;;) {
    if (long_word > 0 && wrap_width) {
      const bool run = unbroken_run(text, start, long_word);
      if (run != broken_anywhere) {
        layout.setTextOption(run ? anywhere : words);
        broken_anywhere = run;
      }
    }
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    if (limit && count == limit) {
      more = true;
      break;
    }
    line.setLineWidth(wrap_width ? std::max(0.0, static_cast<double>(*wrap_width)) : 1e7);
    const float y = static_cast<float>(count) * line_height;
    line.setPosition(QPointF(0, y + baseline_offset - line.ascent()));
    start = line.textStart() + line.textLength();
    ++count;
  }
  layout.endLayout();
  if (broken_anywhere) layout.setTextOption(words);
  return {count, more};
}

// Every character boundary of the line, once per byte index.
Carets carets_of(const QTextLine& line, const OffsetMap& map) {
  Carets carets;
  const int s16 = line.textStart(), e16 = line.textStart() + line.textLength();
  carets.reserve(static_cast<std::size_t>(e16 - s16 + 1));
  int prev = -1;
  for (int u = s16; u <= e16; ++u) {
    const std::size_t byte = map.u16_to_byte[static_cast<std::size_t>(u)];
    if (static_cast<int>(byte) == prev) continue;
    prev = static_cast<int>(byte);
    carets.emplace_back(byte, static_cast<float>(line.cursorToX(u)));
  }
  return carets;
}

// A layout's carets from its Qt layout: the one it was shaped with while that frame lasts, else
// the same text shaped again with the fonts, formats and breaking it had.
class QtCaretSource final : public CaretSource {
 public:
  QtCaretSource(QFont base, QList<QTextLayout::FormatRange> formats, std::optional<float> wrap_width, TextAlign align,
                float line_height, float baseline_offset, int long_word, std::unique_ptr<const OffsetMap> map,
                std::unique_ptr<QTextLayout> layout)
      : base_(std::move(base)),
        formats_(std::move(formats)),
        wrap_width_(wrap_width),
        align_(align),
        line_height_(line_height),
        baseline_offset_(baseline_offset),
        long_word_(long_word),
        map_(std::move(map)),
        layout_(std::move(layout)) {}

  Carets line_carets(const TextLayout& t, std::size_t line) override {
    if (!layout_) {
      map_ = std::make_unique<const OffsetMap>(t.text);
      layout_ = std::make_unique<QTextLayout>(map_->text, base_, measure_device());
      layout_->setTextOption(text_option(wrap_width_, map_->text, align_));
      layout_->setFormats(formats_);
      (void)break_lines(*layout_, wrap_width_, line_height_, baseline_offset_, t.lines.size(), long_word_);
    }
    return carets_of(layout_->lineAt(static_cast<int>(line)), *map_);
  }
  void trim() override {
    layout_.reset();
    map_.reset();
  }

 private:
  QFont base_;
  QList<QTextLayout::FormatRange> formats_;
  std::optional<float> wrap_width_;
  TextAlign align_;
  float line_height_;
  float baseline_offset_;
  int long_word_;
  std::unique_ptr<const OffsetMap> map_;
  std::unique_ptr<QTextLayout> layout_;
};

}  // namespace

namespace {

// Texts up to this many bytes are shaped whole; longer ones only as far as can be seen.
constexpr std::size_t kLongText = 4096;
// How long layouts that left the screen are kept for coming back: frames, and layouts in all.
// Enough for a page to come back after a few others of a long host's rows (the sidebar's tabs
// one after another, each a few hundred labels) and after seconds of frames of a spinner, so
// that it is not shaped again; only short texts are kept, so the layouts bound the memory.
// Their texts' bytes are bounded as well: a paragraph typed into leaves a layout of its last text
// at every key, which no frame shows again, and a few hundred of those would hold megabytes of
// glyphs for nothing; a long host's labels, a few dozen bytes each, fit many times over.
constexpr std::size_t kGoneFrames = 600;
constexpr std::size_t kGoneLayouts = 4096;
constexpr std::size_t kGoneText = 512;
constexpr std::size_t kGoneTextBytes = 64 * 1024;
constexpr std::size_t kLongCutLine = 256;
// No line is seen wider than this (logical pixels, beyond any screen): a longer unwrapped line
// is shaped this far and reported at least this wide.
constexpr float kWidestSeenLine = 20000;
// Nor is a text seen taller: a long wrapped text without a line limit shows the lines that fill
// this height, the last ending in an ellipsis when the text goes on.
constexpr float kTallestSeenText = 20000;
// A text shaped in pieces (`kPieceBytes`) costs only its changed pieces once shaped, and is shown
// this far: a long paragraph being edited shows all of itself.
constexpr float kTallestPiecedText = 400000;

// How far into a long text a layout must look before what it shows is settled: the width the
// text can fill, nothing when every line of it may be seen (several unwrapped lines, or lines
// clamped without an ellipsis).
std::optional<float> seen_extent(const TextLayoutRequest& r) {
  // A text cut to one line (a name in a row) is cut as soon as it is a few times what a row holds.
  const bool one_cut_line = r.wrap_width && r.truncate && r.max_lines == 1;
  if (r.cell_width || r.text.size() <= (one_cut_line ? kLongCutLine : kLongText)) return std::nullopt;
  if (r.wrap_width) {
    if (!r.truncate || r.max_lines == 0) return std::nullopt;
    return std::max(1.0f, *r.wrap_width) * static_cast<float>(r.max_lines + 1);
  }
  if (r.text.find('\n') != std::string::npos && !(r.truncate && r.max_lines == 1)) return std::nullopt;
  return kWidestSeenLine;
}

// A long wrapped text is shaped in pieces of about this many bytes, each from the start of one of
// its lines: typing into it shapes again only the piece the change falls in (and any whose lines
// it pushes on), a frame takes every other piece as it was shaped before, and no line is ever
// broken where it would not be in the whole text (a piece's last line, which its end may have
// cut short, is left to the next piece, which starts with it).
constexpr std::size_t kPieceBytes = 2048;
// How far past its size a piece looks for a space to end after, so that it ends between words.
constexpr std::size_t kPieceWordSearch = 256;

// Where a piece of about `bytes` from `start` ends: after the next space or line feed, else on a
// character boundary; the end of the text when little more than that is left.
std::size_t piece_end(const std::string& text, std::size_t start, std::size_t bytes) {
  if (text.size() - start <= bytes + bytes / 2) return text.size();
  std::size_t pos = start + bytes;
  const std::size_t stop = std::min(text.size(), pos + kPieceWordSearch);
  for (std::size_t i = pos; i < stop; ++i)
    if (text[i] == ' ' || text[i] == '\n') return i + 1;
  while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
  return pos;
}

// Whether the text holds a right-to-left letter or mark: the order of such a text's lines
// depends on what comes before them, so it is never shaped in pieces.
bool has_right_to_left(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const char32_t c = core::decode_utf8(text, i);
    if ((c >= 0x0590 && c <= 0x08FF) || c == 0x200F || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
        (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF))
      return true;
  }
  return false;
}

// Characters that surely fill `extent`: no visible glyph is narrower than a fifth of the size.
std::size_t chars_to_fill(float extent, float font_size) {
  return static_cast<std::size_t>(extent / (std::max(1.0f, font_size) * 0.2f)) + 64;
}

}  // namespace

struct TextSystem::Impl {
  LineWidthCache line_widths;
  std::mutex mutex;
  std::unordered_map<std::string, std::string> aliases;
  using LayoutMap = std::unordered_map<LayoutKey, std::shared_ptr<const TextLayout>, KeyHash, KeyEqual>;
  LayoutMap current, previous;
  // Layouts that left the screen in the last few frames, newest first, none of them in `current`:
  // a list scrolled back, or a row that came back after a frame away, is not shaped again.
  std::deque<LayoutMap> gone;
  std::size_t gone_entries = 0;
  std::size_t gone_text_bytes = 0;
  static std::size_t text_bytes(const LayoutMap& frame) {
    std::size_t bytes = 0;
    for (const auto& entry : frame) bytes += entry.first.request.text.size();
    return bytes;
  }
  bool fonts_added = false;
  std::uint64_t fonts_version = 0;
  // The lazy carets of the layouts shaped since the last frame ended.
  std::vector<std::weak_ptr<LazyCarets>> fresh_carets;

  // Reads the font database ahead (`read_font_database_ahead`).
  std::thread database_reader;
  ~Impl() {
    if (database_reader.joinable()) database_reader.join();
  }

  // One-line texts shaped for their width since the last frame ended, kept shaped so that the
  // paint of the same frame takes their glyphs instead of shaping them again: a frame that first
  // shows a text would otherwise shape every label twice. A text measured and not painted (out of
  // sight, a word measured for a squeezed row) goes when the frame ends, and no more than
  // `kMaxMeasuredLines` are kept at once. Keyed by everything that shapes the line: the text, the
  // family, weight, style and size (a zoom changes the size); the fonts changing drops them all.
  struct MeasuredKey {
    std::string text;
    Font font;
    float size = 0;
    bool operator==(const MeasuredKey&) const = default;
  };
  struct MeasuredKeyHash {
    std::size_t operator()(const MeasuredKey& k) const noexcept {
      std::size_t h = std::hash<std::string>()(k.text);
      h = hash_combine(h, std::hash<std::string>()(k.font.family));
      h = hash_combine(h, static_cast<std::size_t>(k.font.weight.value) * 3 + static_cast<std::size_t>(k.font.style));
      return hash_combine(h, std::hash<float>()(k.size));
    }
  };
  static constexpr std::size_t kMaxMeasuredLines = 2048;
  std::unordered_map<MeasuredKey, std::unique_ptr<QTextLayout>, MeasuredKeyHash> measured_lines;

  // The shaped line `line_width` left for `text` in `font` at `size`, taken out of the cache.
  std::unique_ptr<QTextLayout> take_measured_line(const std::string& text, const Font& font, float size) {
    if (measured_lines.empty()) return nullptr;
    auto it = measured_lines.find(MeasuredKey{text, font, size});
    if (it == measured_lines.end()) return nullptr;
    auto line = std::move(it->second);
    measured_lines.erase(it);
    return line;
  }

  QString family_of(const std::string& family) {
    auto it = aliases.find(family);
    return QString::fromStdString(it == aliases.end() ? family : it->second);
  }
  QFont qfont(const Font& f, float size) {
    QFont q(family_of(f.family));
    q.setPointSizeF(std::max(1.0f, size));
    q.setWeight(static_cast<QFont::Weight>(std::clamp(f.weight.value, 100, 900)));
    q.setItalic(f.style == FontStyle::Italic);
    q.setHintingPreference(QFont::PreferNoHinting);
    q.setStyleStrategy(QFont::PreferAntialias);
    q.setKerning(true);
    return q;
  }

  // A font as shaping uses it, resolved for the measuring device once, with its metrics: a font
  // made afresh for each text looks its engine up again (family substitutes and all), and that
  // costs about what shaping a short line does. For the UI thread only: layouts handed to other
  // threads take fonts of their own.
  struct ShapingFont {
    QFont font;
    float ascent = 0, descent = 0;
  };
  std::unordered_map<std::string, ShapingFont> shaping_fonts;
  const ShapingFont& shaping_font(const Font& f, float size) {
    std::string key = f.family;
    key += '\0';
    key += std::to_string(f.weight.value);
    key += f.style == FontStyle::Italic ? 'i' : 'n';
    key.append(reinterpret_cast<const char*>(&size), sizeof size);
    if (auto it = shaping_fonts.find(key); it != shaping_fonts.end()) return it->second;
    // Sizes come and go with the zoom: what a few of them used is let go.
    if (shaping_fonts.size() >= 256) shaping_fonts.clear();
    QFont q(qfont(f, size), measure_device());
    const QFontMetricsF fm(q, measure_device());
    return shaping_fonts
        .emplace(std::move(key), ShapingFont{q, static_cast<float>(fm.ascent()), static_cast<float>(fm.descent())})
        .first->second;
  }

  // A grid font at one size, resolved once: looking the raw font up and sizing it (which clones
  // its engine) for every run of every row cost more than the rest of a terminal frame's text.
  // Printable ASCII's glyphs are kept beside it, so that most runs need no string conversion.
  struct CellFont {
    QRawFont raw;
    float ascent = 0, descent = 0;
    std::array<quint32, 128> ascii{};
    QFont font;
    float size = 0;
    // A character this face has no glyph for, by the face the font database falls back to for it
    // (none: no face has it). Looked up once each.
    mutable std::unordered_map<std::string, std::optional<std::pair<QRawFont, quint32>>> fallbacks;
  };
  // The glyph of one character (UTF-8) from the face the system's font database gives for it when
  // the grid's own face has none: shaping the character alone in the grid's font takes the same
  // fallback that laid-out text takes.
  static const std::optional<std::pair<QRawFont, quint32>>& fallback_glyph(const CellFont& cf, std::string_view character) {
    auto [it, fresh] = cf.fallbacks.try_emplace(std::string(character));
    if (!fresh) return it->second;
    QTextLayout one(QString::fromUtf8(character.data(), static_cast<qsizetype>(character.size())), cf.font, measure_device());
    one.beginLayout();
    QTextLine line = one.createLine();
    one.endLayout();
    if (!line.isValid()) return it->second;
    for (const QGlyphRun& run : line.glyphRuns()) {
      const QList<quint32> glyphs = run.glyphIndexes();
      if (glyphs.isEmpty() || glyphs.front() == 0) continue;
      QRawFont raw = run.rawFont();
      raw.setPixelSize(cf.size);
      it->second = std::pair{raw, glyphs.front()};
      break;
    }
    return it->second;
  }
  std::unordered_map<std::string, CellFont> cell_fonts;
  const CellFont& cell_font(const Font& f, float size) {
    std::string key = f.family;
    key += '\0';
    key += std::to_string(f.weight.value);
    key += f.style == FontStyle::Italic ? 'i' : 'n';
    key.append(reinterpret_cast<const char*>(&size), sizeof size);
    if (auto it = cell_fonts.find(key); it != cell_fonts.end()) return it->second;
    if (cell_fonts.size() >= 64) cell_fonts.clear();
    CellFont made;
    made.font = qfont(f, size);
    made.size = size;
    made.raw = QRawFont::fromFont(made.font);
    made.raw.setPixelSize(size);
    made.ascent = static_cast<float>(made.raw.ascent());
    made.descent = static_cast<float>(made.raw.descent());
    QString printable;
    for (char16_t c = 0; c < 128; ++c) printable.append(QChar(c == 0 ? u' ' : c));
    const QList<quint32> glyphs = made.raw.glyphIndexesForString(printable);
    for (qsizetype i = 1; i < 128 && i < glyphs.size(); ++i) made.ascii[static_cast<std::size_t>(i)] = glyphs[i];
    return cell_fonts.emplace(std::move(key), std::move(made)).first->second;
  }

  // Everything shaped in the fonts as they were: fonts added or a family aliased change them.
  void drop_shaped() {
    cell_fonts.clear();
    ++fonts_version;
    current.clear();
    previous.clear();
    gone.clear();
    gone_entries = 0;
    gone_text_bytes = 0;
    line_widths.clear();
    shaping_fonts.clear();
    measured_lines.clear();
    pieces.clear();
  }

  // The pieces of long wrapped texts (`kPieceBytes`), each kept while a layout made of it is.
  std::unordered_map<LayoutKey, std::weak_ptr<const TextLayout>, KeyHash, KeyEqual> pieces;
  std::shared_ptr<const TextLayout> shaped_piece(const TextLayoutRequest& piece);

  std::shared_ptr<const TextLayout> shape(const TextLayoutRequest& r);
  std::shared_ptr<const TextLayout> shape_seen(const TextLayoutRequest& r);
  // A long wrapped text without a line limit, made of the lines of its pieces; none for a text
  // that is not shaped so (right-to-left letters in it).
  // `cut_short`: past `most_lines` the layout ends without an ellipsis, its text whole (a text
  // clamped to that many lines), where it otherwise shows the lines left and an ellipsis.
  std::shared_ptr<const TextLayout> shape_in_pieces(const TextLayoutRequest& r, std::size_t most_lines,
                                                    bool cut_short = false);
  std::shared_ptr<const TextLayout> shape_cells(const TextLayoutRequest& r);
};

namespace platform {
QFont make_qfont(const Font& font, float size) {
  QFont q(QString::fromStdString(font.family));
  q.setPointSizeF(std::max(1.0f, size));
  q.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight.value, 100, 900)));
  q.setItalic(font.style == FontStyle::Italic);
  q.setHintingPreference(QFont::PreferNoHinting);
  return q;
}
}  // namespace platform

TextSystem::TextSystem() : impl_(std::make_unique<Impl>()) {
  impl_->aliases["JetBrainsMono Nerd Font"] = "JetBrains Mono";
  impl_->aliases["JetBrainsMono Nerd Font Mono"] = "JetBrains Mono";
}
TextSystem::~TextSystem() = default;

namespace {
// `in_place`: the bytes outlive the process's font database (the program's own read-only data),
// so the database reads them where they are rather than from a copy on the heap.
core::Result<void> add_font_data(std::span<const std::span<const unsigned char>> fonts, bool in_place) {
  for (const auto& data : fonts) {
    const auto* bytes = reinterpret_cast<const char*>(data.data());
    const auto size = static_cast<qsizetype>(data.size());
    if (QFontDatabase::addApplicationFontFromData(in_place ? QByteArray::fromRawData(bytes, size) : QByteArray(bytes, size)) < 0)
      return core::fail("could not load a font (" + std::to_string(data.size()) + " bytes)");
  }
  return {};
}

// The font database reads each font through as it is added, to list its families, styles and
// characters; what text needs of a font later it reads again as it needs it. The program's own
// fonts lie in its file's read-only pages: those the listing brought in are let go, and any read
// again come back from the file as they are read, the same bytes.
void let_go_of_read_pages(std::span<const unsigned char> data) {
#if defined(__linux__)
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto from = (reinterpret_cast<std::uintptr_t>(data.data()) + page - 1) / page * page;
  const auto to = (reinterpret_cast<std::uintptr_t>(data.data()) + data.size()) / page * page;
  if (to > from) (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
#else
  (void)data;
#endif
}
}  // namespace

core::Result<void> TextSystem::add_fonts(std::span<const std::span<const unsigned char>> fonts) {
  auto r = add_font_data(fonts, false);
  std::lock_guard lock(impl_->mutex);
  impl_->drop_shaped();
  return r;
}

core::Result<void> TextSystem::add_builtin_fonts() {
  // The font database is per process; adding the same fonts again would only duplicate them.
  static bool added = false;
  if (added) return {};
  std::vector<std::span<const unsigned char>> spans;
  for (const auto& f : platform::embedded_fonts()) spans.push_back(f.data);
  auto r = add_font_data(spans, true);
  for (const auto& span : spans) let_go_of_read_pages(span);
  std::lock_guard lock(impl_->mutex);
  impl_->drop_shaped();
  if (r) added = true;
  return r;
}

void TextSystem::read_font_database_ahead() {
  if (impl_->database_reader.joinable()) return;
  try {
    // The database is the process's and guarded by Qt (its functions are thread-safe): a font
    // looked up on the UI thread meanwhile waits for the reading instead of reading itself.
    impl_->database_reader = std::thread([] { (void)QFontDatabase::families(); });
  } catch (const std::system_error&) {
    // Read when the first font is looked up, as without this.
  }
}

void TextSystem::add_family_alias(std::string alias, std::string family) {
  std::lock_guard lock(impl_->mutex);
  impl_->aliases[std::move(alias)] = std::move(family);
  impl_->drop_shaped();
}

std::vector<std::string> TextSystem::families() const {
  std::vector<std::string> out;
  for (const QString& f : QFontDatabase::families()) out.push_back(f.toStdString());
  return out;
}

FontMetrics TextSystem::metrics(const Font& font, float size) {
  QFontMetricsF m(impl_->qfont(font, size), measure_device());
  return {static_cast<float>(m.ascent()), static_cast<float>(m.descent()),
          static_cast<float>(m.horizontalAdvance(QLatin1Char('m'))), static_cast<float>(m.leading())};
}

float TextSystem::text_width(std::string_view text, const Font& font, float size) {
  TextLayoutRequest r;
  r.text = std::string(text);
  r.runs = {TextRun{text.size(), font, black(), {}, {}, {}}};
  r.font_size = size;
  r.line_height = size * 1.25f;
  return layout(r)->width;
}

float TextSystem::line_width(std::string_view text, const Font& font, float size) {
  auto& im = *impl_;
  if (const std::optional<float> known = im.line_widths.find(text, font, size)) return *known;
  if (text.size() > kLongText && text.find('\n') == std::string_view::npos) {
    // Shaped only as far as a line can be seen, like its layout.
    TextLayoutRequest r;
    r.text = std::string(text);
    r.runs = {TextRun{text.size(), font, black(), {}, {}, {}}};
    r.font_size = size;
    r.line_height = size * 1.25f;
    const float width = im.shape_seen(r)->width;
    im.line_widths.insert(text, font, size, width);
    return width;
  }
  // Shaped as `shape` does a text in one font on one line (its option, no formats), and kept
  // shaped for the paint to take (`shape`): no glyphs or carets are read here.
  QString qtext = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  neutralize_bidi_controls(qtext);
  const QFont& qf = im.shaping_font(font, size).font;
  // A line break would be shaped apart by `shape` (as a line separator); such a text is not kept.
  const bool keep = im.measured_lines.size() < Impl::kMaxMeasuredLines && text.find('\n') == std::string_view::npos;
  auto layout = std::make_unique<QTextLayout>(qtext, qf, measure_device());
  layout->setTextOption(text_option(std::nullopt, qtext));
  // Without the cache, ending the layout throws the shaped text away.
  layout->setCacheEnabled(keep);
  layout->beginLayout();
  QTextLine line = layout->createLine();
  float width = 0;
  if (line.isValid()) {
    line.setLineWidth(1e7);
    width = static_cast<float>(line.naturalTextWidth());
  }
  layout->endLayout();
  im.line_widths.insert(text, font, size, width);
  // A line separator in the text ends the line before the text does: `shape` breaks it there.
  if (keep && layout->lineCount() == 1 && line.textLength() == qtext.size())
    im.measured_lines.insert_or_assign(Impl::MeasuredKey{std::string(text), font, size}, std::move(layout));
  return width;
}


std::shared_ptr<const TextLayout> TextSystem::layout(const TextLayoutRequest& request) {
  auto& im = *impl_;
  const KeyProbe probe(request);
  if (auto it = im.current.find(probe); it != im.current.end()) return it->second;
  // Drawn again: it moves over to this frame's map, key and all.
  if (auto it = im.previous.find(probe); it != im.previous.end()) {
    auto node = im.previous.extract(it);
    auto v = node.mapped();
    im.current.insert(std::move(node));
    return v;
  }
  for (auto& frame : im.gone)
    if (auto it = frame.find(probe); it != frame.end()) {
      auto node = frame.extract(it);
      --im.gone_entries;
      im.gone_text_bytes -= node.key().request.text.size();
      auto v = node.mapped();
      im.current.insert(std::move(node));
      return v;
    }
  // A wrap width at least as wide as the unwrapped text changes nothing: share that layout. (A
  // long text never fits one line of a window, and its unwrapped lines may be long to shape.) A
  // line centred or put at the end moves with the width.
  // A text in one font that layout measured wider than the width is known not to fit without
  // laying out its unwrapped line: the line shaped for that measure is left for cutting it.
  const bool known_wider = request.wrap_width && request.runs.size() == 1 &&
                           request.text.find('\n') == std::string::npos && [&] {
                             const auto width = im.line_widths.find(request.text, request.runs.front().font, request.font_size);
                             return width && *width > *request.wrap_width;
                           }();
  if (request.wrap_width && !request.cell_width && request.text.size() <= kLongText &&
      request.align == TextAlign::Start && !known_wider) {
    TextLayoutRequest nowrap = request;
    nowrap.wrap_width.reset();
    nowrap.max_lines = 0;
    nowrap.truncate = false;
    auto whole = layout(nowrap);
    if (whole->width <= *request.wrap_width && whole->lines.size() <= 1) {
      im.current.emplace(LayoutKey{request, probe.hash}, whole);
      return whole;
    }
  }
  auto shaped = request.cell_width ? im.shape_cells(request) : im.shape_seen(request);
  im.current.emplace(LayoutKey{request, probe.hash}, shaped);
  return shaped;
}

std::shared_ptr<const TextLayout> TextSystem::layout_uncached(const TextLayoutRequest& request) {
  return request.cell_width ? impl_->shape_cells(request) : impl_->shape_seen(request);
}

std::uint64_t TextSystem::fonts_version() const { return impl_->fonts_version; }

void TextSystem::end_frame() {
  impl_->measured_lines.clear();
  for (const auto& weak : impl_->fresh_carets)
    if (auto carets = weak.lock()) carets->trim_unasked();
  impl_->fresh_carets.clear();
  auto& im = *impl_;
  std::erase_if(im.pieces, [](const auto& entry) { return entry.second.expired(); });
  // What the ending frame did not draw again (what is left of the last frame's map: what it drew
  // moved over) joins the recently gone; the oldest of those go once there are more than a few
  // frames or a few screens of them. Only short texts are kept: a whole document's layout is not
  // held on to after its page closed.
  for (auto it = im.previous.begin(); it != im.previous.end();)
    it = it->first.request.text.size() > kGoneText ? im.previous.erase(it) : std::next(it);
  // Nor is the platform layout a gone text's carets would be answered from: one that comes back
  // and is hit-tested shapes its text again for the lines not asked before.
  for (const auto& entry : im.previous)
    if (entry.second->lazy_carets) entry.second->lazy_carets->trim();
  if (!im.previous.empty()) {
    im.gone_entries += im.previous.size();
    im.gone_text_bytes += Impl::text_bytes(im.previous);
    im.gone.push_front(std::move(im.previous));
  }
  while (!im.gone.empty() && (im.gone.size() > kGoneFrames || im.gone_entries > kGoneLayouts ||
                              im.gone_text_bytes > kGoneTextBytes)) {
    im.gone_entries -= im.gone.back().size();
    im.gone_text_bytes -= Impl::text_bytes(im.gone.back());
    im.gone.pop_back();
  }
  im.previous = std::move(im.current);
  im.current = {};
}

std::size_t TextSystem::cache_size() const {
  return impl_->current.size() + impl_->previous.size() + impl_->gone_entries;
}

namespace {

// Runs cover the text; a missing tail takes the last run's style.
std::vector<TextRun> normalized_runs(const TextLayoutRequest& r) {
  std::vector<TextRun> runs;
  std::size_t pos = 0;
  for (const auto& run : r.runs) {
    if (pos >= r.text.size()) break;
    TextRun c = run;
    c.len = std::min(run.len, r.text.size() - pos);
    if (c.len == 0) continue;
    runs.push_back(c);
    pos += c.len;
  }
  if (pos < r.text.size()) {
    TextRun tail = r.runs.empty() ? TextRun{} : r.runs.back();
    tail.len = r.text.size() - pos;
    runs.push_back(tail);
  }
  return runs;
}

// Whether the runs are what `normalized_runs` makes of them (with one run for an empty text).
bool runs_cover_text(const TextLayoutRequest& r) {
  if (r.text.empty()) return r.runs.size() == 1;
  std::size_t pos = 0;
  for (const auto& run : r.runs) {
    if (run.len == 0 || pos >= r.text.size() || run.len > r.text.size() - pos) return false;
    pos += run.len;
  }
  return pos == r.text.size();
}

// The request with runs that cover its text exactly, when its own do not; none when they do.
// Most requests' runs cover the text exactly already (one run for all of it): those are shaped
// as they came, without a copy of the text and its runs for every text shaped.
std::optional<TextLayoutRequest> with_covering_runs(const TextLayoutRequest& req) {
  if (runs_cover_text(req)) return std::nullopt;
  TextLayoutRequest fixed = req;
  fixed.runs = normalized_runs(req);
  if (fixed.runs.empty()) fixed.runs.push_back(req.runs.empty() ? TextRun{} : req.runs.front());
  return fixed;
}

}  // namespace

std::shared_ptr<const TextLayout> TextSystem::Impl::shape(const TextLayoutRequest& req) {
  const std::optional<TextLayoutRequest> fixed = with_covering_runs(req);
  const TextLayoutRequest& r = fixed ? *fixed : req;

  auto build = [&](const TextLayoutRequest& rq, bool limit_lines) {
    auto out = std::make_shared<TextLayout>();
    out->text = rq.text;
    out->runs = rq.runs;
    out->font_size = rq.font_size;
    out->line_height = rq.line_height;
    auto map_kept = std::make_unique<const OffsetMap>(rq.text);
    const OffsetMap& map = *map_kept;
    const ShapingFont& shaping = shaping_font(rq.runs.front().font, rq.font_size);
    // The layout and its carets may be read on other threads: it takes a font of its own rather
    // than the kept one, whose engine the UI thread looks up and caches.
    const QFont base = qfont(rq.runs.front().font, rq.font_size);
    const bool one_font = std::all_of(rq.runs.begin(), rq.runs.end(),
                                      [&](const TextRun& run) { return run.font == rq.runs.front().font; });
    // One unwrapped line in one font that layout measured this frame: its shaped line is taken
    // as it is. It was shaped in the kept font, so its carets are worked out afresh if asked.
    std::unique_ptr<QTextLayout> measured;
    if (one_font && !rq.wrap_width && rq.text.size() <= kLongText)
      measured = take_measured_line(rq.text, rq.runs.front().font, rq.font_size);
    auto layout_kept = measured ? std::move(measured) : std::make_unique<QTextLayout>(map.text, base, measure_device());
    const bool was_measured = layout_kept->lineCount() > 0;
    QTextLayout& layout = *layout_kept;
    if (!was_measured) {
      layout.setTextOption(text_option(rq.wrap_width, map.text, rq.align));
      // The glyphs are read once the lines are made; without the cache, ending the layout throws
      // the shaped text away and reading the glyphs shapes it all again.
      layout.setCacheEnabled(true);
    }
    // Formats only carry fonts: a text in the layout's own font needs none (most texts, and
    // every line of code), and making them costs as much as shaping a short line.
    QList<QTextLayout::FormatRange> formats;
    std::size_t pos = 0;
    for (const auto& run : one_font ? std::span<const TextRun>{} : std::span<const TextRun>(rq.runs)) {
      QTextLayout::FormatRange fr;
      fr.start = map.byte_to_u16[pos];
      fr.length = map.byte_to_u16[std::min(pos + run.len, rq.text.size())] - fr.start;
      fr.format.setFont(qfont(run.font, rq.font_size));
      formats.push_back(fr);
      pos += run.len;
    }
    if (!formats.isEmpty()) layout.setFormats(formats);
    const float ascent = shaping.ascent, descent = shaping.descent;
    out->ascent = ascent;
    const float baseline_offset = (rq.line_height - (ascent + descent)) / 2 + ascent;
    // A long text may hold a word longer than any line: such lines are broken anywhere.
    const int long_word = rq.wrap_width && rq.text.size() > kLongText
                              ? static_cast<int>(chars_to_fill(*rq.wrap_width, rq.font_size))
                              : 0;
    std::size_t count = 1;
    bool more = false;
    if (was_measured) {
      // Its one line only moves onto the baseline, as breaking it into lines would put it.
      QTextLine line = layout.lineAt(0);
      line.setPosition(QPointF(0, baseline_offset - line.ascent()));
    } else {
      std::tie(count, more) = break_lines(layout, rq.wrap_width, rq.line_height, baseline_offset,
                                          limit_lines ? rq.max_lines : 0, long_word);
    }
    out->clamped = more;
    PlatformTextData data;
    // A line created past the limit is left in the layout unplaced: it is not one of ours.
    for (int i = 0; i < static_cast<int>(count); ++i) {
      const QTextLine line = layout.lineAt(i);
      TextLayout::Line l;
      const int s16 = line.textStart(), e16 = line.textStart() + line.textLength();
      l.start = map.u16_to_byte[static_cast<std::size_t>(s16)];
      l.end = map.u16_to_byte[static_cast<std::size_t>(e16)];
      l.y = static_cast<float>(i) * rq.line_height;
      l.width = static_cast<float>(line.naturalTextWidth());
      out->width = std::max(out->width, l.width);
      // Glyphs, backgrounds and decorations, run by run.
      std::size_t rpos = 0;
      const float baseline = l.y + baseline_offset;
      for (const auto& run : rq.runs) {
        const std::size_t rs = std::max(rpos, l.start), re = std::min(rpos + run.len, l.end);
        rpos += run.len;
        if (rs >= re) continue;
        const int a = map.byte_to_u16[rs], b = map.byte_to_u16[re];
        const QColor color = platform::to_qcolor(run.color);
        // Only backgrounds and decorations need the run's ends, and each costs a walk of the line.
        float x0 = 0, x1 = 0;
        if (run.background || run.underline || run.strikethrough) {
          x0 = static_cast<float>(line.cursorToX(a));
          x1 = static_cast<float>(line.cursorToX(b));
        }
        if (run.background)
          data.backgrounds.push_back({QRectF(x0, l.y, x1 - x0, rq.line_height), platform::to_qcolor(*run.background)});
        for (const QGlyphRun& g : line.glyphRuns(a, b - a)) data.runs.push_back({g, QPointF(0, 0), color});
        if (run.underline) {
          const float t = run.underline->thickness;
          const QColor c = run.underline->color ? platform::to_qcolor(*run.underline->color) : color;
          data.decorations.push_back({QRectF(x0, baseline + std::max(1.0f, descent * 0.35f), x1 - x0, t), c});
        }
        if (run.strikethrough) {
          const float t = run.strikethrough->thickness;
          const QColor c = run.strikethrough->color ? platform::to_qcolor(*run.strikethrough->color) : color;
          data.decorations.push_back({QRectF(x0, baseline - ascent * 0.3f - t / 2, x1 - x0, t), c});
        }
      }
      out->lines.push_back(std::move(l));
      data.line_ends.push_back({data.backgrounds.size(), data.runs.size(), data.decorations.size()});
    }
    if (out->lines.empty()) {
      TextLayout::Line l;
      l.carets.emplace_back(0, 0.0f);
      out->lines.push_back(l);
    }
    out->platform = std::make_shared<const PlatformTextData>(std::move(data));
    if (was_measured) {
      map_kept.reset();
      layout_kept.reset();
    }
    if (count > 0) {
      out->lazy_carets = std::make_shared<LazyCarets>(
          std::make_unique<QtCaretSource>(base, formats, rq.wrap_width, rq.align, rq.line_height, baseline_offset,
                                          long_word, std::move(map_kept), std::move(layout_kept)));
      // Without frames (a measuring loop) the list would only grow: let the oldest go early.
      if (fresh_carets.size() >= 4096) {
        for (const auto& weak : fresh_carets)
          if (auto carets = weak.lock()) carets->trim_unasked();
        fresh_carets.clear();
      }
      fresh_carets.push_back(out->lazy_carets);
    }
    return out;
  };

  // The unwrapped text from byte `from`, no more of it than one line `avail` wide can hold.
  const auto unwrapped_from = [&](std::size_t from, float avail) {
    TextLayoutRequest tail = r;
    // No more of the rest than one line can hold: its carets are measured one by one.
    tail.text = r.text.substr(from);
    tail.text.resize(core::utf8_prefix_bytes(tail.text, chars_to_fill(avail, r.font_size)));
    tail.wrap_width.reset();
    tail.max_lines = 0;
    tail.truncate = false;
    std::vector<TextRun> runs;
    std::size_t p = 0;
    const std::size_t tail_end = from + tail.text.size();
    for (const auto& run : r.runs) {
      const std::size_t s = std::max(p, from), e = std::min(p + run.len, tail_end);
      p += run.len;
      if (s >= e) continue;
      TextRun c = run;
      c.len = e - s;
      runs.push_back(c);
    }
    tail.runs = runs;
    return tail;
  };
  // The carets of an unwrapped one-line text and its width. The line `line_width` shaped for
  // layout this frame answers when there is one: its carets are read while it is at hand, rather
  // than the text shaped again for them.
  const auto line_carets = [&](const TextLayoutRequest& line_request) -> std::pair<Carets, float> {
    const bool one_font = std::all_of(line_request.runs.begin(), line_request.runs.end(), [&](const TextRun& run) {
      return run.font == line_request.runs.front().font;
    });
    if (one_font && !line_request.runs.empty() && line_request.text.size() <= kLongText &&
        line_request.text.find('\n') == std::string::npos)
      if (auto measured = take_measured_line(line_request.text, line_request.runs.front().font, line_request.font_size)) {
        const OffsetMap map(line_request.text);
        const QTextLine line = measured->lineAt(0);
        return {carets_of(line, map), static_cast<float>(line.naturalTextWidth())};
      }
    auto whole = build(line_request, false);
    return {whole->carets(0), whole->width};
  };

  // A text cut to one line is cut where its unwrapped line passes the width: a line wider than
  // that is cut without breaking the text into lines first.
  std::optional<Carets> head;
  if (r.truncate && r.max_lines == 1 && r.wrap_width && !r.text.empty() && r.text.find('\n') == std::string::npos) {
    auto [carets, width] = line_carets(unwrapped_from(0, *r.wrap_width));
    if (width > *r.wrap_width + 0.01f) head = std::move(carets);
  }
  std::shared_ptr<const TextLayout> first;
  std::size_t last_start = 0;
  if (!head) {
    first = build(r, true);
    const bool too_wide = r.wrap_width && !first->lines.empty() &&
                          first->lines.back().width > *r.wrap_width + 0.01f;
    if (!r.truncate || (!first->clamped && !too_wide)) return first;
    last_start = first->lines.back().start;
  }

  // Truncate: keep the lines that fit, cut the last one so "…" fits after it.
  const float avail = r.wrap_width.value_or(1e7f);
  const Font last_font = [&] {
    std::size_t p = 0;
    for (const auto& run : r.runs) {
      if (last_start < p + run.len) return run.font;
      p += run.len;
    }
    return r.runs.back().font;
  }();
  QFontMetricsF efm(qfont(last_font, r.font_size), measure_device());
  const float ellipsis = static_cast<float>(efm.horizontalAdvance(QString::fromUtf8("\u2026")));
  // How far a caret lies from where its line starts: on the right for a right-to-left line, whose
  // later characters lie further left.
  const auto advance = [](const Carets& carets, std::size_t start) {
    float from = 0;
    for (const auto& [byte, x] : carets)
      if (byte == start) from = x;
    return [from](float x) { return std::abs(x - from); };
  };
  std::size_t cut = last_start;
  if (!head && !first->clamped) {
    const auto& carets = first->carets(first->lines.size() - 1);
    const auto along = advance(carets, last_start);
    for (const auto& [byte, x] : carets)
      if (along(x) + ellipsis <= avail) cut = std::max(cut, byte);
  } else {
    // Lines after a clamp: the last shown line keeps as much of the rest of the text as fits.
    if (!head) head = line_carets(unwrapped_from(last_start, avail)).first;
    const auto along = advance(*head, 0);
    for (const auto& [byte, x] : *head)
      if (along(x) + ellipsis <= avail) cut = std::max(cut, last_start + byte);
  }
  // The shortened text with the same line breaks but without wrapping its last line.
  const auto shorten = [&](std::size_t at) {
    while (at > last_start && (r.text[at - 1] == ' ' || r.text[at - 1] == '\t')) --at;
    TextLayoutRequest cutr = r;
    cutr.text = r.text.substr(0, at) + std::string(kEllipsis);
    cutr.runs.clear();
    std::size_t p = 0;
    for (const auto& run : r.runs) {
      if (p >= at) break;
      TextRun c = run;
      c.len = std::min(run.len, at - p);
      cutr.runs.push_back(c);
      p += run.len;
    }
    TextRun e = cutr.runs.empty() ? r.runs.back() : cutr.runs.back();
    e.len = kEllipsis.size();
    e.underline.reset();
    cutr.runs.push_back(e);
    return std::pair{build(cutr, false), at};
  };
  auto [result, kept] = shorten(cut);
  // Letters cut inside a word may take other, wider forms (joined scripts), so the shortened
  // text can still wrap onto one more line: it gives up a character at a time until it keeps to
  // its lines, since the glyphs of a line it ran onto would be drawn below it.
  const std::size_t limit = r.max_lines ? r.max_lines : result->lines.size();
  while (result->lines.size() > limit && kept > last_start) {
    std::size_t back = kept - 1;
    while (back > last_start && (static_cast<unsigned char>(r.text[back]) & 0xC0) == 0x80) --back;
    std::tie(result, kept) = shorten(back);
  }
  auto out = std::const_pointer_cast<TextLayout>(result);
  if (out->lines.size() > limit) {
    // Nothing of the last line is left and it still rewraps (rounding): keep the limit.
    out->lines.resize(limit);
  }
  out->lines.back().ellipsis = true;
  out->clamped = true;
  return result;
}

std::shared_ptr<const TextLayout> TextSystem::Impl::shape_seen(const TextLayoutRequest& request) {
  // A long wrapped text clamped without an ellipsis to no more than can be seen (the lines a view
  // shows of it so far) is made of the pieces its first lines fall in: the rest is never shaped.
  // A clamp past that is the platform's to lay out whole.
  if (request.wrap_width && request.max_lines > 0 && !request.truncate && !request.cell_width &&
      request.text.size() > kLongText &&
      static_cast<float>(request.max_lines) * std::max(1.0f, request.line_height) <= kTallestSeenText) {
    TextLayoutRequest whole = request;
    whole.max_lines = 0;
    if (auto pieced = shape_in_pieces(whole, request.max_lines, true)) return pieced;
  }
  std::optional<TextLayoutRequest> bounded;
  if (request.wrap_width && request.max_lines == 0 && !request.cell_width && request.text.size() > kLongText) {
    const auto lines_in = [&](float height) {
      return std::max<std::size_t>(1, static_cast<std::size_t>(height / std::max(1.0f, request.line_height)));
    };
    if (!request.truncate)
      if (auto pieced = shape_in_pieces(request, lines_in(kTallestPiecedText))) return pieced;
    bounded = request;
    bounded->max_lines = lines_in(kTallestSeenText);
    bounded->truncate = true;
  }
  const TextLayoutRequest& r = bounded ? *bounded : request;
  const std::optional<float> extent = seen_extent(r);
  if (!extent) return shape(r);
  // Shape a prefix that should fill what can be seen, and a longer one while it does not: the
  // cost follows the width shown, not the length of the text (a name of a megabyte with no break
  // in it would otherwise be broken into lines and measured character by character).
  // Characters that draw nothing could keep a prefix from filling the extent: past a few
  // doublings, what it shows is taken as settled.
  // The first prefix is what typical letters (half the size wide) fill; Qt shapes a word whole,
  // so a prefix much longer than what is shown costs as much as showing it.
  const std::size_t sure = chars_to_fill(*extent, r.font_size);
  const std::size_t first = static_cast<std::size_t>(*extent / (std::max(1.0f, r.font_size) * 0.5f)) + 64;
  for (std::size_t chars = first;; chars *= 2) {
    const std::size_t cut = core::utf8_prefix_bytes(r.text, chars);
    if (cut + std::min(kLongText, r.text.size()) / 4 >= r.text.size()) return shape(r);
    const bool last_try = chars >= sure * 8;
    TextLayoutRequest part = r;
    part.text.resize(cut);
    auto out = shape(part);
    if (r.truncate && r.wrap_width) {
      // Settled when the ellipsis came well before the end of the prefix: the lines shown and
      // where the last is cut are then what the whole text gives.
      const std::size_t kept = out->text.size() - (out->lines.back().ellipsis ? kEllipsis.size() : 0);
      if ((out->lines.back().ellipsis && kept + 64 <= cut) || last_try) {
        std::const_pointer_cast<TextLayout>(out)->clamped = true;
        return out;
      }
    } else if (out->width > *extent || last_try) {
      // Unwrapped and wider than any screen: what lies past the prefix is never seen.
      std::const_pointer_cast<TextLayout>(out)->clamped = true;
      return out;
    }
  }
}

namespace {

// The carets of a layout made of the lines of pieces: each line's from the piece it came from,
// moved to where that piece starts in the whole text.
class PiecedCaretSource final : public CaretSource {
 public:
  struct Piece {
    std::shared_ptr<const TextLayout> layout;
    std::size_t first_line = 0;  // in the whole layout
    std::size_t start = 0;       // byte offset in the whole text
  };
  explicit PiecedCaretSource(std::vector<Piece> pieces) : pieces_(std::move(pieces)) {}

  Carets line_carets(const TextLayout&, std::size_t line) override {
    const auto it = std::prev(std::upper_bound(pieces_.begin(), pieces_.end(), line,
                                               [](std::size_t l, const Piece& p) { return l < p.first_line; }));
    Carets carets = it->layout->carets(line - it->first_line);
    for (auto& [byte, x] : carets) byte += it->start;
    return carets;
  }

 private:
  std::vector<Piece> pieces_;
};

// The request for the bytes [start, end) of `r` (whose runs cover its text), with their runs;
// `run`/`run_start` walk the runs along with the pieces (the run that holds `start`, where it begins).
TextLayoutRequest piece_request(const TextLayoutRequest& r, std::size_t start, std::size_t end, std::size_t& run,
                                std::size_t& run_start) {
  TextLayoutRequest p;
  p.text = r.text.substr(start, end - start);
  p.font_size = r.font_size;
  p.line_height = r.line_height;
  p.wrap_width = r.wrap_width;
  p.align = r.align;
  while (run + 1 < r.runs.size() && run_start + r.runs[run].len <= start) run_start += r.runs[run++].len;
  std::size_t pos = run_start;
  for (std::size_t i = run; i < r.runs.size() && pos < end; ++i) {
    TextRun c = r.runs[i];
    c.len = std::min(pos + c.len, end) - std::max(pos, start);
    pos += r.runs[i].len;
    p.runs.push_back(c);
  }
  return p;
}

}  // namespace

std::shared_ptr<const TextLayout> TextSystem::Impl::shaped_piece(const TextLayoutRequest& piece) {
  const KeyProbe probe(piece);
  if (auto it = pieces.find(probe); it != pieces.end()) {
    if (auto kept = it->second.lock()) return kept;
    pieces.erase(it);
  }
  auto shaped = shape(piece);
  pieces.emplace(LayoutKey{piece, probe.hash}, shaped);
  return shaped;
}

std::shared_ptr<const TextLayout> TextSystem::Impl::shape_in_pieces(const TextLayoutRequest& request,
                                                                   std::size_t most_lines, bool cut_short) {
  if (has_right_to_left(request.text)) return nullptr;
  const std::optional<TextLayoutRequest> fixed = with_covering_runs(request);
  const TextLayoutRequest& r = fixed ? *fixed : request;
  auto out = std::make_shared<TextLayout>();
  out->font_size = r.font_size;
  out->line_height = r.line_height;
  PlatformTextData data;
  std::vector<PiecedCaretSource::Piece> used;
  // The first `keep` lines of `piece`, which starts at byte `at`, as the next lines of the whole.
  const auto take = [&](const std::shared_ptr<const TextLayout>& piece, std::size_t keep, std::size_t at) {
    const std::size_t first = out->lines.size();
    const float dy = static_cast<float>(first) * r.line_height;
    for (std::size_t i = 0; i < keep; ++i) {
      TextLayout::Line l = piece->lines[i];
      l.start += at;
      l.end += at;
      l.y += dy;
      for (auto& [byte, x] : l.carets) byte += at;
      out->width = std::max(out->width, l.width);
      out->lines.push_back(std::move(l));
    }
    const PlatformTextData& from = *piece->platform;
    const PlatformTextData::LineEnd ends = keep <= from.line_ends.size() && keep > 0
                                               ? from.line_ends[keep - 1]
                                               : PlatformTextData::LineEnd{from.backgrounds.size(), from.runs.size(),
                                                                           from.decorations.size()};
    const QPointF down(0, dy);
    for (std::size_t i = 0; i < ends.backgrounds; ++i)
      data.backgrounds.push_back({from.backgrounds[i].rect.translated(down), from.backgrounds[i].color});
    for (std::size_t i = 0; i < ends.runs; ++i)
      data.runs.push_back({from.runs[i].glyphs, from.runs[i].origin + down, from.runs[i].color});
    for (std::size_t i = 0; i < ends.decorations; ++i)
      data.decorations.push_back({from.decorations[i].rect.translated(down), from.decorations[i].color});
    used.push_back({piece, first, at});
  };
  std::size_t start = 0, run = 0, run_start = 0;
  for (;;) {
    if (cut_short && !out->lines.empty() && out->lines.size() >= most_lines) {
      out->text = r.text;
      out->runs = r.runs;
      out->clamped = true;
      break;
    }
    std::size_t bytes = kPieceBytes, end = piece_end(r.text, start, bytes);
    std::shared_ptr<const TextLayout> piece;
    std::size_t keep = 0;
    for (;;) {
      piece = shaped_piece(piece_request(r, start, end, run, run_start));
      if (end == r.text.size()) {
        keep = piece->lines.size();
        break;
      }
      if (piece->lines.size() >= 2) {
        keep = piece->lines.size() - 1;
        break;
      }
      // One line holds the whole piece (a wide line): a longer one must break.
      bytes *= 2;
      end = piece_end(r.text, start, bytes);
    }
    const std::size_t left = most_lines - out->lines.size();
    const bool last = end == r.text.size();
    if (cut_short && keep >= left) {
      // The lines asked for are all here: the text goes on past them unshaped.
      take(piece, left, start);
      out->text = r.text;
      out->runs = r.runs;
      out->clamped = !(last && keep == left);
      break;
    }
    if (keep > left || (keep == left && !last)) {
      // Past the tallest text shown: the rest shows the lines left, the last cut with an ellipsis.
      TextLayoutRequest tail = piece_request(r, start, r.text.size(), run, run_start);
      tail.max_lines = left;
      tail.truncate = true;
      auto cut = shape_seen(tail);
      out->text = r.text.substr(0, start) + cut->text;
      out->runs.assign(r.runs.begin(), r.runs.begin() + static_cast<std::ptrdiff_t>(run));
      if (run_start < start) {
        TextRun head = r.runs[run];
        head.len = start - run_start;
        out->runs.push_back(head);
      }
      out->runs.insert(out->runs.end(), cut->runs.begin(), cut->runs.end());
      take(cut, cut->lines.size(), start);
      out->clamped = true;
      break;
    }
    take(piece, keep, start);
    if (last) {
      out->text = r.text;
      out->runs = r.runs;
      break;
    }
    // The line left out starts the next piece. One that would start where this one did (a line
    // the platform left empty) would never end: such a text is shaped whole.
    if (piece->lines[keep].start == 0) return nullptr;
    start += piece->lines[keep].start;
  }
  out->ascent = used.front().layout->ascent;
  out->platform = std::make_shared<const PlatformTextData>(std::move(data));
  out->lazy_carets = std::make_shared<LazyCarets>(std::make_unique<PiecedCaretSource>(std::move(used)));
  return out;
}

std::shared_ptr<const TextLayout> TextSystem::Impl::shape_cells(const TextLayoutRequest& req) {
  // Grid text: one glyph per character, each advanced by exactly the cell width; no shaping.
  auto out = std::make_shared<TextLayout>();
  out->text = req.text;
  out->runs = normalized_runs(req);
  out->font_size = req.font_size;
  out->line_height = req.line_height;
  const float cell = *req.cell_width;
  PlatformTextData data;
  TextLayout::Line line;
  line.start = 0;
  line.end = req.text.size();
  std::size_t pos = 0;
  std::size_t column = 0;
  for (const auto& run : out->runs) {
    const std::string_view piece = std::string_view(req.text).substr(pos, run.len);
    const CellFont& cf = cell_font(run.font, req.font_size);
    const QRawFont& raw = cf.raw;
    const float ascent = cf.ascent, descent = cf.descent;
    out->ascent = ascent;
    const float baseline = (req.line_height - (ascent + descent)) / 2 + ascent;
    QList<QPointF> positions;
    QList<quint32> shown;
    // Glyphs from the faces that stand in for this one, a run for each face.
    struct Borrowed {
      QRawFont raw;
      QList<quint32> glyphs;
      QList<QPointF> positions;
    };
    std::vector<Borrowed> borrowed;
    positions.reserve(static_cast<qsizetype>(piece.size()));
    shown.reserve(static_cast<qsizetype>(piece.size()));
    const QColor color = platform::to_qcolor(run.color);
    const std::size_t first_column = column;
    const bool ascii = std::all_of(piece.begin(), piece.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
    if (ascii) {
      line.carets.reserve(line.carets.size() + piece.size() + 1);
      for (std::size_t b = 0; b < piece.size(); ++b) {
        line.carets.emplace_back(pos + b, static_cast<float>(column) * cell);
        if (const quint32 glyph = cf.ascii[static_cast<unsigned char>(piece[b])]) {
          shown.push_back(glyph);
          positions.push_back(QPointF(static_cast<float>(column) * cell, baseline));
        }
        ++column;
      }
    } else {
      const QString s = QString::fromUtf8(piece.data(), static_cast<qsizetype>(piece.size()));
      const QList<quint32> glyphs = raw.glyphIndexesForString(s);
      std::size_t b = 0;
      int gi = 0;
      while (b < piece.size()) {
        const std::size_t n = std::max<std::size_t>(1, core::utf8_prefix_bytes(piece.substr(b), 1));
        const unsigned char lead = static_cast<unsigned char>(piece[b]);
        const int units = (lead >> 3) == 30 ? 2 : 1;
        line.carets.emplace_back(pos + b, static_cast<float>(column) * cell);
        const QPointF at(static_cast<float>(column) * cell, baseline);
        if (gi < glyphs.size() && glyphs[gi] != 0) {
          shown.push_back(glyphs[gi]);
          positions.push_back(at);
        } else if (lead > 0x20) {
          if (const auto& found = fallback_glyph(cf, piece.substr(b, n))) {
            auto into = std::find_if(borrowed.begin(), borrowed.end(), [&](const Borrowed& x) { return x.raw == found->first; });
            if (into == borrowed.end()) into = borrowed.insert(borrowed.end(), Borrowed{found->first, {}, {}});
            into->glyphs.push_back(found->second);
            into->positions.push_back(at);
          }
        }
        gi += units;
        ++column;
        b += n;
      }
    }
    if (run.background)
      data.backgrounds.push_back({QRectF(static_cast<float>(first_column) * cell, 0,
                                         static_cast<float>(column - first_column) * cell, req.line_height),
                                  platform::to_qcolor(*run.background)});
    if (!shown.isEmpty()) {
      QGlyphRun g;
      g.setRawFont(raw);
      g.setGlyphIndexes(shown);
      g.setPositions(positions);
      data.runs.push_back({g, QPointF(0, 0), color});
    }
    for (auto& other : borrowed) {
      QGlyphRun g;
      g.setRawFont(other.raw);
      g.setGlyphIndexes(other.glyphs);
      g.setPositions(other.positions);
      data.runs.push_back({g, QPointF(0, 0), color});
    }
    if (run.underline) {
      const QColor c = run.underline->color ? platform::to_qcolor(*run.underline->color) : color;
      data.decorations.push_back({QRectF(static_cast<float>(first_column) * cell, baseline + std::max(1.0f, descent * 0.35f),
                                         static_cast<float>(column - first_column) * cell, run.underline->thickness), c});
    }
    if (run.strikethrough) {
      const QColor c = run.strikethrough->color ? platform::to_qcolor(*run.strikethrough->color) : color;
      data.decorations.push_back({QRectF(static_cast<float>(first_column) * cell, baseline - ascent * 0.3f,
                                         static_cast<float>(column - first_column) * cell, run.strikethrough->thickness), c});
    }
    pos += run.len;
  }
  line.carets.emplace_back(req.text.size(), static_cast<float>(column) * cell);
  line.width = static_cast<float>(column) * cell;
  out->width = line.width;
  out->lines.push_back(std::move(line));
  out->platform = std::make_shared<const PlatformTextData>(std::move(data));
  return out;
}

}  // namespace ui
