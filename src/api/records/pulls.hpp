#pragma once

// Pull and merge requests as the host reports them: the grouped lists of each space, the sets
// linked to an issue, the detailed view of one request, its review threads and its commits.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/records/enums_common.hpp"

namespace api::records {

// The space where a request's branch is checked out on the host, and that checkout's name.
struct PullRequestCheckout {
  std::string space_id;
  std::string name;
  bool operator==(const PullRequestCheckout&) const = default;
};

struct CheckCounts {
  std::uint32_t passed = 0;
  std::uint32_t failed = 0;
  std::uint32_t pending = 0;
  bool operator==(const CheckCounts&) const = default;
};

struct FailingCheck {
  std::string name;
  std::optional<std::string> url;
  bool operator==(const FailingCheck&) const = default;
};

struct PullRequestReview {
  std::string author;
  ReviewVerdict verdict = ReviewVerdict::Commented;
  bool operator==(const PullRequestReview&) const = default;
};

struct PullRequestSummary {
  std::uint32_t number = 0;
  std::string title;
  std::string url;
  PullRequestStatus status = PullRequestStatus::Open;
  std::string branch;
  std::string base_branch;
  std::optional<std::string> author;
  std::optional<std::string> author_avatar_url;
  std::int64_t updated_at = 0;
  std::optional<PullRequestCheckout> checkout;
  std::optional<std::string> conversation_id;
  std::optional<ReviewDecision> review_decision;
  std::optional<ChecksState> checks;
  bool mine = false;
  bool review_requested = false;
  std::optional<CheckCounts> check_counts;
  std::vector<FailingCheck> failing_checks;
  std::vector<PullRequestReview> reviews;
  bool operator==(const PullRequestSummary&) const = default;
};

// The requests of one space.
struct PullRequestGroup {
  std::string space_id;
  std::vector<PullRequestSummary> pull_requests;
  std::optional<std::string> error;
  std::optional<std::int64_t> refreshed_at;
  Forge forge = Forge::Github;
  bool operator==(const PullRequestGroup&) const = default;
};

// The answer to refreshing one space's requests.
struct RefreshedPullRequests {
  std::optional<std::string> error;
  std::optional<std::int64_t> refreshed_at;
  bool operator==(const RefreshedPullRequests&) const = default;
};

struct PullRequestSetEntry {
  std::string space_id;
  std::uint32_t number = 0;
  std::string title;
  std::string url;
  PullRequestStatus status = PullRequestStatus::Open;
  std::string head_branch;
  std::string base_branch;
  Forge forge = Forge::Github;
  std::optional<std::string> error;
  bool operator==(const PullRequestSetEntry&) const = default;
};

struct PullRequestSetRepository {
  std::string repository_id;
  std::string label;
  std::vector<PullRequestSetEntry> pull_requests;
  bool operator==(const PullRequestSetRepository&) const = default;
};

// The requests linked to one issue, grouped by repository.
struct PullRequestSet {
  std::vector<PullRequestSetRepository> repositories;
  bool operator==(const PullRequestSet&) const = default;
};

struct ForgeUser {
  std::string login;
  std::optional<std::string> avatar_url;
  bool operator==(const ForgeUser&) const = default;
};

struct PullRequestChecks {
  std::uint32_t passed = 0;
  std::uint32_t failed = 0;
  std::uint32_t pending = 0;
  std::uint32_t skipped = 0;
  bool operator==(const PullRequestChecks&) const = default;
};

struct PullRequestTimelineEntry {
  std::string id;
  std::string kind;
  std::optional<ForgeUser> author;
  std::string body;
  std::optional<std::string> state;
  std::int64_t created_at = 0;
  std::optional<std::string> url;

  bool is_review() const { return kind == "review"; }
  // The verdict words of a review entry: the forge's review state read as a phrase.
  std::string_view review_phrase() const;
  bool operator==(const PullRequestTimelineEntry&) const = default;
};

struct PullRequestCheck {
  std::string name;
  std::optional<std::string> workflow;
  CheckState state = CheckState::Queued;
  std::optional<std::string> url;
  std::optional<std::string> description;
  bool operator==(const PullRequestCheck&) const = default;
};

// One request as the pull request page shows it.
struct PullRequestView {
  std::string space_id;
  Forge forge = Forge::Github;
  std::uint32_t number = 0;
  std::string title;
  std::string body;
  std::string url;
  PullRequestStatus status = PullRequestStatus::Open;
  std::optional<ForgeUser> author;
  std::string base_branch;
  std::string head_branch;
  std::string base_sha;
  std::string head_sha;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  PullRequestChecks checks;
  std::vector<PullRequestCheck> check_list;
  std::vector<PullRequestTimelineEntry> timeline;
  std::optional<PullRequestCheckout> checkout;
  bool operator==(const PullRequestView&) const = default;
};

struct ThreadComment {
  std::string id;
  std::optional<ForgeUser> author;
  std::string body;
  std::int64_t created_at = 0;
  std::optional<std::string> url;
  bool operator==(const ThreadComment&) const = default;
};

struct PullRequestThread {
  std::string id;
  std::string path;
  DiffSide side = DiffSide::New;
  std::optional<std::uint32_t> line;
  std::optional<std::uint32_t> start_line;
  bool resolved = false;
  bool outdated = false;
  bool placed = false;
  std::vector<ThreadComment> comments;

  // Where the thread sits, as its card says after the path: "old lines 10–12", "line 3",
  // "outdated" for a thread that has no line.
  std::string location_text() const;
  bool operator==(const PullRequestThread&) const = default;
};

struct CommitPerson {
  std::string name;
  std::string email;
  std::optional<std::string> login;
  std::optional<std::string> avatar_url;

  // The login when the host knows it, else the name the commit records.
  const std::string& shown_name() const { return login ? *login : name; }
  bool operator==(const CommitPerson&) const = default;
};

struct PullRequestCommitEntry {
  std::string sha;
  std::string title;
  std::string body;
  std::vector<CommitPerson> authors;
  std::int64_t authored_at = 0;
  std::uint32_t additions = 0;
  std::uint32_t deletions = 0;
  std::uint32_t files = 0;

  // "Ann", "Ann and Bo", "Ann and 2 others"; empty without authors.
  std::string authors_text() const;
  bool operator==(const PullRequestCommitEntry&) const = default;
};

// Rank of a check state in the lists the views show: failed first, then cancelled, running,
// queued, passed, skipped.
int check_state_rank(CheckState state);
// Orders checks by state rank, keeping the host's order within one state.
void sort_checks_by_state(std::vector<PullRequestCheck>& checks);

// The local calendar day of a time in epoch milliseconds, as days since 1970-01-01.
std::int64_t local_day_of(std::int64_t epoch_ms);

// The positions in `commits` where a new day heading starts: the first commit, and every commit
// whose authoring day differs from the previous commit's (so one day may get two headings when
// another day lies between its commits).
std::vector<std::size_t> commit_day_starts(const std::vector<PullRequestCommitEntry>& commits,
                                           std::int64_t (*day_of)(std::int64_t) = local_day_of);

}  // namespace api::records
