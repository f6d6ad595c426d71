#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "records/conversations.hpp"
#include "records/documents.hpp"
#include "records/pulls.hpp"
#include "records/running.hpp"

// What the home page shows of one workspace, and in which order: agents waiting for the user and
// working, the recent conversations, the open requests, the recent documents; with the newest-first
// orders that the listing page and the studio sidebar share.
namespace views::order::home {

inline constexpr std::size_t kRecentLimit = 6;

using ConversationRefs = std::vector<const records::ConversationSummary*>;

std::vector<const records::ShellAgent*> select_entries_with_ids_in_set(std::span<const records::ShellAgent> agents,
                                                                       const std::unordered_set<std::string>& spaces);


using OpenRequest = std::pair<const records::PullRequestSummary*, const std::string*>;  // with its space id


}  // namespace views::order::home
