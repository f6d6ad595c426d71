// Formatted spans made into the text layout's runs on a base font.
#include <gtest/gtest.h>

#include "views/rich_text/format_runs.hpp"

namespace {

// Two spans go in with opposite flags, so each run shows both what a set flag adds and what an
// unset one leaves out.
TEST(TextRuns, FormatSpansBecomeRunsOnTheBaseFont) {
  const ui::Font base{"Inter", ui::FontWeight{400}, ui::FontStyle::Normal};
  const ui::Hsla red{0, 1, 0.5f, 1};
  std::vector<ui::TextRun> runs;
  // The fourth flag is the strikethrough and the last number the run's length; 1.5 comes back as
  // the underline's thickness.
  views::rich_text::make_format_runs({{red, true, true, true, false, 3}, {red, false, false, false, true, 4}}, base, 1.5f, runs);
  // Fatal, since the checks below index both runs.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].font.weight.value, 700);
  EXPECT_EQ(runs[0].font.style, ui::FontStyle::Italic);
  EXPECT_EQ(runs[0].len, 3u);
  // Fatal too: the next lines dereference the underline.
  ASSERT_TRUE(runs[0].underline);
  EXPECT_EQ(runs[0].underline->thickness, 1.5f);
  EXPECT_EQ(runs[0].underline->color, red);
  EXPECT_FALSE(runs[0].underline->wavy);
  EXPECT_FALSE(runs[0].strikethrough);
  EXPECT_EQ(runs[1].font, base) << "a plain span keeps the base weight and style";
  EXPECT_TRUE(runs[1].strikethrough);
  EXPECT_FALSE(runs[1].underline);
  EXPECT_FALSE(runs[1].background);
}

}  // namespace
