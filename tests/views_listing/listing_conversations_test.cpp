// The listing's conversations: the current ones merged with the archived ones of the chosen spaces.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "records/record_walks.hpp"
#include "support/conversation_lists.hpp"
#include "views/model/conversation_history/conversation_history.hpp"
#include "views/pages/listing/listing_conversations.hpp"
#include "views/pages/listing/listing_page.hpp"

namespace listing_conversations_test {

namespace {

using records::ConversationSummary;

// The second argument stays empty: the checks here tell conversations apart by id, time and space
// alone.
ConversationSummary conversation(std::string id, std::int64_t at, std::string space) {
  return test_support::conversation_at(std::move(id), "", at, std::move(space));
}
std::vector<std::string> ids(const std::vector<ConversationSummary>& list) {
  return test_support::conversation_ids(list);
}
// Reads the ids through the pointers, so the lists they point into must still be alive when this
// runs.
std::vector<std::string> ids(const std::vector<const ConversationSummary*>& list) {
  std::vector<std::string> out;
  for (const auto* c : list) out.push_back(c->id);
  return out;
}

TEST(ListingConversations, MergesArchivedThatAreNotCurrent) {
  // Within the listed spaces, b (7) comes before a (5), and c (5) follows a because a current one
  // precedes an archived one at the same time. The archived x (9, in s1) would come first, but its
  // id is current, even though that current x lies in a space not listed.
  const std::vector<ConversationSummary> current = {conversation("a", 5, "s1"), conversation("b", 7, "s2"),
                                                    conversation("x", 1, "other")};
  const std::vector<ConversationSummary> archived = {conversation("c", 5, "s1"), conversation("x", 9, "s1"),
                                                     conversation("d", 9, "other")};
  EXPECT_EQ(ids(views::pages::listing::collect_conversations_with_archived(current, archived, {"s1", "s2"})),
            (std::vector<std::string>{"b", "a", "c"}));
  // An empty set of spaces puts nothing in scope; it does not mean every space.
  EXPECT_TRUE(views::pages::listing::collect_conversations_with_archived(current, archived, {}).empty());
}

// The rows point into the lists rather than copy them: the same conversations, in the same order,
// as copying the merged lists and sorting the copies, ties and duplicates included.
TEST(ListingConversations, PointsToWhatACopyingMergeWouldList) {
  struct Case {
    const char* name;
    std::vector<ConversationSummary> current, archived;
    std::unordered_set<std::string> spaces;
  };
  // No case states its expected rows: the copying merge below gives them, so a new case needs only
  // lists and spaces.
  const std::vector<Case> cases = {
      {"none", {}, {}, {"s1"}},
      {"current only, ties keep their order", {conversation("a", 3, "s1"), conversation("b", 3, "s1"), conversation("c", 4, "s2")}, {}, {"s1", "s2"}},
      {"archived only", {}, {conversation("a", 1, "s1"), conversation("b", 2, "s1")}, {"s1"}},
      {"an archived copy of a current one out of scope stays out",
       {conversation("x", 1, "other")}, {conversation("x", 9, "s1"), conversation("y", 1, "s1")}, {"s1"}},
      {"current before archived at equal times",
       {conversation("a", 5, "s1"), conversation("b", 5, "s2")}, {conversation("c", 5, "s1"), conversation("d", 6, "s2")}, {"s1", "s2"}},
      {"the same id twice in the archive", {}, {conversation("a", 2, "s1"), conversation("a", 3, "s1")}, {"s1"}},
      {"no space listed", {conversation("a", 1, "s1")}, {conversation("b", 1, "s1")}, {}},
  };
  for (const auto& c : cases) {
    auto copied = records::ConversationSummary::merge_in_scope(c.current, c.archived, c.spaces);
    records::ConversationSummary::sort_by_last_activity(copied);
    const auto pointed = views::pages::listing::collect_conversations_with_archived(c.current, c.archived, c.spaces);
    EXPECT_EQ(ids(pointed), ids(copied)) << c.name;
    // Ids alone cannot tell two entries of one id apart: the archive's a at 2 and a at 3 would
    // pass the check above in either order, so the times are compared too. The loop stops at the
    // shorter list because a failed EXPECT_EQ does not end the test.
    for (std::size_t i = 0; i < pointed.size() && i < copied.size(); ++i)
      EXPECT_EQ(pointed[i]->last_activity_at, copied[i].last_activity_at) << c.name << " at " << i;
  }
}

}  // namespace

}  // namespace listing_conversations_test
