#include <benchmark/benchmark.h>

#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QGlyphRun>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include "present.hpp"
#include "ui/kit/code_editor.hpp"
#include "ui/kit/keys.hpp"
#include "ui/kit/theme.hpp"
#include "ui/platform/qt_text.hpp"
#include "ui/testing.hpp"
#include "ui/ui.hpp"

namespace {

using namespace ui;
namespace kit = ui::kit;

// A 50 MB file of 1,000,000 lines.
const std::string& big_text() {
  static const std::string text = [] {
    std::string s;
    s.reserve(50'000'000);
    const std::string pad(38, 'x');
    for (int i = 0; i < 1'000'000; ++i) {
      char num[16];
      std::snprintf(num, sizeof num, "%09d", i);
      s += "let ";
      s += num;
      s += pad;
      s += '\n';
    }
    return s;
  }();
  return text;
}

struct EditorFixture {
  harness::TestApp t;
  View<kit::CodeEditor> ed;
  std::optional<harness::TestWindow> w;
  EditorFixture() {
    kit::init(t.app());
    w.emplace(t.open_any({1000, 800}, [&](Window&, App& app) {
      ed = app.new_view<kit::CodeEditor>([](Context<kit::CodeEditor>&) { return kit::CodeEditor(big_text()); });
      return AnyView(ed);
    }));
    w->click(Point{300, 10});
  }
};

// How far a frame scrolls: a jump of 5,000 px (every row on screen newly in sight) or a wheel
// notch of three rows (most rows stay in sight, moved up).
constexpr float kJump = 5000;
constexpr float kNotch = 63;

// The scroll position after a frame: down by `step` until near the end, then back up.
struct Bounce {
  float step;
  float dir = 1;
  float top = 0;
  float next(float max) {
    if (top + dir * step > max) dir = -1;
    if (top + dir * step < 0) dir = 1;
    top += dir * step;
    return top;
  }
};

// One frame scrolled to `top` and painted. Frames here and in the floor below are functions of
// their own, so that an instruction profile can count a frame alone
// (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*scroll_frame*').
[[gnu::noinline]] void editor_scroll_frame(EditorFixture& f, bench_support::Presenter& screen, float top) {
  const float from = f.t.app().read(f.ed).scroll_top();
  f.w->scroll_pixels(Point{300, 300}, Point{0, from - top});
  screen.present(f.w->window());
}

void BM_EditorScrollFrame(benchmark::State& state) {
  EditorFixture f;
  bench_support::Presenter screen;
  screen.present(f.w->window());
  Bounce scroll{static_cast<float>(state.range(0))};
  for (auto _ : state) editor_scroll_frame(f, screen, scroll.next(900'000 * 21.0f));
  state.counters["first_line"] = static_cast<double>(f.t.app().read(f.ed).first_visible_line());
}
BENCHMARK(BM_EditorScrollFrame)->Arg(kJump)->Arg(kNotch)->Unit(benchmark::kMillisecond);

void BM_EditorTypeFrame(benchmark::State& state) {
  EditorFixture f;
  f.w->key("ctrl-end");
  for (int i = 0; i < 10; ++i) f.w->key("pagedown");
  bench_support::Presenter screen;
  screen.present(f.w->window());
  for (auto _ : state) {
    core::Keystroke k;
    k.key = "a";
    k.key_char = "a";
    f.w->window().dispatch_input(KeyDownEvent{k, false, false});
    f.w->draw_if_dirty();
    screen.present(f.w->window());
  }
}
BENCHMARK(BM_EditorTypeFrame)->Unit(benchmark::kMillisecond);

void BM_EditorOpen(benchmark::State& state) {
  for (auto _ : state) {
    kit::Rope r(big_text());
    benchmark::DoNotOptimize(r.line_count());
  }
}
BENCHMARK(BM_EditorOpen)->Unit(benchmark::kMillisecond);

// The floor: what the editor's scroll frame shows, painted straight with QPainter into a picture
// of the window's size, whole every frame: the rows in sight at the same scroll positions, each
// line's number right-aligned in the gutter and its text, in the editor's font, size, colours and
// line height, on its background. Rows newly in sight are shaped; rows still in sight keep their
// glyph runs, the least a painter that shapes nothing twice can do.
class DirectLines {
 public:
  explicit DirectLines(EditorFixture& f) : rope_(f.t.app().read(f.ed).rope()) {
    const kit::Theme& theme = kit::theme(f.t.app());
    const float fs = theme.rem(0.875f);
    lh_ = std::round(fs * 1.5f);
    cw_ = f.t.app().text_system().text_width("M", Font{theme.mono_font_family, {}, FontStyle::Normal}, fs);
    font_.setPixelSize(static_cast<int>(fs));
    font_.setHintingPreference(QFont::PreferNoHinting);
    font_.setStyleStrategy(QFont::PreferAntialias);
    const QFontMetricsF metrics(font_);
    baseline_top_ = static_cast<float>((lh_ - metrics.height()) / 2);
    bg_ = platform::to_qcolor(theme.colors.background);
    fg_ = platform::to_qcolor(theme.colors.foreground);
    faint_ = platform::to_qcolor(theme.colors.faint_foreground);
    gutter_ = cw_ * static_cast<float>(std::to_string(rope_.line_count()).size() + 2);
    rows_ = static_cast<std::size_t>(800 / lh_) + 2;
  }
  float line_height() const { return lh_; }

  [[gnu::noinline]] void direct_scroll_frame(float top) {
    const auto first = static_cast<std::size_t>(top / lh_);
    std::erase_if(shown_, [&](const auto& r) { return r.first < first || r.first >= first + rows_; });
    image_.fill(bg_);
    QPainter p(&image_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const float y0 = -std::fmod(top, lh_);
    for (std::size_t i = 0; i < rows_; ++i) {
      auto [it, fresh] = shown_.try_emplace(first + i);
      Row& row = it->second;
      if (fresh) {
        std::tie(row.number, row.number_width) = shape(std::to_string(first + i + 1));
        row.text = shape(rope_.line(first + i)).first;
      }
      const float y = y0 + static_cast<float>(i) * lh_;
      p.setPen(faint_);
      for (const QGlyphRun& g : row.number) p.drawGlyphRun(QPointF(gutter_ - cw_ - row.number_width, y), g);
      p.setPen(fg_);
      for (const QGlyphRun& g : row.text) p.drawGlyphRun(QPointF(gutter_, y), g);
    }
  }

 private:
  struct Row {
    QList<QGlyphRun> number, text;
    float number_width = 0;
  };
  std::pair<QList<QGlyphRun>, float> shape(const std::string& text) const {
    QTextLayout layout(QString::fromStdString(text), font_);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setPosition(QPointF(0, baseline_top_));
    layout.endLayout();
    return {layout.glyphRuns(), static_cast<float>(line.naturalTextWidth())};
  }
  const kit::Rope& rope_;
  QFont font_{QStringLiteral("JetBrains Mono")};
  float lh_ = 0, cw_ = 0, baseline_top_ = 0, gutter_ = 0;
  std::size_t rows_ = 0;
  QColor bg_, fg_, faint_;
  std::map<std::size_t, Row> shown_;
  QImage image_{1000, 800, QImage::Format_ARGB32_Premultiplied};
};

void BM_QPainterSameLines(benchmark::State& state) {
  EditorFixture f;  // keeps a Qt application alive, with the editor's fonts and theme
  DirectLines direct(f);
  Bounce scroll{static_cast<float>(state.range(0))};
  for (auto _ : state) direct.direct_scroll_frame(scroll.next(900'000 * direct.line_height()));
}
BENCHMARK(BM_QPainterSameLines)->Arg(kJump)->Arg(kNotch)->Unit(benchmark::kMillisecond);

// The scroll frame and the floor in turn at the same scroll positions, so that `vs_direct` (the
// frame's time over the floor's) is taken under one load.
void BM_EditorScrollVsDirect(benchmark::State& state) {
  EditorFixture f;
  bench_support::Presenter screen;
  screen.present(f.w->window());
  DirectLines direct(f);
  Bounce scroll{static_cast<float>(state.range(0))};
  auto timed = [](auto&& fn) {
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  };
  double frame = 0, floor = 0;
  for (auto _ : state) {
    const float top = scroll.next(900'000 * direct.line_height());
    const double t = timed([&] { editor_scroll_frame(f, screen, top); });
    frame += t;
    floor += timed([&] { direct.direct_scroll_frame(top); });
    state.SetIterationTime(t);
  }
  state.counters["vs_direct"] = frame / floor;
}
BENCHMARK(BM_EditorScrollVsDirect)->Arg(kJump)->Arg(kNotch)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
