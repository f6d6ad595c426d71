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
    bool must_visit = false;
  };
  std::vector<Node> nodes;  // children before parents; the root last

  // With `proportions`, some boxes keep an aspect ratio: their width then follows their height.
  bool proportions = false;

  int grow(Rng& r, int depth) {
    auto& s = *styles.emplace_back(std::make_unique<Style>());
    if (proportions && r.one_in(5)) s.rare.edit().aspect_ratio = static_cast<float>(1 + r.below(4)) / 2;
    s.flex_direction = static_cast<FlexDirection>(r.below(4));
    if (r.one_in(6)) s.flex_wrap = FlexWrap::Wrap;
    if (r.one_in(3)) s.width = any_length(r);
    if (r.one_in(3)) s.height = any_length(r);
    if (r.one_in(4)) s.min_width = any_length(r);
    if (r.one_in(4)) s.min_height = any_length(r);
    if (r.one_in(6)) s.rare.edit().max_width = any_length(r);
    if (r.one_in(6)) s.rare.edit().max_height = any_length(r);
    if (r.one_in(3)) s.flex_grow = 1;
    if (r.one_in(3)) s.flex_basis = any_length(r);
    if (r.one_in(4)) s.padding = {any_length(r), any_length(r), any_length(r), any_length(r)};
    if (r.one_in(5)) s.rare.edit().margin.left = any_length(r);
    if (r.one_in(4)) s.gap_x = s.gap_y = px(4);
    if (r.one_in(3)) s.align_items = static_cast<Align>(1 + r.below(4));
    if (r.one_in(4)) s.overflow_y = Overflow::Scroll;
    if (depth > 0 && r.one_in(10)) {
      s.position = Position::Absolute;
      s.rare.edit().inset.left = any_length(r);
      s.rare->inset.bottom = any_length(r);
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
  // they read of the space on offer; `keyed`, whether they give the key their answers follow.
  std::vector<LayoutId> build(LayoutEngine& e, MeasureUses uses = {}, bool keyed = false) const {
    static constexpr char kText = 0;
    std::vector<LayoutId> ids;
    for (const Node& n : nodes) {
      if (n.word > 0) {
        auto measure = [word = n.word, words = n.words](KnownSize known, AvailableSize avail) {
          const float width = known.width               ? *known.width
                              : avail.width.is_definite() ? avail.width.value
                              : avail.width.kind == AvailableSpace::Kind::MinContent ? 0.0f
                                                                                      : 1e9f;
          const int per_line = std::max(1, static_cast<int>(width / word));
          return Size{word * static_cast<float>(std::min(words, per_line)),
                      10.0f * static_cast<float>((words + per_line - 1) / per_line)};
        };
        ids.push_back(keyed ? e.add_measured(*n.style, measure, uses, MeasureKey{&kText, {n.word, static_cast<float>(n.words), 0}})
                            : e.add_measured(*n.style, measure, uses));
      } else {
        std::vector<LayoutId> kids;
        for (int c : n.children) kids.push_back(ids[static_cast<std::size_t>(c)]);
        ids.push_back(e.add(*n.style, kids));
      }
      if (n.must_visit) e.set_must_visit(ids.back());
    }
    return ids;
  }

  // The tree as the next frame builds it: styles of its own, equal to these, but for a few
  // changes made with `r` (a size, a text, a child dropped or two swapped, a shadow, a node to
  // visit).
  Tree next_frame(Rng& r, int changes) const {
    Tree t;
    t.proportions = proportions;
    t.nodes = nodes;
    for (Node& n : t.nodes) n.style = t.styles.emplace_back(std::make_unique<Style>(*n.style)).get();
    for (int k = 0; k < changes; ++k) {
      Node& n = t.nodes[static_cast<std::size_t>(r.below(static_cast<int>(t.nodes.size())))];
      auto& s = const_cast<Style&>(*n.style);
      switch (r.below(7)) {
        case 0: s.width = px(static_cast<float>(20 + r.below(200))); break;
        case 1: s.padding.left = any_length(r); break;
        case 2:
          if (n.word > 0) n.words = 1 + r.below(10);
          else s.flex_direction = static_cast<FlexDirection>(r.below(4));
          break;
        case 3:
          if (!n.children.empty()) n.children.pop_back();  // left in the tree, laid out by no one
          break;
        case 4:
          if (n.children.size() > 1) std::swap(n.children.front(), n.children.back());
          break;
        case 5:  // reaches past the box: its ink, not its layout
          s.box_shadows = {BoxShadow{{0, 2}, static_cast<float>(1 + r.below(12)), 0, {}}};
          break;
        default: n.must_visit = !n.must_visit; break;
      }
    }
    return t;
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

// Rows that leave an item out whole or shrink-wrap what is left are resolved more than once and
// measure their items at the room they got: the boxes are the same whether the answers were
// kept from narrower or wider windows, taken through shortcuts or worked out in full.
TEST(LayoutAnswers, RowsThatDropOrShrinkWrapLayOutAlikeEveryWay) {
  for (std::uint64_t seed = 0; seed < 300; ++seed) {
    Tree t = random_tree(seed);
    for (std::size_t i = 0; i < t.nodes.size(); ++i) {
      auto& s = const_cast<Style&>(*t.nodes[i].style);
      if (i % 3 == seed % 3) s.rare.edit().shrink_wrap = true;
      if (i % 4 == 1) {
        s.rare.edit().drops_whole = true;
        s.flex_shrink = 8;
      }
    }
    LayoutEngine kept, whole;
    whole.set_shortcuts(false);
    const auto ik = t.build(kept, uses_for(seed)), iw = t.build(whole, uses_for(seed));
    for (Size window : {Size{420, 300}, Size{160, 340}, Size{900, 120}, Size{260, 200}}) {
      kept.compute(ik.back(), window);
      whole.compute(iw.back(), window);
      expect_same(kept, ik, whole, iw, seed);
      if (HasFatalFailure()) return;
      LayoutEngine fresh;
      const auto ifr = t.build(fresh, uses_for(seed));
      fresh.compute(ifr.back(), window);
      expect_same(kept, ik, fresh, ifr, seed);
      if (HasFatalFailure()) return;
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
        RareStyle& rare = s->rare.edit();
        (row ? rare.max_height : rare.max_width) = it.most;
        (row ? rare.margin.top : rare.margin.left) = it.margin_before;
        (row ? rare.margin.bottom : rare.margin.right) = it.margin_after;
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
      (row ? line->rare.edit().max_height : line->rare.edit().max_width) = c.line_most;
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

void expect_same_ink(const LayoutEngine& a, const std::vector<LayoutId>& ia, const LayoutEngine& b,
                     const std::vector<LayoutId>& ib, std::uint64_t seed) {
  for (std::size_t i = 0; i < ia.size(); ++i) {
    const Bounds x = a.ink_bounds(ia[i]), y = b.ink_bounds(ib[i]);
    ASSERT_TRUE(x.origin == y.origin && x.size == y.size) << "tree " << seed << " node " << i << ": ink";
    ASSERT_EQ(a.must_visit_subtree(ia[i]), b.must_visit_subtree(ib[i])) << "tree " << seed << " node " << i;
  }
}

// A tree built again takes the layout of the subtrees equal to the tree before: frame after
// frame, unchanged or changed a little (sizes, texts, children dropped or swapped, shadows,
// nodes to visit), at the same size or another, it lays out as a fresh engine lays out the same tree.
TEST(LayoutAnswers, TreeBuiltAgainLaysOutAsAFreshEngine) {
  // Laid out as the window's own tree, and as a cached view's kept tree that fills the window's.
  for (const bool kept : {false, true}) {
    auto lay_out = [&](LayoutEngine& outer, LayoutEngine& e, LayoutId root, Size window) {
      if (!kept) return e.compute(root, window);
      outer.clear();
      outer.compute(outer.add_foreign(e, root), window);
    };
    for (std::uint64_t seed = 0; seed < 300; ++seed) {
      Rng r{seed + 77};
      Tree t = random_tree(seed);
      const MeasureUses uses = seed % 2 ? kWrappingText : MeasureUses{.available_width = true, .available_height = false};
      LayoutEngine e, outer;
      auto ids = t.build(e, uses, true);
      lay_out(outer, e, ids.back(), Size{420, 300});
      for (int frame = 0; frame < 5; ++frame) {
        Tree next = t.next_frame(r, frame % 2 ? r.below(3) : 0);
        const Size window = frame == 3 ? Size{260, 340} : Size{420, 300};
        const std::uint64_t before = e.generation();
        e.clear();
        ids = next.build(e, uses, true);
        lay_out(outer, e, ids.back(), window);
        // Laid out anew as far as whatever was worked out from the bounds before knows.
        EXPECT_NE(e.generation(), before) << "tree " << seed;
        LayoutEngine fresh, fresh_outer;
        const auto ifr = next.build(fresh, uses, true);
        lay_out(fresh_outer, fresh, ifr.back(), window);
        expect_same(e, ids, fresh, ifr, seed);
        expect_same_ink(e, ids, fresh, ifr, seed);
        if (HasFatalFailure()) return;
        t = std::move(next);
      }
    }
  }
}

// A tree built again unchanged takes the whole layout of the tree before; nodes added after it
// was laid out (rows added while painting), equal to some of it, still lay out as a fresh
// engine lays them out, at another size.
TEST(LayoutAnswers, NodesAddedAfterAnUnchangedTreeLaysOutAsAFreshEngine) {
  for (std::uint64_t seed = 0; seed < 300; ++seed) {
    const Tree t = random_tree(seed);
    const MeasureUses uses = uses_for(seed);
    const Size window{420, 300}, row{260, 340};
    LayoutEngine e;
    e.compute(t.build(e, uses, true).back(), window);
    e.clear();
    const auto ids = t.build(e, uses, true);
    e.compute(ids.back(), window);
    const auto late = t.build(e, uses, true);
    e.compute(late.back(), row);
    LayoutEngine fresh;
    const auto fids = t.build(fresh, uses, true);
    fresh.compute(fids.back(), window);
    const auto flate = t.build(fresh, uses, true);
    fresh.compute(flate.back(), row);
    expect_same(e, ids, fresh, fids, seed);
    expect_same(e, late, fresh, flate, seed);
    expect_same_ink(e, late, fresh, flate, seed);
    if (HasFatalFailure()) return;
  }
}

// A node marked to be visited once the tree was laid out is visited, and so are its parents,
// when the tree is laid out again: the ink its subtree kept does not hide the mark.
TEST(LayoutAnswers, ANodeMarkedAfterItsLayoutIsVisitedWithItsParents) {
  Style leaf, row;
  leaf.width = leaf.height = px(10);
  LayoutEngine e;
  const LayoutId a = e.add(leaf, {}), b = e.add(leaf, {});
  const LayoutId inner = e.add(row, std::vector<LayoutId>{a, b});
  const LayoutId root = e.add(row, std::vector<LayoutId>{inner});
  e.compute(root, Size{100, 100});
  ASSERT_FALSE(e.must_visit_subtree(root));
  e.set_must_visit(b);
  e.compute(root, Size{100, 100});
  EXPECT_FALSE(e.must_visit_subtree(a));
  EXPECT_TRUE(e.must_visit_subtree(b));
  EXPECT_TRUE(e.must_visit_subtree(inner));
  EXPECT_TRUE(e.must_visit_subtree(root));
  // A list with a child to visit is walked whole.
  EXPECT_EQ(e.children_within(inner, Bounds{{0, 0}, {1, 1}}), std::make_pair(0u, 2u));
}

// A list of rows alike but for their texts, many of its leaves equal: rows added at the top,
// dropped from the middle and changed lay out as in a fresh engine, and so do the equal leaves,
// each where it stands.
TEST(LayoutAnswers, ListBuiltAgainWithRowsAddedAndDroppedLaysOutAsAFreshEngine) {
  static constexpr char kLabel = 0;
  Style icon, label, row, list;
  icon.width = icon.height = px(16);
  label.flex_grow = 1;
  label.min_width = px(0);
  row.align_items = Align::Center;
  row.gap_x = px(6);
  row.padding.left = px(8);
  list.flex_direction = FlexDirection::Column;
  list.overflow_y = Overflow::Scroll;
  list.width = px(280);
  constexpr MeasureUses kLine{.available_width = true, .available_height = false, .natural_when_room = true,
                              .width_follows_height = false};
  auto build = [&](LayoutEngine& e, const std::vector<int>& texts) {
    std::vector<LayoutId> rows, all;
    for (int text : texts) {
      const float natural = 40.0f + static_cast<float>(text % 7) * 30.0f;
      const LayoutId i = e.add(icon, {});
      const LayoutId l = e.add_measured(label, [natural](KnownSize known, AvailableSize avail) {
        const float width = known.width ? *known.width : avail.width.is_definite() ? avail.width.value : natural;
        return Size{std::min(natural, width), 18};
      }, kLine, MeasureKey{&kLabel, {natural, 18, 1}});
      rows.push_back(e.add(row, std::vector<LayoutId>{i, l}));
      all.insert(all.end(), {i, l, rows.back()});
    }
    all.push_back(e.add(list, rows));
    return all;
  };
  std::vector<int> texts(60);
  for (int k = 0; k < 60; ++k) texts[static_cast<std::size_t>(k)] = k;
  std::vector<std::vector<int>> frames{texts};
  texts.insert(texts.begin(), 1000);  // a row at the top: every row after moves
  frames.push_back(texts);
  texts.erase(texts.begin() + 30);  // one from the middle
  frames.push_back(texts);
  texts[10] = 2000;  // one changed
  frames.push_back(texts);
  frames.push_back(texts);  // unchanged
  LayoutEngine e;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    e.clear();
    const auto ids = build(e, frames[f]);
    e.compute(ids.back(), Size{300, 900});
    LayoutEngine fresh;
    const auto ifr = build(fresh, frames[f]);
    fresh.compute(ifr.back(), Size{300, 900});
    expect_same(e, ids, fresh, ifr, f);
    expect_same_ink(e, ids, fresh, ifr, f);
    if (HasFatalFailure()) return;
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
