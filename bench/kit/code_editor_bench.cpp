#include <benchmark/benchmark.h>

#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include "present.hpp"
#include "ui/kit/code_editor.hpp"
#include "ui/kit/keys.hpp"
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

void BM_EditorScrollFrame(benchmark::State& state) {
  EditorFixture f;
  bench_support::Presenter screen;
  screen.present(f.w->window());
  float dir = -1;
  for (auto _ : state) {
    f.w->scroll_pixels(Point{300, 300}, Point{0, dir * 5000});
    screen.present(f.w->window());
    if (f.t.app().read(f.ed).first_visible_line() > 900'000) dir = 1;
    if (f.t.app().read(f.ed).first_visible_line() == 0) dir = -1;
  }
}
BENCHMARK(BM_EditorScrollFrame)->Unit(benchmark::kMillisecond);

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

// The floor: the same visible lines painted straight with QPainter.
void BM_QPainterSameLines(benchmark::State& state) {
  EditorFixture f;  // keeps a Qt application alive
  QImage img(1000, 800, QImage::Format_ARGB32_Premultiplied);
  QFont font(QStringLiteral("JetBrains Mono"));
  font.setPixelSize(14);
  const std::string& text = big_text();
  std::size_t line = 500'000;
  for (auto _ : state) {
    img.fill(Qt::black);
    QPainter p(&img);
    p.setFont(font);
    p.setPen(Qt::white);
    for (int i = 0; i < 40; ++i) {
      const std::size_t at = (line + static_cast<std::size_t>(i)) * 52;
      p.drawText(50, 20 + i * 21, QString::fromUtf8(text.data() + at, 51));
    }
    ++line;
  }
}
BENCHMARK(BM_QPainterSameLines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
