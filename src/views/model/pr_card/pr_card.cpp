/*
 * Keeps a process-wide cache of pull request summaries by URL, and turns summaries into card text
 * and badge order. store_cards fills the cache in batches, and lookup_cached_card hands out
 * copies. classify_pull_request ranks a badge by its cached card, or by the badge's own words when
 * there is none, so storing cards first gives finer ranks. describe_pull_request works from the
 * summary it is given and does not touch the cache.
 */
#include "views/model/pr_card/pr_card.hpp"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "core/text.hpp"
#include "views/model/strings/text_lists.hpp"
#include "views/model/relative_time/relative_time.hpp"

namespace state::pr_card {

namespace {

// Together with std::equal_to<>, the is_transparent mark lets the map be searched by string_view
// without building a std::string for each lookup.
struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

using CardMap = std::unordered_map<std::string, records::PullRequestSummary, StringHash, std::equal_to<>>;

// The cards, read on the UI thread and written there or, for a long list, on the background pool:
// `lock` guards them; `writing` keeps one list's storing whole before the next one's begins.
struct Cards {
  std::mutex lock;
  std::mutex writing;
  CardMap held;
};
// The static is built on the first call, and the language makes that safe when several threads
// arrive at once.
Cards& cards() {
  static Cards c;
  return c;
}

// So many cards are copied before the lock is taken for their insertion: a read waits for one
// batch at most, never for a whole list.
constexpr std::size_t kCardBatch = 256;

constexpr std::string_view kDot = " \u00B7 ";

std::string join(const std::vector<std::string>& parts, std::string_view glue) {
  std::string out;
  for (const auto& p : parts) {
    // Glue goes in only once there is some text, so empty parts at the front leave no separator
    // behind.
    if (!out.empty()) out += glue;
    out += p;
  }
  return out;
}

std::string update_text(std::int64_t updated_at, std::int64_t now_ms) {
  const std::string ago = relative_time::format_ago(updated_at, now_ms);
  if (ago == "now") return "updated just now";
  // A text that starts with a digit is read as an elapsed time: "5m" gives "updated 5m ago". Other
  // wording follows "updated" as it is.
  if (!ago.empty() && ago[0] >= '0' && ago[0] <= '9') return "updated " + ago + " ago";
  return "updated " + ago;
}

std::optional<std::string> checks_line(const std::optional<records::CheckCounts>& counts) {
  if (!counts) return std::nullopt;
  const std::uint64_t total = std::uint64_t{counts->passed} + counts->failed + counts->pending;
  // With nothing counted there is no line at all, rather than an empty one. Otherwise zero counts
  // are left out: 3 passed, 0 failed and 1 pending show two parts.
  if (total == 0) return std::nullopt;
  std::vector<std::string> parts;
  if (counts->passed) parts.push_back("\u2713 " + std::to_string(counts->passed));
  if (counts->failed) parts.push_back("\u2717 " + std::to_string(counts->failed));
  if (counts->pending) parts.push_back("\u25F7 " + std::to_string(counts->pending));
  return join(parts, kDot);
}

std::optional<std::string> review_line(const records::PullRequestSummary& pr) {
  std::optional<std::string_view> label;
  if (pr.review_decision) {
    switch (*pr.review_decision) {
      case records::ReviewDecision::Approved: label = "Approved"; break;
      case records::ReviewDecision::ChangesRequested: label = "Changes requested"; break;
      case records::ReviewDecision::ReviewRequired: label = "Review required"; break;
    }
  }
  std::vector<std::string> names;
  for (const std::string_view name : collect_reviewer_names(pr.reviews, label.has_value())) names.emplace_back(name);
  if (label && !names.empty()) return std::string(*label) + std::string(kDot) + join(names, ", ");
  if (label) return std::string(*label);
  if (!names.empty()) return "Commented" + std::string(kDot) + join(names, ", ");
  return std::nullopt;
}

}  // namespace

// The views point into the reviews' own text, so they must not outlive it. Once a decision is
// shown, reviewers who only commented are left out. An author with several reviews appears once
// for each.
std::vector<std::string_view> collect_reviewer_names(std::span<const records::PullRequestReview> reviews,
                                                     bool decision_shown) {
  std::vector<std::string_view> out;
  for (const auto& r : reviews)
    if (!decision_shown || r.verdict != records::ReviewVerdict::Commented) out.push_back(r.author);
  return out;
}

void store_cards(std::span<const records::PullRequestGroup> groups) {
  auto& c = cards();
  // Held for the whole call, and taken before `lock`, so two lists stored at once cannot mix their
  // batches and the later list's cards win.
  const std::lock_guard whole(c.writing);
  std::vector<records::PullRequestSummary> batch;
  batch.reserve(kCardBatch);
  const auto insert = [&] {
    const std::lock_guard guard(c.lock);
    for (auto& pr : batch) {
      // The key is a separate copy because the card itself is moved into the map in the same call.
      // A card already held under that URL is replaced.
      std::string url = pr.url;
      c.held.insert_or_assign(std::move(url), std::move(pr));
    }
    batch.clear();
  };
  for (const auto& group : groups)
    for (const auto& pr : group.pull_requests) {
      // The copy is made while `lock` is free; only the moves into the map happen under it. 600
      // cards go in as 256, 256 and 88.
      batch.push_back(pr);
      if (batch.size() == kCardBatch) insert();
    }
  // Stores the last, partly filled batch.
  insert();
}

std::optional<records::PullRequestSummary> lookup_cached_card(std::string_view url) {
  auto& c = cards();
  const std::lock_guard guard(c.lock);
  // Returns a copy, which stays valid after the lock is released even if another thread then
  // replaces the card.
  if (auto it = c.held.find(url); it != c.held.end()) return it->second;
  return std::nullopt;
}

namespace {

// The order of the tests decides. Merged and closed come first, so old check results no longer
// matter there; a failed check comes before the draft test, so a draft with one needs attention.
// An absent decision equals none of the values compared, so an open card without failed or pending
// checks ends as ready.
PullRequestCategory classify_cached(const records::PullRequestSummary& card) {
  using records::PullRequestStatus;
  using records::ReviewDecision;
  if (card.status == PullRequestStatus::Merged) return PullRequestCategory::Merged;
  if (card.status == PullRequestStatus::Closed) return PullRequestCategory::Closed;
  if (card.check_counts && card.check_counts->failed != 0) return PullRequestCategory::NeedsAttention;
  if (card.review_decision == ReviewDecision::ChangesRequested) return PullRequestCategory::NeedsAttention;
  if (card.status == PullRequestStatus::Draft || (card.check_counts && card.check_counts->pending != 0))
    return PullRequestCategory::Waiting;
  if (card.review_decision == ReviewDecision::ReviewRequired) return PullRequestCategory::Waiting;
  return PullRequestCategory::Ready;
}

PullRequestCategory classify_by_words(const records::PullRequestBadge& badge) {
  // A draft is never merged or closed, whatever the state word says.
  if (badge.is_draft) return PullRequestCategory::Waiting;
  if (badge.state == "MERGED") return PullRequestCategory::Merged;
  if (badge.state == "CLOSED") return PullRequestCategory::Closed;
  // The badge's words say nothing of checks or reviews, so an open one waits and is not called
  // ready.
  return PullRequestCategory::Waiting;
}

}  // namespace

std::vector<BadgeCandidate> classify_pull_request(
    std::vector<std::pair<std::uint64_t, records::PullRequestBadge>> badges) {
  std::vector<BadgeCandidate> out;
  out.reserve(badges.size());
  for (auto& [position, badge] : badges) {
    // The lock is taken once per badge, not for the whole list, so a store running at the same
    // time may be seen by later badges only.
    const auto card = lookup_cached_card(badge.url);
    const auto category = card ? classify_cached(*card) : classify_by_words(badge);
    out.push_back({position, category, std::move(badge)});
  }
  return out;
}

bool badge_sorts_before(const BadgeCandidate& a, const BadgeCandidate& b) {
  if (a.rank != b.rank) return a.rank < b.rank;
  // Within a rank the higher position comes first: of positions 2 and 5, 5 leads.
  return a.position > b.position;
}

std::vector<records::FailingCheck> take_first_failing_checks(std::span<const records::FailingCheck> failing) {
  const std::size_t n = std::min<std::size_t>(failing.size(), 3);
  return {failing.begin(), failing.begin() + static_cast<std::ptrdiff_t>(n)};
}

// Lengths count characters, not bytes, and the result has at most max of them, the ellipsis
// included. For max 28, a longer text keeps 14 at the head and 13 at the tail; when the split is
// uneven, the head gets the extra one.
std::string truncate_middle(std::string_view text, std::size_t max) {
  const std::size_t length = core::utf8_char_count(text);
  if (length <= max) return std::string(text);
  if (max == 0) return {};
  const std::size_t tail = (max - 1) / 2;
  const std::size_t head = max - tail - 1;
  // The byte length of everything before the tail is where the tail starts, so the cut never
  // splits a UTF-8 character.
  const std::size_t tail_start = core::utf8_prefix_bytes(text, length - tail);
  return std::string(text.substr(0, core::utf8_prefix_bytes(text, head))) + "\u2026" + std::string(text.substr(tail_start));
}

std::string_view status_label(records::PullRequestStatus status) {
  switch (status) {
    case records::PullRequestStatus::Open: return "Open";
    case records::PullRequestStatus::Draft: return "Draft";
    case records::PullRequestStatus::Merged: return "Merged";
    case records::PullRequestStatus::Closed: return "Closed";
  }
  // Reached only by a value outside the named ones.
  return "Open";
}

PullRequestCardText describe_pull_request(const records::PullRequestSummary& pr, std::int64_t now_ms) {
  PullRequestCardText card;
  card.title = pr.title;
  if (!pr.branch.empty()) {
    std::string line = truncate_middle(pr.branch, 28);
    if (!pr.base_branch.empty()) line += " \u2192 " + truncate_middle(pr.base_branch, 16);
    // Must be set before the summary line below, which repeats it.
    card.branch_line = std::move(line);
  }
  card.summary_line = join(strings::collect_present_non_empty(std::array<std::optional<std::string>, 3>{
                                card.branch_line, pr.author, update_text(pr.updated_at, now_ms)}),
                            kDot);
  card.failing_checks = take_first_failing_checks(pr.failing_checks);
  // Counts what the cut left out: 5 failing checks show 3 and leave 2.
  card.more_failing_checks = pr.failing_checks.size() - card.failing_checks.size();
  card.checks_line = checks_line(pr.check_counts);
  card.review_line = review_line(pr);
  card.status_label = std::string(status_label(pr.status));
  card.number = pr.number;
  card.status = pr.status;
  return card;
}

}  // namespace state::pr_card

namespace views::sidebar {

void sort_badge_candidates(std::vector<state::pr_card::BadgeCandidate>& classified) {
  // Stability matters only for candidates with equal rank and equal position, which keep their
  // present order.
  std::stable_sort(classified.begin(), classified.end(), state::pr_card::badge_sorts_before);
}

}  // namespace views::sidebar
