// The badge beside who wrote an issue's comment or activity: a person the host names must not
// wear the agents' bot, and an agent must not wear a letter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "probe.hpp"
#include "views/blocks/author_badge.hpp"

namespace author_badge_test {

struct BadgeCase {
  std::string author;
  std::string letter;  // the letter the badge shows; empty for a drawn mark (bot or program)
};

TEST(AuthorBadge, APersonWearsTheirInitialAndAnAgentTheBot) {
  const std::vector<BadgeCase> cases = {
      {"owner", "Y"}, {"dana", "D"}, {"élodie", "É"}, {"agent:claude", ""}, {"", ""}, {"system", ""},
  };
  for (const auto& c : cases) {
    blocks_test::Fixture f;
    auto [w, v] = f.open([&](ui::App& app) { return views::blocks::render_author_badge(app, c.author); });
    w.draw();
    if (!c.letter.empty()) {
      EXPECT_TRUE(w.find_text(c.letter).has_value()) << c.author;
    } else {
      for (const char* letter : {"A", "C", "S", "Y", "D"}) EXPECT_FALSE(w.find_text(letter).has_value()) << c.author;
    }
  }
}

}  // namespace author_badge_test
