// More families of host records read from realistic answers, every field compared with the value
// its key carries: chat transcripts, icons, imports, the library, agent optimisations, host
// preferences, runners, updates, the vault and the writing assistant. As in answer_values_test,
// values differ from each other and from the defaults, so a key read into a neighbouring field, or
// not read at all, shows.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <map>
#include <string>
#include <vector>

#include "records/chat.hpp"
#include "records/icons.hpp"
#include "records/imports.hpp"
#include "records/library.hpp"
#include "records/optimization.hpp"
#include "records/preferences.hpp"
#include "records/runners.hpp"
#include "records/updates.hpp"
#include "records/vault.hpp"
#include "records/writing.hpp"
#include "records/writing_events.hpp"
#include "read_support.hpp"

namespace records {
namespace {

using records_test::expect_reads_as;
using records_test::read_ok;

// Builds the free-form JSON members of an expected record, such as a tool call's input or the
// answers to a question. Those fields hold a json::Value rather than a fixed struct, so the
// expected side needs a value tree too. Going through the parser means both sides are compared as
// values: the answer's {"command": "make test"}, with a space after the colon, has to match
// {"command":"make test"} written here without one.
json::Value parsed(std::string_view text) {
  // The result may hold no value, so it has to be tested before it is dereferenced; the line that
  // returns does that again for itself.
  auto value = json::parse(text);
  // EXPECT rather than ASSERT, because a fatal gtest assertion returns without a value and so
  // cannot be used in a function that returns one. The streamed text is printed on failure and
  // tells which of the snippets was malformed.
  EXPECT_TRUE(value.has_value()) << text;
  // Runs even when the check above has failed, since EXPECT only records the failure. The fallback
  // gives the caller a default Value instead of dereferencing an empty result, so the test goes on
  // and is still reported as failed. On success the tree is moved out of the local result rather
  // than copied.
  return value ? std::move(*value) : json::Value();
}

// Covers the two shapes in which chat reaches the client: the stored history with its nested
// messages, then single live events. Both use tagged alternatives, where a string in the JSON
// ("kind" for parts, "type" for events) decides which struct is built, so a wrong tag shows as a
// wrong alternative and not merely as a wrong field.
TEST(AnswerValues, ChatHistory) {
  // One message carries seven parts, each of a different kind, and their order is part of what is
  // compared. Several keys recur at different levels and get different values for that reason:
  // "seq" is 41 on the message and 57 on the history, while "status" is done, denied or answered
  // depending on the part. Key order in the JSON is free ("multiSelect" comes before "options"),
  // but designated initializers must follow declaration order, so .multi_select comes last. The
  // extra braces around the attachment mirror the object nested under its "attachment" key.
  expect_reads_as<ChatHistory>(R"json({
    "messages": [{
      "id": "msg-7", "conversationId": "conv-3", "seq": 41, "role": "assistant", "createdAt": 1765000000111,
      "turn": 6, "done": true, "costUsd": 0.0425, "error": "stopped by the user",
      "usage": {"inputTokens": 1200, "outputTokens": 340, "cacheReadTokens": 5600, "cacheWriteTokens": 78},
      "parts": [
        {"kind": "text", "text": "Here is the plan."},
        {"kind": "thinking", "text": "The tests come first."},
        {"kind": "tool", "id": "tool-1", "tool": "bash", "input": {"command": "make test"}, "summary": "Ran the tests",
         "status": "done", "output": "42 passed"},
        {"kind": "attachment", "attachment": {"kind": "image", "path": "/tmp/shot.png", "name": "shot.png"}},
        {"kind": "permission", "id": "perm-2", "tool": "edit", "input": {"path": "src/a.rs"}, "summary": "Edit a.rs",
         "status": "denied", "reason": "read-only checkout"},
        {"kind": "question", "id": "q-3", "status": "answered", "answers": {"Which branch?": "dev"},
         "questions": [{"question": "Which branch?", "header": "Branch", "multiSelect": true,
                        "options": [{"label": "main", "description": "the default"},
                                    {"label": "dev", "description": "work in progress"}]}]},
        {"kind": "notice", "level": "warn", "text": "Context is nearly full"}
      ]}],
    "seq": 57, "pending": ["msg-8", "msg-9"], "running": true, "permissionMode": "plan",
    "modes": [{"id": "plan", "label": "Plan", "hint": "Reads only"}, {"id": "auto", "label": "Auto", "hint": "Runs all"}]
  })json",
                               ChatHistory{
                                   .messages = {ChatMessage{
                                       .id = "msg-7",
                                       .conversation_id = "conv-3",
                                       .seq = 41,
                                       .role = ChatRole::Assistant,
                                       .parts =
                                           {
                                               ChatPart::Text{"Here is the plan."},
                                               ChatPart::Thinking{"The tests come first."},
                                               ChatPart::Tool{.id = "tool-1",
                                                              .tool = "bash",
                                                              .input = parsed(R"({"command":"make test"})"),
                                                              .summary = "Ran the tests",
                                                              .status = "done",
                                                              .output = "42 passed"},
                                               ChatPart::Attachment{{"image", "/tmp/shot.png", "shot.png"}},
                                               ChatPart::Permission{.id = "perm-2",
                                                                    .tool = "edit",
                                                                    .input = parsed(R"({"path":"src/a.rs"})"),
                                                                    .summary = "Edit a.rs",
                                                                    .status = "denied",
                                                                    .reason = "read-only checkout"},
                                               ChatPart::Question{
                                                   .id = "q-3",
                                                   .questions = {ChatQuestion{
                                                       .question = "Which branch?",
                                                       .header = "Branch",
                                                       .options = {{"main", "the default"}, {"dev", "work in progress"}},
                                                       .multi_select = true}},
                                                   .status = "answered",
                                                   .answers = parsed(R"({"Which branch?":"dev"})")},
                                               ChatPart::Notice{"warn", "Context is nearly full"},
                                           },
                                       .created_at = 1765000000111,
                                       .turn = 6,
                                       .done = true,
                                       .usage = ChatUsage{.input_tokens = 1200,
                                                          .output_tokens = 340,
                                                          .cache_read_tokens = 5600,
                                                          .cache_write_tokens = 78},
                                       .cost_usd = 0.0425,
                                       .error = "stopped by the user"}},
                                   .seq = 57,
                                   .pending = {"msg-8", "msg-9"},
                                   .running = true,
                                   .permission_mode = "plan",
                                   .modes = {{"plan", "Plan", "Reads only"}, {"auto", "Auto", "Runs all"}}});

