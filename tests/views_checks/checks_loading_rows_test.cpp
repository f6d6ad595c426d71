// The rows that stand in for the checks' runs tree while it loads: each row's indent and name bar
// follow its index.
#include <gtest/gtest.h>

#include "../views_blocks/skeleton_rows.hpp"  // NOLINT: the builders' probe window
#include "views/pages/pull_checks/checks_pane.hpp"

namespace checks_loading_rows_test {

namespace {

namespace checks = views::pages::pull_checks;

TEST(ChecksLoadingRows, TreeSkeletonRowsTakeTheirIndentAndBarWidthFromTheIndex) {
  blocks_test::expect_skeleton_rows(
      [](ui::App& app, std::size_t index) { return checks::render_skeleton_row(app, index); },
      {{0, 12, 132}, {1, 24, 96}, {2, 24, 120}, {3, 12, 140}, {4, 24, 88}, {5, 24, 110}}, false);
}

}  // namespace

}  // namespace checks_loading_rows_test
