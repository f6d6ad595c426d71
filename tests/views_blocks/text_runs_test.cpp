/*
 * Checks the conversion of packed RGB colours to hue, saturation, lightness and alpha, then that
 * building highlight runs appends to the caller's list.
 */
#include <gtest/gtest.h>

#include "views/blocks/file_view/highlight_runs.hpp"

namespace {

TEST(TextRuns, HighlightColoursBecomeHueSaturationAndLightness) {
  struct Case {
    std::uint32_t rgb;
    ui::Hsla hsla;
  };
  // For 0x336699 the channels are 0.2, 0.4 and 0.6: lightness is (0.6 + 0.2) / 2 = 0.4, saturation
  // 0.4 / 0.8 = 0.5 and hue (4 - 0.5) / 6 = 7/12.
  const Case cases[] = {
      {0xFF0000, {0, 1, 0.5f, 1}},
      {0x00FF00, {1.0f / 3, 1, 0.5f, 1}},
      {0x0000FF, {2.0f / 3, 1, 0.5f, 1}},
      {0xFF00FF, {5.0f / 6, 1, 0.5f, 1}},  // the red branch, taken modulo 6
      {0x000000, {0, 0, 0, 1}},
      {0xFFFFFF, {0, 0, 1, 1}},
      {0x808080, {0, 0, 128.0f / 255, 1}},
      {0x336699, {7.0f / 12, 0.5f, 0.4f, 1}},
  };
  for (const auto& c : cases) {
    const auto got = views::file_view::hsla_of_rgb(c.rgb);
    EXPECT_NEAR(got.h, c.hsla.h, 1e-5) << std::hex << c.rgb;
    EXPECT_NEAR(got.s, c.hsla.s, 1e-5) << std::hex << c.rgb;
    EXPECT_NEAR(got.l, c.hsla.l, 1e-5) << std::hex << c.rgb;
    EXPECT_EQ(got.a, 1.0f);
  }
  // One style is there beforehand, so the new runs land at indexes 1 and 2.
  std::vector<views::file_view::HighlightStyle> styles{{0, 1, {}}};
  views::file_view::make_highlight_runs({{2, 5, 0xFF0000}, {5, 9, 0x0000FF}}, styles);
  ASSERT_EQ(styles.size(), 3u) << "appended after what the list held";
  EXPECT_EQ(styles[1].start, 2u);
  EXPECT_EQ(styles[2].end, 9u);
  views::file_view::make_highlight_runs({}, styles);
  EXPECT_EQ(styles.size(), 3u);
}

}  // namespace
