/*
 * Checks two lookups over agent cards with literal tables: how deep each listed card sits under
 * its parents, and which card stands for the agent that created something. The depth test feeds
 * its result on into a sort, so it also fixes the pair layout of depth first, card index second.
 * The creator test runs every case against one shared card list whose order decides the matches.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "views/canvas/detail/canvas_provenance.hpp"
#include "views/canvas/detail/card_tree.hpp"

namespace {

TEST(CanvasCards, TabDepthsAndTheirOrder) {
  const std::unordered_map<std::string, std::optional<std::string>> parents = {
      {"root", std::nullopt}, {"child", "root"}, {"grandchild", "child"}, {"other", std::nullopt}, {"twin", "root"}};
  std::vector<std::pair<std::size_t, std::size_t>> out = {{9, 9}};  // appended after what is there
  // The fourth argument is the index given to the first listed id: "grandchild" climbs child then
  // root, giving {2, 10}, and "twin", fifth in the list, gets {1, 14}. The result 6 equals the
  // size of `out` afterwards, the old {9, 9} included.
  EXPECT_EQ(state::canvas::card_depths({"grandchild", "root", "child", "other", "twin"}, parents, 10, out), 6u);
  EXPECT_EQ(out, (std::vector<std::pair<std::size_t, std::size_t>>{{9, 9}, {2, 10}, {0, 11}, {1, 12}, {0, 13}, {1, 14}}));
  // Deepest first, equal depths by card index.
  std::vector<std::pair<std::size_t, std::size_t>> sorted(out.begin() + 1, out.end());
  // The comparison looks at depth alone, so the sort must be stable to keep 12 before 14.
  std::stable_sort(sorted.begin(), sorted.end(), [](auto a, auto b) { return a.first > b.first; });
  EXPECT_EQ(sorted, (std::vector<std::pair<std::size_t, std::size_t>>{{2, 10}, {1, 12}, {1, 14}, {0, 11}, {0, 13}}));
}

// The card of the agent that created something: by conversation when the creator names one,
// else by pane among the cards without a conversation; the first listed match wins.
TEST(CanvasCards, CreatorCardByConversationThenByPane) {
  namespace sc = state::canvas;
  // The tab id is derived from the card id, so the tab-only case below names a tab that does exist
  // and still finds nothing.
  const auto card = [](std::string id, std::uint8_t kind, std::optional<std::string> conversation,
                       std::optional<std::string> pane) {
    sc::CanvasCard c;
    c.id = std::move(id);
    c.kind = kind;
    c.tab_id = "t-" + c.id;
    c.conversation_id = std::move(conversation);
    c.pane_id = std::move(pane);
    return c;
  };
  // Order matters: the chat in p3 precedes the shell there, so taking the first card of that pane
  // would fail.
  const std::vector<sc::CanvasCard> cards = {
      card("space:g", sc::kGroupCard, "G", "p9"),
      card("tab:first-c", sc::kAgentCard, "C", "p1"),
      card("tab:second-c", sc::kAgentCard, "C", "p2"),
      card("pane:chat-in-p3", sc::kPaneCard, "E", "p3"),
      card("pane:shell-in-p3", sc::kPaneCard, std::nullopt, "p3"),
  };
  // These pointers refer into `cards`, which must stay unchanged while they are used.
  std::vector<const sc::CanvasCard*> listed;
  for (const auto& c : cards) listed.push_back(&c);
  using C = records::Creator;
  const struct {
    const char* name;
    C creator;
    std::optional<std::string> expected;
  } cases[] = {
      {"the first card showing the conversation", C{"C", std::nullopt, std::nullopt, std::nullopt}, "tab:first-c"},
      {"the conversation before the pane", C{"C", std::nullopt, "p3", std::nullopt}, "tab:first-c"},
      {"a pane: its terminal agent, not a chat there", C{std::nullopt, std::nullopt, "p3", std::nullopt},
       "pane:shell-in-p3"},
      {"an absent conversation, whatever the pane", C{"Z", std::nullopt, "p3", std::nullopt}, std::nullopt},
      {"a tab alone is not looked up", C{std::nullopt, "t-tab:first-c", std::nullopt, std::nullopt}, std::nullopt},
      {"never a group card", C{"G", std::nullopt, std::nullopt, std::nullopt}, std::nullopt},
      {"never a group card by pane", C{std::nullopt, std::nullopt, "p9", std::nullopt}, std::nullopt},
      {"nothing named", C{}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto* found = state::canvas_provenance::find_creator_card(c.creator, listed);
    EXPECT_EQ(found ? std::optional(found->id) : std::nullopt, c.expected) << c.name;
  }
  // Without the first card showing C, the next one that does.
  const std::vector<const sc::CanvasCard*> later(listed.begin() + 2, listed.end());
  const auto* second = state::canvas_provenance::find_creator_card(C{"C", std::nullopt, std::nullopt, std::nullopt}, later);
  // Stops the test before a null result is dereferenced.
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->id, "tab:second-c");
}

}  // namespace
