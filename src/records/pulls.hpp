#pragma once

// Pull and merge requests as the host reports them: the grouped lists of each space, the sets
// linked to an issue, the detailed view of one request, its review threads and its commits.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "records/enums_common.hpp"
#include "json/describe.hpp"

namespace records {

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
  // Changes requested, then approved, then commented; reviews of one verdict keep their order in
  // a stable sort. Defined with the other orders of the views (views/model/startup).
  static bool is_before_by_verdict(const PullRequestReview& a, const PullRequestReview& b);
};

struct ConversationSummary;
struct IssueEntry;

struct PullRequestSummary {
  // A request with what the rows under it need to know about it.
  struct RequestContext {
    const PullRequestSummary* request = nullptr;
    // The request's checkout space, when it is among the sidebar's spaces on the request's branch.
    std::optional<std::string> checkout_space_id;
    // The request group's space and every space below it, at any depth.
    const std::unordered_set<std::string>* group_space_ids = nullptr;
  };
  // Whether the sidebar shows the conversation under the request: never an archived one; the
  // request's own conversation, one that opened the request, or one in its checkout space.
  static bool owns_conversation(const RequestContext& cx, const ConversationSummary& conversation);
  // Whether the sidebar shows the issue under the request: a link to the request's address, or a
  // link to its branch in a space of the request's group. Texts compare byte for byte.
  static bool owns_issue(const RequestContext& cx, const IssueEntry& issue);

  std::uint32_t number = 0;
  std::string title;
  std::string url;
  PullRequestStatus status = PullRequestStatus::Open;
  std::string branch;
  std::string base_branch;
  std::optional<std::string> author;
  std::optional<std::string> author_avatar_url;
  std::int64_t updated_at = 0;
  // Few requests are checked out: held on the heap, a pointer's room in the others.
  json::OptionalBox<PullRequestCheckout> checkout;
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
  // By line, a thread without one on line 0.
  static bool is_before_by_line(const PullRequestThread& a, const PullRequestThread& b) {
    return a.line.value_or(0) < b.line.value_or(0);
  }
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

}  // namespace records

template <>
inline constexpr auto json::description<records::PullRequestCheckout> = json::record(
    "PullRequestCheckout",
    json::required("spaceId", &records::PullRequestCheckout::space_id),
    json::required("name", &records::PullRequestCheckout::name));
JSON_COMPILED_ONCE(records::PullRequestCheckout);

template <>
inline constexpr auto json::description<records::CheckCounts> = json::record(
    "CheckCounts",
    json::required("passed", &records::CheckCounts::passed),
    json::required("failed", &records::CheckCounts::failed),
    json::required("pending", &records::CheckCounts::pending));
JSON_COMPILED_ONCE(records::CheckCounts);

template <>
inline constexpr auto json::description<records::FailingCheck> = json::record(
    "FailingCheck",
    json::required("name", &records::FailingCheck::name),
    json::optional("url", &records::FailingCheck::url));
JSON_COMPILED_ONCE(records::FailingCheck);

template <>
inline constexpr auto json::description<records::PullRequestReview> = json::record(
    "PullRequestReview",
    json::required("author", &records::PullRequestReview::author),
    json::required("verdict", &records::PullRequestReview::verdict));
JSON_COMPILED_ONCE(records::PullRequestReview);

template <>
inline constexpr auto json::description<records::PullRequestSummary> = json::record(
    "PullRequestSummary",
    json::required("number", &records::PullRequestSummary::number),
    json::required("title", &records::PullRequestSummary::title),
    json::required("url", &records::PullRequestSummary::url),
    json::required("status", &records::PullRequestSummary::status),
    json::required("branch", &records::PullRequestSummary::branch),
    json::defaulted("baseBranch", &records::PullRequestSummary::base_branch),
    json::optional("author", &records::PullRequestSummary::author),
    json::defaulted("authorAvatarUrl", &records::PullRequestSummary::author_avatar_url),
    json::required("updatedAt", &records::PullRequestSummary::updated_at),
    json::optional("checkout", &records::PullRequestSummary::checkout),
    json::defaulted("conversationId", &records::PullRequestSummary::conversation_id),
    json::defaulted("reviewDecision", &records::PullRequestSummary::review_decision),
    json::defaulted("checks", &records::PullRequestSummary::checks),
    json::defaulted("mine", &records::PullRequestSummary::mine),
    json::defaulted("reviewRequested", &records::PullRequestSummary::review_requested),
    json::defaulted("checkCounts", &records::PullRequestSummary::check_counts),
    json::defaulted("failingChecks", &records::PullRequestSummary::failing_checks),
    json::defaulted("reviews", &records::PullRequestSummary::reviews));
