// The rows that stand in for a pull request's list while it loads: each row's main bar takes a
// width that scatters from row to row and never changes for a row, and the sizes follow the zoom
// but for the rem paddings.
#include <gtest/gtest.h>

#include <set>

#include "../views_blocks/skeleton_rows.hpp"  // NOLINT: the builders' probe window
#include "views/pages/pull_request/loading_rows.hpp"

namespace loading_rows_test {

namespace {

namespace pr = views::pages::pull_request;

TEST(LoadingRows, TheMainBarsWidthIsAFixedScatterOfTheIndex) {
  // 0 hashes to 0; the others from (i × 0x9E3779B1 >> 7) mod 97 worked out by hand.
  const std::pair<std::uint64_t, float> cases[] = {
      {0, 0.35f},
      {1, 0.35f + static_cast<float>((2654435761ull >> 7) % 97) * 0.45f / 96.0f},
      {7, 0.35f + static_cast<float>(((7 * 2654435761ull) >> 7) % 97) * 0.45f / 96.0f},
      {1ull << 40, 0.35f + static_cast<float>((((1ull << 40) * 2654435761ull) >> 7) % 97) * 0.45f / 96.0f},
  };
  for (const auto& [index, fraction] : cases) EXPECT_FLOAT_EQ(pr::loading_row_fraction(index), fraction) << index;
  std::set<float> seen;
  for (std::uint64_t i = 0; i < 200; ++i) {
    const float f = pr::loading_row_fraction(i);
    EXPECT_GE(f, 0.35f);
    EXPECT_LE(f, 0.80f + 1e-6f);
    seen.insert(f);
  }
  EXPECT_GT(seen.size(), 40u);  // rows do not look alike
}

TEST(LoadingRows, OneRowPerIndexSizedByTheZoom) {
  for (const int zoom : {100, 150}) {
    SCOPED_TRACE(zoom);
    blocks_test::Fixture f;
    f.zoom(zoom);
    auto [w, v] = f.open(
        [](ui::App& app) {
          std::vector<ui::AnyElement> rows;
          pr::build_loading_rows(app, 3, 3, rows);
          EXPECT_TRUE(rows.empty());
          pr::build_loading_rows(app, 0, 3, rows);
          auto column = ui::div().id("rows").w(ui::px(600)).flex_col();
          int n = 0;
          for (auto& r : rows) column = std::move(column).child(ui::div().id("row-" + std::to_string(n++)).child(std::move(r)));
          return column;
        },
        {700, 400});
    const float z = static_cast<float>(zoom) / 100.0f;
    EXPECT_TRUE(w.find("row-2"));
    EXPECT_FALSE(w.find("row-3"));
    // The row: 12 × zoom above and below; its avatar 20 × zoom round; the main bar 13 × zoom.
    const auto row = blocks_test::children_of(*w.find("row-0"));
    ASSERT_EQ(row.size(), 1u);
    const auto& style = static_cast<ui::Div*>(row[0])->style();
    EXPECT_FLOAT_EQ(style.padding.top.value, 12 * z);
    EXPECT_EQ(style.padding.left.kind, ui::Length::Kind::Rem);
    std::vector<ui::Element*> parts;
    row[0]->for_each_child([&](ui::AnyElement& c) { parts.push_back(c.get()); });
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_FLOAT_EQ(static_cast<ui::Div*>(parts[0])->style().width.value, 20 * z);
    std::vector<ui::Element*> text;
    parts[1]->for_each_child([&](ui::AnyElement& c) { text.push_back(c.get()); });
    ASSERT_EQ(text.size(), 2u);
    const auto& bar = static_cast<ui::Div*>(text[0])->style();
    EXPECT_FLOAT_EQ(bar.height.value, 13 * z);
    EXPECT_FLOAT_EQ(bar.width.value, pr::loading_row_fraction(0));
  }
}

// The rows that stand in for the pull request's file tree while it loads: each row's indent and name
// bar follow its index, the indent going round every eight rows.
TEST(LoadingRows, TreeSkeletonRowsTakeTheirIndentAndBarWidthFromTheIndex) {
  for (std::uint64_t i = 0; i < pr::kTreeSkeletonRows; ++i) {
    EXPECT_GE(pr::tree_skeleton_bar_width(i), 64.0f) << i;
    EXPECT_LE(pr::tree_skeleton_bar_width(i), 168.0f) << i;
    EXPECT_EQ(pr::tree_skeleton_depth(i), pr::tree_skeleton_depth(i + 8)) << i;
  }
  blocks_test::expect_skeleton_rows(
      [](ui::App& app, std::size_t index) { return pr::render_tree_skeleton_row(app, index); },
      {{0, 12, 64},
       {1, 24, 64 + 52 * 104 / 96.0f},
       {3, 36, 129},
       {4, 36, 64 + 15 * 104 / 96.0f},
       {7, 12, 64 + 75 * 104 / 96.0f},
       {8, 12, 64 + 31 * 104 / 96.0f},
       {13, 24, 64 + 1 * 104 / 96.0f},
       {23, 12, 64 + 40 * 104 / 96.0f}},
      true);
}

}  // namespace

}  // namespace loading_rows_test