  // A delta names the message and the part its text belongs to. Here that is msg-7, part 2, so a
  // reader that ignored "part" would not give the expected 2. The text starts with a space on
  // purpose: fragments of a stream have to keep their outer whitespace, and trimming " and then"
  // would fail here.
  expect_reads_as<ChatLiveEvent>(R"json({"type": "delta", "messageId": "msg-7", "part": 2, "text": " and then"})json",
                                 ChatLiveEvent::Delta{.message_id = "msg-7", .part = 2, .text = " and then"});
  // An error also carries its words under "text", the key a delta uses, so the two can be told
  // apart by "type" alone. The writing events further down differ: their error uses "message".
  expect_reads_as<ChatLiveEvent>(R"json({"type": "error", "text": "stream lost"})json",
                                 ChatLiveEvent::Error{"stream lost"});
}

// An icon appearance holds one shape inside "custom" and another under "draw", each with a colour
// and a fill near it. The two answers together go through the emoji, glyph and image shapes, and
// through both a full record and a sparse one.
TEST(AnswerValues, Icons) {
  // Shape, colour and fill each occur twice, so the inner and outer values are kept apart: emoji,
  // #ff8800 and background inside "custom", against glyph, #00aaff and icon outside it. Reading
  // the outer colour into the custom one, or the reverse, changes the result. The emoji also takes
  // a character outside ASCII through the parser, to be compared with the same literal in the
  // source.
  expect_reads_as<IconAppearance>(R"json({
    "custom": {"shape": {"type": "emoji", "emoji": "🚀"}, "color": "#ff8800", "fill": "background"},
    "source": "custom", "draw": {"type": "glyph", "glyph": "rocket"}, "color": "#00aaff", "fill": "icon"})json",
                                  IconAppearance{.custom = IconCustom{.shape = IconShape::Emoji{"🚀"},
                                                                      .color = "#ff8800",
                                                                      .fill = IconFill::Background},
                                                 .source = IconSource::Custom,
                                                 .draw = IconShape::Glyph{"rocket"},
                                                 .color = "#00aaff",
                                                 .fill = IconFill::Icon});
  // Here "custom", "color" and "fill" are missing from the answer and from the expected record
  // alike. The record must therefore read without an error, with those three members left exactly
  // as a freshly built IconAppearance has them. A reader that demanded them, or filled in
  // something else, would fail here while still passing the full case above.
  expect_reads_as<IconAppearance>(R"json({
    "source": "detected", "draw": {"type": "image", "url": "https://forge.example/acme.png"}})json",
                                  IconAppearance{.source = IconSource::Detected,
                                                 .draw = IconShape::Image{"https://forge.example/acme.png"}});
}

