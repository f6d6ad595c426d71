// The state codes of one pull request, as the pull requests listing shows them.
#include <gtest/gtest.h>

#include "views/pages/listing/pull_rows.hpp"

namespace {

using records::ChecksState;
using records::PullRequestStatus;
using records::ReviewDecision;
using views::order::pulls::PullStateCode;

// Fills a fresh summary from each row of a table and compares the whole vector that
// collect_pull_states returns, so the order of the codes counts as much as their presence. The
// status code stands first in each row, and the Merged and Closed rows expect nothing after it,
// whatever the review and checks say.
TEST(RecordLists, PullStateCodesOfOneRequest) {
  using S = PullStateCode;
  struct Case {
    PullRequestStatus status;
    std::optional<ReviewDecision> review;
    std::optional<ChecksState> checks;
    std::vector<S> codes;
  };
  // Ready takes one good signal with nothing outstanding beside it: Passing alone gives {Open,
  // Ready}, but Approved with Pending gives only {Open}.
  const Case cases[] = {
      {PullRequestStatus::Open, std::nullopt, std::nullopt, {S::Open}},  // nothing known: not ready
      {PullRequestStatus::Open, std::nullopt, ChecksState::Passing, {S::Open, S::Ready}},
      {PullRequestStatus::Open, ReviewDecision::Approved, std::nullopt, {S::Open, S::Ready}},
      {PullRequestStatus::Open, ReviewDecision::Approved, ChecksState::Failing, {S::Open, S::Failing}},
      {PullRequestStatus::Open, ReviewDecision::ReviewRequired, ChecksState::Passing, {S::Open}},
      {PullRequestStatus::Open, ReviewDecision::Approved, ChecksState::Pending, {S::Open}},
      {PullRequestStatus::Draft, ReviewDecision::ChangesRequested, std::nullopt, {S::Draft, S::ChangesRequested}},
      {PullRequestStatus::Draft, std::nullopt, ChecksState::Failing, {S::Draft, S::Failing}},
      {PullRequestStatus::Merged, ReviewDecision::ChangesRequested, ChecksState::Failing, {S::Merged}},
      {PullRequestStatus::Closed, ReviewDecision::Approved, ChecksState::Passing, {S::Closed}},
  };
  for (const auto& c : cases) {
    records::PullRequestSummary pr;
    pr.status = c.status, pr.review_decision = c.review, pr.checks = c.checks;
    // A mismatch prints the row's enums as integers, with -1 for an absent review or check state.
    EXPECT_EQ(views::pages::listing::collect_pull_states(pr), c.codes)
        << int(c.status) << " " << (c.review ? int(*c.review) : -1) << " "
        << (c.checks ? int(*c.checks) : -1);
  }
}

}  // namespace
