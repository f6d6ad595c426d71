/*
 * Defines the pull request data at several levels of detail, a few helpers that turn it into
 * display text or order, and the JSON keys of each record. Lists arrive as groups per space or as
 * sets per repository, and PullRequestView carries the full page of one request with its checks
 * and timeline. Threads and commits are separate records that hold no reference to their request,
 * so the caller has to keep track of which one they belong to. For display, checks are ranked by
 * state with a stable order inside a state, and commits are split into local calendar days.
 * Records own their data by value and compare field by field.
 */
#pragma once

// Pull and merge requests as the host reports them: the grouped lists of each space, the sets
// linked to an issue, the detailed view of one request, its review threads and its commits.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/records/enums_common.hpp"
#include "json/describe.hpp"

namespace api::records {

// The space where a request's branch is checked out on the host, and that checkout's name.
struct PullRequestCheckout {
  std::string space_id;
  std::string name;
  bool operator==(const PullRequestCheckout&) const = default;
};

// Three totals for list rows. PullRequestChecks adds skipped and is a distinct type, so the two do
// not convert into each other.
struct CheckCounts {
  std::uint32_t passed = 0;
  std::uint32_t failed = 0;
  std::uint32_t pending = 0;
  bool operator==(const CheckCounts&) const = default;
};

struct FailingCheck {
  std::string name;
  // A failing check may come without a link, so the name has to be usable by itself.
  std::optional<std::string> url;
  bool operator==(const FailingCheck&) const = default;
};

struct PullRequestReview {
  std::string author;
  // The initial Commented is a placeholder for a default-constructed review; the key is marked
  // required.
  ReviewVerdict verdict = ReviewVerdict::Commented;
  bool operator==(const PullRequestReview&) const = default;
};

// The row-sized form of a request. It has no body, timeline or commit hashes; those belong to
// PullRequestView.
struct PullRequestSummary {
  std::uint32_t number = 0;
  std::string title;
  std::string url;
  PullRequestStatus status = PullRequestStatus::Open;
  // The same role is called head_branch in PullRequestSetEntry and PullRequestView, and the JSON
  // key differs too: "branch" here, "headBranch" there.
  std::string branch;
  std::string base_branch;
  std::optional<std::string> author;
  std::optional<std::string> author_avatar_url;
  // Signed 64-bit, since epoch milliseconds do not fit in 32 bits.
  std::int64_t updated_at = 0;
  // Unset when no checkout was reported. A present value names its own space, which is stored
  // separately from the space_id of the enclosing group.
  std::optional<PullRequestCheckout> checkout;
  std::optional<std::string> conversation_id;
  std::optional<ReviewDecision> review_decision;
  // The overall state, stored separately from check_counts and failing_checks. Nothing here keeps
  // the three in agreement, and one may be present without the others.
  std::optional<ChecksState> checks;
  bool mine = false;
  bool review_requested = false;
  std::optional<CheckCounts> check_counts;
  std::vector<FailingCheck> failing_checks;
  std::vector<PullRequestReview> reviews;
  // Compares every field, nested lists included, so a change of updated_at alone makes two
  // summaries unequal. A new member must itself be comparable with ==, or this operator becomes
  // deleted and its uses stop compiling.
  bool operator==(const PullRequestSummary&) const = default;
};

// The requests of one space.
struct PullRequestGroup {
  std::string space_id;
  std::vector<PullRequestSummary> pull_requests;
  // Stored beside the list, not instead of it: a group can carry an error and requests together,
  // and an empty list without an error is a valid result.
  std::optional<std::string> error;
  // Unset is distinct from time 0, so test it before working out an age.
  std::optional<std::int64_t> refreshed_at;
  // Default-constructed groups say Github, and the key is marked defaulted here, whereas
  // PullRequestView marks its forge as required.
  Forge forge = Forge::Github;
  bool operator==(const PullRequestGroup&) const = default;
};

// Each entry names its own space and forge, so one repository's list can mix entries from several
// spaces.
struct PullRequestSetEntry {
  std::string space_id;
  std::uint32_t number = 0;
  std::string title;
  std::string url;
  PullRequestStatus status = PullRequestStatus::Open;
  std::string head_branch;
  std::string base_branch;
  Forge forge = Forge::Github;
  // An error belongs to a single entry, so the other entries of the set stay usable.
  std::optional<std::string> error;
  bool operator==(const PullRequestSetEntry&) const = default;
};

struct PullRequestSetRepository {
  // The identity of the repository; label is a separate string and need not be unique.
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

// An account on the forge. Where a record holds it as optional, the whole person may be missing;
// the avatar can be missing even when the login is known.
struct ForgeUser {
  std::string login;
  std::optional<std::string> avatar_url;
  bool operator==(const ForgeUser&) const = default;
};

struct PullRequestChecks {
  std::uint32_t passed = 0;
  std::uint32_t failed = 0;
  std::uint32_t pending = 0;
  // Counted apart from passed: with 5 passed, 1 failed, 2 pending and 3 skipped, the total is 11,
  // and leaving this field out gives 8.
  std::uint32_t skipped = 0;
  bool operator==(const PullRequestChecks&) const = default;
};

// One shape for every kind of timeline event. The kind is free text, so an unfamiliar word still
// fits and has to be handled by the reader.
struct PullRequestTimelineEntry {
  std::string id;
  std::string kind;
  std::optional<ForgeUser> author;
  std::string body;
  // Text from the forge that review_phrase() reads for review entries. It is optional even then,
  // so a review without a state is possible.
  std::optional<std::string> state;
  std::int64_t created_at = 0;
  std::optional<std::string> url;

