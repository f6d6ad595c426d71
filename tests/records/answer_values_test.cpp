// Each family of host records read from a realistic answer, with every field compared with the
// value its key carries. Values are all different from each other and from the defaults, so a
// key read into a neighbouring field, or not read at all, shows.
//
// Fields an expectation leaves out hold their defaults, as the answer leaves them out too.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "records/agents.hpp"
#include "records/checks.hpp"
#include "records/codebase.hpp"
#include "records/conversations.hpp"
#include "records/dashboards.hpp"
#include "records/diffs.hpp"
#include "records/graph.hpp"
#include "records/inbox.hpp"
#include "records/discovery.hpp"
#include "records/documents.hpp"
#include "records/hosts.hpp"
#include "records/issues.hpp"
#include "records/pipeline.hpp"
#include "records/pulls.hpp"
#include "records/running.hpp"
#include "records/setup.hpp"
#include "records/spaces.hpp"
#include "records/tabs.hpp"
#include "records/workspaces.hpp"
#include "records/branches.hpp"
#include "read_support.hpp"

namespace records {
namespace {

using records_test::expect_reads_as;

// The line kinds decide which side of the diff a line number exists on. A context line carries
// both numbers, a deletion has just oldLine and an addition just newLine, and the number left out
// must come back as std::nullopt rather than 0, so that a line without a side can be told from a
// numbered one.
TEST(AnswerValues, Diffs) {
  // The four hunk numbers 40, 7, 42 and 9 differ, so an old/new or start/length mix-up shows. The
  // hunk states 7 and 9 lines while three are listed, which pins the counts to their own keys
  // instead of the length of the list. The listed lines continue from the starts: context at 40
  // and 42, deletion at old 41, addition at new 43. An empty color stays an empty string, and an
  // empty tokens array is a line with no tokens.
  expect_reads_as<PullRequestDiffLines>(R"json({
    "path": "src/net/retry.rs",
    "foreground": "#c9d1d9",
    "hunks": [
      {"oldStart": 40, "oldLines": 7, "newStart": 42, "newLines": 9, "section": "fn backoff(attempt: u32)",
       "lines": [
         {"kind": "context", "oldLine": 40, "newLine": 42, "noNewline": false,
          "tokens": [{"text": "let base", "color": "#ff7b72"}, {"text": " = 100;", "color": "#79c0ff"}]},
         {"kind": "deletion", "oldLine": 41, "noNewline": false, "tokens": [{"text": "sleep(base)", "color": ""}]},
         {"kind": "addition", "newLine": 43, "noNewline": true, "tokens": []}
       ]}
    ]})json",
                                        PullRequestDiffLines{
                                            .path = "src/net/retry.rs",
                                            .foreground = "#c9d1d9",
                                            .hunks = {DiffHunk{
                                                .old_start = 40,
                                                .old_lines = 7,
                                                .new_start = 42,
                                                .new_lines = 9,
                                                .section = "fn backoff(attempt: u32)",
                                                .lines = {
                                                    DiffLine{.kind = DiffLineKind::Context,
                                                             .old_line = 40,
                                                             .new_line = 42,
                                                             .no_newline = false,
                                                             .tokens = {{"let base", "#ff7b72"}, {" = 100;", "#79c0ff"}}},
                                                    DiffLine{.kind = DiffLineKind::Deletion,
                                                             .old_line = 41,
                                                             .new_line = std::nullopt,
                                                             .no_newline = false,
                                                             .tokens = {{"sleep(base)", ""}}},
                                                    DiffLine{.kind = DiffLineKind::Addition,
                                                             .old_line = std::nullopt,
                                                             .new_line = 43,
                                                             .no_newline = true,
                                                             .tokens = {}},
                                                }}}});

  // The two entries carry opposite flags: the renamed file is viewed but not binary, the added one
  // is binary but not viewed, so reading one flag into the other fails on both. An entry without
  // oldPath has no old path at all, not an empty one. The three commit ids are unlike each other
  // because baseSha, headSha and commit are plain strings that the compiler would let change
  // places.
  expect_reads_as<PullRequestFileList>(R"json({
    "baseSha": "1111111aaaaaaa", "headSha": "2222222bbbbbbb", "commit": "3333333ccccccc",
    "files": [
      {"path": "src/new.rs", "oldPath": "src/old.rs", "status": "renamed", "binary": false, "additions": 12,
       "deletions": 3, "viewed": true},
      {"path": "logo.png", "status": "added", "binary": true, "additions": 0, "deletions": 0, "viewed": false}
    ]})json",
                                       PullRequestFileList{
                                           .base_sha = "1111111aaaaaaa",
                                           .head_sha = "2222222bbbbbbb",
                                           .commit = "3333333ccccccc",
                                           .files = {PullRequestFileEntry{.path = "src/new.rs",
                                                                          .old_path = "src/old.rs",
                                                                          .status = FileChangeStatus::Renamed,
                                                                          .binary = false,
                                                                          .additions = 12,
                                                                          .deletions = 3,
                                                                          .viewed = true},
                                                     PullRequestFileEntry{.path = "logo.png",
                                                                          .old_path = std::nullopt,
                                                                          .status = FileChangeStatus::Added,
                                                                          .binary = true,
                                                                          .additions = 0,
                                                                          .deletions = 0,
                                                                          .viewed = false}}});

  // The half millisecond in mtimeMs needs a floating-point member, as an integer would drop it.
  // The value still compares exactly, because a double of this size has bits to spare for .5. The
  // lines are a list of lines, each itself a list of tokens, hence the deep braces around one
  // token. In the raw literal the backslash and n of text reach the JSON parser as two characters,
  // and the parser must turn them into the newline that the ordinary literal on the expected side
  // holds.
  expect_reads_as<FilePreview>(R"json({
    "path": "/work/app/README.md", "name": "README.md", "kind": "markdown", "size": 2048, "mtimeMs": 1765000000123.5,
    "lines": [[{"text": "# Title", "color": "#ffffff"}]], "foreground": "#eeeeee", "highlighted": true,
    "text": "# Title\n", "mediaType": "text/markdown"})json",
                               FilePreview{.path = "/work/app/README.md",
                                           .name = "README.md",
                                           .kind = FilePreviewKind::Markdown,
                                           .size = 2048,
                                           .mtime_ms = 1765000000123.5,
                                           .lines = {{{"# Title", "#ffffff"}}},
                                           .foreground = "#eeeeee",
                                           .highlighted = true,
                                           .text = "# Title\n",
                                           .media_type = "text/markdown"});
}

