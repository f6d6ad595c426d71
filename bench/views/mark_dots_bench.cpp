// One frame of the onboarding's brand-mark dot field on the UI thread: every dot of the mark
// placed, sized and faded for a frame of its assembly, into a quad list as the window's paint
// takes them, beside the same number of plain squares pushed with no arithmetic.
#include <benchmark/benchmark.h>

#include <vector>

#include "ui/testing.hpp"
#include "views/blocks/assets.hpp"
#include "views/onboarding/detail/mark_dots.hpp"

namespace {

namespace ob = views::onboarding;

std::span<const ob::MarkDot> dots() {
  static ui::harness::TestApp app;
  views::ui::install_assets(app.app());
  return ob::mark_dots(app.app());
}

void BM_MarkDotsFrame(benchmark::State& state) {
  const auto field = dots();
  std::vector<ui::draw::Quad> quads;
  quads.reserve(field.size());
  const ui::Bounds bounds{{40, 40}, {180, 180}};
  int frame = 0;
  for (auto _ : state) {
    quads.clear();
    // A frame of the 1.2 s gathering at 60 frames a second.
    const float e = static_cast<float>(frame++ % 72) / 72.f;
    ob::paint_mark_dots(field, bounds, ui::Hsla{0, 0, 1, 1}, ui::Hsla{0.92f, 0.7f, 0.5f, 1}, e * 0.5f, e,
                        [&](const ui::draw::Quad& q) { quads.push_back(q); });
    benchmark::DoNotOptimize(quads.data());
  }
  state.counters["dots"] = static_cast<double>(field.size());
}
BENCHMARK(BM_MarkDotsFrame)->Unit(benchmark::kMicrosecond);

void BM_PlainSquaresBaseline(benchmark::State& state) {
  const auto field = dots();
  std::vector<ui::draw::Quad> quads;
  quads.reserve(field.size());
  for (auto _ : state) {
    quads.clear();
    for (std::size_t i = 0; i < field.size(); i += 2) {
      ui::draw::Quad q;
      q.bounds = {{field[i].x, field[i].y}, {2, 2}};
      quads.push_back(q);
    }
    benchmark::DoNotOptimize(quads.data());
  }
}
BENCHMARK(BM_PlainSquaresBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace
