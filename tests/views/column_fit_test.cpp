#include <gtest/gtest.h>

#include "views/root/app/column_fit.hpp"

namespace column_fit_test {

namespace {

using views::app::ColumnFit;
using views::app::fit_side_columns;

// A window of the width shares it between the page card (400 wide, 16 of margins) and the side
// columns (264 at least); the context column gives way first unless it was asked for last.
TEST(ColumnFit, TheSideColumnsGiveWayToThePageCard) {
  constexpr float kCard = 416, kLeast = 264;
  struct Case {
    const char* name;
    float window;
    std::optional<float> sidebar, context;
    bool context_first;
    ColumnFit fit;
  };
  const Case cases[] = {
      {"wide: both as asked", 1600, 300, 400, false, {300, 400}},
      {"the least window: the context gives way", 760, 264, 264, false, {264, std::nullopt}},
      {"the least window, context asked last: the sidebar gives way", 760, 264, 264, true, {std::nullopt, 264}},
      {"a wide sidebar narrows to what is left", 760, 560, std::nullopt, false, {344, std::nullopt}},
      {"both fit once the sidebar narrows", 1000, 400, 264, false, {320, 264}},
      {"then the context narrows", 1000, 264, 400, false, {264, 320}},
      {"a window too narrow for any column", 600, 264, 264, false, {}},
      {"a column not asked for stays away", 1600, std::nullopt, 264, false, {std::nullopt, 264}},
      {"exactly enough room", 944, 264, 264, false, {264, 264}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fit_side_columns(c.window, kCard, kLeast, c.sidebar, c.context, c.context_first), c.fit);
  }
}

// What a tab needs across: its panes side by side at most, a split downwards counting the wider
// of its two parts.
TEST(ColumnFit, PanesAcrossCountsThePanesSideBySide) {
  using records::PaneLayout;
  const auto pane = [](const char* id) { return PaneLayout(PaneLayout::Pane{id}); };
  const auto split = [](records::SplitDirection direction, PaneLayout first, PaneLayout second) {
    PaneLayout::Split s;
    s.direction = direction;
    s.first = std::move(first);
    s.second = std::move(second);
    return PaneLayout(std::move(s));
  };
  using D = records::SplitDirection;
  struct Case {
    const char* name;
    PaneLayout layout;
    std::size_t across;
  };
  const Case cases[] = {
      {"one pane", pane("a"), 1},
      {"two side by side", split(D::Right, pane("a"), pane("b")), 2},
      {"two one above the other", split(D::Down, pane("a"), pane("b")), 1},
      {"a column of two beside two side by side",
       split(D::Right, split(D::Right, pane("a"), pane("b")), split(D::Down, pane("c"), pane("d"))), 3},
      {"the wider half of a split downwards", split(D::Down, pane("a"), split(D::Right, pane("b"), pane("c"))), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(views::app::panes_across(c.layout), c.across);
  }
}

}  // namespace

}  // namespace column_fit_test
