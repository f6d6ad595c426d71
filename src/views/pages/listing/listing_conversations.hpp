#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "records/conversations.hpp"

namespace views::pages::listing {

// The listing page's conversations when it also shows archived ones: the current conversations of
// the listed spaces, then the archived ones that are not current, newest activity first (current
// before archived at equal times).
std::vector<records::ConversationSummary> collect_conversations_with_archived(
    const std::vector<records::ConversationSummary>& current, const std::vector<records::ConversationSummary>& archived,
    const std::unordered_set<std::string>& space_ids);

}  // namespace views::pages::listing