// Two views of a pull request are read here, the short one listed in a group and the full one.
// They share key names that do not share a shape: checks is a single state word in the summary but
// an object of four counts in the view, so the readers of the two types cannot be swapped or
// merged without care.
TEST(AnswerValues, PullRequests) {
  // The keys stand in another order than the members: error, refreshedAt and forge come before
  // pullRequests in the answer, yet after it in the record. Reading therefore has to go by key,
  // not by position. Hyphenated words such as changes-requested map to enumerators, and a failing
  // check without a url keeps its name and gets std::nullopt for the link. The group's refreshedAt
  // ends in 456 and the request's updatedAt in 789, so the two levels cannot be confused.
  expect_reads_as<PullRequestGroup>(R"json({
    "spaceId": "space-9", "error": "rate limited", "refreshedAt": 1765000000456, "forge": "gitlab",
    "pullRequests": [{
      "number": 314, "title": "Retry with backoff", "url": "https://forge.example/acme/app/pull/314",
      "status": "draft", "branch": "retry-backoff", "baseBranch": "main", "author": "ada",
      "authorAvatarUrl": "https://forge.example/ada.png", "updatedAt": 1765000000789,
      "checkout": {"spaceId": "space-12", "name": "retry"}, "conversationId": "conv-5",
      "reviewDecision": "changes-requested", "checks": "failing", "mine": true, "reviewRequested": true,
      "checkCounts": {"passed": 11, "failed": 2, "pending": 5},
      "failingChecks": [{"name": "lint", "url": "https://ci.example/run/77"}, {"name": "e2e"}],
      "reviews": [{"author": "grace", "verdict": "approved"}, {"author": "linus", "verdict": "commented"}]
    }]})json",
                                    PullRequestGroup{
                                        .space_id = "space-9",
                                        .pull_requests = {PullRequestSummary{
                                            .number = 314,
                                            .title = "Retry with backoff",
                                            .url = "https://forge.example/acme/app/pull/314",
                                            .status = PullRequestStatus::Draft,
                                            .branch = "retry-backoff",
                                            .base_branch = "main",
                                            .author = "ada",
                                            .author_avatar_url = "https://forge.example/ada.png",
                                            .updated_at = 1765000000789,
                                            .checkout = PullRequestCheckout{"space-12", "retry"},
                                            .conversation_id = "conv-5",
                                            .review_decision = ReviewDecision::ChangesRequested,
                                            .checks = ChecksState::Failing,
                                            .mine = true,
                                            .review_requested = true,
                                            .check_counts = CheckCounts{.passed = 11, .failed = 2, .pending = 5},
                                            .failing_checks = {{"lint", "https://ci.example/run/77"}, {"e2e", std::nullopt}},
                                            .reviews = {{"grace", ReviewVerdict::Approved}, {"linus", ReviewVerdict::Commented}},
                                        }},
                                        .error = "rate limited",
                                        .refreshed_at = 1765000000456,
                                        .forge = Forge::Gitlab});

  // Words are handled in two ways in this record. The status, the forge and the state of a check
  // become enumerators, while the kind and state of a timeline entry stay text, so APPROVED keeps
  // its capitals. The timeline author has a login but no avatarUrl and is expected with an absent
  // picture. The counts 7, 1, 3 and 2 include skipped, which the counts of the summary do not
  // have, and they do not follow from the one check listed.
  expect_reads_as<PullRequestView>(R"json({
    "spaceId": "space-3", "forge": "github", "number": 42, "title": "Faster start", "body": "Loads lazily.",
    "url": "https://forge.example/pull/42", "status": "merged",
    "author": {"login": "ada", "avatarUrl": "https://forge.example/ada.png"},
    "baseBranch": "main", "headBranch": "lazy-load", "baseSha": "aaa111", "headSha": "bbb222",
    "createdAt": 1764000000001, "updatedAt": 1764000000002,
    "checks": {"passed": 7, "failed": 1, "pending": 3, "skipped": 2},
    "checkList": [{"name": "build", "workflow": "ci", "state": "running", "url": "https://ci.example/1",
                   "description": "compiling"}],
    "timeline": [{"id": "t1", "kind": "review", "author": {"login": "grace"}, "body": "Looks good",
                  "state": "APPROVED", "createdAt": 1764000000003, "url": "https://forge.example/r/1"}],
    "checkout": {"spaceId": "space-4", "name": "lazy"}})json",
                                   PullRequestView{
                                       .space_id = "space-3",
                                       .forge = Forge::Github,
                                       .number = 42,
                                       .title = "Faster start",
                                       .body = "Loads lazily.",
                                       .url = "https://forge.example/pull/42",
                                       .status = PullRequestStatus::Merged,
                                       .author = ForgeUser{"ada", "https://forge.example/ada.png"},
                                       .base_branch = "main",
                                       .head_branch = "lazy-load",
                                       .base_sha = "aaa111",
                                       .head_sha = "bbb222",
                                       .created_at = 1764000000001,
                                       .updated_at = 1764000000002,
                                       .checks = PullRequestChecks{.passed = 7, .failed = 1, .pending = 3, .skipped = 2},
                                       .check_list = {PullRequestCheck{.name = "build",
                                                                       .workflow = "ci",
                                                                       .state = CheckState::Running,
                                                                       .url = "https://ci.example/1",
                                                                       .description = "compiling"}},
                                       .timeline = {PullRequestTimelineEntry{.id = "t1",
                                                                             .kind = "review",
                                                                             .author = ForgeUser{"grace", std::nullopt},
                                                                             .body = "Looks good",
                                                                             .state = "APPROVED",
                                                                             .created_at = 1764000000003,
                                                                             .url = "https://forge.example/r/1"}},
                                       .checkout = PullRequestCheckout{"space-4", "lazy"}});
}

// A run holds jobs, a job holds steps, and the three levels repeat the names state, startedAt and
// a finishing time. The values are chosen so that a key read at the wrong level shows.
TEST(AnswerValues, Checks) {
  // The ids 9000000001 and 9000000002 are above 4294967295, the largest unsigned 32-bit number, so
  // narrowing an id member would break this case. The times end in 10 and 20 for the run, 30 and
  // 40 for the job, 50 and 60 for the step. The run is failed, its job cancelled and the step
  // skipped, which shows that no level takes its state from another. The entry in others gives a
  // name and a state, and the rest of its fields stay at their defaults.
  expect_reads_as<ChecksView>(R"json({
    "headSha": "cafe123", "supported": true, "canRerun": true,
    "runs": [{"id": 9000000001, "workflow": "CI", "title": "Add retries", "event": "pull_request",
              "state": "failed", "url": "https://ci.example/runs/1", "attempt": 3, "startedAt": 1765000000010,
              "updatedAt": 1765000000020,
              "jobs": [{"id": 9000000002, "name": "test (linux)", "state": "cancelled", "url": "https://ci.example/jobs/2",
                        "startedAt": 1765000000030, "completedAt": 1765000000040,
                        "steps": [{"number": 4, "name": "Run tests", "state": "skipped", "startedAt": 1765000000050,
                                   "completedAt": 1765000000060}]}]}],
    "others": [{"name": "coverage", "state": "passed"}]})json",
                              ChecksView{
                                  .head_sha = "cafe123",
                                  .supported = true,
                                  .runs = {CheckWorkflowRun{
                                      .id = 9000000001,
                                      .workflow = "CI",
                                      .title = "Add retries",
                                      .event = "pull_request",
                                      .state = CheckState::Failed,
                                      .url = "https://ci.example/runs/1",
                                      .attempt = 3,
                                      .started_at = 1765000000010,
                                      .updated_at = 1765000000020,
                                      .jobs = {CheckJob{.id = 9000000002,
                                                        .name = "test (linux)",
                                                        .state = CheckState::Cancelled,
                                                        .url = "https://ci.example/jobs/2",
                                                        .started_at = 1765000000030,
                                                        .completed_at = 1765000000040,
                                                        .steps = {CheckStep{.number = 4,
                                                                            .name = "Run tests",
                                                                            .state = CheckState::Skipped,
                                                                            .started_at = 1765000000050,
                                                                            .completed_at = 1765000000060}}}}}},
                                  .others = {PullRequestCheck{.name = "coverage", .state = CheckState::Passed}},
                                  .can_rerun = true});

  // A span colour comes in two JSON types: fg is the number 9 and bg is the text #102030. The
  // expected values name std::uint8_t and std::string outright so that the intended form of
  // CheckLogColor is built. The second line has no spans key and is expected with std::nullopt,
  // which is not the same as an empty list of spans. The word group is used twice, as a kind of
  // line and as a key holding a number, and a line may have the first without the second.
  expect_reads_as<CheckJobLog>(R"json({
    "jobId": 9000000002, "complete": true, "available": true,
    "steps": [{"number": 2, "name": "Build", "dropped": 17,
               "lines": [{"n": 5, "kind": "error", "text": "boom", "depth": 2, "group": 3,
                          "spans": [{"text": "boom", "fg": 9, "bg": "#102030", "bold": true, "dim": true,
                                     "italic": true, "underline": true}]},
                         {"n": 6, "kind": "group", "text": "Setup", "depth": 1}]}]})json",
                               CheckJobLog{.job_id = 9000000002,
                                           .complete = true,
                                           .available = true,
                                           .steps = {CheckLogStep{
                                               .number = 2,
                                               .name = "Build",
                                               .lines = {CheckLogLine{.n = 5,
                                                                      .kind = CheckLogLineKind::Error,
                                                                      .text = "boom",
                                                                      .spans = std::vector<CheckLogSpan>{CheckLogSpan{
                                                                          .text = "boom",
                                                                          .fg = CheckLogColor{std::uint8_t{9}},
                                                                          .bg = CheckLogColor{std::string("#102030")},
                                                                          .bold = true,
                                                                          .dim = true,
                                                                          .italic = true,
                                                                          .underline = true}},
                                                                      .depth = 2,
                                                                      .group = 3},
                                                         CheckLogLine{.n = 6,
                                                                      .kind = CheckLogLineKind::Group,
                                                                      .text = "Setup",
                                                                      .spans = std::nullopt,
                                                                      .depth = 1,
                                                                      .group = std::nullopt}},
                                               .dropped = 17}}});
}

