// Answers read as they arrive (lists of records, a job's log): the records are those of the same
// text read whole, however the host cuts it; an answer past the old whole-answer limit opens; and
// the bounds that no host may push the client past are kept and said in plain words.

#include <gtest/gtest.h>

#include <string>

#include <fmt/format.h>

#include "api/client_code.hpp"
#include "api/client_documents.hpp"
#include "api/client_issues.hpp"
#include "api/client_pulls.hpp"
#include "api/long_read.hpp"
#include "api/record_requests.hpp"
#include "json/json.hpp"
#include "api_test_support.hpp"
#include "records/unreadable.hpp"

namespace long_answers_test {

using api_test::HostFixture;
using test_support::Response;

// The title carries escaped quotes and the characters ]}[ inside a JSON string, so a reader that
// finds record ends by counting brackets must know when it is within a string. Doubled braces are
// how fmt writes one brace; {0} puts n in four places.
std::string issue(int n) {
  return fmt::format(
      R"({{"id": "i{0}", "identifier": "ACM-{0}", "workspaceId": "w1", "number": {0}, "title": "Issue \"{0}\" ]}}[",)"
      R"( "status": "backlog", "priority": "none", "labelIds": [], "parentId": null, "links": [], "position": 1.0,)"
      R"( "dueDate": null, "estimate": null, "createdBy": "dana", "reviewedAt": null, "createdAt": 1,)"
      R"( "updatedAt": 1, "completedAt": null, "archivedAt": null}})",
      n);
}

// Issue `n` whose text is `size` bytes, its title made up of "x" to reach it (`size` 0: the
// text with an empty title).
std::string issue_of_size(int n, std::size_t size) {
  // The smallest text for this n. Its length grows with the digits of n, so the padding has to be
  // worked out from its real size and not from a constant.
  const std::string bare = fmt::format(
      R"({{"id": "i{0}", "identifier": "ACM-{0}", "workspaceId": "w1", "number": {0}, "title": "",)"
      R"( "status": "backlog", "priority": "none", "labelIds": [], "parentId": null, "links": [], "position": 1.0,)"
      R"( "createdBy": "dana", "createdAt": 1, "updatedAt": 1}})",
      n);
  // A size no larger than the smallest text gives that text unpadded, which also keeps the
  // unsigned subtraction below from wrapping round.
  if (size <= bare.size()) return bare;
  std::string out = bare;
  // The pattern is 11 characters long, so an offset of 10 lands between the title's two quotes.
  // Each x is one byte and needs no escape, which makes the result exactly size bytes: 300 asked
  // of a 250-byte text would insert 50.
  out.insert(out.find(R"("title": "")") + 10, size - bare.size(), 'x');
  return out;
}

// Records are parted by a comma, a line break and a space, so the whitespace between records is
// read as well. A count of 0 gives the empty list [].
std::string issues(int count) {
  std::string out = "[";
  for (int i = 1; i <= count; ++i) out += (i > 1 ? ",\n " : "") + issue(i);
  return out + "]";
}

// Step s holds lines_per_step times s lines, so the first step is always empty: log_text(3, 40)
// gives steps of 0, 40 and 80 lines. Line numbers start at 1, while the case number in the text
// starts at 0.
std::string log_text(int steps, int lines_per_step) {
  std::string out = R"({"jobId": 72, "complete": true, "available": true, "steps": [)";
  for (int s = 0; s < steps; ++s) {
    out += fmt::format(R"({}{{"number": {}, "name": "step {}", "lines": [)", s ? "," : "", s + 1, s);
    for (int i = 0; i < lines_per_step * s; ++i)
      out += fmt::format(R"({}{{"n": {}, "kind": "plain", "text": "2026-12-19T10:00:{:02}Z test case_{} ... ok", "depth": 1}})", i ? "," : "", i + 1,
                         i % 60, i);
    out += R"(], "dropped": 0})";
  }
  return out + "]}";
}

// `count` conversations, each with a step still to do.
std::vector<records::ConversationSummary> conversations(int count) {
  std::vector<records::ConversationSummary> out(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    auto& c = out[static_cast<std::size_t>(i)];
    c.id = fmt::format("c{}", i);
    c.seat = "claude:1";
    c.agent_session_id = fmt::format("session-{}", i);
    c.space_id = fmt::format("s{}", i % 7);
    c.title = fmt::format("Fix \"the\" login ]}}[ flow, part {}", i);
    c.steps = {{"Read the tests", true, false}, {"Mend the redirect", false, true}};
  }
  return out;
}