// Guards a record in which the same word means different things at different depths. "projects" is
// a count inside a source or a tool but a list at the top and inside "last"; "sources" is a list
// of objects at the top but a list of tool names inside a project. When a field is added to one of
// these structs, give it a value that none of its namesakes has.
TEST(AnswerValues, Imports) {
  // The counts are chosen so that each level can be recognised. "tabs" and "agents" are 3 and 5 on
  // the importable project, 11 and 13 on the last import as a whole, and 2 and 6 on the single
  // outcome inside it. Likewise "projects" is 4 for the source and 7 for the tool, and "imported"
  // 9 stands against "failed" 1. A total taken from the wrong level thus gives a number that
  // points to where it came from.
  expect_reads_as<SetupImports>(R"json({
    "sources": [{"tool": "scribe", "status": "found", "paths": ["/home/ada/.scribe", "/home/ada/.config/scribe"],
                 "detail": "two folders", "projects": 4, "missingFolders": ["/home/ada/gone"]}],
    "tools": [{"tool": "quill", "projects": 7}],
    "projects": [{"sources": ["scribe", "quill"], "name": "app", "path": "/home/ada/app", "kind": "git",
                  "branch": "trunk", "repoPath": "/home/ada/repos/app", "added": true, "tabs": 3, "agents": 5}],
    "last": {"at": 1765000000222, "imported": 9, "failed": 1, "tabs": 11, "agents": 13,
             "projects": [{"path": "/home/ada/lib", "name": "lib", "status": "failed", "spaceId": "space-8",
                           "error": "no access", "tabs": 2, "agents": 6, "notes": ["skipped one tab"]}]}})json",
                                SetupImports{
                                    .sources = {ImportSource{.tool = "scribe",
                                                             .status = "found",
                                                             .paths = {"/home/ada/.scribe", "/home/ada/.config/scribe"},
                                                             .detail = "two folders",
                                                             .projects = 4,
                                                             .missing_folders = {"/home/ada/gone"}}},
                                    .tools = {ImportTool{"quill", 7}},
                                    .projects = {ImportableProject{.sources = {"scribe", "quill"},
                                                                   .name = "app",
                                                                   .path = "/home/ada/app",
                                                                   .kind = "git",
                                                                   .branch = "trunk",
                                                                   .repo_path = "/home/ada/repos/app",
                                                                   .added = true,
                                                                   .tabs = 3,
                                                                   .agents = 5}},
                                    .last = ImportResult{.at = 1765000000222,
                                                         .projects = {ImportOutcome{.path = "/home/ada/lib",
                                                                                    .name = "lib",
                                                                                    .status = "failed",
                                                                                    .space_id = "space-8",
                                                                                    .error = "no access",
                                                                                    .tabs = 2,
                                                                                    .agents = 6,
                                                                                    .notes = {"skipped one tab"}}},
                                                         .imported = 9,
                                                         .failed = 1,
                                                         .tabs = 11,
                                                         .agents = 13}});
}

// Two records of the library are read: the view, with its items and place names, and a single page
// of a conversation. The view mixes fixed keys with a map whose keys are data, the space ids under
// "places", so these must be taken over as they stand and not matched against known names.
TEST(AnswerValues, Library) {
  // The pull request is nested in an item that has the same three keys "url", "status" and
  // "spaceId". Their values differ, draft and space-2 inside against open and space-5 outside, so
  // a reader that stayed on the wrong level is caught. "scope" names the second entry of "scopes",
  // which means that taking the first of the list would fail. BranchPullRequest is filled by
  // position: number, url, status, space id. Reordering its members would silently shift the
  // strings, so change this line along with the struct.
  expect_reads_as<LibraryView>(R"json({
    "scopes": ["conversation", "space", "workspace"], "scope": "space",
    "items": [{"kind": "branch", "key": "b:retry", "title": "retry-backoff", "detail": "3 commits ahead",
               "url": "https://forge.example/b/retry", "path": "/work/app", "status": "open", "changed": false,
               "pullRequest": {"number": 77, "url": "https://forge.example/pull/77", "status": "draft",
                               "spaceId": "space-2"},
               "spaceId": "space-5", "conversationId": "conv-4", "tool": "git", "firstAt": 1765000000001,
               "lastAt": 1765000000009}],
    "places": {"space-5": "app / retry", "space-2": "app"}})json",
                               LibraryView{.scopes = {"conversation", "space", "workspace"},
                                           .scope = "space",
                                           .items = {LibraryItem{.kind = "branch",
                                                                 .key = "b:retry",
                                                                 .title = "retry-backoff",
                                                                 .detail = "3 commits ahead",
                                                                 .url = "https://forge.example/b/retry",
                                                                 .path = "/work/app",
                                                                 .status = "open",
                                                                 .changed = false,
                                                                 .pull_request =
                                                                     BranchPullRequest{77, "https://forge.example/pull/77",
                                                                                       "draft", "space-2"},
                                                                 .space_id = "space-5",
                                                                 .conversation_id = "conv-4",
                                                                 .tool = "git",
                                                                 .first_at = 1765000000001,
                                                                 .last_at = 1765000000009}},
                                           .places = {{"space-5", "app / retry"}, {"space-2", "app"}}});
  // Filled by position as well, with two strings followed by two times. The times differ by 100
  // (…300 for "lastAt", …400 for "mtimeMs"), because swapped members of the same type would still
  // compile and only the values can tell. Both are far beyond the range of 32 bits, so a narrower
  // integer would not hold them.
  expect_reads_as<ConversationPage>(
      R"json({"path": "/work/app/notes.md", "name": "notes.md", "lastAt": 1765000000300, "mtimeMs": 1765000000400})json",
      ConversationPage{"/work/app/notes.md", "notes.md", 1765000000300, 1765000000400});
}

