// A linked request's category and the badge's order of the requests.
#include <gtest/gtest.h>

#include "views/model/pr_card/pr_card.hpp"

namespace {

using records::PullRequestStatus;
using records::ReviewDecision;

// A linked request's category comes from the card the cache holds at its address, else from the
// badge's own words; the badge lists by category, and of equals the later one first.
TEST(RecordLists, LinkedRequestsAreClassifiedFromTheirCardOrTheirStateWord) {
  using state::pr_card::PullRequestCategory;
  constexpr auto kNeeds = PullRequestCategory::NeedsAttention, kWaiting = PullRequestCategory::Waiting,
                 kReady = PullRequestCategory::Ready, kMerged = PullRequestCategory::Merged,
                 kClosed = PullRequestCategory::Closed;
  // Addresses of their own: the cache lives as long as the UI thread.
  const std::string at = "https://github.com/acme/classify/pull/";
  // The address is built from the same prefix that the badge helper uses, so a card and a badge
  // meet exactly when their names are equal. An empty review or empty counts mean that nothing is
  // known about them.
  const auto card = [&](std::string name, PullRequestStatus status, std::optional<ReviewDecision> review,
                        std::optional<records::CheckCounts> checks) {
    records::PullRequestSummary pr;
    pr.url = at + name, pr.status = status, pr.review_decision = review, pr.check_counts = checks;
    return pr;
  };
  // The order is passed, failed, pending: counts(3, 1, 0) is three passed checks and one failed.
  const auto counts = [](std::uint32_t passed, std::uint32_t failed, std::uint32_t pending) {
    return records::CheckCounts{passed, failed, pending};
  };
  records::PullRequestGroup group;
  // The cards set the rules against each other. One failed check outweighs an approval and three
  // passed ones. A merged, closed or draft status is decided before the checks, so closed-failing
  // counts as closed despite its two failures. An open card with neither review nor checks is
  // ready, while a pending check or a required review keeps it waiting.
  group.pull_requests = {
      card("failing", PullRequestStatus::Open, std::nullopt, counts(0, 2, 0)),
      card("approved-failing", PullRequestStatus::Open, ReviewDecision::Approved, counts(3, 1, 0)),
      card("merged", PullRequestStatus::Merged, std::nullopt, std::nullopt),
      card("closed-failing", PullRequestStatus::Closed, std::nullopt, counts(0, 2, 0)),
      card("draft-passed", PullRequestStatus::Draft, std::nullopt, counts(4, 0, 0)),
      card("open-a", PullRequestStatus::Open, std::nullopt, std::nullopt),
      card("open-b", PullRequestStatus::Open, ReviewDecision::Approved, counts(2, 0, 0)),
      card("pending", PullRequestStatus::Open, std::nullopt, counts(0, 0, 1)),
      card("changes", PullRequestStatus::Open, ReviewDecision::ChangesRequested, std::nullopt),
      card("review-asked", PullRequestStatus::Open, ReviewDecision::ReviewRequired, counts(1, 0, 0)),
      card("open-says-closed", PullRequestStatus::Open, std::nullopt, std::nullopt),
  };
  // The cards must be stored before the first classification, since the badges below are looked up
  // by address. The span presents the single group as a list of one.
  state::pr_card::store_cards(std::span(&group, 1));
  auto badge = [&](std::string name, std::string state, bool draft = false) {
    return records::PullRequestBadge{1, at + name, std::move(state), draft};
  };
  struct Case {
    records::PullRequestBadge badge;
    PullRequestCategory category;
  };
  // Badges named "none" have no stored card, so their own words decide. That makes a difference
  // for "OPEN": open-a is ready through its card, but a badge alone can only say waiting.
  const Case cases[] = {
      {badge("failing", "OPEN"), kNeeds},        {badge("approved-failing", "OPEN"), kNeeds},
      {badge("merged", "OPEN"), kMerged},        {badge("closed-failing", "OPEN"), kClosed},
      {badge("draft-passed", "OPEN"), kWaiting}, {badge("open-a", "OPEN"), kReady},
      {badge("open-b", "OPEN"), kReady},         {badge("pending", "OPEN"), kWaiting},
      {badge("changes", "OPEN"), kNeeds},        {badge("review-asked", "OPEN"), kWaiting},
      {badge("open-says-closed", "CLOSED"), kReady},  // the card wins over the badge's words
      {badge("none", "OPEN"), kWaiting},         {badge("none", "OPEN", true), kWaiting},
      {badge("none", "MERGED"), kMerged},        {badge("none", "CLOSED"), kClosed},
      {badge("none", "merged"), kWaiting},       // the words are compared exactly
      {badge("none", "MERGED", true), kWaiting}, {badge("none", "CLOSED", true), kWaiting},  // a draft stays a draft
  };
  for (const auto& c : cases) {
    // The 7 is an arbitrary position; it and the badge must come through unchanged, because the
    // sort and the list need both afterwards.
    const auto classified = state::pr_card::classify_pull_request({{7, c.badge}});
    ASSERT_EQ(classified.size(), 1u);
    // The state is printed as well because several cases share one address.
    EXPECT_EQ(classified[0].rank, c.category) << c.badge.url << " " << c.badge.state;
    EXPECT_EQ(classified[0].position, 7u);
    EXPECT_EQ(classified[0].badge, c.badge);
  }

  // Takes pairs of position and badge, classifies them, sorts them in place and cuts the shared
  // prefix from each address, so the expectations can be written as bare names.
  const auto listed = [&](std::vector<std::pair<std::uint64_t, records::PullRequestBadge>> entries) {
    auto classified = state::pr_card::classify_pull_request(std::move(entries));
    views::sidebar::sort_badge_candidates(classified);
    std::vector<std::string> urls;
    for (const auto& r : classified) urls.push_back(r.badge.url.substr(at.size()));
    return urls;
  };
  // Both are ready, so position 1 comes before position 0.
  EXPECT_EQ(listed({{0, badge("open-a", "OPEN")}, {1, badge("open-b", "OPEN")}}),
            (std::vector<std::string>{"open-b", "open-a"}));
  // The merged request was given first but goes last: needing attention ranks before ready, and
  // ready before merged.
  EXPECT_EQ(listed({{0, badge("merged", "MERGED")}, {1, badge("failing", "OPEN")}, {2, badge("open-a", "OPEN")}}),
            (std::vector<std::string>{"failing", "open-a", "merged"}));
  EXPECT_EQ(listed({{0, badge("open-a", "OPEN")}}), (std::vector<std::string>{"open-a"}));
  EXPECT_TRUE(listed({}).empty());
}

}  // namespace
