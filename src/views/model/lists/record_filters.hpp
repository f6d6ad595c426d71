#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "records/conversations.hpp"
#include "records/issues.hpp"
#include "records/pulls.hpp"

// Which host records a list shows: the conversations and issues under a pull or merge request in
// the sidebar, and the issues a search on the issues page keeps. Pure predicates, one record at a
// time; texts compare byte for byte unless folded.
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

// The issues page's search: every word of the folded query occurs in the folded "identifier
// title", unless the host's search found the issue; then the view's own rules decide.
struct SearchContext {
  std::string query;
  std::optional<std::unordered_set<std::string>> found_ids;
  std::function<bool(const records::IssueEntry&)> rules_pass;  // none: every issue passes
};
bool issue_passes(const SearchContext& cx, const records::IssueEntry& issue);

// Lower case, with the accented Latin letters as their plain letters ("Ünïcode" -> "unicode").
std::string fold_to_ascii(std::string_view text);

}  // namespace state::record_filters