// The three blocks of this record have different shapes but share some keys, so what matters is
// that each block is read within its own object and that a key missing from one of them, such as
// "state" under "rtk", causes no error there.
TEST(AnswerValues, AgentOptimizations) {
  // "commands" occurs with two types: a list of strings in "memory" and "rtk", and the number 120
  // within "stats". "binary" appears in two blocks with different paths. The percentage 62.5 has
  // an exact binary form, so comparing it involves no rounding. RtkStats and CavemanSource are
  // filled by position; the source holds four strings in a row, where only the differing values
  // reveal a swap.
  expect_reads_as<AgentOptimizationsStatus>(R"json({
    "memory": {"state": "ready", "binary": "/usr/bin/memd", "serverUrl": "http://127.0.0.1:8787",
               "commands": ["memd serve"]},
    "rtk": {"binary": "/usr/local/bin/rtk", "commands": ["cargo install rtk"],
            "stats": {"commands": 120, "tokensSaved": 45000, "savedPercent": 62.5}},
    "caveman": {"source": {"project": "caveman", "version": "1.2.0", "license": "MIT",
                           "url": "https://example.org/caveman"},
                "levels": ["lite", "full", "ultra"]}})json",
                                            AgentOptimizationsStatus{
                                                .memory = AgentMemoryStatus{.state = "ready",
                                                                            .binary = "/usr/bin/memd",
                                                                            .server_url = "http://127.0.0.1:8787",
                                                                            .commands = {"memd serve"}},
                                                .rtk = RtkStatus{.binary = "/usr/local/bin/rtk",
                                                                 .commands = {"cargo install rtk"},
                                                                 .stats = RtkStats{120, 45000, 62.5}},
                                                .caveman = CavemanStatus{
                                                    .source = CavemanSource{"caveman", "1.2.0", "MIT",
                                                                            "https://example.org/caveman"},
                                                    .levels = {"lite", "full", "ultra"}}});
}

