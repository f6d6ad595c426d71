// A jump to the end of a lazy list of 100,000 rows of varied heights in a 300 × 900 scroll area,
// as a drag of the bar to its foot: from the offset set to the frames that settle with the last
// row in sight. Beside it, the same jump over the same rows built whole, which is what the list
// cost when every row above what a jump showed was built and measured on the way. What the lazy
// jump still does for each row above is look its key up.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/testing.hpp"
#include "ui/ui.hpp"
#include "views/blocks/lazy_list.hpp"

namespace {


constexpr std::size_t kRows = 100000;
constexpr ui::Size kWindow{300, 900};

float height_of(std::size_t i) { return 20.0f + static_cast<float>((i * 37) % 5) * 8.0f; }

struct JumpList {
  bool lazy = true;
  std::shared_ptr<views::ui::LazyList> list = std::make_shared<views::ui::LazyList>();
  ui::ScrollHandle scroll;

  ui::AnyElement render(ui::Window&, ui::Context<JumpList>& cx) {
    std::vector<ui::AnyElement> rows;
    if (!lazy) {
      rows.reserve(kRows);
      for (std::size_t i = 0; i < kRows; ++i) rows.push_back(ui::div().flex_none().h(ui::px(height_of(i))));
    } else {
      views::ui::LazyPass pass(list, scroll, 0, cx.entity_id());
      for (std::size_t i = 0; i < kRows; ++i) {
        const std::string key = std::to_string(i);
        if (!pass.build(key)) continue;
        if (auto run = pass.take_stand_in()) rows.push_back(std::move(*run));
        rows.push_back(pass.measured(key, ui::div().flex_none().h(ui::px(height_of(i)))));
      }
      if (auto run = pass.take_stand_in()) rows.push_back(std::move(*run));
    }
    return ui::div().size_full().flex_col().overflow_y_scroll().track_scroll(scroll).child(
        ui::div().flex_col().flex_none().children(std::move(rows)));
  }
};

// Opens the list at its top, then jumps to its end and back each iteration; only the jump down
// (until nothing more is asked for) is timed.
void run_jumps(benchmark::State& state, bool lazy) {
  ui::harness::TestApp t;
  auto [w, v] = t.open<JumpList>(kWindow, [&](ui::Context<JumpList>&) {
    JumpList l;
    l.lazy = lazy;
    return l;
  });
  t.run_until_idle();
  w.draw();
  const ui::ScrollHandle scroll = v.read(t.app()).scroll;
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh list each time: no row below the first screenful was measured before.
    (void)v.update(t.app(), [](JumpList& l, ui::Context<JumpList>& cx) {
      l.list = std::make_shared<views::ui::LazyList>();
      cx.notify();
    });
    scroll.set_offset({0, 0});
    w.draw();
    t.run_until_idle();
    state.ResumeTiming();
    scroll.set_offset({0, -1e9f});
    w.window().repaint();
    w.draw();
    t.run_until_idle();
    w.draw();
  }
  state.counters["at_end"] = scroll.offset().y <= -scroll.max_offset().y + 0.5f ? 1 : 0;
}

void BM_LazyJumpToEnd(benchmark::State& state) { run_jumps(state, true); }
BENCHMARK(BM_LazyJumpToEnd)->Unit(benchmark::kMillisecond);

void BM_LazyJumpToEndAllRowsBuilt(benchmark::State& state) { run_jumps(state, false); }
BENCHMARK(BM_LazyJumpToEndAllRowsBuilt)->Unit(benchmark::kMillisecond);

}  // namespace
