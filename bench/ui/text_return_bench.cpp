// A page shown again after a few others: the window shows a page of 300 labels, then four pages
// of 600 labels each that no frame showed before (the sidebar's tabs at a long host's size, one
// after another), then the first page again, built afresh. Timed: the frame that shows it again
// (render, layout and paint into a 1600 × 1000 image), beside the baseline of the same frame when
// the page comes back straight after one frame of a small page, taken in turn. `vs_straight` is
// the first over the second: what the window shaped for a page a few pages ago is still at hand,
// so coming back costs no shaping of its labels again.
#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <chrono>
#include <string>

#include "ui/platform/qt_paint.hpp"
#include "ui/testing.hpp"
#include "ui/ui.hpp"

namespace text_return_bench {
namespace {

using namespace ui;
using Clock = std::chrono::steady_clock;

constexpr Size kWindow{1600, 1000};
constexpr std::size_t kPageLabels = 300;
constexpr std::size_t kOtherLabels = 600;
constexpr std::size_t kOtherPages = 4;

struct Pages {
  // 0: the page that comes back; any other number a page whose labels no frame showed before.
  std::size_t shown = 0;
  std::size_t labels = kPageLabels;

  AnyElement render(Window&, Context<Pages>&) {
    auto column = div().size_full().flex_col().flex_wrap().text_size(px(13)).bg(rgb(0x121213)).text_color(rgb(0xe3e4e6));
    for (std::size_t i = 0; i < labels; ++i) {
      std::string label = shown == 0 ? "Fix the flaky checkout test " + std::to_string(i)
                                     : "Agent " + std::to_string(shown) + "." + std::to_string(i) + " renames the rows";
      column = std::move(column).child(div().h(px(18)).w(px(160)).child(text(std::move(label)).truncate()));
    }
    return column;
  }
};

struct Fixture {
  harness::TestApp t;
  std::optional<harness::TestWindow> w;
  View<Pages> view;
  QImage image{1600, 1000, QImage::Format_ARGB32_Premultiplied};
  std::size_t fresh = 0;

  Fixture() {
    auto [win, pages] = t.open<Pages>(kWindow, [](Context<Pages>&) { return Pages{}; });
    w.emplace(win);
    view = pages;
    frame();
  }
  double show(std::size_t page, std::size_t labels) {
    const auto t0 = Clock::now();
    t.app().update(view, [&](Pages& p, Context<Pages>& cx) {
      p.shown = page;
      p.labels = labels;
      cx.notify();
    });
    frame();
    return std::chrono::duration<double>(Clock::now() - t0).count();
  }
  void frame() {
    w->window().draw();
    image.fill(Qt::black);
    QPainter p(&image);
    platform::paint_scene(p, w->window().scene(), 1.0f);
  }
  // The page again after `pages` pages of `labels` labels each, all of them new.
  double back_after(std::size_t pages, std::size_t labels) {
    for (std::size_t i = 0; i < pages; ++i) (void)show(++fresh, labels);
    return show(0, kPageLabels);
  }
};

void BM_PageShownAgainAfterOthers(benchmark::State& state) {
  Fixture f;
  double after_others = 0, straight = 0;
  for (auto _ : state) {
    const double t = f.back_after(kOtherPages, kOtherLabels);
    after_others += t;
    straight += f.back_after(1, 10);
    state.SetIterationTime(t);
  }
  state.counters["vs_straight"] = after_others / straight;
  state.counters["straight_ms"] = straight * 1000.0 / static_cast<double>(state.iterations());
}

BENCHMARK(BM_PageShownAgainAfterOthers)->UseManualTime()->Unit(benchmark::kMillisecond);

// A page of 300 one-line labels no frame showed before, each cut with "…" to a box narrower than
// it (an agent's name in a sidebar row), measured, laid out and painted. Beside it the baseline:
// the same new labels in boxes wide enough for them. `vs_whole` is the first over the second:
// cutting a label costs about one more shaping of it, of the shortened text.
struct CutLabels {
  std::size_t serial = 0;
  float box = 400;

  AnyElement render(Window&, Context<CutLabels>&) {
    auto column = div().size_full().flex_col().flex_wrap().text_size(px(13)).bg(rgb(0x121213)).text_color(rgb(0xe3e4e6));
    for (std::size_t i = 0; i < kPageLabels; ++i)
      column = std::move(column).child(div().h(px(18)).w(px(box)).child(
          text("Agent " + std::to_string(serial) + "." + std::to_string(i) + " renames the rows of the sidebar").truncate()));
    return column;
  }
};

void BM_CutLabelsFirstShown(benchmark::State& state) {
  harness::TestApp t;
  auto [win, view] = t.open<CutLabels>(kWindow, [](Context<CutLabels>&) { return CutLabels{}; });
  QImage image{1600, 1000, QImage::Format_ARGB32_Premultiplied};
  std::size_t serial = 0;
  const auto show = [&](float box) {
    const auto t0 = Clock::now();
    t.app().update(view, [&](CutLabels& p, Context<CutLabels>& cx) {
      p.serial = ++serial;
      p.box = box;
      cx.notify();
    });
    win.window().draw();
    image.fill(Qt::black);
    QPainter p(&image);
    platform::paint_scene(p, win.window().scene(), 1.0f);
    return std::chrono::duration<double>(Clock::now() - t0).count();
  };
  (void)show(400);
  double cut = 0, whole = 0;
  for (auto _ : state) {
    const double c = show(90);
    cut += c;
    whole += show(400);
    state.SetIterationTime(c);
  }
  state.counters["vs_whole"] = cut / whole;
  state.counters["whole_ms"] = whole * 1000.0 / static_cast<double>(state.iterations());
}

BENCHMARK(BM_CutLabelsFirstShown)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace text_return_bench
