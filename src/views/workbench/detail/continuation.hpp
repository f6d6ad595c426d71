#pragma once

// The brief with which a fresh agent carries on an earlier conversation whose context window
// filled up: its title, where it stood, its steps and the files it wrote.

#include <string>

#include "records/conversations.hpp"

namespace views::workbench {

std::string build_continuation_prompt(const records::ConversationSummary& conversation);

}  // namespace views::workbench