// An issue detail arrives as one flat object, but the record keeps the issue's own fields in a
// nested member. The label list after it starts with an array instead of an object.
TEST(AnswerValues, Issues) {
  // The keys from id to archivedAt stand beside content, comments and activity, so the reader has
  // to fill the nested issue from the same object and not look for an issue key. In links, kind
  // selects the alternative and with it the keys that count: pr has a space, number and url,
  // branch a space and name, url an address and title, document just an id. The same word
  // in_review becomes an enumerator as the status but stays text in the activity. The times rise
  // by 100 from reviewedAt to the activity's at, so neighbours differ.
  expect_reads_as<IssueDetail>(R"json({
    "id": "iss-1", "identifier": "APP-17", "workspaceId": "ws-2", "number": 17, "title": "Crash on resize",
    "status": "in_review", "priority": "high", "labelIds": ["lab-1", "lab-2"], "parentId": "iss-0",
    "links": [{"kind": "pr", "spaceId": "space-7", "number": 88, "url": "https://forge.example/pull/88"},
              {"kind": "branch", "spaceId": "space-8", "name": "fix-resize"},
              {"kind": "url", "url": "https://docs.example/a", "title": "Notes"},
              {"kind": "document", "id": "doc-4"}],
    "position": 2.5, "dueDate": "2026-12-31", "estimate": 3.5, "createdBy": "ada", "reviewedAt": 1765000000100,
    "createdAt": 1765000000200, "updatedAt": 1765000000300, "completedAt": 1765000000400,
    "archivedAt": 1765000000500,
    "content": "Resizing twice crashes.",
    "comments": [{"id": "c-1", "issueId": "iss-1", "author": "grace", "content": "Seen it too",
                  "createdAt": 1765000000600, "editedAt": 1765000000700}],
    "activity": [{"id": "a-1", "issueId": "iss-1", "actor": "linus", "type": "status", "from": "todo",
                  "to": "in_review", "at": 1765000000800}]})json",
                               IssueDetail{
                                   .issue = IssueEntry{.id = "iss-1",
                                                       .identifier = "APP-17",
                                                       .workspace_id = "ws-2",
                                                       .number = 17,
                                                       .title = "Crash on resize",
                                                       .status = IssueStatus::InReview,
                                                       .priority = IssuePriority::High,
                                                       .label_ids = {"lab-1", "lab-2"},
                                                       .parent_id = "iss-0",
                                                       .links = {IssueLink{issue_link::Pr{"space-7", 88, "https://forge.example/pull/88"}},
                                                                 IssueLink{issue_link::Branch{"space-8", "fix-resize"}},
                                                                 IssueLink{issue_link::Url{"https://docs.example/a", "Notes"}},
                                                                 IssueLink{issue_link::Document{"doc-4"}}},
                                                       .position = 2.5,
                                                       .due_date = "2026-12-31",
                                                       .estimate = 3.5,
                                                       .created_by = "ada",
                                                       .reviewed_at = 1765000000100,
                                                       .created_at = 1765000000200,
                                                       .updated_at = 1765000000300,
                                                       .completed_at = 1765000000400,
                                                       .archived_at = 1765000000500},
                                   .content = "Resizing twice crashes.",
                                   .comments = {IssueComment{.id = "c-1",
                                                             .issue_id = "iss-1",
                                                             .author = "grace",
                                                             .content = "Seen it too",
                                                             .created_at = 1765000000600,
                                                             .edited_at = 1765000000700}},
                                   .activity = {IssueActivity{.id = "a-1",
                                                              .issue_id = "iss-1",
                                                              .actor = "linus",
                                                              .type = "status",
                                                              .from = "todo",
                                                              .to = "in_review",
                                                              .at = 1765000000800}}});

  // The first label names lab-9 as its group and the second is that group, with isGroup true and
  // no groupId. The missing key is expected as std::nullopt, so a label outside a group is not one
  // whose group id is empty. The braces fill members by position, and four text members come
  // first, so a new member placed among them would shift these values.
  expect_reads_as<std::vector<IssueLabel>>(
      R"json([{"id": "lab-1", "workspaceId": "ws-2", "name": "bug", "color": "#d73a4a", "isGroup": false, "groupId": "lab-9"},
          {"id": "lab-9", "workspaceId": "ws-3", "name": "Area", "color": "#0e8a16", "isGroup": true}])json",
      std::vector<IssueLabel>{{"lab-1", "ws-2", "bug", "#d73a4a", false, "lab-9"}, {"lab-9", "ws-3", "Area", "#0e8a16", true, std::nullopt}});
}

// One record with nearly every field set. Several of them describe similar things under similar
// keys, such as the times and the two lists of paths, and these get clearly different values.
TEST(AnswerValues, Conversations) {
  // States that look exclusive are given together here: ended, lostAt, finishedAt, archived,
  // waiting and pendingRequest are all present in one answer. Each is expected to be read for
  // itself, so the reader must not drop one because another is there. The times go from 1000 to
  // 5000 in their last four digits in the order they appear.
  expect_reads_as<ConversationSummary>(R"json({
    "id": "conv-1", "seat": "claude:main", "agentSessionId": "sess-77", "mode": "chat", "permissionMode": "plan",
    "spaceId": "space-2", "title": "Fix the flaky test", "summary": "Found the race.",
    "summaryParagraphs": ["First.", "Second."], "activity": "blocked", "attention": "question",
    "steps": [{"text": "Read the log", "done": true, "current": false}, {"text": "Patch", "done": false, "current": true}],
    "lastAction": "Edited src/a.rs", "lastCommand": "cargo test", "writtenPaths": ["src/a.rs"],
    "writing": ["src/b.rs"], "contextPercent": 61.5,
    "pullRequests": [{"url": "https://forge.example/pull/9", "number": 9}], "terminalOpen": true,
    "tab": {"id": "tab-3", "number": 4, "label": "tests", "labelSource": "agent", "pane": 2},
    "lastActivityAt": 1765000001000, "seen": true, "ended": {"at": 1765000002000, "exitCode": 137},
    "lostAt": 1765000003000, "finishedAt": 1765000004000, "archived": true,
    "waiting": {"kind": "queued", "command": "npm install", "position": 3, "since": 1765000005000},
    "pendingRequest": {"id": "req-1", "kind": "permission", "summary": "Run rm -rf build"}})json",
                                       [] {
                                         // The expected record is built by assigning members
                                         // inside a lambda that is called on the spot. Designated
                                         // initializers, used for smaller records, must follow the
                                         // order of declaration, while assignments may come in any
                                         // order. A member that is not assigned keeps its default,
                                         // and the answer must then leave out its key as well for
                                         // the comparison to hold.
                                         ConversationSummary c;
                                         c.id = "conv-1";
                                         c.seat = "claude:main";
                                         // The agent's session id is separate from the
                                         // conversation's own id, and both are text, so conv-1 and
                                         // sess-77 must not change places.
                                         c.agent_session_id = "sess-77";
                                         // The mode becomes an enumerator, but the permission mode
                                         // below stays text. A permission word that this code has
                                         // not met before can thus be carried through unchanged.
                                         c.mode = ConversationMode::Chat;
                                         c.permission_mode = "plan";
                                         c.space_id = "space-2";
                                         c.title = "Fix the flaky test";
                                         c.summary = "Found the race.";
                                         // The member is called paragraphs while its key is
                                         // summaryParagraphs. The name of the member is no guide
                                         // to the key here, and the plain summary beside it is a
                                         // separate string that is not put together from these
                                         // parts.
                                         c.paragraphs = {"First.", "Second."};
                                         // Activity and attention are two enumerations read from
                                         // two keys. The first says blocked and the second
                                         // question, so the reader is not expected to work one out
                                         // from the other.
                                         c.activity = AgentActivity::Blocked;
                                         c.attention = AttentionKind::Question;
                                         // The values are the text, done and current, in this
                                         // order. The first step is done and not current and the
                                         // second is the reverse, so exchanging the two flags
                                         // changes both entries.
                                         c.steps = {{"Read the log", true, false}, {"Patch", false, true}};
                                         c.last_action = "Edited src/a.rs";
                                         c.last_command = "cargo test";
                                         // The keys writtenPaths and writing both hold lists of
                                         // paths and are easy to cross. They name different files,
                                         // src/a.rs and src/b.rs, so either list read into the
                                         // other member fails.
                                         c.written_paths = {"src/a.rs"};
                                         c.writing = {"src/b.rs"};
                                         // A fraction that binary floating point holds exactly, so
                                         // the comparison needs no tolerance. Rounding to a whole
                                         // percent on the way would give 61 or 62 and fail.
                                         c.context_percent = 61.5;
                                         // Here a pull request is just its url and number, in that
                                         // order. Other records that mention one put the number
                                         // first, so these braces cannot be copied between them.
                                         c.pull_requests = {{"https://forge.example/pull/9", 9}};
                                         c.terminal_open = true;
                                         // The tab's number 4 and the pane's 2 are both small
                                         // whole numbers and differ for that reason. The word
                                         // agent in labelSource becomes an enumerator of the same
                                         // type the tab records use.
                                         c.tab = ConversationTab{.id = "tab-3",
                                                                 .number = 4,
                                                                 .label = "tests",
                                                                 .label_source = LabelSource::Agent,
                                                                 .pane = 2};
                                         c.last_activity_at = 1765000001000;
                                         c.seen = true;
                                         // An end is an object with its own time and exit code,
                                         // unlike the two plain times that follow it. The code 137
                                         // does not fit in a signed 8-bit number, so the member
                                         // needs a wider type.
                                         c.ended = ConversationEnded{.at = 1765000002000, .exit_code = 137};
                                         c.lost_at = 1765000003000;
                                         c.finished_at = 1765000004000;
                                         c.archived = true;
                                         // A queued wait comes with a place in the queue. The
                                         // position is optional: the background wait in the tab
                                         // test has none and is expected as std::nullopt.
                                         c.waiting = AgentWaiting{.kind = WaitingKind::Queued,
                                                                  .command = "npm install",
                                                                  .position = 3,
                                                                  .since = 1765000005000};
                                         // The kind of a pending request stays text, whereas the
                                         // kind of a wait just above is an enumerator. The three
                                         // members are all strings, so their order in the braces
                                         // is the one thing that tells id, kind and summary apart
                                         // here.
                                         c.pending_request = PendingRequest{"req-1", "permission", "Run rm -rf build"};
                                         return c;
                                       }());
}

