// The slash menu's matches: the ranks of a label, and matches collected and ordered by rank, recent
// use and place.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "views/editor/slash_menu/slash_matches.hpp"

namespace slash_matches_test {

namespace {

namespace sm = state::slash_menu;

TEST(SlashMatches, RanksOfALabel) {
  struct Case {
    std::string query;
    std::string label;
    std::vector<std::string> keywords;
    std::optional<std::uint8_t> rank;
  };
  const Case cases[] = {
      {"  ", "Heading 1", {}, 0},       {"HEA", "Heading 1", {}, 0},   {"1", "Heading 1", {}, 1},
      {"ead", "Heading 1", {}, 3},      {"hd", "Heading 1", {}, 4},    {"xyz", "Heading 1", {}, std::nullopt},
      {"list", "to-do list", {}, 1},    {"do", "to-do", {}, 1},        {"chart", "Flow", {"flowchart", "chart"}, 2},
      {"cafe", "Café", {}, 0},          {" café ", "CAFE au lait", {}, 0},
      // A word is a piece between separators: a query that runs on past one is only contained.
      {"b-c", "a-b-c", {}, 3},          {"b", "a-b-c", {}, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(sm::rank_match(c.query, c.label, c.keywords), c.rank) << c.query << " / " << c.label;
}

TEST(SlashMatches, CollectedAndOrderedByRankRecentUseAndPlace) {
  const std::vector<std::string> texts = {"Alpha", "Beta", "Gamma", "Alphabet"};
  constexpr auto kNone = std::numeric_limits<std::uint64_t>::max();
  // Indices count every candidate looked at, matched or not.
  EXPECT_EQ(sm::collect_text_matches(texts, 0, "bet", {}), (std::vector<sm::SlashMatch>{{kNone, 0, 1}, {kNone, 3, 3}}));
  EXPECT_EQ(sm::collect_text_matches(texts, 10, "gam", {}), (std::vector<sm::SlashMatch>{{kNone, 0, 12}}));
  EXPECT_TRUE(sm::collect_text_matches({}, 0, "a", {}).empty());

  // An empty query: recent choices first, most recent first, then the rest in list order.
  EXPECT_EQ(sm::sort_matches(sm::collect_text_matches(texts, 0, "", {"Gamma", "Beta"})),
            (std::vector<std::uint64_t>{2, 1, 0, 3}));
  // Same rank: the remembered one first; else list order.
  EXPECT_EQ(sm::sort_matches(sm::collect_text_matches(texts, 0, "alp", {"Alphabet"})),
            (std::vector<std::uint64_t>{3, 0}));

  // Rank first, then the recent place, then the index, all compared unsigned.
  EXPECT_EQ(sm::sort_matches({{kNone, 1, 0}, {kNone, 0, 1}, {2, 0, 2}, {0, 0, 3}, {0, 4, 4}}),
            (std::vector<std::uint64_t>{3, 2, 1, 0, 4}));

  // Records walk their labels from `start` until the shorter list ends.
  EXPECT_EQ(sm::collect_record_matches({"k0", "k1", "k2"}, {"zero", "one"}, 1, 0, "", {"k1"}),
            (std::vector<sm::SlashMatch>{{0, 0, 0}}));
  const std::vector<sm::LabeledRow> languages = {{"", "Plain text"}, {"json", "JSON"}, {"md", "Markdown"}};
  EXPECT_EQ(sm::sort_matches(sm::collect_language_matches(languages, 0, "text", {})), (std::vector<std::uint64_t>{0}));
}

}  // namespace

}  // namespace slash_matches_test
