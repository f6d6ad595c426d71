/*
 * The tests cover the text of a pull request card and the store that keeps cards by URL. Most take
 * one base request, change a few fields, and compare the lines that describe_pull_request builds
 * against a fixed present time, so relative ages do not depend on the clock. The cache test fills
 * the store from successive lists and looks cards up by URL; that store is reached without any
 * handle, so what it holds carries over from one call to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "views/model/pr_card/pr_card.hpp"

namespace {

namespace pc = state::pr_card;
using records::PullRequestReview;
using records::ReviewDecision;
using records::ReviewVerdict;

constexpr std::int64_t kNow = 1'765'000'000'000;  // early December 2025
constexpr std::int64_t kMinute = 60'000;

// The base request was updated five minutes before `kNow` and has no branch, checks or reviews
// set, so a test sees just the lines it fills in itself.
records::PullRequestSummary request() {
  records::PullRequestSummary pr;
  pr.number = 42;
  pr.title = "Retry uploads";
  pr.url = "https://github.com/acme/web/pull/42";
  pr.updated_at = kNow - 5 * kMinute;
  return pr;
}

TEST(PullRequestCardText, MiddleTruncationCountsCharacters) {
  // Exactly 28 characters is still within the limit and comes back whole.
  const std::string b28(28, 'b');
  const struct {
    std::string text;
    std::size_t max;
    // The ellipsis counts towards the limit, and the start gets the larger share. With a limit of
    // 28, the 29 characters keep 14 in front and 13 behind, losing `o` and `p`; a limit of 4 keeps
    // two and one. A limit of 1 leaves room for the ellipsis alone, and 0 gives an empty string.
    std::string want;
  } cases[] = {
      {b28, 28, b28},
      {"abcdefghijklmnopqrstuvwxyz012", 28, "abcdefghijklmn\u2026qrstuvwxyz012"},
      {"feature/very-long-base", 16, "feature/\u2026ng-base"},
      {"anything", 0, ""},
      {"abc", 1, "\u2026"},
      // Characters, not bytes: each "é" is one of the 4.
      {"\u00e9\u00e9\u00e9\u00e9\u00e9", 4, "\u00e9\u00e9\u2026\u00e9"},
  };
  for (const auto& c : cases) EXPECT_EQ(pc::truncate_middle(c.text, c.max), c.want) << c.text << " " << c.max;
}

TEST(PullRequestCardText, BranchAuthorAndUpdateMakeTheSummaryLine) {
  struct Case {
    const char* name;
    std::string branch, base;
    std::optional<std::string> author;
    std::int64_t updated_at;
    std::optional<std::string> branch_line;
    std::string summary;
  };
  // A base without a head gives no branch line, as the first case shows. Head and base are
  // shortened separately, to 28 and 16 characters: the long head keeps 14 and 13 around its
  // ellipsis, the base 8 and 7.
  const Case cases[] = {
      {"no branch, no author", "", "main", std::nullopt, kNow - 5 * kMinute, std::nullopt, "updated 5m ago"},
      {"no branch", "", "", "ana", kNow - 20'000, std::nullopt, "ana \u00B7 updated just now"},
      {"head alone", "fix/upload", "", "ana", kNow - 3 * 60 * kMinute, "fix/upload",
       "fix/upload \u00B7 ana \u00B7 updated 3h ago"},
      {"head and base", "fix/upload", "main", std::nullopt, kNow - 5 * kMinute, "fix/upload \u2192 main",
       "fix/upload \u2192 main \u00B7 updated 5m ago"},
      {"long branches", "feature/a-branch-name-of-29-chars", "release/2025-12-winter", std::nullopt, kNow,
       "feature/a-bran\u2026e-of-29-chars \u2192 release/\u2026-winter", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto pr = request();
    pr.branch = c.branch;
    pr.base_branch = c.base;
    pr.author = c.author;
    pr.updated_at = c.updated_at;
    const auto card = pc::describe_pull_request(pr, kNow);
    EXPECT_EQ(card.branch_line, c.branch_line);
    // An empty expected summary means the case does not check it; the long-branch case is about
    // the branch line.
    if (!c.summary.empty()) {
      EXPECT_EQ(card.summary_line, c.summary);
    }
  }
  // A date long ago reads "updated " and the date, without " ago".
  auto old = request();
  // Ninety days before `kNow`.
  old.updated_at = kNow - 90LL * 24 * 60 * kMinute;
  const auto line = pc::describe_pull_request(old, kNow).summary_line;
  EXPECT_TRUE(line.starts_with("updated ")) << line;
  EXPECT_FALSE(line.ends_with(" ago")) << line;
  // `updated ` is eight characters long, so index 8 is where the date begins, and it must not
  // begin with a digit. The size is asserted first so that the index is within the string.
  ASSERT_GT(line.size(), 8u);
  EXPECT_FALSE(line[8] >= '0' && line[8] <= '9') << line;
}

TEST(PullRequestCardText, ChecksReviewStatusAndFailingChecks) {
  struct Case {
    const char* name;
    std::optional<records::CheckCounts> counts;
    std::optional<ReviewDecision> decision;
    std::vector<PullRequestReview> reviews;
    std::optional<std::string> checks, review;
  };
  const std::vector<PullRequestReview> approve_and_comment = {{"bo", ReviewVerdict::Approved}, {"cy", ReviewVerdict::Commented}};
  const std::vector<PullRequestReview> two_comments = {{"bo", ReviewVerdict::Commented}, {"bo", ReviewVerdict::Commented}};
  // Counts are given as passed, failed, pending. A zero part is left out, and three zeros give no
  // line at all instead of an empty one. A decision is followed by the reviewers whose verdict
  // matches it, so `cy`, who commented, is missing beside Approved, and Changes requested stands
  // alone when there are just comments. Without a decision the commenters are listed, a name once
  // per review.
  const Case cases[] = {
      {"nothing", std::nullopt, std::nullopt, {}, std::nullopt, std::nullopt},
      {"zero counts", records::CheckCounts{0, 0, 0}, std::nullopt, {}, std::nullopt, std::nullopt},
      {"passed and pending", records::CheckCounts{3, 0, 1}, std::nullopt, {}, "\u2713 3 \u00B7 \u25F7 1", std::nullopt},
      {"all three", records::CheckCounts{1, 2, 3}, std::nullopt, {}, "\u2713 1 \u00B7 \u2717 2 \u00B7 \u25F7 3", std::nullopt},
      {"approved leaves comments out", std::nullopt, ReviewDecision::Approved, approve_and_comment, std::nullopt,
       "Approved \u00B7 bo"},
      {"decision alone", std::nullopt, ReviewDecision::ReviewRequired, {}, std::nullopt, "Review required"},
      {"changes requested", std::nullopt, ReviewDecision::ChangesRequested, two_comments, std::nullopt,
       "Changes requested"},
      {"comments without a decision keep repeats", std::nullopt, std::nullopt, two_comments, std::nullopt,
       "Commented \u00B7 bo, bo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto pr = request();
    pr.check_counts = c.counts;
    pr.review_decision = c.decision;
    pr.reviews = c.reviews;
    const auto card = pc::describe_pull_request(pr, kNow);
    EXPECT_EQ(card.checks_line, c.checks);
    EXPECT_EQ(card.review_line, c.review);
  }

  const std::pair<records::PullRequestStatus, const char*> labels[] = {
      {records::PullRequestStatus::Open, "Open"}, {records::PullRequestStatus::Draft, "Draft"},
      {records::PullRequestStatus::Merged, "Merged"}, {records::PullRequestStatus::Closed, "Closed"}};
  for (const auto& [status, label] : labels) {
    auto pr = request();
    pr.status = status;
    const auto card = pc::describe_pull_request(pr, kNow);
    EXPECT_EQ(card.status_label, label);
    EXPECT_EQ(card.status, status);
    EXPECT_EQ(card.number, 42u);
    EXPECT_EQ(card.title, "Retry uploads");
  }

  // Three is the most a card lists, and the rest is a count: five failing checks give three names
  // and 2 more. Sizes 2 and 3 check that the count stays 0 up to the limit.
  for (const std::size_t n : {0u, 2u, 3u, 5u}) {
    auto pr = request();
    for (std::size_t i = 0; i < n; ++i) pr.failing_checks.push_back({"check-" + std::to_string(i), std::nullopt});
    const auto card = pc::describe_pull_request(pr, kNow);
    ASSERT_EQ(card.failing_checks.size(), std::min<std::size_t>(n, 3)) << n;
    // `front()` on an empty list is undefined, so the case with no failing checks skips it.
    if (n) {
      EXPECT_EQ(card.failing_checks.front().name, "check-0");
    }
    EXPECT_EQ(card.more_failing_checks, n > 3 ? n - 3 : 0) << n;
  }
}

TEST(PullRequestCardCache, EveryListReplacesItsRequestsAndKeepsTheRest) {
  auto a = request();
  auto b = request();
  b.url = "https://gitlab.com/acme/api/-/merge_requests/7";
  b.number = 7;
  std::vector<records::PullRequestGroup> groups(2);
  groups[0].pull_requests = {a};
  groups[1].pull_requests = {b};
  // The two requests sit in separate groups of one list, and both must be found afterwards.
  pc::store_cards(groups);
  ASSERT_TRUE(pc::lookup_cached_card(a.url));
  EXPECT_EQ(pc::lookup_cached_card(b.url)->number, 7u);
  // A URL that was not stored gives an empty result rather than a default card.
  EXPECT_FALSE(pc::lookup_cached_card("https://github.com/acme/web/pull/1"));

  // A later list that has only a changed `a` replaces it and leaves `b` in place.
  a.title = "Retry uploads twice";
  std::vector<records::PullRequestGroup> later(1);
  later[0].pull_requests = {a};
  pc::store_cards(later);
  EXPECT_EQ(pc::lookup_cached_card(a.url)->title, "Retry uploads twice");
  EXPECT_TRUE(pc::lookup_cached_card(b.url));

  // A long list is stored from the background pool: what another thread stores is read here.
  later[0].pull_requests[0].title = "Retry uploads three times";
  // The join makes the store finish before the lookup below, and keeps `later`, captured by
  // reference, alive while the thread reads it. The new title tells this store apart from the one
  // before.
  std::thread([&] { pc::store_cards(later); }).join();
  EXPECT_EQ(pc::lookup_cached_card(a.url)->title, "Retry uploads three times");
}

}  // namespace