// Besides a full context, this test covers the one field that has three states: a value, an
// explicit null and a missing key. That takes an optional inside an optional.
TEST(AnswerValues, Agents) {
  // The three seats, and the two pairs of model and effort, have different values so that what is
  // running is not mixed up with what was asked for. The weekly limit gives 70 without a decimal
  // point and no resetsAt, so a whole JSON number must be accepted for a fractional member and the
  // reset time be absent. The times 1765003600 and 1765000000.5 have ten digits before the point
  // where most other records have thirteen, and they are expected as sent, with no scaling.
  expect_reads_as<AgentContext>(R"json({
    "conversationId": "conv-8", "tool": "codex", "seat": "codex:work", "agentLauncher": "npx", "plan": "pro",
    "account": {"email": "ada@example.com", "name": "Ada", "organization": "Acme"},
    "model": {"id": "model-large", "name": "Large"}, "effort": "high",
    "context": {"usedPercent": 42.5, "usedTokens": 85000, "windowSize": 200000},
    "limits": {"fiveHour": {"usedPercent": 12.5, "resetsAt": 1765003600}, "weekly": {"usedPercent": 70}},
    "costUsd": 1.25, "tokens": {"input": 1000, "output": 2000, "cacheRead": 3000, "cacheWrite": 4000},
    "cwd": "/work/app", "reportedAt": 1765000000.5, "historySeat": "codex:old", "pendingSeat": "codex:new",
    "options": {"model": "model-small", "effort": "low"},
    "optimizations": {"memory": true, "rtk": "62% saved", "caveman": "lite", "vasdelFirst": false}})json",
                                AgentContext{
                                    .conversation_id = "conv-8",
                                    .tool = "codex",
                                    .seat = "codex:work",
                                    .agent_launcher = "npx",
                                    .plan = "pro",
                                    .account = Account{"ada@example.com", "Ada", "Acme"},
                                    .model = ModelInfo{"model-large", "Large"},
                                    .effort = "high",
                                    .context = ContextUsage{42.5, 85000, 200000},
                                    .limits = Limits{.five_hour = LimitWindow{12.5, 1765003600},
                                                     .weekly = LimitWindow{70, std::nullopt}},
                                    .cost_usd = 1.25,
                                    .tokens = AgentTokens{.input = 1000, .output = 2000, .cache_read = 3000, .cache_write = 4000},
                                    .cwd = "/work/app",
                                    .reported_at = 1765000000.5,
                                    .history_seat = "codex:old",
                                    .pending_seat = "codex:new",
                                    .options = LaunchChoice{"model-small", "low"},
                                    .optimizations = std::optional<LaunchOptimizations>(LaunchOptimizations{
                                        .memory = true, .rtk = "62% saved", .caveman = "lite", .vasdel_first = false})});
  // An explicit null is "stated as none", which differs from a context that never said.
  const auto stated = records_test::read_ok<AgentContext>(R"json({"optimizations": null})json");
  // This has to be an ASSERT and not an EXPECT: the next line looks inside the outer optional,
  // which is undefined behaviour when it is empty. A failed ASSERT leaves the test before that
  // line runs.
  ASSERT_TRUE(stated.optimizations.has_value());
  // The inner optional is the empty one. A reader that assigned std::nullopt directly to the
  // member would clear the outer optional instead, and null could no longer be told from a missing
  // key. The outer one has to be given an inner optional that holds nothing.
  EXPECT_FALSE(stated.optimizations->has_value());
  // With no key the outer optional itself stays empty. The empty object must also be read
  // successfully, so no key of a context may be made mandatory without breaking this line.
  EXPECT_FALSE(records_test::read_ok<AgentContext>("{}").optimizations.has_value());
}

// A tab carries its panes as a flat list and their arrangement as a separate tree. The tree refers
// to panes by id and does not contain them, so both have to be read.
TEST(AnswerValues, Tabs) {
  // The first pane sets many keys and the second just id, number and label, which shows that the
  // others may be missing. The word kind appears in two roles: in layout it selects between a
  // split and a single pane, in waiting it names the sort of wait.
  expect_reads_as<TabSummary>(R"json({
    "id": "tab-1", "spaceId": "space-5", "number": 3, "name": "Server", "label": "Server", "labelSource": "name",
    "naming": "both",
    "panes": [{"id": "pane-1", "number": 1, "name": "api", "label": "api", "conversationId": "conv-2", "mode": "chat",
               "activity": "working", "tool": "claude", "title": "Refactor", "file": {"path": "/w/a.rs", "name": "a.rs"},
               "waiting": {"kind": "background", "command": "make", "since": 1765000006000}},
              {"id": "pane-2", "number": 2, "label": "2"}],
    "layout": {"kind": "split", "id": "split-1", "direction": "down", "ratio": 0.25,
               "first": {"kind": "pane", "paneId": "pane-1"}, "second": {"kind": "pane", "paneId": "pane-2"}},
    "activity": "idle", "parentTabId": "tab-0", "preview": true,
    "createdBy": {"conversationId": "conv-3", "tabId": "tab-9", "paneId": "pane-9", "spaceId": "space-9"}})json",
                              [] {
                                PaneSummary api;
                                api.id = "pane-1";
                                api.conversation_id = "conv-2";
                                api.mode = ConversationMode::Chat;
                                // The pane is working although the tab further down is idle. The
                                // two values come from separate keys, and a tab's activity must
                                // not be computed from its panes while reading.
                                api.activity = AgentActivity::Working;
                                api.number = 1;
                                api.file = PaneFileRef{"/w/a.rs", "a.rs"};
                                // A background wait has no place in a queue, so position is
                                // spelled out as absent. Reading a missing position as 0 would
                                // make it look like a real place.
                                api.waiting = AgentWaiting{.kind = WaitingKind::Background,
                                                           .command = "make",
                                                           .position = std::nullopt,
                                                           .since = 1765000006000};
                                // Label and name have the same text for this pane but are separate
                                // keys. The second pane proves it: it has the label 2 and no name,
                                // so the label cannot be a copy of the name.
                                api.label = "api";
                                api.name = "api";
                                api.tool = "claude";
                                api.title = "Refactor";
                                // This is the smallest pane the test reads. The mode, tool, file
                                // and the rest stay at the defaults of PaneSummary, which is what
                                // the answer must produce for keys it leaves out.
                                PaneSummary second;
                                second.id = "pane-2";
                                second.number = 2;
                                second.label = "2";
                                TabSummary t;
                                t.id = "tab-1";
                                t.space_id = "space-5";
                                // The list copies both panes as they are at this point, so a
                                // change to api or second after this line would not reach the
                                // expected tab. The order is that of the answer and is part of the
                                // comparison.
                                t.panes = {api, second};
                                t.number = 3;
                                // The source is given by the word name, which is an enumerator
                                // here and not the tab's name. The conversation record covers the
                                // other source used in this file, agent.
                                t.label_source = LabelSource::Name;
                                t.naming = TabNaming::Both;
                                t.activity = AgentActivity::Idle;
                                t.preview = true;
                                // The four ids are strings in the order conversation, tab, pane,
                                // space. The creator's space-9 differs from the tab's own space-5,
                                // so an id read from the outer object into the creator would show.
                                t.created_by = Creator{"conv-3", "tab-9", "pane-9", "space-9"};
                                t.name = "Server";
                                t.label = "Server";
                                // A split holds two layouts of the same type as itself, so splits
                                // can be nested and the reader has to recurse. The ratio 0.25 is a
                                // power of two and has the same value as float and as double, so
                                // exact comparison works; a ratio such as 0.3 would be rounded
                                // differently in the two types. First and second name different
                                // panes, which catches exchanged sides.
                                t.layout = PaneLayout{pane_layout::Split{.id = "split-1",
                                                                         .direction = SplitDirection::Down,
                                                                         .ratio = 0.25f,
                                                                         .first = PaneLayout{pane_layout::Pane{"pane-1"}},
                                                                         .second = PaneLayout{pane_layout::Pane{"pane-2"}}}};
                                t.parent_tab_id = "tab-0";
                                return t;
                              }());
}