JSON_COMPILED_ONCE(records::PullRequestSummary);

template <>
inline constexpr auto json::description<records::PullRequestGroup> = json::record(
    "PullRequestGroup",
    json::required("spaceId", &records::PullRequestGroup::space_id),
    json::required("pullRequests", &records::PullRequestGroup::pull_requests),
    json::optional("error", &records::PullRequestGroup::error),
    json::defaulted("refreshedAt", &records::PullRequestGroup::refreshed_at),
    json::defaulted("forge", &records::PullRequestGroup::forge));
JSON_COMPILED_ONCE(records::PullRequestGroup);

template <>
inline constexpr auto json::description<records::PullRequestSetEntry> = json::record(
    "PullRequestSetEntry",
    json::required("spaceId", &records::PullRequestSetEntry::space_id),
    json::required("number", &records::PullRequestSetEntry::number),
    json::required("title", &records::PullRequestSetEntry::title),
    json::required("url", &records::PullRequestSetEntry::url),
    json::required("status", &records::PullRequestSetEntry::status),
    json::required("headBranch", &records::PullRequestSetEntry::head_branch),
    json::required("baseBranch", &records::PullRequestSetEntry::base_branch),
    json::defaulted("forge", &records::PullRequestSetEntry::forge),
    json::defaulted("error", &records::PullRequestSetEntry::error));
JSON_COMPILED_ONCE(records::PullRequestSetEntry);

template <>
inline constexpr auto json::description<records::PullRequestSetRepository> = json::record(
    "PullRequestSetRepository",
    json::required("repositoryId", &records::PullRequestSetRepository::repository_id),
    json::required("label", &records::PullRequestSetRepository::label),
    json::required("pullRequests", &records::PullRequestSetRepository::pull_requests));
JSON_COMPILED_ONCE(records::PullRequestSetRepository);

template <>
inline constexpr auto json::description<records::PullRequestSet> = json::record(
    "PullRequestSet",
    json::required("repositories", &records::PullRequestSet::repositories));
JSON_COMPILED_ONCE(records::PullRequestSet);

template <>
inline constexpr auto json::description<records::ForgeUser> = json::record(
    "ForgeUser",
    json::required("login", &records::ForgeUser::login),
    json::optional("avatarUrl", &records::ForgeUser::avatar_url));
JSON_COMPILED_ONCE(records::ForgeUser);

template <>
inline constexpr auto json::description<records::PullRequestChecks> = json::record(
    "PullRequestChecks",
    json::required("passed", &records::PullRequestChecks::passed),
    json::required("failed", &records::PullRequestChecks::failed),
    json::required("pending", &records::PullRequestChecks::pending),
    json::required("skipped", &records::PullRequestChecks::skipped));
JSON_COMPILED_ONCE(records::PullRequestChecks);

template <>
inline constexpr auto json::description<records::PullRequestTimelineEntry> = json::record(
    "PullRequestTimelineEntry",
    json::required("id", &records::PullRequestTimelineEntry::id),
    json::required("kind", &records::PullRequestTimelineEntry::kind),
    json::optional("author", &records::PullRequestTimelineEntry::author),
    json::required("body", &records::PullRequestTimelineEntry::body),
    json::optional("state", &records::PullRequestTimelineEntry::state),
    json::required("createdAt", &records::PullRequestTimelineEntry::created_at),
    json::optional("url", &records::PullRequestTimelineEntry::url));