// `count` documents of workspace w1, every third a folder.
std::vector<records::DocumentEntry> documents(int count) {
  std::vector<records::DocumentEntry> out(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    auto& d = out[static_cast<std::size_t>(i)];
    d.id = fmt::format("d{}", i);
    d.workspace_id = "w1";
    // Documents go in threes: d3 is a folder, and d4 and d5 have d3 as parent, since 4 - 4 % 3 and
    // 5 - 5 % 3 are both 3. Folders are given no parent here.
    if (i % 3 == 0) d.kind = records::DocumentKind::Folder;
    else d.parent_id = fmt::format("d{}", i - i % 3);
    d.title = fmt::format("Meeting notes, week {}", i);
    d.position = i;
  }
  return out;
}

using LongAnswers = HostFixture;

// Each long read gives the records the whole text gives, also when the answer trickles in.
TEST_F(LongAnswers, RecordsAreThoseOfTheWholeText) {
  const std::string pulls = R"([{"spaceId": "s1", "pullRequests": [
      {"number": 1, "title": "One", "url": "u1", "status": "open", "branch": "a", "baseBranch": "main", "updatedAt": 5},
      {"number": 2, "title": "Two", "url": "u2", "status": "merged", "branch": "b", "baseBranch": "main", "updatedAt": 6}]},
    {"spaceId": "s2", "pullRequests": [], "error": "no forge"},
    {"spaceId": "s3", "pullRequests": [
      {"number": 9, "title": "Nine", "url": "u9", "status": "draft", "branch": "c", "baseBranch": "main", "updatedAt": 7}]}])";
  const std::string files = R"({"baseSha": "b1", "headSha": "h1", "files": [
      {"path": "src/a.cpp", "status": "modified", "binary": false, "additions": 3, "deletions": 1, "viewed": true},
      {"path": "docs/\"b\".md", "status": "added", "binary": false, "additions": 9, "deletions": 0, "viewed": false}]})";
  const std::string log = log_text(3, 40);
  const std::string chats = json::write_compact(conversations(40));
  const std::string docs = json::write_compact(documents(40));
  const std::string running = R"({"spaces": [
      {"spaceId": "s1", "processes": [{"pid": 41, "name": "node", "command": "node server.js", "ports": [3000],
        "children": [{"pid": 42, "name": "node", "command": "node worker.js"}]}], "containers": [], "builds": []},
      {"spaceId": "s2", "processes": [], "containers": [{"id": "c1", "name": "db-1", "image": "postgres:16",
        "state": "running", "ports": [{"host": 5432, "container": 5432, "protocol": "tcp"}]}], "builds": []}],
    "containerError": "docker: not running"})";
  // These handlers capture the local texts by reference, so the texts must outlive the last
  // request. The issues are built again for each request, with the same result.
  host->route("GET", "/api/issues", [&](const auto&) { return Response::json(issues(300)); });
  host->route("GET", "/api/conversations", [&](const auto&) { return Response::json(chats); });
  host->route("GET", "/api/documents", [&](const auto&) { return Response::json(docs); });
  host->route("GET", "/api/running", [&](const auto&) { return Response::json(running); });
  host->route("GET", "/api/pull-requests", [&](const auto&) { return Response::json(pulls); });
  host->route("GET", "/api/spaces/s1/pull-requests/4/files", [&](const auto&) { return Response::json(files); });
  host->route("GET", "/api/spaces/s1/pull-requests/4/checks/jobs/72/log", [&](const auto&) { return Response::json(log); });
  // Both sides give text made by shown, so one table can hold operations with different record
  // types. They are functions, so the request is sent when the case runs and not when the table is
  // built, and can be sent again under another fault setting.
  struct Case {
    const char* name;
    std::function<std::string()> streamed;
    std::function<std::string()> whole;
  };
  const std::vector<Case> cases = {
      {"issues", [&] { return api_test::shown(api::client::list_issues(client, "w1")); },
       [&] { return api_test::shown(records::read_answer<std::vector<records::IssueEntry>>(std::string_view(issues(300)))); }},
      {"pull request groups", [&] { return api_test::shown(api::client::list_pull_request_groups(client, std::nullopt)); },
       [&] { return api_test::shown(records::read_answer<std::vector<records::PullRequestGroup>>(std::string_view(pulls))); }},
      {"changed files", [&] { return api_test::shown(api::client::list_pull_request_files(client, "s1", 4, std::nullopt)); },
       [&] { return api_test::shown(records::read_answer<records::PullRequestFileList>(std::string_view(files))); }},
      {"a job's log", [&] { return api_test::shown(api::client::get_check_job_log(client, "s1", 4, 72)); },
       [&] { return api_test::shown(records::read_answer<records::CheckJobLog>(std::string_view(log))); }},
      {"conversations", [&] { return api_test::shown(api::client::list_conversations(client)); },
       [&] {
         return api_test::shown(records::read_answer<std::vector<records::ConversationSummary>>(std::string_view(chats)));
       }},
      {"documents", [&] { return api_test::shown(api::client::list_documents(client, "w1")); },
       [&] { return api_test::shown(records::read_answer<std::vector<records::DocumentEntry>>(std::string_view(docs))); }},
      {"what runs", [&] { return api_test::shown(api::client::get_running(client, std::string("w1"))); },
       [&] { return api_test::shown(records::read_answer<records::RunningListing>(std::string_view(running))); }},
  };
  for (const char* faults : {"", "GET *=slow:400000"}) {
    ASSERT_EQ(host->set_faults(faults), "");
    for (const auto& c : cases) {
      SCOPED_TRACE(fmt::format("{} {}", c.name, faults));
      const std::string want = c.whole();
      // The reference must itself be a good reading; otherwise two equal errors would pass as
      // agreement.
      ASSERT_FALSE(want.starts_with("error")) << want;
      EXPECT_EQ(c.streamed(), want);
    }
  }
}

