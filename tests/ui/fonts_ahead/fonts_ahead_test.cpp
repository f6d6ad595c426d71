// The built-in fonts added on another thread as a window's start does it, in a process of its
// own: the font database is the process's, and every other test binary adds the fonts at once.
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

// What is read right after the fonts were sent ahead waits for them: the first text is measured
// and laid out in the program's own families, exactly as once they are in, and asking for them
// again adds nothing.
TEST(FontsAhead, WhatReadsFontsFirstWaitsForThemAndMeasuresInThem) {
  // Run with no system fonts (ctest points fontconfig at a configuration without folders): a
  // text measured before the fonts are in falls back to none of the program's families.
  for (const QString& family : QFontDatabase::families())
    if (family == "Inter" || family == "JetBrains Mono") GTEST_SKIP() << "the system has " << family.toStdString();

  const Font inter{"Inter", FontWeight{600}, FontStyle::Normal};
  const Font mono{"JetBrains Mono", FontWeight{400}, FontStyle::Normal};
  const std::string text = "Welcome to the workspace";
  TextSystem ahead;
  ahead.add_builtin_fonts_ahead();
  // Each of these is the first read in some start; the first of them waits.
  const float first_width = ahead.line_width(text, inter, 15);
  const float laid_out = ahead.layout(one_line(text, mono, 13))->width;
  const FontMetrics metrics = ahead.metrics(inter, 15);
  const std::uint64_t version = ahead.fonts_version();

  // Beside a text system made once the fonts are in.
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
  // Asked for again once in, nothing is added and nothing shaped is dropped.
  ASSERT_TRUE(ahead.add_builtin_fonts());
  EXPECT_EQ(ahead.fonts_version(), version);
}

}  // namespace
}  // namespace fonts_ahead_test

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
