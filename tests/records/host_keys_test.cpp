// The member keys of the host records, in declaration order: the order of the array form and of
// the missing-field error. Every key is matched whole and case-sensitively.

#include <vector>

#include "records/agents.hpp"
#include "records/answers.hpp"
#include "records/checks.hpp"
#include "records/codebase.hpp"
#include "records/conversations.hpp"
#include "records/dashboards.hpp"
#include "records/diffs.hpp"
#include "records/discovery.hpp"
#include "records/documents.hpp"
#include "records/field_keys.hpp"
#include "records/hosts.hpp"
#include "records/imports.hpp"
#include "records/issues.hpp"
#include "records/library.hpp"
#include "records/pipeline.hpp"
#include "records/preferences.hpp"
#include "records/pulls.hpp"
#include "records/runners.hpp"
#include "records/running.hpp"
#include "records/setup.hpp"
#include "records/tabs.hpp"
#include "records/updates.hpp"
#include "records/workspaces.hpp"
#include "records/writing.hpp"
#include "read_support.hpp"

namespace {

using namespace records;

// Copies the keys into a vector, which can be compared with a list and printed on failure. Only
// the views are copied, so the characters behind them must outlive the local `keys`.
template <typename T>
std::vector<std::string_view> keys_of() {
  const auto keys = field_keys<T>();
  return {keys.begin(), keys.end()};
}

// The macro is variadic because the preprocessor splits a braced list at its commas; __VA_ARGS__
// puts the pieces together again. The parentheses around the vector keep it a single argument of
// EXPECT_EQ, and #T names the record in the failure message.
#define EXPECT_KEYS(T, ...) EXPECT_EQ(keys_of<T>(), (std::vector<std::string_view> __VA_ARGS__)) << #T

// Whole lists are compared, so a key that is missing, added, renamed or moved fails its record.
// EXPECT rather than ASSERT lets one run report every record that differs. When a member is added,
// moved or removed, its list here has to change with it, and so do the numbers in the Matching
// test if they cover that record.
TEST(HostRecordKeys, DeclarationOrder) {
  // "effort", "context", "limits", "costUsd", "tokens", "cwd", "reportedAt", "historySeat", "pendingSeat",
  // "options", "optimizations"});
  EXPECT_KEYS(AgentProviderOption, {"tool", "name", "available", "models", "efforts", "chat", "modelInput"});
  EXPECT_KEYS(CheckJob, {"id", "name", "state", "url", "startedAt", "completedAt", "steps"});
  // In the array form position alone tells "bold", "dim", "italic" and "underline" apart, at
  // indexes 3 to 6. Swapping two of them would show up here as a changed order.
  EXPECT_KEYS(CheckLogSpan, {"text", "fg", "bg", "bold", "dim", "italic", "underline"});
  EXPECT_KEYS(CheckWorkflowRun, {"id", "workflow", "title", "event", "state", "url", "attempt", "startedAt",
                                 "updatedAt", "jobs"});
  EXPECT_KEYS(CodebaseMapFile, {"path", "language", "lines", "written", "changed", "importers", "imports"});
  // There are 28 keys, so the indexes run from 0 to 27. The Matching test relies on
  // "pendingRequest" being last, at 27.
  EXPECT_KEYS(
      ConversationSummary,
      {"id",           "seat",        "agentSessionId",    "mode",          "permissionMode", "spaceId",
       "title",        "summary",     "summaryParagraphs", "activity",      "attention",      "steps",
       "lastAction",   "lastCommand", "writtenPaths",      "writing",       "contextPercent", "pullRequests",
       "terminalOpen", "tab",         "lastActivityAt",    "seen",          "ended",          "lostAt",
       "finishedAt",   "archived",    "waiting",           "pendingRequest"});
  // "createdAt" and "updatedAt" close this list, but that is no general rule: in IssueEntry two
  // more times come after them.
  EXPECT_KEYS(Dashboard, {"id", "workspaceId", "title", "icon", "conversationId", "sourcePath",
                          "refreshRequestedAt", "createdAt", "updatedAt"});
  EXPECT_KEYS(DiscoveredRepository, {"name", "path", "branch", "root", "spaceId", "hidden", "worktrees"});
  EXPECT_KEYS(DocumentAttachment, {"id", "documentId", "name", "size", "mime", "kind", "url", "embed"});
  EXPECT_KEYS(DocumentEntry, {"id", "workspaceId", "parentId", "kind", "title", "links", "position",
                              "createdAt", "updatedAt"});
  // "size" comes before "mtimeMs" here, at indexes 3 and 4. FileSource below has them the other
  // way round, at 5 and 4, so code that handles the array form of one cannot be reused for the
  // other.
  EXPECT_KEYS(FilePreview, {"path", "name", "kind", "size", "mtimeMs", "lines", "foreground", "highlighted",
                            "text", "mediaType"});
  EXPECT_KEYS(FileSource, {"path", "editable", "reason", "text", "mtimeMs", "size", "eol"});
  // The first four keys are the same as in RunningBuild, and then the two part: index 4 is
  // "conversationId" here and "state" there.
  EXPECT_KEYS(HeavyCommand, {"id", "pid", "command", "cwd", "conversationId", "queuedAt", "startedAt",
                             "state", "priority"});
  // The saved host file follows this order too. A host with only addresses and a custom name has
  // "customName" written straight after "urls", since the unset members between them are left out.
  // Stored arrays depend on the order as well: "publicKey" at index 4 is the fifth element, and a
  // key put in before it would shift the meaning of each later element.
  EXPECT_KEYS(Host, {"id", "name", "urls", "token", "publicKey", "relayUrl", "lastUrl", "customName", "icon",
                     "via", "iconUrl", "appearance", "inHub"});
  EXPECT_KEYS(ImportableProject,
              {"sources", "name", "path", "kind", "branch", "repoPath", "added", "tabs", "agents"});
  // Eight keys, so 8 is the "no such key" answer for this record in the Matching test.
  EXPECT_KEYS(ImportOutcome, {"path", "name", "status", "spaceId", "error", "tabs", "agents", "notes"});
  EXPECT_KEYS(IntegrationBatch,
              {"id", "spaceId", "version", "branch", "prNumbers", "agentConversationId", "batchPr", "state"});
  EXPECT_KEYS(IssueActivity, {"id", "issueId", "actor", "type", "from", "to", "at"});
  // "createdAt" and "updatedAt" are at 15 and 16 of 19 keys, followed by "completedAt" and
  // "archivedAt".
  EXPECT_KEYS(IssueEntry, {"id", "identifier", "workspaceId", "number", "title", "status", "priority",
                           "labelIds", "parentId", "links", "position", "dueDate", "estimate", "createdBy",
                           "reviewedAt", "createdAt", "updatedAt", "completedAt", "archivedAt"});
  EXPECT_KEYS(LibraryItem, {"kind", "key", "title", "detail", "url", "path", "status", "changed",
                            "pullRequest", "spaceId", "conversationId", "tool", "firstAt", "lastAt"});
  EXPECT_KEYS(MachineCapacity, {"cores", "totalMemory", "availableMemory", "suggestedLimit", "limitedBy",
                                "warningAbove", "dangerAbove", "maxLimit", "tightMemory"});
  EXPECT_KEYS(Mentionable, {"kind", "id", "identifier", "title", "path", "workspaceId", "workspaceName"});
  EXPECT_KEYS(PaneSummary, {"id", "number", "name", "label", "conversationId", "mode", "activity", "tool",
                            "title", "file", "waiting"});
  EXPECT_KEYS(PipelineItem,
              {"issue", "stage", "waiting", "branch", "pullRequest", "conversationId", "batchId"});
  // "agentVasdelFirst" and "vasdelFirstGuidance" are neighbours at 12 and 13, and the Matching
  // test checks both numbers. A key added in front of them moves both.
  EXPECT_KEYS(Preferences,
              {"tabNaming", "storageDir", "defaultStorageDir", "customStorageDir", "agentLimit",
               "defaultAgentLimit", "customAgentLimit", "agentLauncher", "homeDir", "agentMemory", "agentRtk",
               "agentCaveman", "agentVasdelFirst", "vasdelFirstGuidance", "agentStopJobs", "agentDefault",
               "customAgentDefault", "hostAgentDefault"});
  EXPECT_KEYS(ProviderStatus,
              {"tool", "name", "path", "version", "signIn", "account", "hooks", "resume", "seats",
               "modelInput", "models", "efforts", "install", "login", "docs", "custom"});
  // An index is only good for its own record: "additions" is at 5 here and at 4 in
  // PullRequestFileEntry just below.
  EXPECT_KEYS(PullRequestCommitEntry,
              {"sha", "title", "body", "authors", "authoredAt", "additions", "deletions", "files"});
  EXPECT_KEYS(PullRequestFileEntry,
              {"path", "oldPath", "status", "binary", "additions", "deletions", "viewed"});
  // "headBranch" comes before "baseBranch" here, at 5 and 6. In PullRequestView the base comes
  // first, at 8 and 9, so the order of one must not be carried over to the other.
  EXPECT_KEYS(PullRequestSetEntry,
              {"spaceId", "number", "title", "url", "status", "headBranch", "baseBranch", "forge", "error"});
  EXPECT_KEYS(PullRequestSummary,
              {"number", "title", "url", "status", "branch", "baseBranch", "author", "authorAvatarUrl",
               "updatedAt", "checkout", "conversationId", "reviewDecision", "checks", "mine",
               "reviewRequested", "checkCounts", "failingChecks", "reviews"});
  EXPECT_KEYS(PullRequestThread,
              {"id", "path", "side", "line", "startLine", "resolved", "outdated", "placed", "comments"});
  EXPECT_KEYS(PullRequestTimelineEntry, {"id", "kind", "author", "body", "state", "createdAt", "url"});
  EXPECT_KEYS(PullRequestView, {"spaceId", "forge", "number", "title", "body", "url", "status", "author",
                                "baseBranch", "headBranch", "baseSha", "headSha", "createdAt", "updatedAt",
                                "checks", "checkList", "timeline", "checkout"});
  // "job" at 3 and "jobId" at 9 can stand side by side because a key is matched whole: neither is
  // taken for the other.
  EXPECT_KEYS(RunnerJob, {"repo", "runId", "attempt", "job", "workflow", "event", "startedAt", "finishedAt",
                          "refused", "jobId", "name", "conclusion", "url"});
  EXPECT_KEYS(RunnerSummary, {"hostId", "name", "repo", "labels", "arch", "ephemeral", "state", "githubId",
                              "managedBy", "pid", "since", "workBytes", "currentJob", "jobs", "limits"});
  EXPECT_KEYS(RunningBuild, {"id", "pid", "command", "cwd", "state", "position", "queuedAt", "startedAt",
                             "processes", "cpuPercent", "memoryBytes", "canStop", "agentId", "label"});
  EXPECT_KEYS(RunningContainer, {"id", "name", "image", "state", "health", "composeProject", "composeService",
                                 "ports", "startedAt"});
  EXPECT_KEYS(RunningProcess, {"pid", "name", "command", "cwd", "ports", "startedAt", "canStop", "label",
                               "cpuPercent", "memoryBytes", "children", "agentId", "vasdel"});
  EXPECT_KEYS(RunningWorker, {"pid", "name", "command", "label", "processes", "cpuPercent", "memoryBytes"});
  EXPECT_KEYS(SelfUpdateProgress, {"version", "phase", "received", "total", "prompt", "command", "message"});
  // "paneId" at 2 and "pane" at 8 are separate members, as are "tabId", "tabNumber" and "tabName".
  // None of them is a short form of another.
  EXPECT_KEYS(ShellAgent, {"spaceId", "tabId", "paneId", "location", "tool", "activity", "title", "tabNumber",
                           "pane", "tabName", "numbered"});
  EXPECT_KEYS(SpaceSummary, {"id", "kind", "name", "path", "git", "agents", "tabCount", "tabs", "icon",
                             "customIcon", "appearance", "children", "createdBy", "draft"});
  // Thirteen keys, so an unknown key gives 13 for this record.
  EXPECT_KEYS(TabSummary, {"id", "spaceId", "number", "name", "label", "labelSource", "naming", "panes",
                           "layout", "activity", "parentTabId", "preview", "createdBy"});
  EXPECT_KEYS(TerminalPathHit, {"text", "path", "kind", "conversationId", "openable", "editable", "mtimeMs"});
  EXPECT_KEYS(UpdateStatus,
              {"enabled", "current", "installed", "restartRequired", "latest", "updateAvailable", "checkedAt",
               "changes", "installMode", "running", "selfUpdate"});
  EXPECT_KEYS(WritingSettings, {"provider", "agentSeat", "agentModel", "anthropicModel", "openaiModel",
                                "ollamaModel", "ollamaUrl", "monthlyCapUsd"});
  EXPECT_KEYS(WritingStatus,
              {"settings", "billing", "keys", "keyConfigured", "keyHint", "agent", "usage", "blocked"});
  EXPECT_KEYS(WritingUsageEntry,
              {"at", "provider", "model", "action", "inputTokens", "outputTokens", "costUsd"});
}

// match_key gives the index of the key, or the number of keys when none matches. That answer is
// one past the last valid index, so a caller has to compare it with the count before using it to
// look up a member.
TEST(HostRecordKeys, Matching) {
  EXPECT_EQ(match_key<ImportOutcome>("path"), 0u);
  EXPECT_EQ(match_key<ImportOutcome>("Path"), 8u);
  // Blanks are not trimmed: the trailing space makes this another key.
  EXPECT_EQ(match_key<ImportOutcome>("path "), 8u);
  EXPECT_EQ(match_key<ConversationSummary>("pendingRequest"), 27u);
  // The beginning of a key is not enough: "pending" does not find "pendingRequest" and gives the
  // count, 28.
  EXPECT_EQ(match_key<ConversationSummary>("pending"), 28u);
  EXPECT_EQ(match_key<Preferences>("agentVasdelFirst"), 12u);
  EXPECT_EQ(match_key<Preferences>("vasdelFirstGuidance"), 13u);
  // The empty key is treated like any other unknown one and does not match the first member.
  EXPECT_EQ(match_key<TabSummary>(""), 13u);
}

}  // namespace