  // An exact, case-sensitive match: "review" is true, while "Review" or "reviewed" is false. Test
  // this before using review_phrase(), which is meant for such entries.
  bool is_review() const { return kind == "review"; }
  // The verdict words of a review entry: the forge's review state read as a phrase.
  std::string_view review_phrase() const;
  bool operator==(const PullRequestTimelineEntry&) const = default;
};

struct PullRequestCheck {
  std::string name;
  std::optional<std::string> workflow;
  // Decides the place in a sorted list. For checks A passed, B failed and C passed,
  // sort_checks_by_state() gives B, A, C: failed ranks first, and A stays ahead of C because equal
  // states keep the host's order.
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
  // The commit hashes are kept beside the branch names because a branch name can later point at
  // another commit.
  std::string base_sha;
  std::string head_sha;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  // Totals by outcome, stored separately from the individual checks in check_list. The list is
  // marked defaulted and may be empty while these totals are not, so do not recount them from it.
  PullRequestChecks checks;
  std::vector<PullRequestCheck> check_list;
  std::vector<PullRequestTimelineEntry> timeline;
  std::optional<PullRequestCheckout> checkout;
  bool operator==(const PullRequestView&) const = default;
};

// A comment inside a review thread. Its author is optional, so the display needs a fallback for a
// comment without one.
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
  // Tells which side of the diff the line numbers refer to; the same number on the other side is a
  // different line.
  DiffSide side = DiffSide::New;
  // The end of the range, or the single line. When it is unset the location text is "outdated", so
  // test it before placing a thread in a diff.
  std::optional<std::uint32_t> line;
  std::optional<std::uint32_t> start_line;
  bool resolved = false;
  // A flag of its own. The word "outdated" in location_text() is tied to a missing line, so the
  // two need not coincide.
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
  // Unset when the commit's person was not matched to an account; the name and email are still
  // there.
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
  // The order matters for authors_text(): the first name leads, and from three authors on the rest
  // become a count. Ann, Bo and Cy give "Ann and 2 others", which is 3 minus the one named.
  std::vector<CommitPerson> authors;
  // The default day function of commit_day_starts() takes epoch milliseconds. In a UTC zone
  // 86,399,999 falls on day 0 and 86,400,000 on day 1. Commits with days 5, 5, 6, 5 get headings
  // at positions 0, 2 and 3.
  std::int64_t authored_at = 0;
  // Unsigned 32-bit, like deletions: subtracting the larger from the smaller wraps around, so
  // convert to a signed wider type before computing a net change.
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

template <>
inline constexpr auto json::description<api::records::PullRequestCheckout> = json::record(
    "PullRequestCheckout",
    json::required("spaceId", &api::records::PullRequestCheckout::space_id),
    json::required("name", &api::records::PullRequestCheckout::name));

template <>
inline constexpr auto json::description<api::records::CheckCounts> = json::record(
    "CheckCounts",
    json::required("passed", &api::records::CheckCounts::passed),
    json::required("failed", &api::records::CheckCounts::failed),
    json::required("pending", &api::records::CheckCounts::pending));

// An optional member is paired with json::optional here.
template <>
inline constexpr auto json::description<api::records::FailingCheck> = json::record(
    "FailingCheck",
    json::required("name", &api::records::FailingCheck::name),
    json::optional("url", &api::records::FailingCheck::url));

template <>
inline constexpr auto json::description<api::records::PullRequestReview> = json::record(
    "PullRequestReview",
    json::required("author", &api::records::PullRequestReview::author),
    json::required("verdict", &api::records::PullRequestReview::verdict));

// The std::optional members use both markers: author and checkout are json::optional, while
// conversationId and reviewDecision are json::defaulted. The C++ type alone does not tell which
// one applies, so keep the marker of a key when editing its entry.
template <>
inline constexpr auto json::description<api::records::PullRequestSummary> = json::record(
    "PullRequestSummary",
    json::required("number", &api::records::PullRequestSummary::number),
    json::required("title", &api::records::PullRequestSummary::title),
    json::required("url", &api::records::PullRequestSummary::url),
    json::required("status", &api::records::PullRequestSummary::status),
    json::required("branch", &api::records::PullRequestSummary::branch),
    json::defaulted("baseBranch", &api::records::PullRequestSummary::base_branch),
    json::optional("author", &api::records::PullRequestSummary::author),
    json::defaulted("authorAvatarUrl", &api::records::PullRequestSummary::author_avatar_url),
    json::required("updatedAt", &api::records::PullRequestSummary::updated_at),
    json::optional("checkout", &api::records::PullRequestSummary::checkout),
    json::defaulted("conversationId", &api::records::PullRequestSummary::conversation_id),
    json::defaulted("reviewDecision", &api::records::PullRequestSummary::review_decision),
    json::defaulted("checks", &api::records::PullRequestSummary::checks),
    json::defaulted("mine", &api::records::PullRequestSummary::mine),
    json::defaulted("reviewRequested", &api::records::PullRequestSummary::review_requested),
    json::defaulted("checkCounts", &api::records::PullRequestSummary::check_counts),
    json::defaulted("failingChecks", &api::records::PullRequestSummary::failing_checks),
    json::defaulted("reviews", &api::records::PullRequestSummary::reviews));

// The pullRequests key is marked required, so a group without requests is expected to carry an
// empty list.
template <>
inline constexpr auto json::description<api::records::PullRequestGroup> = json::record(
    "PullRequestGroup",
    json::required("spaceId", &api::records::PullRequestGroup::space_id),
    json::required("pullRequests", &api::records::PullRequestGroup::pull_requests),
    json::optional("error", &api::records::PullRequestGroup::error),
    json::defaulted("refreshedAt", &api::records::PullRequestGroup::refreshed_at),
    json::defaulted("forge", &api::records::PullRequestGroup::forge));

// Both branch names are marked required here, while PullRequestSummary marks its baseBranch as
// defaulted.
template <>
inline constexpr auto json::description<api::records::PullRequestSetEntry> = json::record(
    "PullRequestSetEntry",
    json::required("spaceId", &api::records::PullRequestSetEntry::space_id),
    json::required("number", &api::records::PullRequestSetEntry::number),
    json::required("title", &api::records::PullRequestSetEntry::title),
    json::required("url", &api::records::PullRequestSetEntry::url),
    json::required("status", &api::records::PullRequestSetEntry::status),
    json::required("headBranch", &api::records::PullRequestSetEntry::head_branch),
    json::required("baseBranch", &api::records::PullRequestSetEntry::base_branch),
    json::defaulted("forge", &api::records::PullRequestSetEntry::forge),
    json::defaulted("error", &api::records::PullRequestSetEntry::error));

template <>
inline constexpr auto json::description<api::records::PullRequestSetRepository> = json::record(
    "PullRequestSetRepository",
    json::required("repositoryId", &api::records::PullRequestSetRepository::repository_id),
    json::required("label", &api::records::PullRequestSetRepository::label),
    json::required("pullRequests", &api::records::PullRequestSetRepository::pull_requests));

template <>
inline constexpr auto json::description<api::records::PullRequestSet> = json::record(
    "PullRequestSet",
    json::required("repositories", &api::records::PullRequestSet::repositories));

template <>
inline constexpr auto json::description<api::records::ForgeUser> = json::record(
    "ForgeUser",
    json::required("login", &api::records::ForgeUser::login),
    json::optional("avatarUrl", &api::records::ForgeUser::avatar_url));

template <>
inline constexpr auto json::description<api::records::PullRequestChecks> = json::record(
    "PullRequestChecks",
    json::required("passed", &api::records::PullRequestChecks::passed),
    json::required("failed", &api::records::PullRequestChecks::failed),
    json::required("pending", &api::records::PullRequestChecks::pending),
    json::required("skipped", &api::records::PullRequestChecks::skipped));

template <>
inline constexpr auto json::description<api::records::PullRequestTimelineEntry> = json::record(
    "PullRequestTimelineEntry",
    json::required("id", &api::records::PullRequestTimelineEntry::id),
    json::required("kind", &api::records::PullRequestTimelineEntry::kind),
    json::optional("author", &api::records::PullRequestTimelineEntry::author),
    json::required("body", &api::records::PullRequestTimelineEntry::body),
    json::optional("state", &api::records::PullRequestTimelineEntry::state),
    json::required("createdAt", &api::records::PullRequestTimelineEntry::created_at),
    json::optional("url", &api::records::PullRequestTimelineEntry::url));

template <>
inline constexpr auto json::description<api::records::PullRequestCheck> = json::record(
    "PullRequestCheck",
    json::required("name", &api::records::PullRequestCheck::name),
    json::optional("workflow", &api::records::PullRequestCheck::workflow),
    json::required("state", &api::records::PullRequestCheck::state),
    json::optional("url", &api::records::PullRequestCheck::url),
    json::optional("description", &api::records::PullRequestCheck::description));

// Most keys are required, checks among them, but checkList is defaulted, so totals can arrive
// without the list of single checks.
template <>
inline constexpr auto json::description<api::records::PullRequestView> = json::record(
    "PullRequestView",
    json::required("spaceId", &api::records::PullRequestView::space_id),
    json::required("forge", &api::records::PullRequestView::forge),
    json::required("number", &api::records::PullRequestView::number),
    json::required("title", &api::records::PullRequestView::title),
    json::required("body", &api::records::PullRequestView::body),
    json::required("url", &api::records::PullRequestView::url),
    json::required("status", &api::records::PullRequestView::status),
    json::optional("author", &api::records::PullRequestView::author),
    json::required("baseBranch", &api::records::PullRequestView::base_branch),
    json::required("headBranch", &api::records::PullRequestView::head_branch),
    json::required("baseSha", &api::records::PullRequestView::base_sha),
    json::required("headSha", &api::records::PullRequestView::head_sha),
    json::required("createdAt", &api::records::PullRequestView::created_at),
    json::required("updatedAt", &api::records::PullRequestView::updated_at),
    json::required("checks", &api::records::PullRequestView::checks),
    json::defaulted("checkList", &api::records::PullRequestView::check_list),
    json::required("timeline", &api::records::PullRequestView::timeline),
    json::optional("checkout", &api::records::PullRequestView::checkout));

template <>
inline constexpr auto json::description<api::records::ThreadComment> = json::record(
    "ThreadComment",
    json::required("id", &api::records::ThreadComment::id),
    json::optional("author", &api::records::ThreadComment::author),
    json::required("body", &api::records::ThreadComment::body),
    json::required("createdAt", &api::records::ThreadComment::created_at),
    json::optional("url", &api::records::ThreadComment::url));

// The three flags and the comments are marked required; line and startLine are optional, which
// matches threads that have no position.
template <>
inline constexpr auto json::description<api::records::PullRequestThread> = json::record(
    "PullRequestThread",
    json::required("id", &api::records::PullRequestThread::id),
    json::required("path", &api::records::PullRequestThread::path),
    json::required("side", &api::records::PullRequestThread::side),
    json::optional("line", &api::records::PullRequestThread::line),
    json::optional("startLine", &api::records::PullRequestThread::start_line),
    json::required("resolved", &api::records::PullRequestThread::resolved),
    json::required("outdated", &api::records::PullRequestThread::outdated),
    json::required("placed", &api::records::PullRequestThread::placed),
    json::required("comments", &api::records::PullRequestThread::comments));

template <>
inline constexpr auto json::description<api::records::CommitPerson> = json::record(
    "CommitPerson",
    json::required("name", &api::records::CommitPerson::name),
    json::required("email", &api::records::CommitPerson::email),
    json::optional("login", &api::records::CommitPerson::login),
    json::optional("avatarUrl", &api::records::CommitPerson::avatar_url));

// Only sha, title and authoredAt are required. Zero additions, deletions or files can therefore
// mean "not sent" as well as "none", and an empty authors list makes authors_text() empty.
template <>
inline constexpr auto json::description<api::records::PullRequestCommitEntry> = json::record(
    "PullRequestCommitEntry",
    json::required("sha", &api::records::PullRequestCommitEntry::sha),
    json::required("title", &api::records::PullRequestCommitEntry::title),
    json::defaulted("body", &api::records::PullRequestCommitEntry::body),
    json::defaulted("authors", &api::records::PullRequestCommitEntry::authors),
    json::required("authoredAt", &api::records::PullRequestCommitEntry::authored_at),
    json::defaulted("additions", &api::records::PullRequestCommitEntry::additions),
    json::defaulted("deletions", &api::records::PullRequestCommitEntry::deletions),
    json::defaulted("files", &api::records::PullRequestCommitEntry::files));
