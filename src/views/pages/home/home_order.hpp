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

// Conversations with an open terminal in one of the spaces, in input order.
ConversationRefs select_open_terminal_conversations(std::span<const records::ConversationSummary> conversations,
                                                    const std::unordered_set<std::string>& spaces);
// Newest activity first; equal times keep their order.
void sort_refs_by_last_activity(ConversationRefs& refs);
void sort_by_last_activity(std::vector<records::ConversationSummary>& conversations);
ConversationRefs select_blocked_conversations(const ConversationRefs& ordered);
ConversationRefs select_working_conversations(const ConversationRefs& ordered);

std::vector<const records::ShellAgent*> select_entries_with_ids_in_set(std::span<const records::ShellAgent> agents,
                                                                       const std::unordered_set<std::string>& spaces);
std::vector<const records::ShellAgent*> select_blocked_shell_agents(std::span<const records::ShellAgent* const> agents);
std::vector<const records::ShellAgent*> select_working_shell_agents(std::span<const records::ShellAgent* const> agents);

std::unordered_set<std::string> collect_shown_conversation_ids(const ConversationRefs& blocked,
                                                               const ConversationRefs& working);
// The conversations of the spaces not shown above, newest first, at most 6.
ConversationRefs select_recent_conversations(std::span<const records::ConversationSummary> conversations,
                                             const std::unordered_set<std::string>& spaces,
                                             const std::unordered_set<std::string>& shown);

using OpenRequest = std::pair<const records::PullRequestSummary*, const std::string*>;  // with its space id
// The open and draft requests, group by group, request by request.
std::vector<OpenRequest> collect_open_pull_requests(std::span<const records::PullRequestGroup> groups);
void sort_pull_requests_by_update(std::vector<OpenRequest>& requests);

// Documents only (no folders), in input order.
std::vector<const records::DocumentEntry*> select_documents(std::span<const records::DocumentEntry> documents);

}  // namespace views::order::home