// Three small records that are also parts of larger answers. Reading them alone makes a failure
// point at the record itself.
TEST(AnswerValues, SpacesAndBranches) {
  // The pull request shown with a branch keeps its state as the text OPEN, and the draft mark is a
  // separate flag, so an open draft is OPEN with true. In the pull request summary, by contrast,
  // draft is one of the status words.
  expect_reads_as<GitInfo>(
      R"json({"branch": "feature/x", "repoName": "app", "isRoot": true, "linkedWorktree": true,
          "pullRequest": {"number": 12, "url": "https://forge.example/pull/12", "state": "OPEN", "isDraft": true}})json",
      GitInfo{.branch = "feature/x",
              .repo_name = "app",
              .is_root = true,
              .linked_worktree = true,
              .pull_request = PullRequestBadge{12, "https://forge.example/pull/12", "OPEN", true}});
  // The counts 1, 2, 3 and 4 are all different, so a count read into its neighbour fails.
  expect_reads_as<AgentCounts>(R"json({"working": 1, "idle": 2, "blocked": 3, "done": 4})json",
                               AgentCounts{.working = 1, .idle = 2, .blocked = 3, .done = 4});
  // The second local branch has a name and nothing else: a branch that is checked out nowhere and
  // follows no upstream is expected with both values absent, not empty. The remote's default
  // branch is read from its own key, even though the same name appears again in the list of its
  // branches.
  expect_reads_as<BranchListing>(
      R"json({"current": "main",
          "local": [{"name": "main", "checkedOutAt": "/work/app", "upstream": "origin/main"}, {"name": "old"}],
          "remotes": [{"name": "origin", "defaultBranch": "main", "branches": ["main", "dev"]}]})json",
      BranchListing{.current = "main",
                    .local = {LocalBranch{"main", "/work/app", "origin/main"}, LocalBranch{"old", std::nullopt, std::nullopt}},
                    .remotes = {RemoteBranches{"origin", "main", {"main", "dev"}}}});
}

// A host is read from a long entry and from one with three keys, followed by the shorter record in
// which a server describes itself.
TEST(AnswerValues, Hosts) {
  // The same words occur at two levels of appearance. The outer object has draw, color and fill,
  // the custom object inside it has shape, color and fill, and the values differ, so a reader that
  // took the wrong level would fail. Shapes are told apart by a type key, not by kind as in links
  // and layouts. The emoji is outside the basic plane and takes four bytes in UTF-8, which have to
  // come through unchanged.
  expect_reads_as<HostFile>(R"json({
    "hosts": [{"id": "host-1", "name": "Studio", "urls": ["http://10.0.0.2:7000", "http://studio.lan:7000"],
               "token": "tok-1", "publicKey": "pk-1", "relayUrl": "wss://relay.example", "lastUrl": "http://10.0.0.2:7000",
               "customName": "My studio", "icon": "laptop", "via": "host-0", "iconUrl": "http://10.0.0.2:7000/icon.png",
               "appearance": {"custom": {"shape": {"type": "emoji", "emoji": "🚀"}, "color": "#ff8800", "fill": "background"},
                              "source": "custom", "draw": {"type": "glyph", "glyph": "server"}, "color": "#00ff88",
                              "fill": "icon"},
               "inHub": "hub-1"}],
    "hub": [{"id": "host-2", "name": "Hub box", "urls": ["http://hub.lan:7000"]}], "hubServer": "srv-1", "selected": "host-1", "migratedUrl": "http://old.lan:7000"})json",
                            [] {
                              HostFile f;
                              // The order of the urls is kept, and lastUrl repeats one of them as
                              // a separate value. The icon is a plain word, iconUrl an address and
                              // appearance a full description, three independent keys of which
                              // none replaces another during reading.
                              f.hosts = {Host{
                                  .id = "host-1",
                                  .name = "Studio",
                                  .urls = {"http://10.0.0.2:7000", "http://studio.lan:7000"},
                                  .token = "tok-1",
                                  .public_key = "pk-1",
                                  .relay_url = "wss://relay.example",
                                  .last_url = "http://10.0.0.2:7000",
                                  .custom_name = "My studio",
                                  .icon = "laptop",
                                  .via = "host-0",
                                  .icon_url = "http://10.0.0.2:7000/icon.png",
                                  .appearance = IconAppearance{.custom = IconCustom{IconShape{icon_shape::Emoji{"🚀"}}, "#ff8800",
                                                                                    IconFill::Background},
                                                               .source = IconSource::Custom,
                                                               .draw = IconShape{icon_shape::Glyph{"server"}},
                                                               .color = "#00ff88",
                                                               .fill = IconFill::Icon},
                                  .in_hub = "hub-1"}};
                              // The hosts of the hub have the same type as the hosts above but a
                              // list of their own, and the two must not be joined. This entry has
                              // no token, key or relay, and its members are left at their
                              // defaults, so a short entry must not be turned away.
                              f.hub = {Host{.id = "host-2", .name = "Hub box", .urls = {"http://hub.lan:7000"}}};
                              // The key hubServer belongs to the file as a whole, while inHub
                              // belongs to a single host. The values srv-1 and hub-1 keep them
                              // apart.
                              f.hub_server = "srv-1";
                              // The selection is stored as an id and not as a position, so it does
                              // not depend on the order of the hosts. In this answer it names the
                              // first one.
                              f.selected = "host-1";
                              f.migrated_url = "http://old.lan:7000";
                              return f;
                            }());
  // The relay is an object with a url here, where a host entry has the flat key relayUrl. Code
  // that copies one record into the other has to convert between the two shapes.
  expect_reads_as<ServerInfo>(R"json({"id": "srv-2", "name": "Build box", "publicKey": "pk-2", "relay": {"url": "wss://r.example"}})json",
                              ServerInfo{"srv-2", "Build box", "pk-2", RelayInfo{"wss://r.example"}});
}

