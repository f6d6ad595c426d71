#include "views/sidebar/pull_tree/pull_links.hpp"

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "views/model/startup/startup.hpp"

namespace state::pull_tree {

namespace {

// The shown space the request is checked out in, when its branch is what that space has out.
std::optional<std::string> checkout_space_on_branch(const PullsTree& tree, const records::PullRequestSummary& pr) {
  if (pr.branch.empty() || !pr.checkout) return std::nullopt;
  const std::function<bool(const records::SpaceSummary&)> on_branch = [&](const records::SpaceSummary& space) {
    if (space.id == pr.checkout->space_id) return space.git && space.git->branch && *space.git->branch == pr.branch;
    return std::ranges::any_of(space.children, on_branch);
  };
  if (std::ranges::any_of(tree.shown, [&](const records::SpaceSummary* s) { return on_branch(*s); }))
    return pr.checkout->space_id;
  return std::nullopt;
}

}  // namespace

std::vector<LinkedItem> collect_linked_items(const PullsTree& tree, std::size_t pair,
                                             const records::PullRequestSummary& pr) {
  std::vector<LinkedItem> out;
  for (const auto& check : pr.failing_checks) out.push_back({LinkedItem::Kind::FailingCheck, &check});
  std::vector<const records::PullRequestReview*> reviews;
  for (const auto& review : pr.reviews) reviews.push_back(&review);
  views::sidebar::pulls::sort_reviews_by_verdict(reviews);
  for (const auto* review : reviews) out.push_back({LinkedItem::Kind::Review, nullptr, review});
  static const std::unordered_set<std::string> kNoIds;
  const records::PullRequestSummary::RequestContext request{&pr, checkout_space_on_branch(tree, pr),
                                               pair < tree.id_sets.size() ? &tree.id_sets[pair] : &kNoIds};
  if (tree.conversations)
    for (const auto& c : *tree.conversations)
      if (records::PullRequestSummary::owns_conversation(request, c)) out.push_back({LinkedItem::Kind::Conversation, nullptr, nullptr, &c});
  for (const auto* issue : tree.issues)
    if (records::PullRequestSummary::owns_issue(request, *issue)) out.push_back({LinkedItem::Kind::Issue, nullptr, nullptr, nullptr, issue});
  return out;
}

std::unordered_set<std::string> collect_shared_urls(const PullsTree& tree) {
  std::unordered_map<std::string_view, std::size_t> first_pair;
  std::unordered_set<std::string> shared;
  for (std::size_t pair = 0; pair < tree.pairs.size(); ++pair)
    for (const auto& pr : tree.pairs[pair].second->pull_requests) {
      const auto [at, fresh] = first_pair.try_emplace(pr.url, pair);
      if (!fresh && at->second != pair) shared.insert(pr.url);
    }
  return shared;
}

// A request is keyed by its url; one that two spaces list would then give two rows one key, and
// folding or hovering the one would fold or light the other too (the test
// PullRows.TwoSpacesListingOneRequestKeepTheirRowsApart): only there the space's id is added.
std::string pull_row_key(const PullsTree& tree, std::size_t pair, const records::PullRequestSummary& pr) {
  if (!tree.shared_urls || !tree.shared_urls->contains(pr.url)) return pr.url;
  return pr.url + "|" + tree.pairs[pair].first->id;
}

}  // namespace state::pull_tree
