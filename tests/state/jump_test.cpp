// The settings row a navigation entry jumps to: its highlight's strength over time, who may claim
// it, the bounds cell handed out once for the scroll, and when the jump expires.
#include <gtest/gtest.h>

#include "ui/testing.hpp"
#include "views/model/settings/jump.hpp"

namespace jump_test {

namespace {

using namespace views::pages::settings;
using namespace std::chrono_literals;

TEST(SettingsJump, TheHighlightHoldsThenFadesFromTheFirstDraw) {
  ui::harness::TestApp t;
  ui::App& app = t.app();
  const core::Instant t0 = core::now();
  set_jump_target(app, "setting-theme", t0);
  EXPECT_FALSE(jump_highlight(app, "setting-font", true, t0));
  // The clock starts at the first query, not when the target was set.
  const core::Instant shown = t0 + 500ms;
  struct Case {
    std::chrono::milliseconds after;
    std::optional<float> strength;
  };
  for (const Case& c : {Case{0ms, 0.12f}, Case{1600ms, 0.12f}, Case{1950ms, 0.06f}, Case{2299ms, 0.12f * (1 - 699.0f / 700)},
                        Case{2300ms, std::nullopt}, Case{5000ms, std::nullopt}}) {
    const auto got = jump_highlight(app, "setting-theme", true, shown + c.after);
    ASSERT_EQ(got.has_value(), c.strength.has_value()) << c.after.count();
    if (got) {
      EXPECT_NEAR(got->strength, *c.strength, 1e-4) << c.after.count();
    }
  }
  // A clock that reads earlier than the first draw counts as no time passed.
  const auto early = jump_highlight(app, "setting-theme", true, shown - 100ms);
  ASSERT_TRUE(early);
  EXPECT_FLOAT_EQ(early->strength, 0.12f);
}

TEST(SettingsJump, AClaimingRowKeepsTheHighlightFromControlRows) {
  ui::harness::TestApp t;
  ui::App& app = t.app();
  const core::Instant t0 = core::now();
  set_jump_target(app, "row", t0);
  // A control row first: it gets it until a claiming row asks.
  EXPECT_TRUE(jump_highlight(app, "row", false, t0));
  const auto claimed = jump_highlight(app, "row", true, t0);
  ASSERT_TRUE(claimed);
  EXPECT_FALSE(jump_highlight(app, "row", false, t0));
  EXPECT_FALSE(jump_highlight(app, "row", false, t0 + 100ms));
  // Both get the same cell: the row paints its bounds where the page reads them.
  (*claimed->bounds)[1] = 240;
  EXPECT_EQ((*jump_highlight(app, "row", true, t0)->bounds)[1], 240);
  // Choosing the entry again starts over: fresh flags, a fresh clock and cell.
  set_jump_target(app, "row", t0 + 3s);
  const auto again = jump_highlight(app, "row", false, t0 + 3s);
  ASSERT_TRUE(again);
  EXPECT_EQ((*again->bounds)[1], 0);
  EXPECT_FLOAT_EQ(again->strength, 0.12f);
  set_jump_target(app, std::nullopt);
  EXPECT_FALSE(jump_highlight(app, "row", true, t0 + 3s));
  EXPECT_FALSE(jump_active(app));
}

TEST(SettingsJump, TheScrollCellIsHandedOutOnceAfterTheRowWasDrawn) {
  ui::harness::TestApp t;
  ui::App& app = t.app();
  const core::Instant t0 = core::now();
  set_jump_target(app, "row", t0);
  EXPECT_FALSE(take_jump_scroll_cell(app, t0 + 100ms));  // not drawn yet
  ASSERT_TRUE(jump_highlight(app, "row", true, t0 + 200ms));
  EXPECT_TRUE(take_jump_scroll_cell(app, t0 + 300ms));
  EXPECT_FALSE(take_jump_scroll_cell(app, t0 + 400ms));
  EXPECT_TRUE(jump_active(app));
  // 2.3 s after the first draw it is still there; a nanosecond later it is gone.
  EXPECT_FALSE(take_jump_scroll_cell(app, t0 + 200ms + 2300ms));
  EXPECT_TRUE(jump_active(app));
  EXPECT_FALSE(take_jump_scroll_cell(app, t0 + 200ms + 2300ms + 1ns));
  EXPECT_FALSE(jump_active(app));
}

TEST(SettingsJump, ARowNeverDrawnExpiresFourSecondsAfterTheJump) {
  ui::harness::TestApp t;
  ui::App& app = t.app();
  const core::Instant t0 = core::now();
  set_jump_target(app, "row", t0);
  EXPECT_FALSE(take_jump_scroll_cell(app, t0 + 4s));
  EXPECT_TRUE(jump_active(app));
  EXPECT_FALSE(take_jump_scroll_cell(app, t0 + 4s + 1ms));
  EXPECT_FALSE(jump_active(app));
}

TEST(SettingsJump, TheRowIsScrolledToTheMiddleWithinTheScrollRange) {
  struct Case {
    float viewport_top, viewport_height, offset, row_top, row_height, max_offset;
    std::optional<float> want;
  };
  for (const Case& c : {Case{100, 600, 0, 1300, 40, 2000, -920.0f},  // below: scrolled up to centre it
                        Case{100, 600, 0, 200, 40, 2000, 0.0f},       // near the top: clamped at 0
                        Case{100, 600, -500, 700, 40, 520, -520.0f},  // past the end: clamped
                        Case{100, 600, 0, 300, 0, 2000, std::nullopt}}) {
    EXPECT_EQ(centred_scroll_offset(c.viewport_top, c.viewport_height, c.offset, c.row_top, c.row_height, c.max_offset),
              c.want)
        << c.row_top;
  }
}

}  // namespace

}  // namespace jump_test
