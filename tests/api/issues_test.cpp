/*
 * Checks the client calls for issues, documents and attachments against a fake host, both in the
 * request they send and in what they make of the answer. The table tests hand `run` rows holding a
 * call, the expected method, target and body, a canned answer and the expected outcome. The
 * attachment tests use the fixture's `host`, `client` and `log` directly: they register an answer,
 * make the call, then read the recorded request.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "api/client_attachments.hpp"
#include "api/client_documents.hpp"
#include "api/client_issues.hpp"
#include "api_test_support.hpp"
#include "support/test_folder.hpp"

namespace {

using namespace api::client;
using records::IssuePriority;
using api_test::HostFixture;
using api_test::op;
using test_support::Response;

// Unwraps the parse result with no error branch, so pass it only literals known to be valid JSON.
json::Value parsed(std::string_view text) { return json::parse(text).value(); }

using IssueOperations = HostFixture;

// Ids and query values must be percent-encoded: `w 1` becomes `w%201`, `a&b` becomes `a%26b` so
// that it cannot start another parameter, and `i/1` becomes `i%2F1` so that it stays one path
// segment.
TEST_F(IssueOperations, EveryOperation) {
  // A patch member left unset is missing from the body, so this one sends just the status and an
  // untouched patch sends `{}`.
  IssuePatch status_only;
  status_only.status = IssueStatus::InProgress;
  IssuePatch due_cleared;
  // The member is an optional inside an optional. Assigning an empty inner one fills the outer
  // one, which is sent as `"dueDate":null`; assigning `std::nullopt` would leave the member out
  // and clear nothing. The body lists `parentId` first although it is set second, so the order of
  // assignment does not matter.
  due_cleared.due_date = std::optional<std::string>{};
  due_cleared.parent_id = std::optional<std::string>{"p1"};
  NewIssue fresh;
  fresh.workspace_id = "w1";
  fresh.title = "New";
  fresh.status = IssueStatus::Todo;
  fresh.priority = IssuePriority::High;
  fresh.content = "body";
  // No content and no parent: exactly the four members, in their order; the title escaped.
  NewIssue bare;
  // Status and priority keep their defaults here and are still written, as `backlog` and `none`.
  bare.workspace_id = "w1";
  bare.title = "Say \"hi\"\nthen go";
  // Shared by the create, update and move rows. It is the same issue whatever was sent, so a row's
  // request and its decoded answer are checked independently.
  const Response entry = Response::json(R"json({"id":"i1","identifier":"VAS-1","workspaceId":"w1","number":0,"title":"Fix","status":"in_progress","priority":"none","labelIds":[],"parentId":null,"links":[],"position":0.0,"dueDate":null,"estimate":null,"createdBy":"owner","reviewedAt":null,"createdAt":0,"updatedAt":0,"completedAt":null,"archivedAt":null})json");
  // An answer without a body. Calls that must return a record turn it into an "answered nothing"
  // error naming the method and the encoded target, while a review request, which returns no
  // record, reports `ok`.
  const Response none = Response::empty();
  // Absent options are not all treated alike. A move writes `beforeId` even when it is null, which
  // is the move to the end, but leaves out an unset status; a start leaves out an unset agent.
  // `std::nullopt` in the body column stands for a request without a body.
  run({
      {"list", op([](auto& c) { return list_issues(c, "w 1"); }), "GET", "/api/issues?workspace=w%201", std::nullopt,
       Response::json(R"json([{"id":"i1","identifier":"VAS-1","workspaceId":"w1","number":0,"title":"Fix","status":"in_progress","priority":"none","labelIds":[],"parentId":null,"links":[],"position":0.0,"dueDate":null,"estimate":null,"createdBy":"owner","reviewedAt":null,"createdAt":0,"updatedAt":0,"completedAt":null,"archivedAt":null}])json"), ""},
      {"search", op([](auto& c) { return search_issues(c, "w1", "a&b"); }), "GET",
       "/api/issues/search?workspace=w1&q=a%26b", std::nullopt, Response::json(R"([{"id":"i1"}])"), ""},
      {"get", op([](auto& c) { return get_issue(c, "i/1"); }), "GET", "/api/issues/i%2F1", std::nullopt,
       Response::json(R"json({"id":"","identifier":"","workspaceId":"","number":0,"title":"","status":"backlog","priority":"none","labelIds":[],"parentId":null,"links":[],"position":0.0,"dueDate":null,"estimate":null,"createdBy":"","reviewedAt":null,"createdAt":0,"updatedAt":0,"completedAt":null,"archivedAt":null,"content":"","comments":[],"activity":[]})json"), ""},
      {"create", op([&](auto& c) { return create_issue(c, fresh); }), "POST", "/api/issues",
       R"({"workspaceId":"w1","title":"New","status":"todo","priority":"high","content":"body"})", entry, ""},
      {"create bare", op([&](auto& c) { return create_issue(c, bare); }), "POST", "/api/issues",
       R"({"workspaceId":"w1","title":"Say \"hi\"\nthen go","status":"backlog","priority":"none"})", entry, ""},
      {"update status only", op([&](auto& c) { return update_issue(c, "i1", status_only); }), "PATCH",
       "/api/issues/i1", R"({"status":"in_progress"})", entry, ""},
      {"update clears due date", op([&](auto& c) { return update_issue(c, "i1", due_cleared); }), "PATCH",
       "/api/issues/i1", R"({"parentId":"p1","dueDate":null})", entry, ""},
      {"update nothing", op([](auto& c) { return update_issue(c, "i1", {}); }), "PATCH", "/api/issues/i1", "{}",
       entry, ""},
      {"move to end", op([](auto& c) { return move_issue(c, "i1", std::nullopt, std::nullopt); }), "POST",
       "/api/issues/i1/move", R"({"beforeId":null})", entry, ""},
      {"move with status", op([](auto& c) { return move_issue(c, "i1", "i2", IssueStatus::InProgress); }), "POST",
       "/api/issues/i1/move", R"({"beforeId":"i2","status":"in_progress"})", entry, ""},
      {"start", op([](auto& c) { return start_issue(c, "i1", "s1", "fix/a", std::nullopt); }), "POST",
       "/api/issues/i1/start", R"({"spaceId":"s1","branch":"fix/a"})", Response::json(R"json({"issue":{"id":"i1","identifier":"VAS-1","workspaceId":"w1","number":0,"title":"Fix","status":"in_progress","priority":"none","labelIds":[],"parentId":null,"links":[],"position":0.0,"dueDate":null,"estimate":null,"createdBy":"owner","reviewedAt":null,"createdAt":0,"updatedAt":0,"completedAt":null,"archivedAt":null},"spaceId":"s1","tabId":"t1","conversationId":"c1"})json"), ""},
      {"start with agent",
       op([](auto& c) { return start_issue(c, "i1", "s1", "b", parsed(R"({"seat":"x","mode":"chat"})")); }), "POST",
       "/api/issues/i1/start", R"({"spaceId":"s1","branch":"b","agent":{"seat":"x","mode":"chat"}})",
       Response::json(R"json({"issue":{"id":"i1","identifier":"VAS-1","workspaceId":"w1","number":0,"title":"Fix","status":"in_progress","priority":"none","labelIds":[],"parentId":null,"links":[],"position":0.0,"dueDate":null,"estimate":null,"createdBy":"owner","reviewedAt":null,"createdAt":0,"updatedAt":0,"completedAt":null,"archivedAt":null},"spaceId":"s1","tabId":"t1","conversationId":"c1"})json"), ""},
      {"start answered 204", op([](auto& c) { return start_issue(c, "i 1", "s1", "b", std::nullopt); }), "POST",
       "/api/issues/i%201/start", R"({"spaceId":"s1","branch":"b"})", none,
       "error: POST /api/issues/i%201/start answered nothing"},
      {"start slash id", op([](auto& c) { return start_issue(c, "i/1", "s1", "b", std::nullopt); }), "POST",
       "/api/issues/i%2F1/start", R"({"spaceId":"s1","branch":"b"})", none,
       "error: POST /api/issues/i%2F1/start answered nothing"},
      {"create answered nothing", op([&](auto& c) { return create_issue(c, bare); }), "POST", "/api/issues",
       R"({"workspaceId":"w1","title":"Say \"hi\"\nthen go","status":"backlog","priority":"none"})", none,
       "error: POST /api/issues answered nothing"},
      {"review", op([](auto& c) { return request_issue_review(c, "i1"); }), "POST", "/api/issues/i1/review",
       std::nullopt, none, "ok"},
      {"comment", op([](auto& c) { return add_issue_comment(c, "i1", "looks good"); }), "POST",
       "/api/issues/i1/comments", R"({"content":"looks good"})", Response::json("{}"), "ok"},
      {"labels", op([](auto& c) { return list_issue_labels(c, "w1"); }), "GET", "/api/issue-labels?workspace=w1",
       std::nullopt, Response::json(R"json([{"id":"l1","workspaceId":"w1","name":"bug","color":"red","isGroup":false,"groupId":null}])json"),
       ""},
      {"create label", op([](auto& c) { return create_issue_label(c, "w1", "bug", "red"); }), "POST",
       "/api/issue-labels", R"({"workspaceId":"w1","name":"bug","color":"red"})",
       Response::json(R"json({"id":"l1","workspaceId":"w1","name":"bug","color":"red","isGroup":false,"groupId":null})json"), ""},
      {"create label answered nothing", op([](auto& c) { return create_issue_label(c, "w1", "bug", "red"); }), "POST",
       "/api/issue-labels", R"({"workspaceId":"w1","name":"bug","color":"red"})", none,
       "error: POST /api/issue-labels answered nothing"},
      {"mentionables", op([](auto& c) { return list_mentionables(c); }), "GET", "/api/mentionables", std::nullopt,
       Response::json(R"json([{"kind":"","id":"","identifier":null,"title":"","path":null,"workspaceId":"","workspaceName":""}])json"), ""},
      {"list 404 is an error", op([](auto& c) { return list_issues(c, "w1"); }), "GET", "/api/issues?workspace=w1",
       std::nullopt, Response::error(404, "no issues here"), "error: no issues here"},
  });
}

// Creating a document writes `parentId` and `beforeId` as null when they are not given, whereas an
// update leaves out what is not given. The boolean argument picks the kind: false sends
// `document`, true sends `folder`.
TEST_F(IssueOperations, Documents) {
  const Response answer = Response::json(R"json({"id":"d1","workspaceId":"w1","parentId":null,"kind":"document","title":"Notes","links":[],"position":0.0,"createdAt":0,"updatedAt":0,"content":"# Notes"})json");
  const std::vector<DocumentLink> links{{records::DocumentLinkKind::Group, "g1"}};
  // An answer of the wrong shape must surface as a decoding error: `[]` where one document is
  // expected fails with the type message. A 404 on a list is likewise an error carrying the host's
  // text, not an empty list.
  run({
      {"list", op([](auto& c) { return list_documents(c, "w1"); }), "GET", "/api/documents?workspace=w1",
       std::nullopt, Response::json(R"json([{"id":"d1","workspaceId":"w1","parentId":null,"kind":"document","title":"Notes","links":[],"position":0.0,"createdAt":0,"updatedAt":0}])json"), ""},
      {"get", op([](auto& c) { return get_document(c, "d 1"); }), "GET", "/api/documents/d%201", std::nullopt, answer,
       ""},
      {"create document", op([](auto& c) { return create_document(c, "w1", std::nullopt, false, "T", std::nullopt); }),
       "POST", "/api/documents", R"({"workspaceId":"w1","parentId":null,"kind":"document","title":"T","beforeId":null})",
       answer, ""},
      {"create folder", op([](auto& c) { return create_document(c, "w1", "p1", true, "F", "d2"); }), "POST",
       "/api/documents", R"({"workspaceId":"w1","parentId":"p1","kind":"folder","title":"F","beforeId":"d2"})", answer,
       ""},
      {"update content only", op([](auto& c) { return update_document(c, "d1", std::nullopt, "x", std::nullopt); }),
       "PATCH", "/api/documents/d1", R"({"content":"x"})", answer, ""},
      {"update all", op([&](auto& c) { return update_document(c, "d1", "T", "x", links); }), "PATCH",
       "/api/documents/d1", R"({"title":"T","content":"x","links":[{"kind":"group","id":"g1"}]})", answer, ""},
      {"update nothing", op([](auto& c) { return update_document(c, "d1", std::nullopt, std::nullopt, std::nullopt); }),
       "PATCH", "/api/documents/d1", "{}", answer, ""},
      {"update answered a list",
       op([](auto& c) { return update_document(c, "d1", std::nullopt, std::nullopt, std::nullopt); }), "PATCH",
       "/api/documents/d1", "{}", Response::json("[]"),
       "error: invalid type: sequence, expected struct DocumentDetail"},
      {"move", op([](auto& c) { return move_document(c, "d1", std::nullopt, "d2"); }), "POST",
       "/api/documents/d1/move", R"({"parentId":null,"beforeId":"d2"})", Response::empty(), "ok"},
      {"backlinks", op([](auto& c) { return get_document_backlinks(c, "d1"); }), "GET", "/api/documents/d1/backlinks",
       std::nullopt, Response::json(R"json({"documents":[],"issues":[]})json"), ""},
      {"attachments", op([](auto& c) { return list_document_attachments(c, "d1"); }), "GET",
       "/api/documents/d1/attachments", std::nullopt, Response::json("[]"), ""},
      {"list 404 is an error", op([](auto& c) { return list_documents(c, "w1"); }), "GET",
       "/api/documents?workspace=w1", std::nullopt, Response::error(404, "gone"), "error: gone"},
  });
}

class Attachments : public HostFixture {
 protected:
  test_support::TestFolder folder{"vasdel-attach"};
  // A shorthand bound to the member above, so it is valid only as long as `folder` is; keep it
  // declared after `folder`.
  const std::filesystem::path& dir = folder.path;
};

TEST_F(Attachments, UploadSendsTheFileUnderItsName) {
  // Does nothing if the folder already exists, so the write below does not depend on who created
  // it.
  std::filesystem::create_directories(dir);
  const auto file = dir / "report 1.pdf";
  // The explicit length of 6 keeps the zero byte and the one after it; without it the string would
  // end after the four bytes of `%PDF`. The stream is a temporary, so the file is flushed and
  // closed at the end of this statement, before the upload reads it.
  std::ofstream(file, std::ios::binary) << std::string("%PDF\0\x01", 6);
  records::DocumentAttachment stored;
  stored.id = "a1";
  stored.name = "report 1.pdf";
  // The answer is registered by path alone; the `name` query that the upload adds is checked on
  // the recorded request. The record is written out as JSON here and must compare equal after the
  // client has parsed it.
  test_support::answer(*host, log, "POST", "/api/documents/d%2F1/attachments",
                       Response::json(json::write_compact(stored)));
  auto got = upload_attachment(client, "d/1", file);
  ASSERT_TRUE(got) << got.error().message();
  EXPECT_EQ(*got, stored);
  const auto seen = log->last().value();
  EXPECT_EQ(seen.target, "/api/documents/d%2F1/attachments?name=report%201.pdf");
  // Compared with an explicit length again, so a body cut off at the zero byte would fail.
  EXPECT_EQ(seen.body, std::string("%PDF\0\x01", 6));
  EXPECT_EQ(seen.content_type, "application/octet-stream");
}

TEST_F(Attachments, UnreadableFileSendsNothing) {
  // The route is answered although no request is expected: a stray upload would show up in the
  // log, so the empty log below proves that the failure came before sending.
  test_support::answer(*host, log, "POST", "/api/documents/d1/attachments", Response::json("{}"));
  EXPECT_FALSE(upload_attachment(client, "d1", dir / "missing.pdf"));
  EXPECT_TRUE(log->all().empty());
}

TEST_F(Attachments, NameOfTheFile) {
  // A document's attachment is named as a message's file is: a trailing separator names the
  // folder before it, and only a root or ".." has no name.
  EXPECT_EQ(attachment_upload_name("/tmp/a/report 1.pdf"), "report 1.pdf");
  EXPECT_EQ(attachment_upload_name("/tmp/a/"), "a");
  EXPECT_EQ(attachment_upload_name("/tmp/a/.."), "attachment");
  // The byte FF can never occur in UTF-8, so it is replaced by U+FFFD, which is EF BF BD. The `y`
  // after each escape also ends it, since it is not a hex digit; a letter from a to f there would
  // be read as part of the escape.
  EXPECT_EQ(attachment_upload_name(std::string("/tmp/x\xFFy.png")), "x\xEF\xBF\xBDy.png");
}

TEST_F(Attachments, PutGivesTheStoredPath) {
  const std::string target = "/api/attachments/a%20b.png";
  struct Row {
    Response answer;
    // What `api_test::shown` gives for the result: the stored path on success, or `error: ` and
    // the message.
    std::string shown;
  };
  // The path must be a string. A number, a missing member and an empty body all end in the same
  // "answered no path" error, while a refusal such as 413 keeps the host's own message.
  const std::vector<Row> rows{
      {Response::json(R"({"path":"/uploads/a b.png"})"), "/uploads/a b.png"},
      {Response::json(R"({"path":5})"), "error: PUT /api/attachments/a%20b.png answered no path"},
      {Response::json(R"({"name":"a b.png"})"), "error: PUT /api/attachments/a%20b.png answered no path"},
      {Response::empty(), "error: PUT /api/attachments/a%20b.png answered no path"},
      {Response::error(413, "too large"), "error: too large"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.shown);
    // Emptied for each row, so that `last()` below cannot return the request of an earlier row.
    log->clear();
    // The same method and target are registered again in each pass, so the rows rely on the newest
    // answer taking effect.
    test_support::answer(*host, log, "PUT", target, row.answer);
    EXPECT_EQ(api_test::shown(put_attachment(client, "a b.png", "PNG")), row.shown);
    // Checked for the failing rows too, because the request must not depend on how the host
    // answers.
    const auto seen = log->last().value();
    EXPECT_EQ(seen.target, target);
    EXPECT_EQ(seen.body, "PNG");
    EXPECT_EQ(seen.content_type, "application/octet-stream");
  }
}

}  // namespace
