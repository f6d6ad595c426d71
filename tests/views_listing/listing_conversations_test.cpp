// The listing's conversations: the current ones merged with the archived ones of the chosen spaces.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/conversation_lists.hpp"
#include "views/pages/listing/listing_conversations.hpp"

namespace listing_conversations_test {

namespace {

using records::ConversationSummary;

ConversationSummary conversation(std::string id, std::int64_t at, std::string space) {
  return test_support::conversation_at(std::move(id), "", at, std::move(space));
}
std::vector<std::string> ids(const std::vector<ConversationSummary>& list) {
  return test_support::conversation_ids(list);
}

TEST(ListingConversations, MergesArchivedThatAreNotCurrent) {
  const std::vector<ConversationSummary> current = {conversation("a", 5, "s1"), conversation("b", 7, "s2"),
                                                    conversation("x", 1, "other")};
  const std::vector<ConversationSummary> archived = {conversation("c", 5, "s1"), conversation("x", 9, "s1"),
                                                     conversation("d", 9, "other")};
  EXPECT_EQ(ids(views::pages::listing::collect_conversations_with_archived(current, archived, {"s1", "s2"})),
            (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_TRUE(views::pages::listing::collect_conversations_with_archived(current, archived, {}).empty());
}

}  // namespace

}  // namespace listing_conversations_test
