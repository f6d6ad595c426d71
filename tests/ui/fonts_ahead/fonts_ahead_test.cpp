// The font database read on another thread as a window's start has it read, in a process of its
// own: the database is the process's, and every other test binary has read it long before.
#include <gtest/gtest.h>

#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>
#include <algorithm>
#include <string>
#include <vector>

#include "ui/text.hpp"

namespace fonts_ahead_test {
namespace {

using namespace ui;

TextLayoutRequest one_line(std::string text, Font font, float size) {
  TextLayoutRequest r;
  r.runs = {TextRun{text.size(), std::move(font), black(), {}, {}, {}}};
  r.text = std::move(text);
  r.font_size = size;
  r.line_height = size * 1.25f;
  return r;
}

// Texts measured at once, while the other thread may still be reading, measure in the program's
// own families as they do afterwards, and the families are there once each. Run with no system
// fonts (ctest points fontconfig at a configuration without folders), so that a text measured in
// anything but the program's fonts would not match.
TEST(FontDatabaseAhead, TextsMeasuredMeanwhileMeasureAsAfterwards) {
  const Font inter{"Inter", FontWeight{600}, FontStyle::Normal};
  const Font mono{"JetBrains Mono", FontWeight{400}, FontStyle::Normal};
  const std::string text = "Welcome to the workspace";
  TextSystem ahead;
  ASSERT_TRUE(ahead.add_builtin_fonts());
  ahead.read_font_database_ahead();
  const float first_width = ahead.line_width(text, inter, 15);
  const float laid_out = ahead.layout(one_line(text, mono, 13))->width;
  const FontMetrics metrics = ahead.metrics(inter, 15);

  TextSystem after;
  ASSERT_TRUE(after.add_builtin_fonts());
  EXPECT_EQ(first_width, after.line_width(text, inter, 15));
  EXPECT_EQ(laid_out, after.layout(one_line(text, mono, 13))->width);
  EXPECT_EQ(metrics.ascent, after.metrics(inter, 15).ascent);
  EXPECT_EQ(metrics.em_advance, after.metrics(inter, 15).em_advance);
  EXPECT_GT(first_width, 100.0f);

  const auto families = ahead.families();
  const auto count = [&](const std::string& f) { return std::count(families.begin(), families.end(), f); };
  EXPECT_EQ(count("Inter"), 1);
  EXPECT_EQ(count("JetBrains Mono"), 1);
}

}  // namespace
}  // namespace fonts_ahead_test

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
