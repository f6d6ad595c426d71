// The agent canvas's layout solver over 1,500 cards: 25 spaces, each a group card over 39 tab
// cards (every fourth a tab of two pane cards, every fifth opened from the tab before it), laid out
// in each arrangement: the grid of blocks, the provenance tree, the status columns, and the free
// arrangement (the grid with every card moved to a position placed by hand). Goal: under 10 ms
// in any arrangement.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <map>

#include "views/canvas/agent_canvas.hpp"
#include "views/canvas/detail/canvas_layout.hpp"

namespace {

namespace sc = state::canvas;

std::vector<sc::CanvasCard> cards_1500() {
  std::vector<sc::CanvasCard> roots;
  std::size_t n = 0;
  for (int s = 0; s < 25; ++s) {
    sc::CanvasCard group;
    group.id = fmt::format("space:s{}", s);
    group.kind = sc::kGroupCard;
    group.name = fmt::format("service-{}", s);
    group.space_id = fmt::format("s{}", s);
    ++n;
    for (int t = 0; t < 39; ++t) {
      sc::CanvasCard tab;
      tab.id = fmt::format("tab:s{}-t{}", s, t);
      tab.kind = sc::kAgentCard;
      tab.name = fmt::format("Tab {}", t + 1);
      tab.space_id = group.space_id;
      tab.tab_id = fmt::format("s{}-t{}", s, t);
      tab.status = static_cast<std::uint8_t>(t % 5);
      ++n;
      if (t % 4 == 0) {
        for (int p = 0; p < 2; ++p) {
          sc::CanvasCard pane = tab;
          pane.id = fmt::format("pane:s{}-t{}-p{}", s, t, p);
          pane.kind = sc::kPaneCard;
          pane.children.clear();
          tab.children.push_back(std::move(pane));
        }
      }
      // Every fifth tab hangs under the tab before it, as an agent started from it.
      if (t % 5 == 4 && !group.children.empty()) group.children.back().children.push_back(std::move(tab));
      else group.children.push_back(std::move(tab));
    }
    roots.push_back(std::move(group));
  }
  benchmark::DoNotOptimize(n);
  return roots;
}

std::size_t count_cards(const std::vector<sc::CanvasCard>& cards) {
  std::size_t n = 0;
  for (const auto& c : cards) n += 1 + count_cards(c.children);
  return n;
}

void BM_CanvasLayoutGrid1500(benchmark::State& state) {
  const auto cards = cards_1500();
  for (auto _ : state) benchmark::DoNotOptimize(sc::layout_grid(cards, {}, 16.f / 9.f));
  state.counters["cards"] = static_cast<double>(count_cards(cards));
}
BENCHMARK(BM_CanvasLayoutGrid1500)->Unit(benchmark::kMillisecond);

void BM_CanvasLayoutTree1500(benchmark::State& state) {
  const auto cards = cards_1500();
  for (auto _ : state) benchmark::DoNotOptimize(sc::layout_tree(cards, {}, 16.f / 9.f));
}
BENCHMARK(BM_CanvasLayoutTree1500)->Unit(benchmark::kMillisecond);

void BM_CanvasLayoutColumns1500(benchmark::State& state) {
  const auto cards = cards_1500();
  for (auto _ : state) benchmark::DoNotOptimize(sc::layout_status_columns(cards));
}
BENCHMARK(BM_CanvasLayoutColumns1500)->Unit(benchmark::kMillisecond);

void BM_CanvasLayoutFree1500(benchmark::State& state) {
  const auto cards = cards_1500();
  const auto base = sc::layout_grid(cards, {}, 16.f / 9.f);
  std::map<std::string, sc::CanvasPoint> positions;
  for (std::size_t i = 0; i < base.cards.size(); ++i)
    positions.emplace(base.cards[i].card.id, sc::CanvasPoint{static_cast<float>(i % 40) * 300.f, static_cast<float>(i / 40) * 140.f});
  for (auto _ : state)
    benchmark::DoNotOptimize(views::canvas::place_at_positions(sc::layout_grid(cards, {}, 16.f / 9.f), positions));
}
BENCHMARK(BM_CanvasLayoutFree1500)->Unit(benchmark::kMillisecond);

}  // namespace
