#include "records/conversations.hpp"

namespace records {

std::vector<std::string> summary_paragraphs(const ConversationSummary& conversation) {
  if (!conversation.summary_paragraphs.empty()) return conversation.summary_paragraphs;
  if (conversation.summary) return {*conversation.summary};
  return {};
}

}  // namespace records
