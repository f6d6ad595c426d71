/*
 * Decides which conversations and issues belong under a pull request, words review states, thread
 * positions and author lists, and orders checks and commits for display. The ownership tests reach
 * the request through the context's pointer, which must be set. Commits are split by comparing the
 * day numbers of neighbours, taken from a day function that defaults to the local calendar.
 */
#include "records/pulls.hpp"

#include <algorithm>
#include <ctime>

#include <fmt/format.h>

#include "records/conversations.hpp"
#include "records/issues.hpp"

namespace records {

bool PullRequestSummary::owns_conversation(const RequestContext& cx, const ConversationSummary& conversation) {
  // Tested first, so archiving outweighs even a direct id or address match below.
  if (conversation.archived) return false;
  const auto& request = *cx.request;
  if (request.conversation_id && *request.conversation_id == conversation.id) return true;
  for (const auto& opened : conversation.pull_requests)
    if (opened.url == request.url) return true;
  if (cx.checkout_space_id) return conversation.space_id == *cx.checkout_space_id;
  return false;
}

bool PullRequestSummary::owns_issue(const RequestContext& cx, const IssueEntry& issue) {
  if (issue.links.empty()) return false;
  const auto& request = *cx.request;
  // With no branch on the request, a link with an empty branch name would match it, so only
  // addresses count then.
  const bool no_branch = request.branch.empty();
  for (const auto& link : issue.links) {
    if (const auto* pr = std::get_if<IssueLink::Pr>(&link)) {
      if (pr->url == request.url) return true;
    } else if (const auto* branch = std::get_if<IssueLink::Branch>(&link); branch && !no_branch) {
      // Without the group's space ids a branch link can't match, because equal branch names may
      // belong to unrelated spaces.
      if (branch->name == request.branch && cx.group_space_ids && cx.group_space_ids->contains(branch->space_id))
        return true;
    }
  }
  return false;
}

std::string_view PullRequestTimelineEntry::review_phrase() const {
  // An unset state equals none of these words and falls through to plain "reviewed".
  if (state == "APPROVED") return "approved";
  if (state == "CHANGES_REQUESTED") return "requested changes";
  if (state == "DISMISSED") return "reviewed (dismissed)";
  return "reviewed";
}

std::string PullRequestThread::location_text() const {
  std::string out = side == DiffSide::Old ? "old " : "";
  if (!line) {
    out += "outdated";
  } else if (start_line && *start_line != *line) {
    out += fmt::format("lines {}\u2013{}", *start_line, *line);
  } else {
    out += fmt::format("line {}", *line);
  }
  return out;
}

std::string PullRequestCommitEntry::authors_text() const {
  // Three authors take the default case: the first name, then 3 - 1 = "2 others".
  switch (authors.size()) {
    case 0: return {};
    case 1: return authors[0].shown_name();
    case 2: return authors[0].shown_name() + " and " + authors[1].shown_name();
    default: return fmt::format("{} and {} others", authors[0].shown_name(), authors.size() - 1);
  }
}

int check_state_rank(CheckState state) {
  switch (state) {
    case CheckState::Failed: return 0;
    case CheckState::Cancelled: return 1;
    case CheckState::Running: return 2;
    case CheckState::Queued: return 3;
    case CheckState::Passed: return 4;
    case CheckState::Skipped: return 5;
  }
  return 6;
}

void sort_checks_by_state(std::vector<PullRequestCheck>& checks) {
  std::ranges::stable_sort(checks, {}, [](const PullRequestCheck& c) { return check_state_rank(c.state); });
}

std::int64_t local_day_of(std::int64_t epoch_ms) {
  // Floor division, so times before the epoch land on the right day.
  std::int64_t secs = epoch_ms / 1000 - (epoch_ms % 1000 < 0 ? 1 : 0);
  std::time_t t = static_cast<std::time_t>(secs);
  std::tm local{};
  if (!localtime_r(&t, &local)) {
    return secs / 86400;
  }
  // Days from the civil date (proleptic Gregorian), independent of the offset's sign.
  std::int64_t y = local.tm_year + 1900;
  const std::int64_t m = local.tm_mon + 1;
  const std::int64_t d = local.tm_mday;
  // January and February count with the year before, which puts the leap day at the year's end.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // Day of a year starting in March: 1970-01-01 gives 306 here, doe 135080, and 4 * 146097 +
  // 135080 - 719468 = 0.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

std::vector<std::size_t> commit_day_starts(const std::vector<PullRequestCommitEntry>& commits,
                                           std::int64_t (*day_of)(std::int64_t)) {
  std::vector<std::size_t> starts;
  std::optional<std::int64_t> previous;
  for (std::size_t i = 0; i < commits.size(); ++i) {
    const std::int64_t day = day_of(commits[i].authored_at);
    // Days 5, 5, 6, 5 give positions 0, 2 and 3.
    if (!previous || *previous != day) starts.push_back(i);
    previous = day;
  }
  return starts;
}

}  // namespace records
