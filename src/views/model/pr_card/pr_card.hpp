#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/pulls.hpp"

// What a pull request's hover card says about it: the cache of the requests the sidebar last
// fetched (one entry per request address, refreshed with every list and never emptied) and the
// card's texts made from one cached request. Draws nothing.
namespace state::pr_card {

// ---- The card cache (read on the UI thread; a long list may be stored from the background) ----

// Keeps a copy of every request of every group under its address, replacing an older copy. Two
// calls store one after the other, whatever their threads.
void store_cards(std::span<const records::PullRequestGroup> groups);
// A copy of the cached request at `url`, or none.
std::optional<records::PullRequestSummary> lookup_cached_card(std::string_view url);

// ---- How urgently a linked request wants the user's attention ----

enum class PullRequestCategory : std::uint8_t {
  NeedsAttention = 0,  // failing checks, or changes requested
  Waiting = 1,         // a draft, checks pending, a review asked for, or nothing cached yet
  Ready = 2,           // open with nothing failing or pending, approved or no review asked
  Merged = 3,
  Closed = 4,
};
struct BadgeCandidate {
  std::uint64_t position = 0;  // in the row's list
  PullRequestCategory rank = PullRequestCategory::Waiting;
  records::PullRequestBadge badge;
  bool operator==(const BadgeCandidate&) const = default;
};
// Every linked request of a row in its order, classified from the cached card at its address, or
// from the badge's own words while the cache has none (a draft flag, else exactly "MERGED" or
// "CLOSED", else open).
std::vector<BadgeCandidate> classify_pull_request(
    std::vector<std::pair<std::uint64_t, records::PullRequestBadge>> badges);
// The order a row's badge lists its requests in: by category, then the later position first. The
// first one is the request the badge shows.
bool badge_sorts_before(const BadgeCandidate& a, const BadgeCandidate& b);

// ---- The card's texts ----

struct PullRequestCardText {
  std::string title;
  std::string summary_line;  // branches, author, update, joined with " · "
  std::vector<records::FailingCheck> failing_checks;  // the first three
  std::optional<std::string> branch_line;
  std::optional<std::string> checks_line;
  std::optional<std::string> review_line;
  std::string status_label;
  std::size_t more_failing_checks = 0;
  std::uint32_t number = 0;
  records::PullRequestStatus status = records::PullRequestStatus::Open;
  bool operator==(const PullRequestCardText&) const = default;
};

// The first three failing checks, in order.
std::vector<records::FailingCheck> take_first_failing_checks(std::span<const records::FailingCheck> failing);
// Shortens `text` to `max` characters by cutting out its middle (an ellipsis stands in).
std::string truncate_middle(std::string_view text, std::size_t max);
// "Open", "Draft", "Merged" or "Closed".
std::string_view status_label(records::PullRequestStatus status);
// The reviewers a review line names: every review's author, less the comment-only ones when a decision shows.
std::vector<std::string_view> collect_reviewer_names(std::span<const records::PullRequestReview> reviews,
                                                     bool decision_shown);
// Every line of a card, against the wall clock `now_ms` (Unix milliseconds).
PullRequestCardText describe_pull_request(const records::PullRequestSummary& pull_request, std::int64_t now_ms);

}  // namespace state::pr_card

namespace views::sidebar {

// Sorts a row's badge candidates in place in that order (stable): the first is the one shown.
void sort_badge_candidates(std::vector<state::pr_card::BadgeCandidate>& classified);

}  // namespace views::sidebar