// A log of 40 MB, past what one whole answer may be, opens.
TEST_F(LongAnswers, ALogPastTheWholeAnswerLimitOpens) {
  const std::string log = log_text(2, 450'000);
  // Keeps the test meaningful: were the log to fit the limit, opening it would prove nothing.
  ASSERT_GT(log.size(), remote::http::kAnswerLimit);
  host->route("GET", "/api/spaces/s1/pull-requests/4/checks/jobs/72/log", [&](const auto&) { return Response::json(log); });
  auto read = api::client::get_check_job_log(client, "s1", 4, 72);
  ASSERT_TRUE(read) << read.error().message();
  ASSERT_EQ(read->steps.size(), 2u);
  EXPECT_TRUE(read->steps[0].lines.empty());
  ASSERT_EQ(read->steps[1].lines.size(), 450'000u);
  EXPECT_EQ(read->steps[1].lines.back().text, "2026-12-19T10:00:59Z test case_449999 ... ok");
}

// Lists of conversations and documents past what one whole answer may be open, every record in.
TEST_F(LongAnswers, ListsPastTheWholeAnswerLimitOpen) {
  const std::string chats = json::write_compact(conversations(150'000));
  const std::string docs = json::write_compact(documents(250'000));
  ASSERT_GT(chats.size(), remote::http::kAnswerLimit);
  ASSERT_GT(docs.size(), remote::http::kAnswerLimit);
  host->route("GET", "/api/conversations", [&](const auto&) { return Response::json(chats); });
  host->route("GET", "/api/documents", [&](const auto&) { return Response::json(docs); });
  auto listed = api::client::list_conversations(client);
  ASSERT_TRUE(listed) << listed.error().message();
  ASSERT_EQ(listed->size(), 150'000u);
  // The doubled brace in the format string became a single one, and the brackets inside the title
  // did not end the record early.
  EXPECT_EQ(listed->back().title, "Fix \"the\" login ]}[ flow, part 149999");
  EXPECT_EQ(listed->back().steps.size(), 2u);
  auto filed = api::client::list_documents(client, "w1");
  ASSERT_TRUE(filed) << filed.error().message();
  ASSERT_EQ(filed->size(), 250'000u);
  EXPECT_EQ(filed->back().title, "Meeting notes, week 249999");
}

// What a long read refuses, and how it says so.
TEST_F(LongAnswers, BoundsAndBrokenAnswersAreRefusedInPlainWords) {
  // A row gives the body, the bound for the whole answer and what the error must be. The oversized
  // flag parts answers refused for their size from those refused for their content; status stays
  // 200 unless a row sets it, as the refusal with 500 does.
  struct Case {
    const char* name;
    std::string body;
    std::size_t limit;
    const char* error;  // the start of the message
    bool oversized;
    std::uint16_t status = 200;
  };
  // Sizes lie over their bound: 33 << 20 is 33 MiB against 32 MiB for one record, and 2 << 20 is 2
  // MiB against 1 MiB for an error text. Three issues make a little over 1,000 bytes, so the cut
  // at 900 falls within the third. Records are counted from 1, hence "record 2" for the second
  // element.
  const std::vector<Case> cases = {
      {"the whole answer past its bound", issues(200), 4096, "the host's answer is larger than 4096\u00a0bytes", true},
      {"one record past the record bound", "[" + issue(1) + ",{\"pad\":\"" + std::string(33 << 20, 'x') + "\"}]",
       api::client::kLongAnswerLimit, "a record in the host's answer is larger than 32\u00a0MiB", true},
      {"one record a byte past the record bound", "[" + issue(1) + "," + issue_of_size(2, remote::http::kAnswerLimit + 1) + "]",
       api::client::kLongAnswerLimit, "a record in the host's answer is larger than 32\u00a0MiB", true},
      {"a record that does not read", "[" + issue(1) + ",{\"id\": 5}]", api::client::kLongAnswerLimit,
       "record 2 of the host's answer: ", false},
      {"cut short", issues(3).substr(0, 900), api::client::kLongAnswerLimit, "the host's answer stops before its end",
       false},
      {"not the list", R"({"issues": []})", api::client::kLongAnswerLimit, "", false},
      {"a refusal longer than an error text", "{\"error\":\"" + std::string(2 << 20, 'x') + "\"}",
       api::client::kLongAnswerLimit, "the host's answer is larger than 1\u00a0MiB", true, 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host->route("GET", "/api/issues", [&](const auto&) { return Response::json(c.body, c.status); });
    // read_list is called directly because it takes the bound as an argument, which lets one row
    // set 4096.
    auto read = api::client::read_list<records::IssueEntry>(client, "/api/issues", c.limit);
    ASSERT_FALSE(read);
    EXPECT_TRUE(read.error().message().starts_with(c.error)) << read.error().message();
    // Every refusal here counts as unreadable, and being oversized is a narrower mark on top of
    // it: a record with a wrong field is unreadable but not oversized.
    EXPECT_TRUE(records::is_unreadable_answer(read.error()));
    EXPECT_EQ(records::is_oversized_answer(read.error()), c.oversized);
  }
  // A record of exactly the bound, arriving over the connection in many pieces, is read whole.
  const std::string at_bound = "[" + issue(1) + "," + issue_of_size(2, remote::http::kAnswerLimit) + "]";
  host->route("GET", "/api/issues", [&](const auto&) { return Response::json(at_bound); });
  // Together with the row one byte larger, this fixes the edge: a record of kAnswerLimit bytes is
  // accepted and one of kAnswerLimit + 1 is refused. The list as a whole is longer than that, as
  // this bound is per record.
  auto whole = api::client::read_list<records::IssueEntry>(client, "/api/issues", api::client::kLongAnswerLimit);
  ASSERT_TRUE(whole) << whole.error().message();
  ASSERT_EQ(whole->size(), 2u);
  EXPECT_EQ(whole->back().id, "i2");
  // The padding is all in the title, so its length plus the text with an empty title gives back
  // the bound; a lost or doubled piece would change the sum.
  EXPECT_EQ(whole->back().title.size() + issue_of_size(2, 0).size(), remote::http::kAnswerLimit);
  // The host answered each time: it is not taken for one that is away.
  host->route("GET", "/api/issues", [&](const auto&) { return Response::json(issues(2)); });
  // This uses the same client as the refusals above, so it fails if they had left it treating the
  // host as out of reach.
  auto again = api::client::list_issues(client, "w1");
  ASSERT_TRUE(again) << again.error().message();
  EXPECT_EQ(again->size(), 2u);
}

}  // namespace long_answers_test
