// Layout of deeply nested flex containers, straight on the engine: each level is a row or a
// column (alternating) holding a wrapping text, a box sized in percent with a minimum, and the
// next level. The deepest levels decide the sizes of all the others, so an engine that asks the
// same subtree again at every level with a new question takes time exponential in the depth.
// `measures` counts the calls of the texts' measure functions per layout; `nodes` the nodes.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <vector>

#include "ui/layout.hpp"

namespace {

using namespace ui;

enum class Nesting {
  Flex1,    // every level flex_1 (basis 0 %, grows and shrinks) with min width 0
  Auto,     // every level sized by its content (flex basis auto), automatic minimums
  Percent,  // every level 90 % of its parent on both axes, with a minimum size
  Mixed,    // the three above in turn
};

struct Tree {
  std::vector<std::unique_ptr<Style>> styles;
  Style& style() { return *styles.emplace_back(std::make_unique<Style>()); }
};

// `uses`: what the texts say of how they measure (a wrapping text reads the width only, and
// given room for its natural width measures just that; its width never follows a known height).
LayoutId add_level(LayoutEngine& e, Tree& t, Nesting nesting, std::optional<MeasureUses> uses, int level, int depth,
                   long& measures) {
  Style& text = t.style();
  text.flex_shrink = 1;
  const float word = 7.0f + static_cast<float>(level % 5);
  const LayoutId label = e.add_measured(text, [word, &measures](KnownSize known, AvailableSize avail) {
    ++measures;
    const float width = known.width                                             ? *known.width
                        : avail.width.is_definite()                             ? avail.width.value
                        : avail.width.kind == AvailableSpace::Kind::MinContent ? 0.0f
                                                                                : 1e9f;
    constexpr int kWords = 6;
    const int per_line = std::max(1, static_cast<int>(width / word));
    const int lines = (kWords + per_line - 1) / per_line;
    return Size{word * static_cast<float>(std::min(kWords, per_line)), 14.0f * static_cast<float>(lines)};
  }, uses);
  Style& boxed = t.style();
  boxed.width = relative(0.3f);
  boxed.height = relative(0.2f);
  boxed.min_width = px(12);
  boxed.min_height = px(8);
  const LayoutId box = e.add(boxed, {});
  std::vector<LayoutId> kids{label, box};
  if (level + 1 < depth) kids.push_back(add_level(e, t, nesting, uses, level + 1, depth, measures));

  Style& s = t.style();
  s.flex_direction = level % 2 ? FlexDirection::Column : FlexDirection::Row;
  s.padding = Edges<Length>::all(px(2));
  s.gap_x = px(4);
  s.gap_y = px(4);
  const Nesting kind = nesting == Nesting::Mixed ? static_cast<Nesting>(level % 3) : nesting;
  switch (kind) {
    case Nesting::Mixed:
    case Nesting::Flex1:
      s.flex_grow = 1;
      s.flex_shrink = 1;
      s.flex_basis = relative(0);
      s.min_width = px(0);
      break;
    case Nesting::Auto: break;
    case Nesting::Percent:
      s.width = relative(0.9f);
      s.height = relative(0.9f);
      s.min_width = px(40);
      s.min_height = px(20);
      break;
  }
  return e.add(s, kids);
}

// `in_scroll` puts the tree in a vertically scrolling column, where heights are indefinite.
// `opaque` leaves the texts' measure functions saying nothing of what they read.
void BM_NestedFlex(benchmark::State& state, Nesting nesting, bool in_scroll, bool opaque = false) {
  const std::optional<MeasureUses> uses =
      opaque ? std::nullopt
             : std::optional(MeasureUses{.available_width = true, .available_height = false, .natural_when_room = true,
                                       .width_follows_height = false});
  const int depth = static_cast<int>(state.range(0));
  LayoutEngine engine;
  Tree tree;
  long measures = 0;
  long layouts = 0;
  for (auto _ : state) {
    // Each frame builds its tree anew, so no cached answers survive from the last one.
    engine.clear();
    tree.styles.clear();
    Style& root_style = tree.style();
    root_style.width = relative(1);
    root_style.height = relative(1);
    if (in_scroll) {
      root_style.flex_direction = FlexDirection::Column;
      root_style.overflow_y = Overflow::Scroll;
    }
    const LayoutId inner = add_level(engine, tree, nesting, uses, 0, depth, measures);
    const LayoutId root = engine.add(root_style, std::vector<LayoutId>{inner});
    engine.compute(root, Size{1200, 800});
    benchmark::DoNotOptimize(engine.bounds(inner));
    ++layouts;
  }
  state.counters["measures"] = static_cast<double>(measures) / static_cast<double>(layouts);
  state.counters["nodes"] = static_cast<double>(engine.node_count());
}

BENCHMARK_CAPTURE(BM_NestedFlex, flex_1, Nesting::Flex1, false)->DenseRange(2, 20, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_NestedFlex, auto, Nesting::Auto, false)->DenseRange(2, 20, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_NestedFlex, percent, Nesting::Percent, false)->DenseRange(2, 20, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_NestedFlex, mixed, Nesting::Mixed, false)->DenseRange(2, 20, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_NestedFlex, flex_1_in_scroll, Nesting::Flex1, true)->DenseRange(2, 20, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_NestedFlex, mixed_in_scroll, Nesting::Mixed, true)->DenseRange(2, 20, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_NestedFlex, auto_opaque_texts, Nesting::Auto, false, true)->DenseRange(2, 20, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_NestedFlex, mixed_opaque_texts, Nesting::Mixed, false, true)->DenseRange(2, 20, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