JSON_COMPILED_ONCE(records::PullRequestTimelineEntry);

template <>
inline constexpr auto json::description<records::PullRequestCheck> = json::record(
    "PullRequestCheck",
    json::required("name", &records::PullRequestCheck::name),
    json::optional("workflow", &records::PullRequestCheck::workflow),
    json::required("state", &records::PullRequestCheck::state),
    json::optional("url", &records::PullRequestCheck::url),
    json::optional("description", &records::PullRequestCheck::description));
JSON_COMPILED_ONCE(records::PullRequestCheck);

template <>
inline constexpr auto json::description<records::PullRequestView> = json::record(
    "PullRequestView",
    json::required("spaceId", &records::PullRequestView::space_id),
    json::required("forge", &records::PullRequestView::forge),
    json::required("number", &records::PullRequestView::number),
    json::required("title", &records::PullRequestView::title),
    json::required("body", &records::PullRequestView::body),
    json::required("url", &records::PullRequestView::url),
    json::required("status", &records::PullRequestView::status),
    json::optional("author", &records::PullRequestView::author),
    json::required("baseBranch", &records::PullRequestView::base_branch),
    json::required("headBranch", &records::PullRequestView::head_branch),
    json::required("baseSha", &records::PullRequestView::base_sha),
    json::required("headSha", &records::PullRequestView::head_sha),
    json::required("createdAt", &records::PullRequestView::created_at),
    json::required("updatedAt", &records::PullRequestView::updated_at),
    json::required("checks", &records::PullRequestView::checks),
    json::defaulted("checkList", &records::PullRequestView::check_list),
    json::required("timeline", &records::PullRequestView::timeline),
    json::optional("checkout", &records::PullRequestView::checkout));
JSON_COMPILED_ONCE(records::PullRequestView);

template <>
inline constexpr auto json::description<records::ThreadComment> = json::record(
    "ThreadComment",
    json::required("id", &records::ThreadComment::id),
    json::optional("author", &records::ThreadComment::author),
    json::required("body", &records::ThreadComment::body),
    json::required("createdAt", &records::ThreadComment::created_at),
    json::optional("url", &records::ThreadComment::url));
JSON_COMPILED_ONCE(records::ThreadComment);

template <>
inline constexpr auto json::description<records::PullRequestThread> = json::record(
    "PullRequestThread",
    json::required("id", &records::PullRequestThread::id),
    json::required("path", &records::PullRequestThread::path),
    json::required("side", &records::PullRequestThread::side),
    json::optional("line", &records::PullRequestThread::line),
    json::optional("startLine", &records::PullRequestThread::start_line),
    json::required("resolved", &records::PullRequestThread::resolved),
    json::required("outdated", &records::PullRequestThread::outdated),
    json::required("placed", &records::PullRequestThread::placed),
    json::required("comments", &records::PullRequestThread::comments));
JSON_COMPILED_ONCE(records::PullRequestThread);

template <>
inline constexpr auto json::description<records::CommitPerson> = json::record(
    "CommitPerson",
    json::required("name", &records::CommitPerson::name),
    json::required("email", &records::CommitPerson::email),
    json::optional("login", &records::CommitPerson::login),
    json::optional("avatarUrl", &records::CommitPerson::avatar_url));
JSON_COMPILED_ONCE(records::CommitPerson);

template <>
inline constexpr auto json::description<records::PullRequestCommitEntry> = json::record(
    "PullRequestCommitEntry",
    json::required("sha", &records::PullRequestCommitEntry::sha),
    json::required("title", &records::PullRequestCommitEntry::title),
    json::defaulted("body", &records::PullRequestCommitEntry::body),
    json::defaulted("authors", &records::PullRequestCommitEntry::authors),
    json::required("authoredAt", &records::PullRequestCommitEntry::authored_at),
    json::defaulted("additions", &records::PullRequestCommitEntry::additions),
    json::defaulted("deletions", &records::PullRequestCommitEntry::deletions),
    json::defaulted("files", &records::PullRequestCommitEntry::files));
JSON_COMPILED_ONCE(records::PullRequestCommitEntry);
