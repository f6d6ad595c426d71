/*
 * Runs a table of small layout trees through ui::LayoutEngine and compares the resulting boxes
 * with expected ones to within 0.01 px. A case describes its tree as nested nodes; build adds them
 * to the engine depth first, children before their parent, and records which id belongs to which
 * node. The parameterised test then computes the layout from the root in the case's window and
 * reads back the bounds of the nodes that state an expectation. Origins are relative to the parent
 * box, so nested expectations start again near 0. A separate test at the end builds one very deep
 * chain by hand and checks its outer levels.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/layout.hpp"

namespace {

using ui::Bounds;
using ui::Style;

// A node of a layout case: its style, an optional measured content (min-content, max-content
// widths and a line height for a wrapping text), children and the box it must get.
struct Node {
  // May be null, in which case the node keeps the default style.
  std::function<void(Style&)> style;
  // Not read when text is set: a text node is added as a measured leaf.
  std::vector<Node> children;
  // Position relative to the parent's box, not to the window. Left empty, the node takes part in
  // the layout but is not checked.
  std::optional<Bounds> expect;
  std::optional<std::pair<float, float>> text;  // (word width, words) of a wrapping text, 10 px lines
};

// Never sets a text, so text nodes are written out as Node{...} in the cases.
Node n(std::function<void(Style&)> s, std::vector<Node> children = {}, std::optional<Bounds> expect = {}) {
  return Node{std::move(s), std::move(children), expect, std::nullopt};
}
Node leaf(std::function<void(Style&)> s, Bounds expect) { return n(std::move(s), {}, expect); }
Bounds box(float x, float y, float w, float h) { return {{x, y}, {w, h}}; }

struct Case {
  // Also becomes part of the gtest test name, with characters other than letters and digits turned
  // into underscores. Names must still differ after that, as gtest refuses duplicates.
  std::string name;
  ui::Size window;
  Node root;
};

struct Built {
  std::vector<Style> styles;
};

// Adds the node's subtree to the engine and returns the id of its top. Recursion comes before the
// node's own add, because the engine needs the child ids. The styles are held by pointer: the
// recursive calls push to the same vector, and the reference s must survive its growth until it is
// used after them.
ui::LayoutId build(ui::LayoutEngine& engine, std::vector<std::unique_ptr<Style>>& styles, const Node& node,
                   std::vector<std::pair<ui::LayoutId, const Node*>>& out) {
  auto style = std::make_unique<Style>();
  if (node.style) node.style(*style);
  const Style& s = *style;
  // Moves only the pointer; the Style stays where it is on the heap, so s remains valid.
  styles.push_back(std::move(style));
  ui::LayoutId id;
  if (node.text) {
    const float word = node.text->first;
    const int words = static_cast<int>(node.text->second);
    id = engine.add_measured(s, [word, words](ui::KnownSize known, ui::AvailableSize avail) {
      // A width already settled wins, then a definite offer. Min-content is measured as width 0,
      // which leaves one word to a line, and max-content as a width so large that the words stay
      // on one line.
      float width = known.width ? *known.width
                    : avail.width.is_definite() ? avail.width.value
                    : avail.width.kind == ui::AvailableSpace::Kind::MinContent ? 0.0f
                                                                               : 1e9f;
      // At least one word goes on a line, however narrow the offer. This also keeps the division
      // below from dividing by zero.
      const int per_line = std::max(1, static_cast<int>(width / word));
      // Division rounded up: 10 words at 7 to a line give (10 + 6) / 7 = 2 lines.
      const int lines = (words + per_line - 1) / per_line;
      // The width is that of the fullest line, not the width offered. With 20 px words and 150 px
      // on offer, 7 fit and the text is 140 px wide; a single 40 px word offered 30 px still
      // reports 40.
      return ui::Size{word * static_cast<float>(std::min(words, per_line)),
                      10.0f * static_cast<float>(lines)};
    });
  } else {
    std::vector<ui::LayoutId> kids;
    for (const auto& c : node.children) kids.push_back(build(engine, styles, c, out));
    id = engine.add(s, kids);
  }
  // Recorded after the children, so the list is in post-order with the root last. The pointer
  // refers into the case's own tree, which must outlive the list.
  out.emplace_back(id, &node);
  return id;
}

// Found by gtest through the type's namespace, so a failing case is shown by its name instead of
// as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class LayoutCases : public testing::TestWithParam<Case> {};

TEST_P(LayoutCases, BoxesMatch) {
  const Case& c = GetParam();
  ui::LayoutEngine engine;
  // Cases with rem lengths count on this value: rems(0.5f) is 8 px and rems(0.75f) is 12 px.
  engine.set_rem_size(16);
  std::vector<std::unique_ptr<Style>> styles;
  std::vector<std::pair<ui::LayoutId, const Node*>> nodes;
  const auto root = build(engine, styles, c.root, nodes);
  engine.compute(root, c.window);
  int index = 0;
  for (const auto& [id, node] : nodes) {
    // Counted before the skip below, so the number in a failure message is the node's place, from
    // 1, in build's post-order, including nodes without an expected box.
    ++index;
    if (!node->expect) continue;
    const Bounds got = engine.bounds(id);
    const Bounds& want = *node->expect;
    EXPECT_NEAR(got.origin.x, want.origin.x, 0.01f) << c.name << " node " << index;
    EXPECT_NEAR(got.origin.y, want.origin.y, 0.01f) << c.name << " node " << index;
    EXPECT_NEAR(got.size.width, want.size.width, 0.01f) << c.name << " node " << index;
    EXPECT_NEAR(got.size.height, want.size.height, 0.01f) << c.name << " node " << index;
  }
}

using ui::px;
using ui::rems;
using ui::relative;

// Leaves flex_direction alone, so it relies on a default Style laying its children out in a row.
auto row(float w, float h) {
  return [w, h](Style& s) {
    s.width = px(w);
    s.height = px(h);
  };
}
auto col(float w, float h) {
  return [w, h](Style& s) {
    s.width = px(w);
    s.height = px(h);
    s.flex_direction = ui::FlexDirection::Column;
  };
}
auto sized(float w, float h) {
  return [w, h](Style& s) {
    s.width = px(w);
    s.height = px(h);
  };
}

std::vector<Case> cases() {
  std::vector<Case> out;
  // The children have heights of their own and so are not stretched to the row's 100 px.
  out.push_back({"fixed sizes in a row", {400, 400},
                 n(row(300, 100), {leaf(sized(50, 20), box(0, 0, 50, 20)), leaf(sized(100, 30), box(50, 0, 100, 30))})});
  // With a basis of 0 all 300 px are free and split 1 to 2. Neither child sets a height, so both
  // get the row's 100 px.
  out.push_back({"grow shares free space and stretches", {400, 400},
                 n(row(300, 100),
                   {leaf([](Style& s) { s.flex_grow = 1; s.flex_basis = px(0); }, box(0, 0, 100, 100)),
                    leaf([](Style& s) { s.flex_grow = 2; s.flex_basis = px(0); }, box(100, 0, 200, 100))})});
  // Grow factors summing to less than one hand out only that fraction of the free space.
  out.push_back({"fractional grow takes its fraction", {400, 400},
                 n(row(300, 50), {leaf([](Style& s) { s.flex_grow = 0.5f; s.flex_basis = px(0); }, box(0, 0, 150, 50))})});
  // The free space is 300 - 20 - 40 = 240 px. The factors sum to 0.5, so 120 px are handed out, 60
  // to each child: 20 becomes 80 and 40 becomes 100, leaving 120 px empty.
  out.push_back({"fractional grows share their fraction", {400, 400},
                 n(row(300, 50),
                   {leaf([](Style& s) { s.flex_grow = 0.25f; s.width = px(20); }, box(0, 0, 80, 50)),
                    leaf([](Style& s) { s.flex_grow = 0.25f; s.width = px(40); }, box(80, 0, 100, 50))})});
  // Block flow stacks its children as wide as it is, in order, whatever flex settings it carries:
  // none grows into room left over nor gives way when they overflow it, and margins keep apart.
  out.push_back({"block flow stacks full-width children that keep their heights", {400, 400},
                 n([](Style& s) {
                     s.display = ui::Display::Block;
                     s.width = px(200);
                     s.height = px(50);
                     s.flex_direction = ui::FlexDirection::Row;
                     // Must have no effect in block flow: the 60 px wide child stays at the left
                     // padding edge, x = 10, instead of moving to the centre.
                     s.align_items = ui::Align::Center;
                     // Must have no effect either. The second child starts at 30 + 5 = 35, from
                     // the first one's height and its own top margin, and the third directly after
                     // it at 75.
                     s.gap_y = px(7);
                     s.padding.left = px(10);
                   },
                   {leaf([](Style& s) { s.height = px(30); s.flex_grow = 1; }, box(10, 0, 190, 30)),
                    leaf([](Style& s) { s.height = px(40); s.rare.edit().margin.top = px(5); }, box(10, 35, 190, 40)),
                    leaf(sized(60, 10), box(10, 75, 60, 10))})});
  // The row is 200 px short. The bases of 100 and 300 split that 1 to 3, so the children lose 50
  // and 150 px.
  out.push_back({"shrink is weighted by basis", {400, 400},
                 n(row(200, 50), {leaf(sized(100, 10), box(0, 0, 50, 10)), leaf(sized(300, 10), box(50, 0, 150, 10))})});
  // An even split would bring both to 100 px, but the first stops at its minimum of 120, and the
  // second must absorb the rest: 200 - 120 = 80.
  out.push_back({"min width stops shrinking", {400, 400},
                 n(row(200, 50), {leaf([](Style& s) { s.width = px(150); s.min_width = px(120); s.height = px(10); }, box(0, 0, 120, 10)),
                                  leaf(sized(150, 10), box(120, 0, 80, 10))})});
  // Each would grow to 150 px. The first is held at 50, and what it cannot take goes to the
  // second, which ends at 250.
  out.push_back({"max width stops growing", {400, 400},
                 n(row(300, 50), {leaf([](Style& s) { s.flex_grow = 1; s.rare.edit().max_width = px(50); }, box(0, 0, 50, 50)),
                                  leaf([](Style& s) { s.flex_grow = 1; }, box(50, 0, 250, 50))})});
  out.push_back({"no shrink keeps overflow", {400, 400},
                 n(row(100, 50), {leaf([](Style& s) { s.width = px(80); s.flex_shrink = 0; }, box(0, 0, 80, 50)),
                                  leaf([](Style& s) { s.width = px(80); s.flex_shrink = 0; }, box(80, 0, 80, 50))})});
  out.push_back({"justify center and align center", {400, 400},
                 n([](Style& s) { s.width = px(300); s.height = px(100); s.justify_content = ui::Justify::Center; s.align_items = ui::Align::Center; },
                   {leaf(sized(100, 20), box(100, 40, 100, 20))})});
  // The children use 150 of 300 px, so each of the two gaps is 75 px, which puts the second at 50
  // + 75 = 125. Each y is 100 less the child's height.
  out.push_back({"justify between and align end", {400, 400},
                 n([](Style& s) { s.width = px(300); s.height = px(100); s.justify_content = ui::Justify::SpaceBetween; s.align_items = ui::Align::End; },
                   {leaf(sized(50, 20), box(0, 80, 50, 20)), leaf(sized(50, 30), box(125, 70, 50, 30)), leaf(sized(50, 40), box(250, 60, 50, 40))})});
  out.push_back({"justify end in a column", {400, 400},
                 n([](Style& s) { col(100, 300)(s); s.justify_content = ui::Justify::End; },
                   {leaf([](Style& s) { s.height = px(50); }, box(0, 250, 100, 50))})});
  // The column starts at 50 + 10 + 50 + 10 = 120. Inside it, the gap of half a rem is 8 px, so the
  // second child is at 10 + 8 = 18.
  out.push_back({"gaps in px and rem", {400, 400},
                 n([](Style& s) { row(300, 100)(s); s.gap_x = px(10); },
                   {leaf(sized(50, 10), box(0, 0, 50, 10)), leaf(sized(50, 10), box(60, 0, 50, 10)),
                    n([](Style& s) { s.gap_y = rems(0.5f); s.flex_direction = ui::FlexDirection::Column; s.width = px(20); },
                      {leaf([](Style& s) { s.height = px(10); }, box(0, 0, 20, 10)), leaf([](Style& s) { s.height = px(10); }, box(0, 18, 20, 10))},
                      box(120, 0, 20, 100))})});
  // The set size includes padding and border: each side takes 10 + 2 = 12 px, leaving 200 - 24 =
  // 176 by 100 - 24 = 76. The child's origin is measured from the outer edge of the parent's
  // border.
  out.push_back({"padding and borders shift children", {400, 400},
                 n([](Style& s) { row(200, 100)(s); s.padding = ui::Edges<ui::Length>::all(px(10)); s.border_widths = ui::Edges<float>::all(2); },
                   {leaf([](Style& s) { s.flex_grow = 1; }, box(12, 12, 176, 76))})});
  out.push_back({"rem padding", {400, 400},
                 n([](Style& s) { row(200, 100)(s); s.padding.left = rems(0.75f); s.padding.top = rems(0.5f); },
                   {leaf(sized(10, 10), box(12, 8, 10, 10))})});
  // The top margin pulls the second child up from 10 to 7, over the first. Its side margins widen
  // the stretched box to 100 + 6 + 6 = 112 px.
  out.push_back({"negative margins", {400, 400},
                 n(col(100, 100), {leaf([](Style& s) { s.height = px(10); }, box(0, 0, 100, 10)),
                                   leaf([](Style& s) { s.height = px(10); s.rare.edit().margin.top = px(-3); s.rare.edit().margin.left = px(-6); s.rare.edit().margin.right = px(-6); }, box(-6, 7, 112, 10))})});
  // An empty length as a margin means auto here. It takes up the 200 px left in the row, which
  // puts the child at 50 + 200 = 250.
  out.push_back({"auto margin pushes to the end", {400, 400},
                 n(row(300, 50), {leaf(sized(50, 10), box(0, 0, 50, 10)), leaf([](Style& s) { sized(50, 10)(s); s.rare.edit().margin.left = {}; }, box(250, 0, 50, 10))})});
  // Two auto margins share the 200 free pixels, 100 on each side. Here they act across the
  // column's direction.
  out.push_back({"auto margins centre", {400, 400},
                 n(col(300, 100), {leaf([](Style& s) { sized(100, 10)(s); s.rare.edit().margin.left = {}; s.rare.edit().margin.right = {}; }, box(100, 0, 100, 10))})});
  // Two children and a gap take 250 px; a third with its gap would need 380 of the 300. It starts
  // a new line at 20 + 5 = 25, and align_content Start keeps the lines at the top instead of
  // spreading them over the spare height.
  out.push_back({"wrap onto a second line", {400, 400},
                 n([](Style& s) { row(300, 100)(s); s.flex_wrap = ui::FlexWrap::Wrap; s.gap_x = px(10); s.gap_y = px(5); s.align_content = ui::Align::Start; },
                   {leaf(sized(120, 20), box(0, 0, 120, 20)), leaf(sized(120, 20), box(130, 0, 120, 20)), leaf(sized(120, 20), box(0, 25, 120, 20))})});
  // A box of a word that cannot break, offered less than the word, goes whole onto the next line
  // instead of staying squeezed (and cut) on this one.
  out.push_back({"wrap moves what cannot shrink to the next line", {400, 400},
                 n([](Style& s) { row(50, 40)(s); s.flex_wrap = ui::FlexWrap::Wrap; s.align_content = ui::Align::Start; s.align_items = ui::Align::Start; },
                   {leaf(sized(0, 10), box(0, 0, 0, 10)),
                    n([](Style&) {}, {Node{nullptr, {}, std::nullopt, std::pair{80.0f, 1.0f}}}, box(0, 10, 80, 10))})});
  // The right edge lies 6 px outside the parent, so x = 300 + 6 - 8 = 298. The height follows from
  // top and bottom both being 0. The sibling still starts at 0, as an absolute box takes no room
  // in the row.
  out.push_back({"absolute with insets, negative right", {400, 400},
                 n(row(300, 100), {leaf([](Style& s) { s.position = ui::Position::Absolute; s.rare.edit().inset.top = px(0); s.rare.edit().inset.bottom = px(0); s.rare.edit().inset.right = px(-6); s.width = px(8); }, box(298, 0, 8, 100)),
                                   leaf(sized(10, 10), box(0, 0, 10, 10))})});
  // Horizontal fractions are taken of the parent's width and vertical ones of its height: x = 0.25
  // * 200 and y = 0.5 * 100, both 50.
  out.push_back({"absolute percent insets", {400, 400},
                 n(row(200, 100), {leaf([](Style& s) { s.position = ui::Position::Absolute; s.rare.edit().inset.left = relative(0.25f); s.rare.edit().inset.top = relative(0.5f); s.width = relative(0.5f); s.height = px(10); }, box(50, 50, 100, 10))})});
  out.push_back({"percent widths", {400, 400},
                 n(row(200, 50), {leaf([](Style& s) { s.width = relative(0.3f); }, box(0, 0, 60, 50)), leaf([](Style& s) { s.width = relative(0.7f); }, box(60, 0, 140, 50))})});
  out.push_back({"size full fills the window", {640, 480},
                 n([](Style& s) { s.width = relative(1); s.height = relative(1); }, {}, box(0, 0, 640, 480))});
  out.push_back({"min height at least the parent", {400, 400},
                 n(col(100, 200), {leaf([](Style& s) { s.min_height = relative(1); s.flex_shrink = 0; }, box(0, 0, 100, 200))})});
  // The height of 80 comes from the width. Start alignment keeps the row from stretching the box
  // to 200 instead.
  out.push_back({"aspect ratio square", {400, 400},
                 n(row(300, 200), {leaf([](Style& s) { s.width = px(80); s.rare.edit().aspect_ratio = 1.0f; s.align_self = ui::Align::Start; }, box(0, 0, 80, 80))})});
  // Children are placed from the bottom up: the first at 100 - 10 = 90, the second at 90 - 20 =
  // 70.
  out.push_back({"column reverse", {400, 400},
                 n([](Style& s) { col(100, 100)(s); s.flex_direction = ui::FlexDirection::ColumnReverse; },
                   {leaf([](Style& s) { s.height = px(10); }, box(0, 90, 100, 10)), leaf([](Style& s) { s.height = px(20); }, box(0, 70, 100, 20))})});
  // Five 20 px words fit in 100 px, so 15 words need 3 lines of 10 px.
  out.push_back({"wrapping text gets height at its width", {400, 400},
                 n(col(100, 300), {Node{nullptr, {}, box(0, 0, 100, 30), std::pair{20.0f, 15.0f}}})});
  // No min_width is set, so the item may not go below its min-content width, here one 40 px word,
  // though the row has only 30 px. The next case differs only in setting the minimum to 0.
  out.push_back({"auto min width keeps a long word", {400, 400},
                 n(row(30, 50), {Node{[](Style& s) { s.flex_grow = 1; s.flex_basis = px(0); }, {}, box(0, 0, 40, 50), std::pair{40.0f, 1.0f}}})});
  out.push_back({"min width zero lets it shrink", {400, 400},
                 n(row(30, 50), {Node{[](Style& s) { s.flex_grow = 1; s.flex_basis = px(0); s.min_width = px(0); }, {}, box(0, 0, 30, 50), std::pair{40.0f, 1.0f}}})});
  // The width is 4 px of padding plus 30 + 40, and the height that of the taller child. Without
  // align_self Start the column would stretch the box to its own 300 px.
  out.push_back({"auto-sized row shrinks to fit its content", {400, 400},
                 n(col(300, 100), {n([](Style& s) { s.align_self = ui::Align::Start; s.padding.left = px(4); },
                                     {leaf(sized(30, 10), box(4, 0, 30, 10)), leaf(sized(40, 12), box(34, 0, 40, 12))}, box(0, 0, 74, 12))})});
  // A box holding boxes takes its max-content width in a row when that fits, and the whole offer
  // when it does not (its text wraps inside it).
  out.push_back({"nested box takes its max-content width when it fits", {400, 400},
                 n(row(300, 100), {n(nullptr, {n([](Style& s) { s.flex_direction = ui::FlexDirection::Column; },
                                                 {Node{nullptr, {}, box(0, 0, 100, 10), std::pair{20.0f, 5.0f}}})},
                                     box(0, 0, 100, 100))})});
  // The text would need 200 px on one line. In 150 px, 7 words fit, so it is 140 px wide and 2
  // lines high while the box around it keeps the full 150.
  out.push_back({"nested box wider than the row takes the row and wraps inside", {400, 400},
                 n(row(150, 100), {n(nullptr, {n([](Style& s) { s.flex_direction = ui::FlexDirection::Column; },
                                                 {Node{nullptr, {}, box(0, 0, 140, 20), std::pair{20.0f, 10.0f}}})},
                                     box(0, 0, 150, 100))})});
  // As in CSS, items of a scroll container still shrink unless told not to.
  out.push_back({"scroll container items keep their size when they do not shrink", {400, 400},
                 n([](Style& s) { col(100, 50)(s); s.overflow_y = ui::Overflow::Scroll; },
                   {leaf([](Style& s) { s.height = px(40); s.flex_shrink = 0; }, box(0, 0, 100, 40)), leaf([](Style& s) { s.height = px(40); s.min_height = px(40); }, box(0, 40, 100, 40))})});
  // The second child stays at x = 50, where it would be had the first not moved to 5.
  out.push_back({"relative offsets move without affecting siblings", {400, 400},
                 n(row(300, 50), {leaf([](Style& s) { sized(50, 10)(s); s.rare.edit().inset.left = px(5); s.rare.edit().inset.top = px(-2); }, box(5, -2, 50, 10)),
                                  leaf(sized(50, 10), box(50, 0, 50, 10))})});
  // Short of room, an item that drops whole is left out rather than squeezed under its content;
  // with room it stays whole.
  auto drops = [](Style& s) {
    s.rare.edit().drops_whole = true;
    // So large beside the usual factor that this item takes nearly all of a shortage; the zero
    // minimum below lets it go down to nothing.
    s.flex_shrink = 1000;
    s.min_width = px(0);
    s.overflow_x = s.overflow_y = ui::Overflow::Hidden;
  };
  // The row needs 60 + 50 = 110 px and has 100. Rather than losing 10 px, the item goes to width
  // 0, and its neighbour moves to x = 0 with its full 50 px. The height stays 20 because the empty
  // item is still stretched.
  out.push_back({"an item that drops whole is left out where its row is short of room", {400, 400},
                 n(row(100, 20), {n(drops, {n(sized(60, 10))}, box(0, 0, 0, 20)),
                                  leaf([](Style& s) { sized(50, 10)(s); s.min_width = px(0); }, box(0, 0, 50, 10))})});
  // The same items in 120 px fit, so the 60 px item keeps its width and the neighbour follows at
  // 60.
  out.push_back({"an item that drops whole stays whole with room", {400, 400},
                 n(row(120, 20), {n(drops, {leaf(sized(60, 10), box(0, 0, 60, 10))}, box(0, 0, 60, 20)),
                                  leaf([](Style& s) { sized(50, 10)(s); s.min_width = px(0); }, box(60, 0, 50, 10))})});
  // A place label after a title: the label drops its group part, and the boxes around it that
  // shrink-wrap narrow to what is left, so the title gets the room back instead of a blank.
  auto wraps = [](Style& s) {
    s.rare.edit().shrink_wrap = true;
    s.min_width = px(0);
  };
  // Together the title's 150 px and the label's 60 + 40 + 10 exceed 200. Once the 60 px part is
  // dropped the inner box is 40 wide and the outer one 50, so the title keeps its full 150 and the
  // label starts right after it.
  out.push_back({"rows that shrink-wrap hand back what a dropped item left", {400, 400},
                 n(row(200, 20),
                   {n([](Style& s) { s.flex_grow = 1; s.min_width = px(0); }, {leaf(sized(150, 10), box(0, 0, 150, 10))}, box(0, 0, 150, 20)),
                    n(wraps,
                      {n(wraps,
                         {n(drops, {n(sized(60, 10))}, box(0, 0, 0, 20)),
                          leaf([](Style& s) { sized(40, 10)(s); s.min_width = px(0); }, box(0, 0, 40, 10))},
                         box(0, 0, 40, 20)),
                       leaf([](Style& s) { sized(10, 10)(s); s.flex_shrink = 0; }, box(40, 0, 10, 10))},
                      box(150, 0, 50, 20))})});
  // A place that keeps its room longest beside a long command, in a line narrower than the
  // place's whole label: the label is based on the line's width, yet still drops its group, and
  // the command gets the room back.
  out.push_back({"a shrink-wrapped box based on less than its content still drops and hands back", {400, 400},
                 n(row(90, 20),
                   {n([wraps](Style& s) { wraps(s); s.flex_shrink = 0.001f; },
                      {n(wraps,
                         {n(drops, {n(sized(60, 10))}, box(0, 0, 0, 20)),
                          leaf([](Style& s) { sized(40, 10)(s); s.min_width = px(0); }, box(0, 0, 40, 10))},
                         box(0, 0, 40, 20))},
                      box(0, 0, 40, 20)),
                    leaf([](Style& s) { sized(300, 10)(s); s.min_width = px(0); }, box(40, 0, 50, 10))})});
  // With room nothing changes; squeezed under what is left, the last item is cut as before.
  out.push_back({"a row that shrink-wraps is as wide as its content with room", {400, 400},
                 n(row(300, 20),
                   {n([](Style& s) { s.flex_grow = 1; s.min_width = px(0); }, {leaf(sized(150, 10), box(0, 0, 150, 10))}, box(0, 0, 200, 20)),
                    n(wraps,
                      {n(drops, {leaf(sized(60, 10), box(0, 0, 60, 10))}, box(0, 0, 60, 20)),
                       leaf([](Style& s) { sized(40, 10)(s); s.min_width = px(0); }, box(60, 0, 40, 10))},
                      box(200, 0, 100, 20))})});
  // Dropping the 60 px item is not enough here: the remaining 40 px item is still wider than the
  // row and must shrink to 30.
  out.push_back({"a row that shrink-wraps narrower than what is left cuts it", {400, 400},
                 n(row(30, 20),
                   {n(wraps,
                      {n(drops, {n(sized(60, 10))}, box(0, 0, 0, 20)),
                       leaf([](Style& s) { s.width = px(40); s.height = px(10); s.min_width = px(0); }, box(0, 0, 30, 10))},
                      box(0, 0, 30, 20))})});
  // The hidden child reports an empty box at the origin, and its sibling starts at 0 as if it were
  // not there.
  out.push_back({"display none takes no space", {400, 400},
                 n(row(300, 50), {leaf([](Style& s) { sized(50, 10)(s); s.display = ui::Display::None; }, box(0, 0, 0, 0)), leaf(sized(50, 10), box(0, 0, 50, 10))})});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Flex, LayoutCases, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& info) {
                           std::string name;
                           // gtest accepts only letters, digits and underscores in these names.
                           // The cast is needed because isalnum is undefined for a negative char.
                           for (char ch : info.param.name) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

}  // namespace

namespace layout_test {

namespace {

// Boxes nested 10,000 deep, as a hostile text can nest them: the layout ends, and the outer
// levels are laid out as ever, each 1 px inside the one around it.
using ui::Bounds;
using ui::Size;
using ui::Style;

// Builds the chain from the inside out in a loop, so setting up the tree needs no recursion and
// any deep recursion would have to come from the engine. Beyond finishing, it checks exact boxes
// near the outside; the values are small whole numbers, which float holds exactly.
TEST(LayoutDepth, BoxesNestedTenThousandDeepAreLaidOutWithoutExhaustingTheStack) {
  ui::LayoutEngine engine;
  engine.set_rem_size(16);
  Style leaf;
  leaf.width = ui::px(10);
  leaf.height = ui::px(10);
  Style box;
  box.flex_direction = ui::FlexDirection::Column;
  box.padding = {ui::px(1), ui::px(1), ui::px(1), ui::px(1)};
  // Holds the innermost box first and the outermost last, so back() is the root once the loop is
  // done.
  std::vector<ui::LayoutId> chain{engine.add(leaf, {})};
  Style outer = box;
  outer.width = ui::px(800);
  for (int i = 0; i < 10000; ++i) {
    const ui::LayoutId inner = chain.back();
    // Only the last pass, i = 9999, uses the style with the fixed width; the boxes inside get
    // theirs by being stretched.
    chain.push_back(engine.add(i + 1 < 10000 ? box : outer, std::span<const ui::LayoutId>(&inner, 1)));
  }
  engine.compute(chain.back(), Size{800, 600});
  EXPECT_EQ(engine.bounds(chain.back()).size.width, 800);
  // Level 1 is the box directly inside the root. Each level loses 1 px of padding on both sides,
  // so level 1 is 798 px wide and level 99 is 602. The check has to stay with the outer levels: by
  // level 400 the formula reaches 0.
  for (std::size_t level = 1; level < 100; ++level) {
    const Bounds b = engine.bounds(chain[chain.size() - 1 - level]);
    // Stays 1 at every level checked, since the origin is relative to the enclosing box and does
    // not add up.
    EXPECT_EQ(b.origin.x, 1) << level;
    EXPECT_EQ(b.size.width, 800 - 2.0f * static_cast<float>(level)) << level;
  }
}

}  // namespace

}  // namespace layout_test
