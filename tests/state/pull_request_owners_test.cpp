/*
 * Checks which conversations and issues count as belonging to a pull request. Each test builds a
 * request, points a context at it and hands that context to an ownership predicate together with
 * one conversation or issue. Conversations are tried against the checkout's space, issues against
 * a set of group spaces. The context holds plain pointers to the request and the set, so both must
 * outlive it.
 */
#include <gtest/gtest.h>

#include "records/conversations.hpp"
#include "records/issues.hpp"
#include "records/pulls.hpp"

namespace pull_request_owners_test {

namespace {

using RequestContext = records::PullRequestSummary::RequestContext;
// Both predicates are called without an object, so they must stay static members that take the
// context as their first argument.
constexpr auto owns_conversation = &records::PullRequestSummary::owns_conversation;
constexpr auto owns_issue = &records::PullRequestSummary::owns_issue;

records::PullRequestSummary request(std::string url, std::string branch) {
  records::PullRequestSummary r;
  r.url = std::move(url);
  r.branch = std::move(branch);
  return r;
}

records::ConversationSummary conversation(std::string id, std::string space, std::vector<std::string> urls = {},
                                          bool archived = false) {
  records::ConversationSummary c;
  c.id = std::move(id);
  c.space_id = std::move(space);
  c.archived = archived;
  // Each link gets 1 as its second value whatever its address ends in, so a match in the cases
  // below rests on the address.
  for (auto& u : urls) c.pull_requests.push_back({std::move(u), 1});
  return c;
}

TEST(PullRequestOwners, ConversationsUnderARequest) {
  auto pr = request("https://forge/acme/web/pull/7", "dark-mode");
  pr.conversation_id = "c-named";
  RequestContext cx{&pr, std::nullopt, nullptr};
  struct Case {
    records::ConversationSummary conversation;
    std::optional<std::string> checkout;
    bool owned;
  };
  // Being archived overrides both the named id and a linked address. The last row guards against
  // matching by prefix: ".../pull/70" begins with ".../pull/7" but is another request.
  const Case cases[] = {
      {conversation("c-named", "s9"), std::nullopt, true},
      {conversation("c2", "s9", {"https://forge/acme/web/pull/7"}), std::nullopt, true},
      {conversation("c2", "s9", {"https://forge/acme/web/pull/7"}, true), std::nullopt, false},
      {conversation("c-named", "s9", {}, true), std::nullopt, false},
      {conversation("c3", "s-checkout"), "s-checkout", true},
      {conversation("c3", "s-other"), "s-checkout", false},
      {conversation("c3", "s-checkout"), std::nullopt, false},
      {conversation("c4", "s9", {"https://forge/acme/web/pull/70"}), std::nullopt, false},
  };
  for (const auto& c : cases) {
    // One context serves all the rows, so the checkout is assigned each time, also when empty;
    // otherwise "s-checkout" would carry over into the rows that expect no match by space.
    cx.checkout_space_id = c.checkout;
    EXPECT_EQ(owns_conversation(cx, c.conversation), c.owned) << c.conversation.id << " " << c.checkout.value_or("-");
  }
}

TEST(PullRequestOwners, IssuesUnderARequest) {
  const auto pr = request("https://forge/acme/web/pull/7", "dark-mode");
  // The group's space, its child and a child of that child.
  const std::unordered_set<std::string> group = {"s-web", "s-web-child", "s-web-grandchild"};
  const RequestContext cx{&pr, std::nullopt, &group};
  const auto issue = [](std::vector<records::IssueLink> links) {
    records::IssueEntry i;
    i.links = std::move(links);
    return i;
  };
  using Branch = records::IssueLink::Branch;
  using Pr = records::IssueLink::Pr;
  EXPECT_FALSE(owns_issue(cx, issue({})));
  // A branch link needs both halves: a space in the group and the same branch name, compared with
  // its case.
  EXPECT_TRUE(owns_issue(cx, issue({Branch{"s-web-grandchild", "dark-mode"}})));
  EXPECT_FALSE(owns_issue(cx, issue({Branch{"s-elsewhere", "dark-mode"}})));
  // One matching link is enough, and an address match does not ask for the space to be in the
  // group.
  EXPECT_TRUE(owns_issue(cx, issue({Branch{"s-elsewhere", "dark-mode"}, Pr{"s-x", 7, "https://forge/acme/web/pull/7"}})));
  EXPECT_FALSE(owns_issue(cx, issue({Branch{"s-web", "Dark-mode"}})));
  // A request without a branch goes by its address only.
  const auto bare = request("https://forge/acme/web/pull/8", "");
  const RequestContext bare_cx{&bare, std::nullopt, &group};
  // The two empty branch names are equal and the space is in the group, yet this must not count as
  // a match.
  EXPECT_FALSE(owns_issue(bare_cx, issue({Branch{"s-web", ""}})));
  EXPECT_TRUE(owns_issue(bare_cx, issue({Pr{"s-web", 8, "https://forge/acme/web/pull/8"}})));
}

}  // namespace

}  // namespace pull_request_owners_test
