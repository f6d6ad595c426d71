#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "records/conversations.hpp"

// Conversations for the tests of the rules that group, merge and rank them.
namespace test_support {

// A conversation of `space` with its title and the time of its last activity.
inline records::ConversationSummary conversation_at(std::string id, std::string title, std::int64_t at,
                                                    std::string space = "s") {
  records::ConversationSummary c;
  c.id = std::move(id);
  c.title = std::move(title);
  c.last_activity_at = at;
  c.space_id = std::move(space);
  return c;
}

// The ids of `list`, in its order.
inline std::vector<std::string> conversation_ids(const std::vector<records::ConversationSummary>& list) {
  std::vector<std::string> out;
  for (const auto& c : list) out.push_back(c.id);
  return out;
}

}  // namespace test_support
