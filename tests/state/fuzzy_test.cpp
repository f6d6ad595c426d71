// The fuzzy score that ranks the palette, the sidebar filters and the branch picker.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "state/fuzzy.hpp"

namespace {

using state::fuzzy::score_match;

TEST(FuzzyScore, RunsWordStartsGapsAndLength) {
  struct Case {
    const char* query;
    const char* candidate;
    std::optional<float> score;
  };
  const Case cases[] = {
      {"ab", "abc", 8.97f},          // 5 for a at the start, 4 for the run of b, less 0.03
      {"ba", "abc", std::nullopt},   // in order only
      {"ac", "a-c", 9.77f},          // c follows "-": a word start despite its gap of 1
      {"gs", "git status", 9.3f},
      {"abc", "xaxbxc", 5.34f},
      {"AB", "xaBc", 5.76f},         // case on either side does not matter
      {"ax", "a-------x", 8.91f},    // a gap of 7 costs what a gap of 5 does
      {"ax", "a-----x", 8.93f},
      {"", "anything", 0.f},
      {"", "", 0.f},
      {"a", "", std::nullopt},
      // A blank of the query must be found like any other character.
      {"a b", "ab", std::nullopt},
      {"a b", "a b", 17.97f},
      {" ", "ab", std::nullopt},
      {"g s", "git status", 13.5f},
      {"\u00c9T\u00c9", "\u00e9t\u00e9", 14.97f},  // Unicode lower case, by scalar value
  };
  for (const auto& c : cases) {
    const auto got = score_match(c.query, c.candidate);
    ASSERT_EQ(got.has_value(), c.score.has_value()) << '"' << c.query << "\" / \"" << c.candidate << '"';
    if (got) {
      EXPECT_NEAR(*got, *c.score, 1e-4f) << '"' << c.query << "\" / \"" << c.candidate << '"';
    }
  }
}

TEST(FuzzyMatch, FindsCharactersInOrder) {
  EXPECT_EQ(state::fuzzy::score_match("", "anything"), 0.0f);
  EXPECT_TRUE(state::fuzzy::score_match("fl", "Fix login"));
  EXPECT_TRUE(state::fuzzy::score_match("F L", "fix login"));
  EXPECT_FALSE(state::fuzzy::score_match("lf", "fix"));
  // A word start and a run beat scattered characters.
  EXPECT_GT(*state::fuzzy::score_match("log", "Fix login"), *state::fuzzy::score_match("log", "a long ago"));
}

}  // namespace
