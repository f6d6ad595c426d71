#pragma once

#include <cstddef>
#include <memory>
#include <unordered_set>
#include <string>
#include <vector>

#include "records/conversations.hpp"
#include "records/issues.hpp"
#include "records/pulls.hpp"
#include "records/workspaces.hpp"

// What an opened request row of the sidebar lists under it: its failing checks, its reviews, the
// agent conversations that work on it and the issues that link to it.
namespace state::pull_tree {

// What the pulls section hands every request row: the shown spaces paired with their groups, each
// pair's ids (the space and its child spaces), the conversations, the listed issues and the shown
// spaces themselves.
struct PullsTree {
  std::vector<std::pair<const records::SpaceSummary*, const records::PullRequestGroup*>> pairs;
  std::vector<std::unordered_set<std::string>> id_sets;
  const std::vector<records::ConversationSummary>* conversations = nullptr;
  std::vector<const records::IssueEntry*> issues;
  std::vector<const records::SpaceSummary*> shown;
  // The urls that more than one pair lists (two spaces of one repository list its requests
  // alike); see `pull_row_key`. Shared with the order they were collected for; none: no url is.
  std::shared_ptr<const std::unordered_set<std::string>> shared_urls;
};

// The urls listed by more than one of the pairs.
std::unordered_set<std::string> collect_shared_urls(const PullsTree& tree);

// What names a request's row among the section's rows: its url, with the pair's space id after it
// when another pair lists the same url, so that the two rows' ids, hover and toggle differ.
std::string pull_row_key(const PullsTree& tree, std::size_t pair, const records::PullRequestSummary& pr);

struct LinkedItem {
  enum class Kind : std::uint8_t { FailingCheck, Review, Conversation, Issue };
  Kind kind = Kind::FailingCheck;
  const records::FailingCheck* check = nullptr;
  const records::PullRequestReview* review = nullptr;
  const records::ConversationSummary* conversation = nullptr;
  const records::IssueEntry* issue = nullptr;
};

// The failing checks in order, the reviews (changes requested, approved, then commented), the
// conversations that are not archived and name the request (by id, by its url, or by working on
// its head branch in the space it is checked out in), then the issues that link it (by url, or by
// its head branch in a space of the pair).
std::vector<LinkedItem> collect_linked_items(const PullsTree& tree, std::size_t pair,
                                             const records::PullRequestSummary& pr);

}  // namespace state::pull_tree
