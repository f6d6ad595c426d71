#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "ui/geometry.hpp"
#include "ui/style.hpp"

namespace ui {

// One styled stretch of a text, `len` UTF-8 bytes long.
struct TextRun {
  std::size_t len = 0;
  Font font;
  Hsla color = black();
  std::optional<Hsla> background;
  std::optional<Decoration> underline;
  std::optional<Decoration> strikethrough;
  bool operator==(const TextRun&) const = default;
};

// A style laid over a stretch of a text: each attribute it sets replaces the text's own there; the
// ones it leaves unset keep what the text's style gives.
struct HighlightStyle {
  std::optional<Hsla> color;
  std::optional<FontWeight> font_weight;
  std::optional<FontStyle> font_style;
  std::optional<Hsla> background_color;
  std::optional<Decoration> underline;
  std::optional<Decoration> strikethrough;
  // 0 to 1: how much of the colour's opacity it takes away.
  std::optional<float> fade_out;
  bool operator==(const HighlightStyle&) const = default;
};

// A highlight over the UTF-8 bytes [start, end) of a text.
struct StyledRange {
  std::size_t start = 0;
  std::size_t end = 0;
  HighlightStyle style;
  bool operator==(const StyledRange&) const = default;
};

// The runs of a `length`-byte text drawn in `base` with `ranges` laid over it: a range that starts
// before the end of the one before it, or reaches past the text, is cut to fit.
std::vector<TextRun> highlight_runs(const TextRun& base, std::size_t length, std::span<const StyledRange> ranges);

struct FontMetrics {
  float ascent = 0;
  float descent = 0;
  float em_advance = 0;  // advance of "m"
  float line_gap = 0;
};

// What to lay out: a text with its runs at one size, optionally wrapped to a width, clamped to a
// number of lines and/or truncated with "…".
struct TextLayoutRequest {
  std::string text;
  std::vector<TextRun> runs;  // must cover the text; a missing tail takes the last run's style
  float font_size = 16;
  float line_height = 20;
  std::optional<float> wrap_width;
  std::size_t max_lines = 0;        // 0: unlimited
  bool truncate = false;            // end ellipsis on the last line when it overflows the width
  std::optional<float> cell_width;  // every glyph advances exactly this much (grids)
  // Where each line sits across the wrap width (none without one): carets, hit tests and glyphs
  // all answer for the line where it is drawn.
  TextAlign align = TextAlign::Start;
  bool operator==(const TextLayoutRequest&) const = default;
};

struct PlatformTextData;  // glyphs, ready to paint; defined by the platform layer

// Caret positions of one line: x of each character boundary, ascending by byte index.
using Carets = std::vector<std::pair<std::size_t, float>>;
struct TextLayout;
class LazyCarets;

// A laid-out text: lines of glyphs with their byte ranges, for measuring, painting and hit tests.
struct TextLayout {
  struct Line {
    std::size_t start = 0;  // byte range of the source text shown on this line
    std::size_t end = 0;
    float width = 0;
    float y = 0;            // top of the line box
    bool ellipsis = false;  // the line ends in an added "…"
    // Caret positions of [start, end] when the platform worked them out with the layout; read
    // them through `TextLayout::carets`, which also answers for a layout that left them to first use.
    Carets carets;
  };
  std::string text;
  std::vector<TextRun> runs;
  float font_size = 16;
  float line_height = 20;
  float ascent = 0;
  std::vector<Line> lines;
  float width = 0;  // widest line
  bool clamped = false;  // lines or characters were dropped
  std::shared_ptr<const PlatformTextData> platform;
  // Set when the carets are worked out line by line on first use: most laid-out texts are painted
  // and never hit-tested, and every character boundary is most of the cost of laying one out.
  std::shared_ptr<LazyCarets> lazy_carets;

  // The caret positions of line `line`. Safe from any thread, like the rest of a shared layout.
  const Carets& carets(std::size_t line) const;
  Size size() const { return {width, line_height * static_cast<float>(lines.size())}; }
  // Position (line top-left relative) of the caret before byte `index`.
  Point position_for_index(std::size_t index) const;
  // The byte index nearest to a point (caret placement).
  std::size_t index_for_point(Point p) const;
  // The byte index of the character under a point; nothing when the point is beside every glyph.
  std::optional<std::size_t> exact_index_for_point(Point p) const;
};

// Works the carets of a platform's layout out one line at a time.
class CaretSource {
 public:
  virtual ~CaretSource() = default;
  virtual Carets line_carets(const TextLayout& layout, std::size_t line) = 0;
  // Drops what the source keeps to answer without shaping again (the text's platform layout).
  virtual void trim() {}
};

// One layout's carets, worked out by its source for each line on first use and then kept.
class LazyCarets {
 public:
  explicit LazyCarets(std::unique_ptr<CaretSource> source) : source_(std::move(source)) {}
  const Carets& line(const TextLayout& layout, std::size_t line);
  // The platform layout kept for quick answers goes unless a line has been asked for: a layout
  // nobody hit-tests holds no more than its glyphs.
  void trim_unasked();
  // The platform layout goes whatever was asked: the lines asked so far keep their carets, and
  // another line is worked out by shaping the text again.
  void trim();

 private:
  std::mutex mutex_;
  std::unique_ptr<CaretSource> source_;
  std::vector<std::unique_ptr<const Carets>> lines_;  // by line; none until asked
  bool asked_ = false;
};

// Fonts and text shaping. One per application; the platform layer implements it.
class TextSystem {
 public:
  TextSystem();
  ~TextSystem();
  TextSystem(const TextSystem&) = delete;
  TextSystem& operator=(const TextSystem&) = delete;

  // Adds fonts from file data (OTF/TTF). Fails when a font cannot be read.
  core::Result<void> add_fonts(std::span<const std::span<const unsigned char>> fonts);
  // Adds the fonts built into the program: Inter 400/500/600 and JetBrains Mono.
  core::Result<void> add_builtin_fonts();
  // Has the font database read the system's fonts on another thread, as the first font looked up
  // would do on the calling thread (a window's start, once its fonts are added; a font looked up
  // meanwhile waits for the database).
  void read_font_database_ahead();
  // Another name for an installed family ("JetBrainsMono Nerd Font" → "JetBrains Mono").
  void add_family_alias(std::string alias, std::string family);
  std::vector<std::string> families() const;

  FontMetrics metrics(const Font& font, float size);
  float text_width(std::string_view text, const Font& font, float size);

  // The width of one unwrapped line of `text` in one font, as `layout` would give it. Cached by
  // content without allocating, so layout can measure many single-line texts every frame
  // without shaping them again; only the ones painted are laid out in full.
  float line_width(std::string_view text, const Font& font, float size);

  // Lays out a text; results are cached for the current and the previous frame.
  std::shared_ptr<const TextLayout> layout(const TextLayoutRequest& request);
  // Lays out an unwrapped text afresh as `layout` does, neither looking for it in the cache nor
  // keeping it there: for a view that keeps the layouts it shows itself and lets them go when
  // they leave the screen.
  std::shared_ptr<const TextLayout> layout_uncached(const TextLayoutRequest& request);
  // Changes whenever texts shaped before may look different now (fonts added, a family aliased):
  // layouts kept outside the cache are stale from then on.
  std::uint64_t fonts_version() const;
  // Drops cache entries not used since the previous call (once per frame).
  void end_frame();
  std::size_t cache_size() const;

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// The ellipsis used by truncation and line clamps.
inline constexpr std::string_view kEllipsis = "\u2026";

}  // namespace ui
