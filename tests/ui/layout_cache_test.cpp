// The engine keeps answers across questions, layouts and frames (a cached view keeps its engine):
// whatever it was asked before, a layout must come out as a fresh engine computes it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/layout.hpp"

namespace {

using namespace ui;

// A small deterministic generator, the same on every platform.
struct Rng {
  std::uint64_t s;
  std::uint32_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return static_cast<std::uint32_t>(s >> 11);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
  bool one_in(int n) { return below(n) == 0; }
};

Length any_length(Rng& r) {
  switch (r.below(5)) {
    case 0: return px(static_cast<float>(r.below(160)));
    case 1: return rems(static_cast<float>(r.below(6)) / 2);
    case 2: return relative(static_cast<float>(r.below(11)) / 10);  // percentages: the tricky part
    default: return {};
  }
}

// A random tree, described once and built into any number of engines alike.
struct Tree {
  std::vector<std::unique_ptr<Style>> styles;
  struct Node {
    const Style* style;
    std::vector<int> children;
    float word = 0;  // > 0: a text of `words` words this wide, wrapping into 10 px lines
    int words = 0;
  };
  std::vector<Node> nodes;  // children before parents; the root last

  // With `proportions`, some boxes keep an aspect ratio: their width then follows their height.
  bool proportions = false;

  int grow(Rng& r, int depth) {
    auto& s = *styles.emplace_back(std::make_unique<Style>());
    if (proportions && r.one_in(5)) s.aspect_ratio = static_cast<float>(1 + r.below(4)) / 2;
    s.flex_direction = static_cast<FlexDirection>(r.below(4));
    if (r.one_in(6)) s.flex_wrap = FlexWrap::Wrap;
    if (r.one_in(3)) s.width = any_length(r);
    if (r.one_in(3)) s.height = any_length(r);
    if (r.one_in(4)) s.min_width = any_length(r);
    if (r.one_in(4)) s.min_height = any_length(r);
    if (r.one_in(6)) s.max_width = any_length(r);
    if (r.one_in(6)) s.max_height = any_length(r);
    if (r.one_in(3)) s.flex_grow = 1;
    if (r.one_in(3)) s.flex_basis = any_length(r);
    if (r.one_in(4)) s.padding = {any_length(r), any_length(r), any_length(r), any_length(r)};
    if (r.one_in(5)) s.margin.left = any_length(r);
    if (r.one_in(4)) s.gap_x = s.gap_y = px(4);
    if (r.one_in(3)) s.align_items = static_cast<Align>(1 + r.below(4));
    if (r.one_in(4)) s.overflow_y = Overflow::Scroll;
    if (depth > 0 && r.one_in(10)) {
      s.position = Position::Absolute;
      s.inset.left = any_length(r);
      s.inset.bottom = any_length(r);
    }
    Node n{&s, {}};
    if (depth >= 4 || (depth > 0 && r.one_in(3))) {
      n.word = static_cast<float>(6 + r.below(30));
      n.words = 1 + r.below(10);
    } else {
      for (int k = r.below(4); k > 0; --k) n.children.push_back(grow(r, depth + 1));
    }
    nodes.push_back(std::move(n));
    return static_cast<int>(nodes.size()) - 1;
  }

