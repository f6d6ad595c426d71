/*
 * Checks the client's record-request helpers against a fake host through one table of cases. The
 * test first builds sample records, serializes them with the JSON writer and wraps them as canned
 * responses. Each row then pairs a client operation with the method, path and body it should send,
 * the answer it gets, and the text expected for its outcome. The rows cover answers that fit, and
 * answers that are empty, refused or of the wrong shape.
 */
#include <gtest/gtest.h>

#include "api/client_host.hpp"
#include "api/client_tabs.hpp"
#include "api/record_requests.hpp"
#include "api_test_support.hpp"

namespace {

using namespace api::client;
using api_test::Case;
using api_test::HostFixture;
using api_test::op;
using test_support::Response;

// Writing the fixtures with the records' own writer keeps them in step with the record types: a
// newly required field appears here without editing any literal JSON.
template <typename T>
std::string record_json(T record) {
  return json::write_compact(record);
}

using RecordRequests = HostFixture;

TEST_F(RecordRequests, SendTheCallersRequestAndReadTheirRecord) {
  ConversationSummary conversation;
  conversation.id = "c1";
  conversation.space_id = "s1";
  // The listing answers with an array, so the single record is put in brackets by hand. Four rows
  // share this response, with and without the archived query.
  const Response conversations = Response::json("[" + record_json(conversation) + "]");
  IssueEntry issue_record;
  issue_record.id = "i1";
  const Response issue = Response::json(record_json(issue_record));
  DocumentDetail doc;
  // The id sits in the nested document while the content belongs to the detail around it, so this
  // record covers both levels.
  doc.document.id = "d1";
  doc.content = "# Title";
  const Response document = Response::json(record_json(doc));
  Dashboard board;
  board.id = "b1";
  const Response dashboard = Response::json(record_json(board));
  // Default values are enough here: the writer still produces a whole record, which the reader can
  // take back.
  const Response update = Response::json(record_json(UpdateStatus{}));
  const Response writing = Response::json(record_json(WritingStatus{}));
  // The lambda of the update check row captures this by reference, so it has to stay alive until
  // the table has run.
  const json::Value empty_object = json::Object{};

  // Columns are name, operation, method, path with query, request body, response and expected
  // outcome. A nullopt body stands for a request made without one, which differs from "{}", an
  // empty object that is sent. Outcomes starting with "error: " carry the failure's message: the
  // 409 row expects the host's "edited elsewhere" with nothing added, and a document given as an
  // array is refused even though its values are listed in order.
  run({
      {"conversations", op([](auto& c) { return list_conversations_at(c, "/api/conversations"); }), "GET",
       "/api/conversations", std::nullopt, conversations, ""},
      {"archived conversations", op([](auto& c) { return list_conversations_at(c, "/api/conversations?archived=1"); }),
       "GET", "/api/conversations?archived=1", std::nullopt, conversations, ""},
      {"conversations by name", op([](auto& c) { return list_conversations(c); }), "GET", "/api/conversations",
       std::nullopt, conversations, ""},
      {"archived conversations by name", op([](auto& c) { return list_archived_conversations(c); }), "GET",
       "/api/conversations?archived=1", std::nullopt, conversations, ""},
      {"conversations not a list",
       op([](auto& c) { return list_conversations_at(c, "/api/conversations"); }), "GET", "/api/conversations",
       std::nullopt, Response::json("{}"), "error: invalid type: map, expected a sequence at line 1 column 0"},
      {"issue move", op([](auto& c) {
         // The id is escaped when it fills the placeholder, so "i 1" goes out as "i%201". The null
         // beforeId must be sent as null, not dropped.
         return request_issue_entry(c, "POST", path("/api/issues/{}/move", "i 1"),
                                    body({{"beforeId", nullptr}, {"status", "done"}}));
       }),
       "POST", "/api/issues/i%201/move", R"({"beforeId":null,"status":"done"})", issue, ""},
      {"issue patch", op([](auto& c) { return request_issue_entry(c, "PATCH", "/api/issues/i1", body({{"title", "T"}})); }),
       "PATCH", "/api/issues/i1", R"({"title":"T"})", issue, ""},
      {"update check", op([&](auto& c) { return post_for_update_status(c, "/api/updates/check", empty_object); }),
       "POST", "/api/updates/check", "{}", update, ""},
      {"update install", op([](auto& c) {
         return post_for_update_status(c, "/api/updates/install", body({{"version", "1.2.3"}}));
       }),
       "POST", "/api/updates/install", R"({"version":"1.2.3"})", update, ""},
      {"update check by name", op([](auto& c) { return check_for_updates(c); }), "POST", "/api/updates/check", "{}",
       update, ""},
      {"one writing setting", op([](auto& c) { return update_writing(c, body({{"monthlyCapUsd", 5}})); }), "PATCH",
       "/api/writing", R"({"monthlyCapUsd":5})", writing, ""},
      {"writing key", op([](auto& c) {
         // Bodies are compared as compact text, so members must keep the order written here:
         // provider, then key.
         return request_writing_status(c, "PUT", "/api/writing/key", body({{"provider", "openai"}, {"key", nullptr}}));
       }),
       "PUT", "/api/writing/key", R"({"provider":"openai","key":null})", writing, ""},
      {"document create", op([](auto& c) {
         return request_document_detail(c, "POST", "/api/documents",
                                        body({{"workspaceId", "w1"}, {"parentId", nullptr}, {"kind", "document"},
                                              {"title", "x"}, {"beforeId", nullptr}}));
       }),
       "POST", "/api/documents", R"({"workspaceId":"w1","parentId":null,"kind":"document","title":"x","beforeId":null})",
       document, ""},
      {"document as a list", op([](auto& c) { return request_document_detail(c, "PATCH", "/api/documents/d1", body({})); }),
       "PATCH", "/api/documents/d1", "{}", Response::json(R"(["d1","w1",null,"document","T",[],0,0,0,"x"])"),
       "error: invalid type: sequence, expected struct DocumentDetail"},
      {"dashboard refresh", op([](auto& c) { return request_dashboard(c, "POST", "/api/dashboards/b1/refresh"); }),
       "POST", "/api/dashboards/b1/refresh", std::nullopt, dashboard, ""},
      {"created", op([](auto& c) { return post_for_created(c, "/api/discovery/open?workspace=w1", body({{"path", "/src"}})); }),
       "POST", "/api/discovery/open?workspace=w1", R"({"path":"/src"})", Response::json(R"({"id":"s1"})", 201),
       R"({"id":"s1"})"},
      {"created, no content",
       op([](auto& c) { return post_for_created(c, "/api/discovery/open?workspace=w1", body({{"path", "/src"}})); }),
       "POST", "/api/discovery/open?workspace=w1", R"({"path":"/src"})", Response::empty(),
       "error: POST /api/discovery/open?workspace=w1 answered nothing"},
      {"issue, empty 200", op([](auto& c) {
         // Success with an empty body is still a failure for an operation that must return a
         // record. The message names the method and path, as there is no JSON to describe.
         return request_issue_entry(c, "POST", "/api/issues",
                                    body({{"workspaceId", "w1"}, {"title", "T"}, {"status", "todo"}, {"priority", "none"}}));
       }),
       "POST", "/api/issues", R"({"workspaceId":"w1","title":"T","status":"todo","priority":"none"})", Response::text(""),
       "error: POST /api/issues answered nothing"},
      {"tab list as an object", op([](auto& c) {
         // The answer is valid JSON but an object, where this operation reads a list.
         return send_for_tab_list(c, "PATCH", "/api/tabs/t1/position", body({{"index", 2}}));
       }),
       "PATCH", "/api/tabs/t1/position", R"({"index":2})", Response::json(R"({"id":"t1"})"),
       "error: invalid type: map, expected a sequence"},
      {"failure unchanged",
       op([](auto& c) { return request_dashboard(c, "PATCH", "/api/dashboards/b1", body({{"title", "Usage"}})); }),
       "PATCH", "/api/dashboards/b1", R"({"title":"Usage"})", Response::error(409, "edited elsewhere"),
       "error: edited elsewhere"},
      {"record that does not fit", op([](auto& c) {
         // The answer has the right shape but holds only an id, so reading fails on a required
         // field and names it.
         return request_dashboard(c, "POST", "/api/dashboards", body({{"conversationId", "c1"}, {"path", "usage.html"}}));
       }),
       "POST", "/api/dashboards", R"({"conversationId":"c1","path":"usage.html"})", Response::json(R"({"id":"b1"})"),
       "error: missing field `workspaceId`"},
  });
}

}  // namespace
