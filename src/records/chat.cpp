#include "records/chat.hpp"

namespace records {

bool ChatMessage::is_empty_reply() const {
  return role != ChatRole::User && done && parts.empty() && !error && !(cost_usd && *cost_usd > 0) &&
         !(usage && usage->output_tokens && *usage->output_tokens != 0);
}

std::optional<ChatPart> ChatHistory::find_last_pending_part() const {
  std::optional<ChatPart> found;
  for (const auto& m : messages)
    for (const auto& part : m.parts) {
      if (const auto* p = std::get_if<chat_part::Permission>(&part); p && p->status == "pending") found = part;
      else if (const auto* q = std::get_if<chat_part::Question>(&part); q && q->status == "pending") found = part;
    }
  return found;
}

}  // namespace records