// Works in three steps: a full answer compared as a whole, a second answer that separates flags
// which are all true in the first, and an answer without "agentCaveman". The last two also pin
// down the three states of that preference: a level, stated off, and not stated.
TEST(AnswerValues, HostPreferences) {
  // Settings that come in pairs get unequal values: limit 6 against default 4, /data/vasdel
  // against /home/ada/.vasdel, scribe as the agent default against quill as the host's.
  // agent_caveman is an optional inside an optional, so the expected level is wrapped once by
  // hand: std::optional<std::string>("full") is the inner value, and the outer one is set by
  // assigning it. The map for agent_rtk is also spelled out with its type, and it keeps an entry
  // that is false as an entry, not as an absence.
  expect_reads_as<Preferences>(R"json({
    "tabNaming": "both", "storageDir": "/data/vasdel", "defaultStorageDir": "/home/ada/.vasdel",
    "customStorageDir": true, "agentLimit": 6, "defaultAgentLimit": 4, "customAgentLimit": false,
    "agentLauncher": "seats", "homeDir": "/home/ada", "agentMemory": true, "agentRtk": {"scribe": true, "quill": false},
    "agentCaveman": "full", "agentVasdelFirst": false, "vasdelFirstGuidance": "Ask vasdel first",
    "agentStopJobs": true, "agentDefault": "scribe", "customAgentDefault": true, "hostAgentDefault": "quill"})json",
                               Preferences{.tab_naming = "both",
                                           .storage_dir = "/data/vasdel",
                                           .default_storage_dir = "/home/ada/.vasdel",
                                           .custom_storage_dir = true,
                                           .agent_limit = 6,
                                           .default_agent_limit = 4,
                                           .custom_agent_limit = false,
                                           .agent_launcher = "seats",
                                           .home_dir = "/home/ada",
                                           .agent_memory = true,
                                           .agent_rtk = std::map<std::string, bool>{{"scribe", true}, {"quill", false}},
                                           .agent_caveman = std::optional<std::string>("full"),
                                           .agent_vasdel_first = false,
                                           .vasdel_first_guidance = "Ask vasdel first",
                                           .agent_stop_jobs = true,
                                           .agent_default = "scribe",
                                           .custom_agent_default = true,
                                           .host_agent_default = "quill"});
  // The flags the first answer holds alike, told apart by a second one.
  const auto flags = read_ok<Preferences>(
      R"json({"tabNaming": "agent", "customStorageDir": false, "customAgentDefault": true, "agentMemory": false,
              "agentStopJobs": true, "agentCaveman": null})json");
  // False here and true in the first answer, so neither a constant nor a default can satisfy both.
  // The next check wants true for customAgentDefault, which was true together with it before; if
  // the two keys were crossed, both checks would fail.
  EXPECT_FALSE(flags.custom_storage_dir);
  // The other half of the pair: still true while customStorageDir has turned false, which shows
  // that the two are read from separate keys.
  EXPECT_TRUE(flags.custom_agent_default);
  // Compared with false by value instead of through EXPECT_FALSE. For an optional flag the
  // difference matters: an empty optional does not equal false, so a host that said "off" cannot
  // be confused with one that said nothing, whereas a plain truth test on an optional only asks
  // whether it is set.
  EXPECT_EQ(flags.agent_memory, false);
  // Partner of the check before it: both flags were true in the first answer, here one is false
  // and the other true, so crossing "agentMemory" and "agentStopJobs" would be seen.
  EXPECT_EQ(flags.agent_stop_jobs, true);
  // Caveman stated off differs from a host that never said.
  ASSERT_TRUE(flags.agent_caveman.has_value());
  // The ASSERT before this line is needed because the arrow dereferences the outer optional, which
  // must not be empty. JSON null gives a set outer optional holding an empty inner one; had null
  // been treated like a missing key, the ASSERT would already have ended the test.
  EXPECT_FALSE(flags.agent_caveman->has_value());
  // The third state: with the key absent, even the outer optional is empty. To sum up, "full"
  // gives outer and inner set, null gives outer set and inner empty, and no key gives outer empty.
  // Code that uses this preference has to test the outer level first.
  EXPECT_FALSE(read_ok<Preferences>(R"({"tabNaming":"agent"})").agent_caveman.has_value());
}