  // Adds the tree to `e`; returns the engine's id of each node. `uses` is what the texts say
  // they read of the space on offer.
  std::vector<LayoutId> build(LayoutEngine& e, MeasureUses uses = {}) const {
    std::vector<LayoutId> ids;
    for (const Node& n : nodes) {
      if (n.word > 0) {
        ids.push_back(e.add_measured(*n.style, [word = n.word, words = n.words](KnownSize known, AvailableSize avail) {
          const float width = known.width               ? *known.width
                              : avail.width.is_definite() ? avail.width.value
                              : avail.width.kind == AvailableSpace::Kind::MinContent ? 0.0f
                                                                                      : 1e9f;
          const int per_line = std::max(1, static_cast<int>(width / word));
          return Size{word * static_cast<float>(std::min(words, per_line)),
                      10.0f * static_cast<float>((words + per_line - 1) / per_line)};
        }, uses));
      } else {
        std::vector<LayoutId> kids;
        for (int c : n.children) kids.push_back(ids[static_cast<std::size_t>(c)]);
        ids.push_back(e.add(*n.style, kids));
      }
    }
    return ids;
  }
};

// What a text that wraps says of how it measures: it reads the width only, and given room for
// its natural width it measures just that. Two trees in three say so.
constexpr MeasureUses kWrappingText{.available_width = true, .available_height = false, .natural_when_room = true};
MeasureUses uses_for(std::uint64_t seed) {
  switch (seed % 3) {
    case 0: return MeasureUses{};
    case 1: return MeasureUses{.available_width = true, .available_height = false};
    default: return kWrappingText;
  }
}

Tree random_tree(std::uint64_t seed, bool proportions = false) {
  Tree t;
  t.proportions = proportions;
  Rng r{seed * 0x9E3779B97F4A7C15ull + 1};
  t.grow(r, 0);
  return t;
}

void expect_same(const LayoutEngine& a, const std::vector<LayoutId>& ia, const LayoutEngine& b,
                 const std::vector<LayoutId>& ib, std::uint64_t seed) {
  for (std::size_t i = 0; i < ia.size(); ++i) {
    const Bounds x = a.bounds(ia[i]), y = b.bounds(ib[i]);
    ASSERT_TRUE(x.origin == y.origin && x.size == y.size)
        << "tree " << seed << " node " << i << ": " << x.origin.x << "," << x.origin.y << " " << x.size.width
        << "x" << x.size.height << " instead of " << y.origin.x << "," << y.origin.y << " " << y.size.width << "x"
        << y.size.height;
    ASSERT_TRUE(a.content_size(ia[i]) == b.content_size(ib[i])) << "tree " << seed << " node " << i;
  }
}

TEST(LayoutAnswers, NewSizeLaysOutAsAFreshEngine) {
  for (std::uint64_t seed = 0; seed < 400; ++seed) {
    const Tree t = random_tree(seed);
    LayoutEngine kept;
    const auto ik = t.build(kept, uses_for(seed));
    // Narrower, then wider than ever: answers for little room must not serve for more.
    for (Size window : {Size{420, 300}, Size{260, 340}, Size{520, 220}}) {
      kept.compute(ik.back(), window);
      LayoutEngine fresh;
      const auto ifr = t.build(fresh, uses_for(seed));
      fresh.compute(ifr.back(), window);
      expect_same(kept, ik, fresh, ifr, seed);
      if (HasFatalFailure()) return;
    }
  }
}

// A cached view: its engine lives on while the window's engine is rebuilt every frame.
TEST(LayoutAnswers, KeptSubtreeLaysOutAsAFreshOne) {
  for (std::uint64_t seed = 0; seed < 300; ++seed) {
    const Tree t = random_tree(seed);
    LayoutEngine kept;
    const auto ik = t.build(kept, uses_for(seed));
    Style column;
    column.flex_direction = FlexDirection::Column;
    for (Size window : {Size{400, 300}, Size{250, 320}}) {
      LayoutEngine outer;
      const LayoutId child = outer.add_foreign(kept, ik.back());
      outer.compute(outer.add(column, std::vector<LayoutId>{child}), window);

      LayoutEngine fresh;
      const auto ifr = t.build(fresh, uses_for(seed));
      fresh.compute(fresh.add(column, std::vector<LayoutId>{ifr.back()}), window);
      EXPECT_TRUE(outer.bounds(child).size == fresh.bounds(ifr.back()).size) << "tree " << seed;
      std::vector<LayoutId> inner(ik.begin(), ik.end() - 1), fresh_inner(ifr.begin(), ifr.end() - 1);
      expect_same(kept, inner, fresh, fresh_inner, seed);
      if (HasFatalFailure()) return;
    }
  }
}

// What measure functions say they read only spares layout questions: the boxes stay the same.
TEST(LayoutAnswers, LeavesThatSayWhatTheyReadLayOutAlike) {
  for (std::uint64_t seed = 0; seed < 400; ++seed) {
    const Tree t = random_tree(seed);
    LayoutEngine told, opaque;
    const auto it = t.build(told, seed % 2 ? kWrappingText : MeasureUses{.available_width = true, .available_height = false}),
               io = t.build(opaque);
    for (Size window : {Size{420, 300}, Size{260, 340}}) {
      told.compute(it.back(), window);
      opaque.compute(io.back(), window);
      expect_same(told, it, opaque, io, seed);
      if (HasFatalFailure()) return;
    }
  }
}

// The answers kept for any known height and for a width alone only spare questions: every tree
// lays out as it does when each question is answered in full, proportions and wrapping columns
// (whose widths follow their heights) included.
TEST(LayoutAnswers, ShortcutsLayOutAsWholeAnswers) {
  MeasureUses height_blind = kWrappingText;
  height_blind.width_follows_height = false;
  for (bool proportions : {false, true})
    for (std::uint64_t seed = 0; seed < 400; ++seed) {
      const Tree t = random_tree(seed, proportions);
      for (const MeasureUses& says : {MeasureUses{}, kWrappingText, height_blind}) {
        LayoutEngine quick, whole;
        whole.set_shortcuts(false);
        const auto iq = t.build(quick, says), iw = t.build(whole, says);
        for (Size window : {Size{420, 300}, Size{260, 340}, Size{900, 120}}) {
          quick.compute(iq.back(), window);
          whole.compute(iw.back(), window);
          expect_same(quick, iq, whole, iw, seed);
          if (HasFatalFailure()) return;
        }
      }
    }
}

// A line whose items all have a thickness of their own is sized from those alone when it is only
// measured: margins, padding and borders thicker than the item, limits, and items out of the flow
// (absolute, hidden) must come out as when every item is laid out. Each line stands in a list
// that stretches it across and asks it for its length, beside a neighbour that grows.
TEST(LayoutAnswers, LinesOfItemsOfFixedThicknessLayOutAsWholeAnswers) {
  struct Item {
    Length thickness;
    Length least = {}, most = {};
    Length margin_before = px(0), margin_after = px(0);
    Length pad_before = px(0), pad_after = px(0);
    float border = 0;
    bool absolute = false, hidden = false;
  };
  struct Case {
    const char* name;
    FlexDirection direction;
    std::vector<Item> items;
    Length line_pad = px(0), line_least = {}, line_most = {};
  };
  const Case cases[] = {
      {"one box", FlexDirection::Row, {{px(28)}}},
      {"margins", FlexDirection::Row, {{px(28), {}, {}, px(3), px(5)}, {px(30)}}},
      {"padding thicker than the box", FlexDirection::Row, {{px(10), {}, {}, px(0), px(0), px(20), px(4), 1}}},
      {"limits", FlexDirection::Row, {{px(30), {}, px(20)}, {px(5), px(12)}}},
      {"fractions of the width", FlexDirection::Row, {{rems(1.5f), {}, {}, relative(0.05f), px(2), relative(0.02f)}}},
      {"out of the flow", FlexDirection::Row,
       {{px(12)}, {px(90), {}, {}, px(0), px(0), px(0), px(0), 0, true}, {px(70), {}, {}, px(0), px(0), px(0), px(0), 0, false, true}}},
      {"the line's own padding and limits", FlexDirection::Row, {{px(8)}, {px(14)}}, px(6), px(40)},
      {"the line's most", FlexDirection::RowReverse, {{px(60)}}, px(2), {}, px(30)},
      {"a column across", FlexDirection::Column, {{px(40), {}, {}, px(4), px(6), px(3), px(3), 2}, {px(55), {}, px(50)}}},
      {"a column of one hidden item", FlexDirection::ColumnReverse, {{px(40), {}, {}, px(0), px(0), px(0), px(0), 0, false, true}}},
  };
  for (const Case& c : cases) {
    const bool row = c.direction == FlexDirection::Row || c.direction == FlexDirection::RowReverse;
    std::vector<std::unique_ptr<Style>> styles;
    auto style = [&] { return styles.emplace_back(std::make_unique<Style>()).get(); };
    auto build = [&](LayoutEngine& e) {
      std::vector<LayoutId> ids, items;
      for (const Item& it : c.items) {
        Style* s = style();
        (row ? s->height : s->width) = it.thickness;
        (row ? s->min_height : s->min_width) = it.least;
        (row ? s->max_height : s->max_width) = it.most;
        (row ? s->margin.top : s->margin.left) = it.margin_before;
        (row ? s->margin.bottom : s->margin.right) = it.margin_after;
        (row ? s->padding.top : s->padding.left) = it.pad_before;
        (row ? s->padding.bottom : s->padding.right) = it.pad_after;
        s->border_widths = Edges<float>::all(it.border);
        (row ? s->width : s->height) = px(50);
        if (it.absolute) s->position = Position::Absolute;
        if (it.hidden) s->display = Display::None;
        items.push_back(e.add(*s, std::vector<LayoutId>{}));
        ids.push_back(items.back());
      }
      Style* line = style();
      line->flex_direction = c.direction;
      line->padding = Edges<Length>::all(c.line_pad);
      (row ? line->min_height : line->min_width) = c.line_least;
      (row ? line->max_height : line->max_width) = c.line_most;
      ids.push_back(e.add(*line, items));
      Style* grows = style();
      grows->flex_grow = 1;
      ids.push_back(e.add(*grows, std::vector<LayoutId>{}));
      Style* list = style();
      list->flex_direction = row ? FlexDirection::Column : FlexDirection::Row;
      list->width = list->height = relative(1);
      ids.push_back(e.add(*list, std::vector<LayoutId>{ids[ids.size() - 2], ids.back()}));
      return ids;
    };
    LayoutEngine quick, whole;
    whole.set_shortcuts(false);
    const auto iq = build(quick), iw = build(whole);
    quick.compute(iq.back(), Size{300, 200});
    whole.compute(iw.back(), Size{300, 200});
    for (std::size_t i = 0; i < iq.size(); ++i) {
      const Bounds a = quick.bounds(iq[i]), b = whole.bounds(iw[i]);
      EXPECT_TRUE(a.origin == b.origin && a.size == b.size)
          << c.name << ", node " << i << ": " << a.origin.x << "," << a.origin.y << " " << a.size.width << "x"
          << a.size.height << " instead of " << b.origin.x << "," << b.origin.y << " " << b.size.width << "x"
          << b.size.height;
    }
  }
}

// Rows dropped after a frame leave their ids to the next frame's rows.
TEST(LayoutAnswers, TruncatedNodesLeaveNoAnswersBehind) {
  for (std::uint64_t seed = 0; seed < 200; ++seed) {
    const Tree kept_part = random_tree(seed), dropped = random_tree(seed + 1000), added = random_tree(seed + 2000);
    LayoutEngine e;
    const auto base = kept_part.build(e);
    const std::size_t count = e.node_count();
    const auto first = dropped.build(e);
    Style row;
    e.compute(e.add(row, std::vector<LayoutId>{base.back(), first.back()}), Size{300, 200});
    e.truncate(count);
    const auto second = added.build(e);
    e.compute(e.add(row, std::vector<LayoutId>{base.back(), second.back()}), Size{300, 200});

    LayoutEngine fresh;
    const auto fb = kept_part.build(fresh);
    const auto fs = added.build(fresh);
    fresh.compute(fresh.add(row, std::vector<LayoutId>{fb.back(), fs.back()}), Size{300, 200});
    expect_same(e, second, fresh, fs, seed);
    if (HasFatalFailure()) return;
  }
}

}  // namespace

