/*
 * Tests how cards on the canvas are related: how deep each one lies under its parents, and which
 * card counts as the creator of another. The first test walks a map from id to optional parent id
 * and appends pairs of depth and card index to a list that already has an entry. The second runs
 * one table of cards through parent_links, parent_titles and parent_of, which all take the cards
 * and a list of candidate indices. Results are indices into the card table, so the order of its
 * rows matters to the expected values.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "views/canvas/detail/card_tree.hpp"

namespace {

TEST(CanvasCards, TabDepthsAndTheirOrder) {
  const std::unordered_map<std::string, std::optional<std::string>> parents = {
      {"root", std::nullopt}, {"child", "root"}, {"grandchild", "child"}, {"other", std::nullopt}, {"twin", "root"}};
  std::vector<std::pair<std::size_t, std::size_t>> out = {{9, 9}};  // appended after what is there
  // "grandchild" comes before its ancestors and still gets depth 2, counted through "child" and
  // "root". The 10 is the index of the first id, so the five pairs carry 10 to 14. The 6 matches
  // the length of out: one old entry plus five new ones.
  EXPECT_EQ(state::canvas::card_depths({"grandchild", "root", "child", "other", "twin"}, parents, 10, out), 6u);
  EXPECT_EQ(out, (std::vector<std::pair<std::size_t, std::size_t>>{{9, 9}, {2, 10}, {0, 11}, {1, 12}, {0, 13}, {1, 14}}));
  // Deepest first, equal depths by card index.
  std::vector<std::pair<std::size_t, std::size_t>> sorted(out.begin() + 1, out.end());
  // The comparison looks at the depth alone, so only a stable sort keeps index 12 ahead of 14 at
  // depth 1.
  std::stable_sort(sorted.begin(), sorted.end(), [](auto a, auto b) { return a.first > b.first; });
  EXPECT_EQ(sorted, (std::vector<std::pair<std::size_t, std::size_t>>{{2, 10}, {1, 12}, {1, 14}, {0, 11}, {0, 13}}));
}

TEST(CanvasCards, ParentsByConversationThenByTab) {
  using state::canvas_provenance::AgentCard;
  const auto by_conversation = [](std::string c) { return records::Creator{std::move(c), std::nullopt, {}, {}}; };
  const auto by_tab = [](std::optional<std::string> c, std::string t) {
    return records::Creator{std::move(c), std::move(t), {}, {}};
  };
  const std::vector<AgentCard> cards = {
      {"C", "t1", true, "first C", std::nullopt},                       // 0
      {"C", "t2", true, "second C", std::nullopt},                      // 1
      {std::nullopt, "t1", true, "shell in t1", std::nullopt},          // 2
      {"D", "t3", true, "child of C", by_conversation("C")},            // 3
      {"E", "t1", true, "child of the t1 shell", by_tab(std::nullopt, "t1")},  // 4
      {"F", "t5", true, "self", by_conversation("F")},                  // 5
      {"G", "t6", true, "missing conversation", by_tab("Z", "t1")},     // 6
      {"H", "t7", true, "no creator", std::nullopt},                    // 7
      {"I", "t8", false, "not a candidate", std::nullopt},              // 8
      {"J", "t9", true, "child of a non-candidate", by_conversation("I")},  // 9
  };
  std::vector<std::size_t> candidates(cards.size());
  for (std::size_t i = 0; i < cards.size(); ++i) candidates[i] = i;
  std::vector<std::pair<bool, std::size_t>> links;
  EXPECT_EQ(state::canvas_provenance::parent_links(cards, candidates, links), cards.size());
  // Conversation "C" is held by cards 0 and 1, and the first wins for card 3. Card 4 names only
  // tab "t1", which cards 0 and 2 share; the one without a conversation is taken. Card 6 names an
  // unknown conversation and does not fall back to its tab. A card is not its own parent (5), nor
  // is one whose flag is false (card 9 names 8).
  const std::vector<std::optional<std::size_t>> expected = {std::nullopt, std::nullopt, std::nullopt, 0, 2,
                                                            std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                            std::nullopt};
  for (std::size_t i = 0; i < cards.size(); ++i) {
    EXPECT_EQ(links[i].first, expected[i].has_value()) << cards[i].title;
    // The index is compared only when a parent is expected; without one, just the flag counts.
    if (expected[i]) {
      EXPECT_EQ(links[i].second, *expected[i]) << cards[i].title;
    }
  }
  std::vector<std::optional<std::pair<std::string, std::size_t>>> titles;
  state::canvas_provenance::parent_titles(cards, candidates, titles);
  EXPECT_EQ(titles[3], (std::pair<std::string, std::size_t>{"first C", 0}));
  EXPECT_EQ(titles[7], std::nullopt);
  // With the first C card left out of the candidates, the second one is the parent.
  std::vector<std::size_t> without_first(candidates.begin() + 1, candidates.end());
  // The answer is an index into cards, not a position in the candidate list, where this card
  // stands at 0.
  EXPECT_EQ(state::canvas_provenance::parent_of(cards, without_first, 3), 1u);
}

}  // namespace
