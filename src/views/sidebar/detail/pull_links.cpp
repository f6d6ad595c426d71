/*
 * Finds what belongs with a pull request: its failing checks, its reviews, and the conversations
 * and issues linked to it. Links are matched by id, by url or by branch, and a branch name counts
 * only together with the space it belongs to. The items hold pointers into the request and the
 * tree, so both must outlive the result.
 */
#include "views/sidebar/detail/pull_links.hpp"

#include <algorithm>
#include <functional>

#include "views/model/order/startup.hpp"

namespace state::pull_tree {

namespace {

void add_ids(const records::SpaceSummary& space, std::set<std::string>& out) {
  out.insert(space.id);
  for (const auto& child : space.children) add_ids(child, out);
}

// The shown space the request is checked out in, when its branch is what that space has out.
bool works_on_branch(const PullsTree& tree, const records::PullRequestSummary& pr,
                     const records::ConversationSummary& conversation) {
  // Without a branch name or a checkout there is nothing to match, and a conversation in another
  // space is ruled out before the tree is searched.
  if (pr.branch.empty() || !pr.checkout || conversation.space_id != pr.checkout->space_id) return false;
  const std::function<bool(const records::SpaceSummary&)> on_branch = [&](const records::SpaceSummary& space) {
    // Once the checkout's space is reached, its own branch decides and its children are not
    // searched. If it now has another branch out, there is no link.
    if (space.id == pr.checkout->space_id) return space.git && space.git->branch && *space.git->branch == pr.branch;
    return std::ranges::any_of(space.children, on_branch);
  };
  return std::ranges::any_of(tree.shown, [&](const records::SpaceSummary* s) { return on_branch(*s); });
}

}  // namespace

std::set<std::string> collect_space_ids(const records::SpaceSummary& space) {
  std::set<std::string> out;
  add_ids(space, out);
  return out;
}

std::vector<LinkedItem> collect_linked_items(const PullsTree& tree, std::size_t pair,
                                             const records::PullRequestSummary& pr) {
  std::vector<LinkedItem> out;
  for (const auto& check : pr.failing_checks) out.push_back({LinkedItem::Kind::FailingCheck, &check});
  std::vector<const records::PullRequestReview*> reviews;
  for (const auto& review : pr.reviews) reviews.push_back(&review);
  // Sorts pointers, leaving the request's own reviews in their order.
  views::order::startup::sort_reviews_by_verdict(reviews);
  for (const auto* review : reviews) out.push_back({LinkedItem::Kind::Review, nullptr, review});
  if (tree.conversations)
    for (const auto& c : *tree.conversations) {
      if (c.archived) continue;
      const bool linked = (pr.conversation_id && c.id == *pr.conversation_id) ||
                          std::ranges::any_of(c.pull_requests, [&](const auto& ref) { return ref.url == pr.url; }) ||
                          works_on_branch(tree, pr, c);
      if (linked) out.push_back({LinkedItem::Kind::Conversation, nullptr, nullptr, &c});
    }
  static const std::set<std::string> kNoIds;
  // A pair without an id set gets the empty one: issues can then still match by url, but not by
  // branch.
  const auto& ids = pair < tree.id_sets.size() ? tree.id_sets[pair] : kNoIds;
  for (const auto* issue : tree.issues) {
    const bool linked = std::ranges::any_of(issue->links, [&](const records::IssueLink& link) {
      if (const auto* p = std::get_if<records::IssueLink::Pr>(&link)) return p->url == pr.url;
      if (const auto* b = std::get_if<records::IssueLink::Branch>(&link))
        return !pr.branch.empty() && b->name == pr.branch && ids.contains(b->space_id);
      return false;
    });
    if (linked) out.push_back({LinkedItem::Kind::Issue, nullptr, nullptr, nullptr, issue});
  }
  return out;
}

}  // namespace state::pull_tree