// One space with a process, a container and a build, whose keys overlap in part. What differs
// between the three is listed at the answer.
TEST(AnswerValues, Running) {
  // Ports are bare numbers for a process but objects for a container, with 5433 on the host and
  // 5432 inside, so exchanged sides show. In a child, processes is a count of 3, while in the
  // space it is a list. The three memory values are 50, 1 and 700 times 1048576 bytes. The build
  // is queued although it has a startedAt, so its state is not worked out from its times. The
  // three errors stand beside filled lists, and an error must not cause the spaces to be dropped.
  expect_reads_as<RunningListing>(R"json({
    "spaces": [{"spaceId": "space-4",
      "processes": [{"pid": 4100, "name": "node", "command": "node server.js", "cwd": "/work/app", "ports": [3000, 9229],
                     "startedAt": 1765000007000, "canStop": true, "label": "dev server", "cpuPercent": 12.5,
                     "memoryBytes": 52428800,
                     "children": [{"pid": 4101, "name": "esbuild", "command": "esbuild --watch", "label": "bundler",
                                   "processes": 3, "cpuPercent": 4.5, "memoryBytes": 1048576}],
                     "agentId": "conv-6", "vasdel": "terminal"}],
      "containers": [{"id": "c0ffee", "name": "db", "image": "postgres:16", "state": "running", "health": "healthy",
                      "composeProject": "app", "composeService": "db",
                      "ports": [{"host": 5433, "container": 5432, "protocol": "tcp"}], "startedAt": 1765000008000}],
      "builds": [{"id": "b-1", "pid": 4200, "command": "cargo build", "cwd": "/work/app/core", "state": "queued",
                  "position": 2, "queuedAt": 1765000009000, "startedAt": 1765000010000, "processes": 7,
                  "cpuPercent": 88.5, "memoryBytes": 734003200, "canStop": true, "agentId": "conv-7", "label": "core"}]}],
    "processError": "ps failed", "containerError": "no docker", "buildError": "queue offline"})json",
                                  RunningListing{
                                      .spaces = {SpaceRunning{
                                          .space_id = "space-4",
                                          .processes = {RunningProcess{
                                              .pid = 4100,
                                              .can_stop = true,
                                              .name = "node",
                                              .command = "node server.js",
                                              .cwd = "/work/app",
                                              .ports = {3000, 9229},
                                              .started_at = 1765000007000,
                                              .label = std::string("dev server"),
                                              .cpu_percent = 12.5,
                                              .memory_bytes = 52428800,
                                              .children = {RunningWorker{.pid = 4101,
                                                                         .name = "esbuild",
                                                                         .command = "esbuild --watch",
                                                                         .label = "bundler",
                                                                         .processes = 3,
                                                                         .cpu_percent = 4.5,
                                                                         .memory_bytes = 1048576}},
                                              .agent_id = std::string("conv-6"),
                                              .vasdel = std::string("terminal")}},
                                          .containers = {RunningContainer{.id = "c0ffee",
                                                                          .name = "db",
                                                                          .image = "postgres:16",
                                                                          .state = "running",
                                                                          .health = "healthy",
                                                                          .compose_project = "app",
                                                                          .compose_service = "db",
                                                                          .ports = {PublishedPort{5433, 5432, "tcp"}},
                                                                          .started_at = 1765000008000}},
                                          .builds = {RunningBuild{.id = "b-1",
                                                                  .pid = 4200,
                                                                  .command = "cargo build",
                                                                  .cwd = "/work/app/core",
                                                                  .state = "queued",
                                                                  .position = 2,
                                                                  .queued_at = 1765000009000,
                                                                  .started_at = 1765000010000,
                                                                  .processes = 7,
                                                                  .cpu_percent = 88.5,
                                                                  .memory_bytes = 734003200,
                                                                  .can_stop = true,
                                                                  .agent_id = "conv-7",
                                                                  .label = "core"}}}},
                                      .process_error = "ps failed",
                                      .container_error = "no docker",
                                      .build_error = "queue offline"});
}

// Groups hold spaces, and spaces hold tabs and further spaces, so one answer tests several readers
// within each other. The expected record is built from the inside out.
TEST(AnswerValues, Workspaces) {
  // The keys customIcon, children and agents also occur in the inner space, with other values than
  // in the outer one. A reader that kept state from the outer object while reading the inner would
  // give itself away.
  expect_reads_as<SpaceListing>(R"json({
    "groups": [{"id": "grp-1", "name": "Clients",
                "appearance": {"source": "detected", "draw": {"type": "letter"}, "color": "#123456"},
                "spaces": [{"id": "space-1", "kind": "worktree", "name": "app-fix", "path": "/work/app-fix",
                            "git": {"branch": "fix", "repoName": "app", "isRoot": false, "linkedWorktree": true},
                            "agents": {"working": 2, "idle": 1, "blocked": 0, "done": 5}, "tabCount": 6,
                            "tabs": [{"id": "tab-7", "spaceId": "space-1", "number": 1, "label": "1",
                                      "panes": [], "layout": {"kind": "pane", "paneId": "pane-7"}}],
                            "icon": "wrench", "customIcon": true,
                            "appearance": {"source": "inherited", "draw": {"type": "image", "url": "https://i.example/x.png"}},
                            "children": [{"id": "space-2", "kind": "brain", "name": "notes", "path": "/work/notes",
                                          "agents": {"working": 0, "idle": 0, "blocked": 3}, "tabCount": 0,
                                          "customIcon": false, "children": []}],
                            "createdBy": {"conversationId": "conv-4"},
                            "draft": {"followsName": true, "existingSpaceId": "space-0"}}]}],
    "ungrouped": [], "order": ["grp-1", "space-9"]})json",
                                [] {
                                  // The child has no git, icon, tabs or creator, and these stay at
                                  // their defaults. Nothing is inherited from the space around it,
                                  // which does have them.
                                  SpaceSummary notes;
                                  notes.id = "space-2";
                                  notes.kind = SpaceKind::Brain;
                                  notes.name = "notes";
                                  notes.path = "/work/notes";
                                  // The answer gives working and idle as 0 and leaves out done.
                                  // Both ways must end in the same value as the default of
                                  // AgentCounts, so the comparison holds just as long as that
                                  // default is zero.
                                  notes.agents = AgentCounts{.blocked = 3};
                                  // A tab as it appears inside a space, with no panes. Its layout
                                  // still names pane-7, so the reader is not expected to check
                                  // layout ids against the list of panes.
                                  TabSummary tab;
                                  tab.id = "tab-7";
                                  tab.space_id = "space-1";
                                  tab.number = 1;
                                  tab.label = "1";
                                  tab.layout = PaneLayout{pane_layout::Pane{"pane-7"}};
                                  SpaceSummary fix;
                                  fix.id = "space-1";
                                  fix.kind = SpaceKind::Worktree;
                                  // The count is 6 although one tab is listed. It comes from its
                                  // own key, and replacing it with the length of the list would
                                  // change the result to 1.
                                  fix.tab_count = 6;
                                  // The tab is copied into the list here, so it has to be complete
                                  // before this line.
                                  fix.tabs = {tab};
                                  // The two values are followsName and existingSpaceId. The id
                                  // names a space that is not in this answer, and it is kept as
                                  // given.
                                  fix.draft = DraftInfo{true, "space-0"};
                                  // The child is copied as well, after its last assignment above.
                                  // A space contains spaces of its own type, so the reader must
                                  // handle children to further depths by calling itself.
                                  fix.children = {notes};
                                  fix.name = "app-fix";
                                  fix.path = "/work/app-fix";
                                  // The answer has no pullRequest here, in contrast to the GitInfo
                                  // read alone in another test, and the member is left at its
                                  // default. The flag isRoot is false while linkedWorktree is
                                  // true, so the two cannot be exchanged unseen.
                                  fix.git = GitInfo{.branch = "fix", .repo_name = "app", .is_root = false, .linked_worktree = true};
                                  // A count that is 0 between others that are not: 2, 1, 0 and 5.
                                  // A reader that skipped zeros and moved the later counts up
                                  // would fail here.
                                  fix.agents = AgentCounts{.working = 2, .idle = 1, .blocked = 0, .done = 5};
                                  // The icon is a word and customIcon a separate flag. The child
                                  // has the flag as false and no word, so neither is expected to
                                  // be derived from the other.
                                  fix.icon = "wrench";
                                  fix.custom_icon = true;
                                  // This appearance has neither color nor fill nor custom, and the
                                  // members are not named, so they keep their defaults. The image
                                  // is the one shape in these tests that is described by a url.
                                  fix.appearance = IconAppearance{.source = IconSource::Inherited,
                                                                  .draw = IconShape{icon_shape::Image{"https://i.example/x.png"}}};
                                  // A creator may be known in part. With just the conversation
                                  // given, the tab, pane and space must be left at their defaults
                                  // and not taken from the space being read.
                                  fix.created_by = Creator{.conversation_id = "conv-4"};
                                  // A letter shape has no data beside its type, so its struct is
                                  // empty and the word letter alone has to select it. The order
                                  // mixes a group with a single space, and space-9 is listed
                                  // nowhere else in the answer. Such ids are kept in place, and
                                  // whoever uses the order has to expect one with no match.
                                  return SpaceListing{
                                      .groups = {GroupListing{.id = "grp-1",
                                                              .name = "Clients",
                                                              .appearance = IconAppearance{.source = IconSource::Detected,
                                                                                           .draw = IconShape{icon_shape::Letter{}},
                                                                                           .color = "#123456"},
                                                              .spaces = {fix}}},
                                      .ungrouped = {},
                                      .order = {"grp-1", "space-9"}};
                                }());
  // A bare array is read into a vector. The last member of the record has no key in this answer
  // and is written as std::nullopt, since positional braces show their omissions more clearly when
  // filled to the end.
  expect_reads_as<std::vector<WorkspaceSummary>>(
      R"json([{"id": "ws-1", "name": "Acme", "spaceCount": 14, "icon": "building"}])json",
      std::vector<WorkspaceSummary>{{"ws-1", "Acme", 14, "building", std::nullopt}});
}

