// The reductions views make of a list before drawing it: the survivors keep their order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "views/common/list_filters.hpp"

namespace {

// The filter goes by kind; name only lets the test tell the survivors apart.
struct Item {
  std::string name;
  char kind;
};

std::string names(const std::vector<Item>& items) {
  std::string out;
  for (const auto& i : items) out += i.name;
  return out;
}

// The list decides the order, not the fitting kinds: z and x keep "acd", with d last although z is
// named first. No fitting kinds means nothing is kept, not everything.
TEST(ListFilters, FittingKindsKeepTheirOrder) {
  const std::vector<Item> items = {{"a", 'x'}, {"b", 'y'}, {"c", 'x'}, {"d", 'z'}};
  struct Case {
    std::vector<char> fitting;
    std::string kept;
  };
  const std::vector<Case> cases = {
      {{}, ""},
      {{'x'}, "ac"},
      {{'z', 'x'}, "acd"},
      {{'w'}, ""},
      {{'x', 'y', 'z'}, "abcd"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(names(views::ui::keep_fitting_kinds(items, c.fitting)), c.kept) << std::string(c.fitting.begin(), c.fitting.end());
}

// The third conversation never has its mode set, and it is dropped like the terminal one: only an
// explicit Chat passes.
TEST(ListFilters, OnlyChatConversationsInStudio) {
  std::vector<records::ConversationSummary> all(3);
  all[0].id = "chat";
  all[0].mode = records::ConversationMode::Chat;
  all[1].id = "terminal";
  all[1].mode = records::ConversationMode::Terminal;
  all[2].id = "unset";
  const auto kept = views::ui::keep_chat_conversations(all);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].id, "chat");
}

}  // namespace
