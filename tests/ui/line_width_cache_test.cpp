#include "ui/line_width_cache.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using ui::Font;
using ui::FontStyle;
using ui::FontWeight;
using ui::LineWidthCache;

Font font(std::string family, int weight = FontWeight::kNormal, FontStyle style = FontStyle::Normal) {
  Font f;
  f.family = std::move(family);
  f.weight = FontWeight{weight};
  f.style = style;
  return f;
}

// Keys that differ in one part only are different entries: each finds its own width, and
// nothing else finds it.
TEST(LineWidthCache, EveryPartOfTheKeyCounts) {
  const struct {
    std::string text;
    Font font;
    float size;
  } keys[] = {
      {"Conversation 1", font("Inter"), 13},
      {"Conversation 1", font("Inter"), 14},                                   // size
      {"Conversation 1", font("Inter", FontWeight::kSemibold), 13},            // weight
      {"Conversation 1", font("Inter", FontWeight::kNormal, FontStyle::Italic), 13},  // style
      {"Conversation 1", font("JetBrains Mono"), 13},                          // family
      {"Conversation 10", font("Inter"), 13},                                  // text, a prefix of which is the first
      {"Conversation", font("Inter"), 13},                                     // a prefix of the first
      {"", font("Inter"), 13},                                                 // empty
  };
  LineWidthCache cache;
  for (std::size_t i = 0; i < std::size(keys); ++i) {
    EXPECT_FALSE(cache.find(keys[i].text, keys[i].font, keys[i].size)) << i;
    cache.insert(keys[i].text, keys[i].font, keys[i].size, 10.0f + static_cast<float>(i));
  }
  for (std::size_t i = 0; i < std::size(keys); ++i) {
    const auto width = cache.find(keys[i].text, keys[i].font, keys[i].size);
    ASSERT_TRUE(width) << i;
    EXPECT_EQ(*width, 10.0f + static_cast<float>(i)) << i;
  }
  EXPECT_EQ(cache.size(), std::size(keys));
  // Asking again for a key it has replaces the width rather than adding an entry.
  cache.insert(keys[0].text, keys[0].font, keys[0].size, 99);
  EXPECT_EQ(cache.find(keys[0].text, keys[0].font, keys[0].size), 99.0f);
  EXPECT_EQ(cache.size(), std::size(keys));
  // -0 and 0 are the same size.
  cache.insert("zero", font("Inter"), 0.0f, 5);
  EXPECT_EQ(cache.find("zero", font("Inter"), -0.0f), 5.0f);
}

// Many entries (the table grows several times) are all found again, and the cache starts afresh
// once it holds its most.
TEST(LineWidthCache, GrowsAndStartsAfreshWhenFull) {
  LineWidthCache cache;
  const Font inter = font("Inter");
  for (std::size_t i = 0; i < 5000; ++i)
    cache.insert("Conversation " + std::to_string(i) + " — refactor the sidebar rows", inter, 13,
                 static_cast<float>(i));
  for (std::size_t i = 0; i < 5000; ++i) {
    const auto width = cache.find("Conversation " + std::to_string(i) + " — refactor the sidebar rows", inter, 13);
    ASSERT_TRUE(width) << i;
    EXPECT_EQ(*width, static_cast<float>(i));
  }
  for (std::size_t i = 5000; i < LineWidthCache::kMaxEntries; ++i) cache.insert(std::to_string(i), inter, 13, 1);
  EXPECT_EQ(cache.size(), LineWidthCache::kMaxEntries);
  cache.insert("one more", inter, 13, 7);
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache.find("one more", inter, 13), 7.0f);
  EXPECT_FALSE(cache.find("Conversation 0 — refactor the sidebar rows", inter, 13));
}

}  // namespace
