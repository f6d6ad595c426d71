#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "records/conversations.hpp"
#include "records/issues.hpp"
#include "records/pulls.hpp"

// Which host records the sidebar shows under a pull or merge request: its conversations and its
// issues. Pure predicates, one record at a time; texts compare byte for byte.
namespace state::record_filters {

// A request with what its rows need to know about it.
struct RequestContext {
  const records::PullRequestSummary* request = nullptr;
  // The request's checkout space, when it is among the sidebar's spaces on the request's branch.
  std::optional<std::string> checkout_space_id;
  // The request group's space and every space below it, at any depth.
  const std::unordered_set<std::string>* group_space_ids = nullptr;
};

bool owns_conversation(const RequestContext& cx, const records::ConversationSummary& conversation);
bool owns_issue(const RequestContext& cx, const records::IssueEntry& issue);

}  // namespace state::record_filters