// The two jobs are built first under their own names because they are of one type and sit deep in
// the expected tree, one as the runner's current job and one in its list of jobs. Named this way,
// the partly filled job and the full one can be compared side by side.
TEST(AnswerValues, Runners) {
  // A job still under way: no finish time, refusal, job id, name or conclusion, neither here nor
  // under "currentJob" in the answer. Those members keep their defaults, so the reader must accept
  // a job without these keys.
  const RunnerJob current{.repo = "acme/app",
                          .run_id = 880011,
                          .attempt = 2,
                          .job = "build",
                          .workflow = "ci.yml",
                          .event = "push",
                          .started_at = 1765000000600,
                          .url = "https://forge.example/run/880011"};
  // The finished job fills in the members the current one leaves out, and differs from it in all
  // those they share: run 770022 against 880011, attempt 3 against 2, start …700 against …600.
  // Within the job, look-alikes are kept apart too: "job" is test while "name" is test (ubuntu),
  // and "runId" is 770022 while "jobId" is 55501.
  const RunnerJob finished{.repo = "acme/lib",
                           .run_id = 770022,
                           .attempt = 3,
                           .job = "test",
                           .workflow = "test.yml",
                           .event = "pull_request",
                           .started_at = 1765000000700,
                           .finished_at = 1765000000800,
                           .refused = true,
                           .job_id = 55501,
                           .name = "test (ubuntu)",
                           .conclusion = "failure",
                           .url = "https://forge.example/run/770022"};
  // The nesting runs from overview to host to runner to job, and several keys return on the way
  // down. "arch" is x64 in the host's status but arm64 on the runner, "user" is ada under "gh" but
  // ci in the status, and "version" 2.1.0 stands beside "runnerVersion" 2.320.0. "hostId" on the
  // runner repeats the host's id, rh-1, as a reference to it. The hyphenated awaiting-token has to
  // map to RunnerState::AwaitingToken. The CPU limit of 150 is above 100, so a reader that capped
  // percentages at 100 would fail, and 40.5 would lose its fraction in an integer field.
  expect_reads_as<RunnersOverview>(R"json({
    "manager": true, "managerId": "host-main", "gh": {"ok": false, "user": "ada", "reason": "token expired"},
    "hosts": [{
      "host": {"id": "rh-1", "name": "build box", "transport": "ssh", "ssh": "ci@build.example", "runAs": "runner"},
      "status": {"version": "2.1.0", "arch": "x64", "user": "ci", "runnerVersion": "2.320.0",
                 "docker": {"rootless": true, "running": false}},
      "error": "slow answer", "stale": true,
      "runners": [{
        "hostId": "rh-1", "name": "arm-1", "repo": "acme/app", "labels": ["self-hosted", "arm64"], "arch": "arm64",
        "ephemeral": true, "state": "awaiting-token", "githubId": 991, "managedBy": "vasdel", "pid": 4321,
        "since": 1765000000500, "workBytes": 73400320,
        "currentJob": {"repo": "acme/app", "runId": 880011, "attempt": 2, "job": "build", "workflow": "ci.yml",
                       "event": "push", "startedAt": 1765000000600, "url": "https://forge.example/run/880011"},
        "jobs": [{"repo": "acme/lib", "runId": 770022, "attempt": 3, "job": "test", "workflow": "test.yml",
                  "event": "pull_request", "startedAt": 1765000000700, "finishedAt": 1765000000800, "refused": true,
                  "jobId": 55501, "name": "test (ubuntu)", "conclusion": "failure",
                  "url": "https://forge.example/run/770022"}],
        "limits": {"cpuQuotaPercent": 150, "memoryMaxPercent": 40.5}}]}]})json",
                                   RunnersOverview{
                                       .manager = true,
                                       .manager_id = "host-main",
                                       .gh = RunnersGh{false, "ada", "token expired"},
                                       .hosts = {RunnerHostSummary{
                                           .host = RunnerHostRef{.id = "rh-1",
                                                                 .name = "build box",
                                                                 .transport = "ssh",
                                                                 .ssh = "ci@build.example",
                                                                 .run_as = "runner"},
                                           .status = RunnerHostStatus{.version = "2.1.0",
                                                                      .arch = "x64",
                                                                      .user = "ci",
                                                                      .runner_version = "2.320.0",
                                                                      .docker = RunnerDocker{.rootless = true,
                                                                                             .running = false}},
                                           .error = "slow answer",
                                           .stale = true,
                                           .runners = {RunnerSummary{.host_id = "rh-1",
                                                                     .name = "arm-1",
                                                                     .repo = "acme/app",
                                                                     .labels = {"self-hosted", "arm64"},
                                                                     .arch = "arm64",
                                                                     .ephemeral = true,
                                                                     .state = RunnerState::AwaitingToken,
                                                                     .github_id = 991,
                                                                     .managed_by = "vasdel",
                                                                     .pid = 4321,
                                                                     .since = 1765000000500,
                                                                     .work_bytes = 73400320,
                                                                     .current_job = current,
                                                                     .jobs = {finished},
                                                                     .limits = RunnerLimits{150, 40.5}}}}}});
}

