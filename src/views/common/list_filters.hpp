#pragma once

#include <vector>

#include "records/conversations.hpp"

// Reductions of a list before a view draws it: the survivors keep their order, the others go.
namespace views::ui {

// The chat conversations only; one without a mode counts as a terminal one. What a page that
// lists conversations shows in studio mode.
std::vector<records::ConversationSummary> keep_chat_conversations(std::vector<records::ConversationSummary> conversations);

}  // namespace views::ui