namespace {

// A measure function that does not say what it reads is asked at most `kMeasureBudget`
// questions per node and layout, however deep the nesting that asks them.
TEST(LayoutAnswers, UnknownMeasuresStayWithinTheirBudget) {
  LayoutEngine e;
  std::vector<std::unique_ptr<Style>> styles;
  auto style = [&] { return styles.emplace_back(std::make_unique<Style>()).get(); };
  constexpr int kDepth = 14;
  std::vector<int> calls(kDepth, 0);
  LayoutId inner = 0;
  for (int level = kDepth - 1; level >= 0; --level) {
    const LayoutId text = e.add_measured(*style(), [&calls, level](KnownSize known, AvailableSize avail) {
      ++calls[static_cast<std::size_t>(level)];
      const float width = known.width ? *known.width : avail.width.is_definite() ? avail.width.value : 1e9f;
      const int per_line = std::max(1, static_cast<int>(width / 8));
      return Size{8.0f * static_cast<float>(std::min(6, per_line)), 10.0f * static_cast<float>((6 + per_line - 1) / per_line)};
    });
    Style* s = style();
    s->flex_direction = level % 2 ? FlexDirection::Column : FlexDirection::Row;
    s->padding = Edges<Length>::all(px(2));
    std::vector<LayoutId> kids{text};
    if (level + 1 < kDepth) kids.push_back(inner);
    inner = e.add(*s, kids);
  }
  Style* root = style();
  root->width = relative(1);
  root->height = relative(1);
  const LayoutId r = e.add(*root, std::vector<LayoutId>{inner});
  for (Size window : {Size{1200, 800}, Size{900, 700}}) {
    std::fill(calls.begin(), calls.end(), 0);
    e.compute(r, window);
    for (int c : calls) EXPECT_LE(c, static_cast<int>(kMeasureBudget));
  }
}

}  // namespace
