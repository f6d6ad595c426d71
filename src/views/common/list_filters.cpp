/*
 * Drops the conversations whose mode is not chat, working on its own by-value list and returning
 * it shortened.
 */
#include "views/common/list_filters.hpp"

#include <algorithm>

namespace views::ui {

std::vector<records::ConversationSummary> keep_chat_conversations(std::vector<records::ConversationSummary> conversations) {
  std::erase_if(conversations, [](const records::ConversationSummary& c) { return c.mode != records::ConversationMode::Chat; });
  return conversations;
}

}  // namespace views::ui