// A release is described in several places of one status: the current and installed versions, the
// latest release, the list of changes, the running release and the progress of a self-update. They
// overlap in their keys but are not the same struct, and the test makes sure none is read in place
// of another.
TEST(AnswerValues, Updates) {
  // Each version string is unique, with suffixes added for that purpose: 1.5.0 is the latest,
  // 1.5.0-rc the listed change, 1.5.0-p the one in progress, 1.4.0 the current and 1.4.0-r the
  // running one. "publishedAt" stays text while "checkedAt" is a number. In the raw string, the \n
  // of the first changelog is a backslash and an n, which the JSON parser turns into a line break;
  // in the expected record the compiler does so. The comparison therefore also proves that the
  // escape is decoded. Received 1048576 of 4194304 is a quarter, so swapped progress counts would
  // show.
  expect_reads_as<UpdateStatus>(R"json({
    "enabled": true, "current": "1.4.0", "installed": "1.4.1", "restartRequired": true,
    "latest": {"version": "1.5.0", "url": "https://example.org/r/1.5.0", "publishedAt": "2026-12-01T10:00:00Z",
               "prerelease": true, "notesExcerpt": "Faster start"},
    "updateAvailable": true, "checkedAt": 1765000000900,
    "changes": [{"version": "1.5.0-rc", "url": "https://example.org/r/1.5.0-rc", "publishedAt": "2026-11-20T08:00:00Z",
                 "prerelease": true, "changelog": "## 1.5.0-rc\n- lazy pages",
                 "summary": {"headline": "Lazy pages", "sections": ["Fixes", "Speed"]}}],
    "installMode": "checkout",
    "running": {"version": "1.4.0-r", "publishedAt": "2026-11-01T09:00:00Z", "changelog": "## 1.4.0",
                "summary": {"headline": "Steadier", "sections": ["Notes"]}},
    "selfUpdate": {"available": true, "method": "binary", "reason": "newer release",
                   "progress": {"version": "1.5.0-p", "phase": "downloading", "received": 1048576, "total": 4194304,
                                "prompt": true, "command": "sudo install", "message": "Downloading"}}})json",
                                UpdateStatus{
                                    .enabled = true,
                                    .current = "1.4.0",
                                    .installed = "1.4.1",
                                    .restart_required = true,
                                    .latest = LatestRelease{.version = "1.5.0",
                                                            .url = "https://example.org/r/1.5.0",
                                                            .published_at = "2026-12-01T10:00:00Z",
                                                            .prerelease = true,
                                                            .notes_excerpt = "Faster start"},
                                    .update_available = true,
                                    .checked_at = 1765000000900,
                                    .changes = {ReleaseChange{.version = "1.5.0-rc",
                                                              .url = "https://example.org/r/1.5.0-rc",
                                                              .published_at = "2026-11-20T08:00:00Z",
                                                              .prerelease = true,
                                                              .changelog = "## 1.5.0-rc\n- lazy pages",
                                                              .summary = ChangelogSummary{"Lazy pages", {"Fixes", "Speed"}}}},
                                    .install_mode = "checkout",
                                    .running = RunningRelease{.version = "1.4.0-r",
                                                              .published_at = "2026-11-01T09:00:00Z",
                                                              .changelog = "## 1.4.0",
                                                              .summary = ChangelogSummary{"Steadier", {"Notes"}}},
                                    .self_update = SelfUpdate{.available = true,
                                                              .method = "binary",
                                                              .reason = "newer release",
                                                              .progress = SelfUpdateProgress{.version = "1.5.0-p",
                                                                                             .phase = "downloading",
                                                                                             .received = 1048576,
                                                                                             .total = 4194304,
                                                                                             .prompt = true,
                                                                                             .command = "sudo install",
                                                                                             .message = "Downloading"}}});
}

// The answer here is a bare array rather than an object, and its entries contain entries of the
// same type. This is the one case in these tests where reading has to recurse into its own record
// type, to a depth set by the data.
TEST(AnswerValues, Vault) {
  // "kind" picks File or Folder at each level, and only a folder has children. The order is kept
  // at both levels: the folder comes before the file at the root, after it inside "notes". The
  // inner folder "Old" has an empty list, which must give a folder without children and not an
  // error or a file. Its name is also not the last piece of its path, notes/old, and Readme
  // differs from readme.md in the same way, so a name derived from the path instead of read from
  // "name" would fail.
  expect_reads_as<std::vector<VaultEntry>>(R"json([
    {"kind": "folder", "path": "notes", "name": "Notes", "children": [
      {"kind": "file", "path": "notes/todo.md", "name": "todo.md"},
      {"kind": "folder", "path": "notes/old", "name": "Old", "children": []}]},
    {"kind": "file", "path": "readme.md", "name": "Readme"}])json",
                                           std::vector<VaultEntry>{
                                               VaultEntry::Folder{"notes",
                                                                  "Notes",
                                                                  {VaultEntry::File{"notes/todo.md", "todo.md"},
                                                                   VaultEntry::Folder{"notes/old", "Old", {}}}},
                                               VaultEntry::File{"readme.md", "Readme"}});
}

