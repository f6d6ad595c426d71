// The badge beside who wrote an issue's comment or activity: the name beside it reads "You",
// "vasdel" or "An agent", so only the owner wears a letter and every agent wears the bot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "probe.hpp"
#include "views/blocks/author_badge.hpp"

namespace author_badge_test {

struct BadgeCase {
  std::string author;
  std::string letter;  // the letter the badge shows; empty for a drawn mark
  float mark = 0;      // the drawn mark's width: 12 for the program's mark, 11 for the bot
};

TEST(AuthorBadge, OnlyTheOwnerWearsALetterAndEveryOtherTextIsAnAgent) {
  const std::vector<BadgeCase> cases = {
      {"owner", "Y", 0},    {"system", "", 12},       {"agent:claude", "", 11}, {"dana", "", 11},
      {"", "", 11},         {"System", "", 11},       {"owner ", "", 11},       {"élodie", "", 11},
  };
  for (const auto& c : cases) {
    blocks_test::Fixture f;
    auto [w, v] = f.open([&](ui::App& app) { return views::ui::render_author_badge(app, c.author); });
    w.draw();
    std::vector<ui::harness::FoundElement> marks;
    for (const auto& e : w.all())
      if (dynamic_cast<const ui::Svg*>(e.element)) marks.push_back(e);
    if (!c.letter.empty()) {
      EXPECT_TRUE(w.find_text(c.letter).has_value()) << c.author;
      EXPECT_TRUE(marks.empty()) << c.author;
      continue;
    }
    for (const char* letter : {"A", "C", "D", "É", "O", "S", "Y"})
      EXPECT_FALSE(w.find_text(letter).has_value()) << c.author << " shows " << letter;
    ASSERT_EQ(marks.size(), 1u) << c.author;
    EXPECT_FLOAT_EQ(marks[0].bounds.size.width, c.mark) << c.author;
  }
}

}  // namespace author_badge_test