// Items and batches are two lists joined by ids: the first item names batch-1, which is the one
// batch given. Reading keeps the ids and builds no pointers between the two.
TEST(AnswerValues, Pipeline) {
  // The stage archived is expected as PipelineStage::Other, so a stage without an enumerator of
  // its own does not make the whole answer fail. The original word is lost in that step. The
  // second item has no branch, pull request, conversation or batch, and these stay at their
  // defaults. In the batch, prNumbers holds 21 and 22 while batchPr is 23, which keeps the
  // requests that go in apart from the request made for the batch.
  expect_reads_as<PipelineView>(R"json({
    "items": [{"issue": {"id": "iss-3", "identifier": "APP-3", "title": "Ship it"}, "stage": "batch",
               "waiting": "review", "branch": "ship", "conversationId": "conv-9", "batchId": "batch-1",
               "pullRequest": {"number": 21, "url": "https://forge.example/pull/21", "state": "OPEN", "isDraft": true,
                               "checks": "pending"}},
              {"issue": {"id": "iss-4", "identifier": "APP-4", "title": "Later"}, "stage": "archived"}],
    "batches": [{"id": "batch-1", "spaceId": "space-6", "version": "1.4.0", "branch": "release/1.4",
                 "prNumbers": [21, 22], "agentConversationId": "conv-10", "batchPr": 23, "state": "merging"}]})json",
                                PipelineView{
                                    .items = {PipelineItem{.issue = {"iss-3", "APP-3", "Ship it"},
                                                           .stage = PipelineStage::Batch,
                                                           .waiting = "review",
                                                           .branch = "ship",
                                                           .pull_request = PipelinePullRequest{21, "https://forge.example/pull/21",
                                                                                               "OPEN", true, ChecksState::Pending},
                                                           .conversation_id = "conv-9",
                                                           .batch_id = "batch-1"},
                                              PipelineItem{.issue = {"iss-4", "APP-4", "Later"}, .stage = PipelineStage::Other}},
                                    .batches = {IntegrationBatch{.id = "batch-1",
                                                                 .space_id = "space-6",
                                                                 .version = "1.4.0",
                                                                 .branch = "release/1.4",
                                                                 .pr_numbers = {21, 22},
                                                                 .agent_conversation_id = "conv-10",
                                                                 .batch_pr = 23,
                                                                 .state = "merging"}}});
}

// Configuration, scanned roots and found repositories are read from one answer. Some keys change
// their type between the three parts.
TEST(AnswerValues, Discovery) {
  // In the configuration hidden is a list of paths, in a repository it is a flag. For a root
  // repositories is the count 41, while at the top it is a list, here with one entry, so the count
  // must come from its key. The repository refers to its root as ~/code, the path as configured
  // and not the realPath, and code that joins the two has to compare with that form. The
  // positional braces hold runs of strings, whose order the compiler cannot check.
  expect_reads_as<DiscoveryListing>(R"json({
    "config": {"roots": ["~/code", "/srv/git"], "depth": 3, "mode": "both", "hidden": ["/srv/git/old"]},
    "roots": [{"path": "~/code", "realPath": "/home/ada/code", "status": "partial", "detail": "permission denied",
               "truncated": true, "repositories": 41}],
    "repositories": [{"name": "app", "path": "/home/ada/code/app", "branch": "main", "root": "~/code",
                      "spaceId": "space-1", "hidden": true,
                      "worktrees": [{"path": "/home/ada/code/app-fix", "branch": "fix", "spaceId": "space-2"}]}]})json",
                                    DiscoveryListing{
                                        .config = DiscoveryConfig{{"~/code", "/srv/git"}, 3, DiscoveryMode::Both, {"/srv/git/old"}},
                                        .roots = {DiscoveryRoot{"~/code", "/home/ada/code", "partial", "permission denied", true, 41}},
                                        .repositories = {DiscoveredRepository{
                                            "app", "/home/ada/code/app", "main", "~/code", "space-1", true,
                                            {DiscoveredWorktree{"/home/ada/code/app-fix", "fix", "space-2"}}}}});
}

// A document with its content, then an attachment. The document's own fields are flat in the
// answer and nested in the record, in the same way as for an issue.
TEST(AnswerValues, Documents) {
  // Links have one shape here, a kind and an id, so a plain struct with an enumerator is enough
  // and no variant is needed as for issue links. The position is a fraction, which a whole-number
  // member would cut to 1. The content ends in a newline that must survive, so text is not to be
  // trimmed while reading.
  expect_reads_as<DocumentDetail>(R"json({
    "id": "doc-1", "workspaceId": "ws-4", "parentId": "doc-0", "kind": "folder", "title": "Design",
    "links": [{"kind": "space", "id": "space-3"}, {"kind": "group", "id": "grp-2"}], "position": 1.5,
    "createdAt": 1765000011000, "updatedAt": 1765000012000, "content": "# Design\n"})json",
                                  DocumentDetail{.document = DocumentEntry{.id = "doc-1",
                                                                           .workspace_id = "ws-4",
                                                                           .parent_id = "doc-0",
                                                                           .kind = DocumentKind::Folder,
                                                                           .title = "Design",
                                                                           .links = {{DocumentLinkKind::Space, "space-3"},
                                                                                     {DocumentLinkKind::Group, "grp-2"}},
                                                                           .position = 1.5,
                                                                           .created_at = 1765000011000,
                                                                           .updated_at = 1765000012000},
                                                 .content = "# Design\n"});
  // The size 123456 is the one number among seven strings. The kind stays the text file and is not
  // the DocumentKind of a document. The url is a path without a host and is expected unchanged, so
  // completing it is left to the code that uses it.
  expect_reads_as<DocumentAttachment>(
      R"json({"id": "att-1", "documentId": "doc-1", "name": "plan.pdf", "size": 123456, "mime": "application/pdf",
          "kind": "file", "url": "/api/documents/doc-1/attachments/att-1", "embed": "![plan](att-1)"})json",
      DocumentAttachment{"att-1", "doc-1", "plan.pdf", 123456, "application/pdf", "file",
                         "/api/documents/doc-1/attachments/att-1", "![plan](att-1)"});
}

