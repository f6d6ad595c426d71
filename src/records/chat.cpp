/*
 * Tests a message for emptiness; an unreported cost or token count counts as zero.
 */
#include "records/chat.hpp"

namespace records {

bool ChatMessage::is_empty_reply() const {
  return role != ChatRole::User && done && parts.empty() && !error && !(cost_usd && *cost_usd > 0) &&
         !(usage && usage->output_tokens && *usage->output_tokens != 0);
}

}  // namespace records