// Goes both ways: the status and the streamed events are read, and at the end a request is
// written. That last check compares exact text, so the order of keys and the compact spacing count
// as well. Its fifth member is an empty string and leaves no key in the output, which means an
// empty value there is dropped rather than sent as "".
TEST(AnswerValues, Writing) {
  // The four model names run from model-a to model-d so that each provider's setting can be
  // recognised. Key details exist twice, per provider under "keys" and once at the top, and their
  // hints differ (sk-...abcd against ...wxyz). The openai key has no "hint", which must read as
  // nullopt and not as an empty string. "available" is true for the agent as a whole but false for
  // its one tool, and the seat chosen in the settings, scribe:work, differs from the default seat,
  // quill. The usage entry names anthropic while the settings name ollama, so the two providers
  // cannot stand in for each other.
  expect_reads_as<WritingStatus>(R"json({
    "settings": {"provider": "ollama", "agentSeat": "scribe:work", "agentModel": "model-a", "anthropicModel": "model-b",
                 "openaiModel": "model-c", "ollamaModel": "model-d", "ollamaUrl": "http://127.0.0.1:11434",
                 "monthlyCapUsd": 25},
    "billing": "subscription",
    "keys": {"anthropic": {"configured": true, "hint": "sk-...abcd"}, "openai": {"configured": false}},
    "keyConfigured": true, "keyHint": "...wxyz",
    "agent": {"available": true, "defaultSeat": "quill",
              "tools": [{"tool": "scribe", "available": false, "seats": ["scribe", "scribe:work"]}]},
    "usage": {"month": "2026-12", "spentUsd": 3.75, "requests": 18,
              "recent": [{"at": 1765000001000, "provider": "anthropic", "model": "model-b", "action": "rewrite",
                          "inputTokens": 900, "outputTokens": 120, "costUsd": 0.012}]},
    "blocked": "monthly cap reached"})json",
                                 WritingStatus{
                                     .settings = WritingSettings{.provider = WritingProvider::Ollama,
                                                                 .agent_seat = "scribe:work",
                                                                 .agent_model = "model-a",
                                                                 .anthropic_model = "model-b",
                                                                 .openai_model = "model-c",
                                                                 .ollama_model = "model-d",
                                                                 .ollama_url = "http://127.0.0.1:11434",
                                                                 .monthly_cap_usd = 25},
                                     .billing = WritingBilling::Subscription,
                                     .keys = std::map<std::string, WritingKey>{{"anthropic", {true, "sk-...abcd"}},
                                                                               {"openai", {false, std::nullopt}}},
                                     .key_configured = true,
                                     .key_hint = "...wxyz",
                                     .agent = WritingAgent{.available = true,
                                                           .default_seat = "quill",
                                                           .tools = {{"scribe", false, {"scribe", "scribe:work"}}}},
                                     .usage = WritingUsage{.month = "2026-12",
                                                           .spent_usd = 3.75,
                                                           .requests = 18,
                                                           .recent = {WritingUsageEntry{.at = 1765000001000,
                                                                                        .provider = WritingProvider::Anthropic,
                                                                                        .model = "model-b",
                                                                                        .action = "rewrite",
                                                                                        .input_tokens = 900,
                                                                                        .output_tokens = 120,
                                                                                        .cost_usd = 0.012}}},
                                     .blocked = "monthly cap reached"});

  // "local" appears here both as a key holding a flag and as the text of the billing kind, and
  // each must land in its own member. With this event and the next one, the billing kinds
  // subscription, local and api have all been read in this test, as have the providers ollama,
  // anthropic and openai.
  expect_reads_as<WritingEvent>(
      R"json({"type": "start", "provider": "openai", "model": "model-c", "local": true, "billing": "local"})json",
      WritingEvent::Start{.provider = WritingProvider::Openai, .model = "model-c", .local = true,
                          .billing = WritingBilling::Local});
  // Two amounts sit side by side: the cost of this one request and the sum spent. 3.754 is the
  // 3.75 of the status above plus this 0.004, so the values are realistic yet far enough apart
  // that a swap is plain. The token counts, 700 in and 90 out, are told apart in the same way.
  expect_reads_as<WritingEvent>(
      R"json({"type": "done", "inputTokens": 700, "outputTokens": 90, "costUsd": 0.004, "spentUsd": 3.754,
              "billing": "api"})json",
      WritingEvent::Done{.input_tokens = 700, .output_tokens = 90, .cost_usd = 0.004, .spent_usd = 3.754,
                         .billing = WritingBilling::Api});
  // The fragment ends in a comma and a space, and both must survive: the next fragment is to
  // follow directly, and a trimmed one would run the words together.
  expect_reads_as<WritingEvent>(R"json({"type": "text", "text": "Shorter, "})json", WritingEvent::Text{"Shorter, "});
  // The words of an error come under "message" here, while the text event uses "text". Renaming
  // either key to match the other, or to match the chat events, would break the reading of this
  // stream.
  expect_reads_as<WritingEvent>(R"json({"type": "error", "message": "cap reached"})json",
                                WritingEvent::Error{"cap reached"});

  // The request body the client sends: each member under its own key.
  EXPECT_EQ(json::write_compact(WritingRequest{"rewrite", "Make it shorter", "the long text", "the page", ""}),
            R"({"action":"rewrite","prompt":"Make it shorter","selection":"the long text","context":"the page"})");
}

}  // namespace
}  // namespace records