// Four records about source files. The words importers and imports are counts in some of them and
// lists in another.
TEST(AnswerValues, Codebase) {
  // The second file has no language, written or changed. The language is expected to be absent and
  // the two flags false. The counts 3 and 7, then 9 and 1, show an exchange of importers and
  // imports. The links are pairs in which order matters: 0 to 1 and 1 to 0 are two different
  // links, and the reader must not treat the second as a duplicate of the first.
  expect_reads_as<CodebaseFiles>(R"json({
    "folder": "src", "commit": "abc1234", "truncated": true,
    "files": [{"path": "src/main.rs", "language": "rust", "lines": 420, "written": true, "changed": true,
               "importers": 3, "imports": 7},
              {"path": "src/util.rs", "lines": 80, "importers": 9, "imports": 1}],
    "links": [[0, 1], [1, 0]]})json",
                                 CodebaseFiles{.folder = "src",
                                               .commit = "abc1234",
                                               .truncated = true,
                                               .files = {CodebaseMapFile{"src/main.rs", "rust", 420, true, true, 3, 7},
                                                         CodebaseMapFile{"src/util.rs", std::nullopt, 80, false, false, 9, 1}},
                                               .links = {{0, 1}, {1, 0}}});
  // At the top importers and imports are lists of files, but inside an entry the same keys are
  // numbers. The first list leads with src/main.rs and the second with src/fmt.rs, so exchanged
  // lists show. An import count of 0 is a real value and is stated in the answer. Nearby files are
  // bare paths without counts.
  expect_reads_as<CodebaseFile>(
      R"json({"path": "src/util.rs", "language": "rust", "lines": 80,
          "importers": [{"path": "src/main.rs", "importers": 3, "imports": 7}],
          "imports": [{"path": "src/fmt.rs", "importers": 12, "imports": 0}], "nearby": ["src/io.rs"]})json",
      CodebaseFile{"src/util.rs", "rust", 80, {{"src/main.rs", 3, 7}}, {{"src/fmt.rs", 12, 0}}, {"src/io.rs"}});
  // The JSON escapes must become a real carriage return and line feed, and neither may be
  // normalised away: the text then has the four characters h, i, CR and LF, which agrees with the
  // size of 4. The quarter millisecond of mtimeMs is exact in a double. A file that is not
  // editable comes with a reason and still has its text.
  expect_reads_as<FileSource>(
      R"json({"path": "/work/a.txt", "editable": false, "reason": "too large", "text": "hi\r\n", "mtimeMs": 1765000013000.25,
          "size": 4, "eol": "crlf"})json",
      FileSource{"/work/a.txt", false, "too large", "hi\r\n", 1765000013000.25, 4, "crlf"});
  // This listing has bare file names, where the map above has an object for each file, so the two
  // files keys need different element types. The flag is called capped here and truncated in the
  // map.
  expect_reads_as<CodebaseListing>(R"json({"folder": "docs", "files": ["a.md", "b.md"], "capped": true})json",
                                   CodebaseListing{"docs", {"a.md", "b.md"}, true});
}

// Nodes and edges of a graph, with one kind of edge that falls back to a general enumerator.
TEST(AnswerValues, Graph) {
  // The edge kind mentions is expected as GraphEdgeKind::Other, so an edge of an unlisted kind is
  // kept and not dropped. The two edges run in opposite directions between the same nodes, which
  // shows an exchange of source and target. The first node has a degree of 4 with two edges in the
  // answer, so the degree is read and not counted. A node without a status gets std::nullopt.
  expect_reads_as<WorkspaceGraph>(
      R"json({"nodes": [{"id": "n-1", "kind": "issue", "label": "APP-1", "workspaceId": "ws-1", "degree": 4, "status": "todo"},
                    {"id": "n-2", "kind": "space", "label": "app", "workspaceId": "ws-2", "degree": 1}],
          "edges": [{"source": "n-1", "target": "n-2", "kind": "wiki"}, {"source": "n-2", "target": "n-1", "kind": "mentions"}]})json",
      WorkspaceGraph{.nodes = {WorkspaceGraphNode{"n-1", GraphNodeKind::Issue, "APP-1", "ws-1", 4, "todo"},
                               WorkspaceGraphNode{"n-2", GraphNodeKind::Space, "app", "ws-2", 1, std::nullopt}},
                     .edges = {WorkspaceGraphEdge{"n-1", "n-2", GraphEdgeKind::Wiki},
                               WorkspaceGraphEdge{"n-2", "n-1", GraphEdgeKind::Other}}});
}

// An entry addressed to one pane, with a message sent from another. Receiver and sender are
// described by the same keys at two depths.
TEST(AnswerValues, Inbox) {
  // The entry has conv-4, pane-3, Reviewer and claude, the sender conv-5, pane-6, Writer and
  // codex, so a value taken from the wrong depth shows in four places. The kind and the delivery
  // stay text, with the hyphen of after-turn intact. The reset time has a fraction and needs a
  // double, while the creation time of the message is whole.
  expect_reads_as<InboxEntry>(R"json({
    "id": "in-1", "kind": "pane", "tabId": "tab-2", "paneId": "pane-3", "conversationId": "conv-4", "name": "Reviewer",
    "draft": true, "delivery": "after-turn", "resetsAt": 1765000014000.5, "tool": "claude",
    "messages": [{"id": "m-1", "text": "Please look", "createdAt": 1765000015000,
                  "from": {"conversationId": "conv-5", "paneId": "pane-6", "name": "Writer", "tool": "codex"}}]})json",
                              InboxEntry{.id = "in-1",
                                         .kind = "pane",
                                         .tab_id = "tab-2",
                                         .pane_id = "pane-3",
                                         .conversation_id = "conv-4",
                                         .name = "Reviewer",
                                         .draft = true,
                                         .delivery = "after-turn",
                                         .resets_at = 1765000014000.5,
                                         .tool = "claude",
                                         .messages = {InboxMessage{"m-1", "Please look", 1765000015000,
                                                                   InboxSender{"conv-5", "pane-6", "Writer", "codex"}}}});
}

// These records are filled by position throughout. Many of their members are strings or whole
// numbers in a row, so a member moved within its run would still compile, and it is the comparison
// that has to catch it.
TEST(AnswerValues, DashboardsAndSetup) {
  // The three times at the end are the requested refresh, the creation and the update, ending in
  // 16000, 17000 and 18000. The refresh comes first both in the answer and in the record.
  expect_reads_as<Dashboard>(
      R"json({"id": "dash-1", "workspaceId": "ws-5", "title": "Release health", "icon": "chart", "conversationId": "conv-11",
          "sourcePath": "dash/health.md", "refreshRequestedAt": 1765000016000, "createdAt": 1765000017000,
          "updatedAt": 1765000018000})json",
      Dashboard{"dash-1", "ws-5", "Release health", "chart", "conv-11", "dash/health.md", 1765000016000, 1765000017000,
                1765000018000});
  // Seven strings in a row, with no type to tell them apart. The workspace appears as an id and as
  // a name, ws-6 and Acme, and the item likewise has an id, an identifier and a title that all
  // differ.
  expect_reads_as<Mentionable>(
      R"json({"kind": "issue", "id": "iss-5", "identifier": "APP-5", "title": "Docs", "path": "docs/a.md", "workspaceId": "ws-6",
          "workspaceName": "Acme"})json",
      Mentionable{"issue", "iss-5", "APP-5", "Docs", "docs/a.md", "ws-6", "Acme"});
  // The launcher and the tools are paths in this record, while defaultTool is a short name that
  // matches the tool of the account. The key seats is a path here and not a list; the seats
  // themselves are named in accounts.
  expect_reads_as<SetupStatus>(
      R"json({"serverName": "studio", "agentLauncher": "/usr/bin/npx", "seats": "/usr/local/bin/seats",
          "agentCli": "/usr/local/bin/claude", "defaultTool": "claude",
          "accounts": [{"tool": "claude", "seat": "claude:work", "email": "ada@example.com", "name": "Ada",
                        "organization": "Acme", "plan": "max"}]})json",
      SetupStatus{"studio", "/usr/bin/npx", "/usr/local/bin/seats", "/usr/local/bin/claude", "claude",
                  {SeatAccount{"claude", "claude:work", "ada@example.com", "Ada", "Acme", "max"}}});
  // The memory sizes are 2 to the power of 36 and of 35, or 64 and 32 GiB, and neither fits in 32
  // bits, so narrowing these members would break the case. The limits rise from the suggested 6
  // through the warning at 8 and the danger at 12 to the maximum of 20, so reading any two of them
  // in exchange fails.
  expect_reads_as<MachineCapacity>(
      R"json({"cores": 16, "totalMemory": 68719476736, "availableMemory": 34359738368, "suggestedLimit": 6, "limitedBy": "memory",
          "warningAbove": 8, "dangerAbove": 12, "maxLimit": 20, "tightMemory": true})json",
      MachineCapacity{16, 68719476736, 34359738368, 6, "memory", 8, 12, 20, true});
}

}  // namespace
}  // namespace records
