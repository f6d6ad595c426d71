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
      // The query's white space (any of the Unicode White_Space characters) is left out: a query
      // of blanks alone is the empty query.
      {"a b", "ab", 8.98f},
      {"a b", "a b", 9.77f},
      {" ", "ab", 0.f},
      {"\u3000\t", "", 0.f},
      {"g s", "git status", 9.3f},
      {"g\u00a0s", "git status", 9.3f},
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

// The context panel's file filter: best score first, equal scores in byte order of the texts (a
// prefix first), cut at the limit.
TEST(FuzzyRankTexts, ScoreThenBytesThenTheLimit) {
  using state::fuzzy::rank_texts;
  using Texts = std::vector<std::string>;
  const Texts texts = {"src/main.txt", "a/c.txt", "src", "a/b.txt", "zzz"};
  // "" scores every text 0: the ties go by bytes.
  EXPECT_EQ(rank_texts(texts, "", 10), (Texts{"a/b.txt", "a/c.txt", "src", "src/main.txt", "zzz"}));
  EXPECT_EQ(rank_texts(texts, "", 2), (Texts{"a/b.txt", "a/c.txt"}));
  EXPECT_TRUE(rank_texts(texts, "qqq", 10).empty());
  // "a/b\u00e9" and "a/zz" have as many characters, not as many bytes.
  EXPECT_EQ(rank_texts(Texts{"a/zz", "a/b\u00e9"}, "a", 200), (Texts{"a/b\u00e9", "a/zz"}));
  Texts many;
  for (int i = 0; i < 250; ++i) many.push_back("src/file" + std::to_string(i) + ".cpp");
  many.push_back("docs/readme.md");
  EXPECT_EQ(rank_texts(many, "file", 200).size(), 200u);
  EXPECT_EQ(rank_texts(many, "readme", 200), Texts{"docs/readme.md"});
  // A better match comes first whatever its place in the list.
  const auto best = rank_texts(Texts{"docs/a_main.md", "main.cpp"}, "main", 200);
  ASSERT_EQ(best.size(), 2u);
  EXPECT_EQ(best.front(), "main.cpp");
}

TEST(FuzzyRankTexts, BestMatchesCarryTheirScoresBestFirst) {
  using Texts = std::vector<std::string>;
  const Texts files = {"src/main.cpp", "src/app/main_window.cpp", "README.md", "docs/manual.md"};
  const auto best = state::fuzzy::best_matches(files, "main", 2);
  ASSERT_EQ(best.size(), 2u);
  EXPECT_EQ(best[0].text, "src/main.cpp");
  EXPECT_EQ(best[0].score, state::fuzzy::score_match("main", "src/main.cpp"));
  EXPECT_GT(best[0].score, best[1].score);
  EXPECT_TRUE(state::fuzzy::best_matches(files, "zzz", 10).empty());
  const auto all = state::fuzzy::best_matches(files, "", 10);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all.front().text, "README.md");  // equal scores by text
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
