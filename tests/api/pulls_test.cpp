/*
 * Checks that client calls for pull requests, branches, code graphs, running work, pipelines and
 * dashboards send the right request and read the answer rightly. The first test gives the host its
 * own routes and compares the list of requests it saw. The other two hand run a table, where a row
 * names the operation, the method, the target, the request body if there is one, the host's answer
 * and the outcome as text. The operations get the client as an argument through op, so a row
 * stands alone and a further call needs only a further row.
 */
#include <gtest/gtest.h>

#include "api/client_code.hpp"
#include "api/client_dashboards.hpp"
#include "api/client_pulls.hpp"
#include "api_test_support.hpp"

namespace {

using namespace api::client;
using api_test::HostFixture;
using api_test::op;
using test_support::Response;

using PullRequestOperations = HostFixture;

// Per-workspace requests: one per element in order (an absent id asks for every workspace, with
// no query), the refresh as POSTs; a failure is that element's answer and the others are still asked.
TEST_F(PullRequestOperations, GroupsPerWorkspaceAskEveryElementInOrder) {
  // One handler serves the path with and without a query; only the workspace "bad" gets a failure.
  host->route("GET", "/api/pull-requests", [](const test_support::Request& r) {
    if (r.query_value("workspace") == "bad") return Response::error(500, "down");
    return Response::json("[]");
  });
  host->route("POST", "/api/pull-requests/refresh", [](const test_support::Request&) { return Response::json("[]"); });
  // The failing element stands in the middle, so a loop that stops at the first error would be
  // seen. The id with a space shows the encoding, and the absent one the path without a query.
  const std::vector<std::optional<std::string>> scope{"w 1", "bad", std::nullopt};
  // The last argument chooses the request: false lists with GET, true refreshes with POST.
  const auto listed = fetch_pull_groups_per_workspace(scope, client, false);
  // Results match the scope by position, so there must be one per element, failed ones included,
  // before the indexing below is valid.
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_TRUE(listed[0]);
  ASSERT_FALSE(listed[1]);
  // The text is the host's own, "down", and not a general message made from status 500.
  EXPECT_EQ(listed[1].error().message(), "down");
  EXPECT_TRUE(listed[2]);
  const auto refreshed = fetch_pull_groups_per_workspace({"w1", std::nullopt}, client, true);
  // The size is tested first so that a short result fails the expectation and is not indexed past
  // its end.
  EXPECT_TRUE(refreshed.size() == 2 && refreshed[0] && refreshed[1]);
  std::vector<std::string> seen = host->requests();
  // Requests for /api/server are not among the calls under test, so they are taken out of the copy
  // before the exact comparison.
  std::erase(seen, "GET /api/server");
  // An exact comparison in order: three GETs from the first call, then two POSTs from the second.
  // A space is sent as %20, an absent id leaves out the query with its question mark, and the
  // request after the failed one is there.
  EXPECT_EQ(seen, (std::vector<std::string>{"GET /api/pull-requests?workspace=w%201", "GET /api/pull-requests?workspace=bad",
                                            "GET /api/pull-requests", "POST /api/pull-requests/refresh?workspace=w1",
                                            "POST /api/pull-requests/refresh"}));
}

// Targets show what is encoded where. An id is one path segment, so the slash in s/1 becomes %2F
// and cannot split the path; a file path in a query gets the same treatment, while in the JSON
// body of set_file_viewed it stays src/a b.rs. An absent commit adds no parameter, and a given one
// comes last.
TEST_F(PullRequestOperations, PullRequestsAndBranches) {
  // One bodyless answer serves both kinds of row: calls that need no result take it as ok, but
  // refresh_pull_requests needs a list and turns it into an error that names the method and
  // target.
  const Response none = Response::empty();
  // The numbers test width: 4294967295 is the largest 32-bit unsigned value, and the job id
  // 5000000000 does not fit in 32 bits. Error texts differ by cause: {} where a list is due gives
  // the type mismatch, and a plain-text 404 gives method, target and status. A new branch is sent
  // with its base, a local one with kind and branch only.
  run({
      {"groups", op([](auto& c) { return list_pull_request_groups(c, std::nullopt); }), "GET", "/api/pull-requests",
       std::nullopt, Response::json(R"json([{"spaceId":"","pullRequests":[],"error":null,"refreshedAt":null,"forge":"github"}])json"), ""},
      {"groups in workspace", op([](auto& c) { return list_pull_request_groups(c, "w 1"); }), "GET",
       "/api/pull-requests?workspace=w%201", std::nullopt, Response::json("[]"), ""},
      {"refresh", op([](auto& c) { return refresh_pull_requests(c, std::nullopt); }), "POST",
       "/api/pull-requests/refresh", std::nullopt, Response::json(R"json([{"spaceId":"","pullRequests":[],"error":null,"refreshedAt":null,"forge":"github"}])json"),
       ""},
      {"refresh answered 204", op([](auto& c) { return refresh_pull_requests(c, "w1"); }), "POST",
       "/api/pull-requests/refresh?workspace=w1", std::nullopt, none,
       "error: POST /api/pull-requests/refresh?workspace=w1 answered nothing"},
      {"refresh answered an object", op([](auto& c) { return refresh_pull_requests(c, std::nullopt); }), "POST",
       "/api/pull-requests/refresh", std::nullopt, Response::json("{}"), "error: invalid type: map, expected a sequence"},
      {"set", op([](auto& c) { return get_pull_request_set(c, "i 1"); }), "GET", "/api/pull-requests/set?issue=i%201",
       std::nullopt, Response::json(R"json({"repositories":[]})json"), ""},
      {"view", op([](auto& c) { return get_pull_request(c, "s/1", 4294967295u); }), "GET",
       "/api/spaces/s%2F1/pull-requests/4294967295", std::nullopt, Response::json(R"json({"spaceId":"","forge":"github","number":0,"title":"","body":"","url":"","status":"open","author":null,"baseBranch":"","headBranch":"","baseSha":"","headSha":"","createdAt":0,"updatedAt":0,"checks":{"passed":0,"failed":0,"pending":0,"skipped":0},"checkList":[],"timeline":[],"checkout":null})json"), ""},
      {"files", op([](auto& c) { return list_pull_request_files(c, "s 1", 7, std::nullopt); }), "GET",
       "/api/spaces/s%201/pull-requests/7/files", std::nullopt, Response::json(R"json({"baseSha":"","headSha":"","commit":null,"files":[]})json"), ""},
      {"files of a commit", op([](auto& c) { return list_pull_request_files(c, "s 1", 7, "abc"); }), "GET",
       "/api/spaces/s%201/pull-requests/7/files?commit=abc", std::nullopt, Response::json(R"json({"baseSha":"","headSha":"","commit":null,"files":[]})json"), ""},
      {"diff lines", op([](auto& c) { return get_pull_request_diff_lines(c, "s", 7, "src/a b.rs", "dark", {}); }),
       "GET", "/api/spaces/s/pull-requests/7/lines?path=src%2Fa%20b.rs&scheme=dark", std::nullopt,
       Response::json(R"json({"path":"","foreground":"","hunks":[]})json"), ""},
      {"diff lines of a commit",
       op([](auto& c) { return get_pull_request_diff_lines(c, "s", 7, "a.rs", "light", "abc"); }), "GET",
       "/api/spaces/s/pull-requests/7/lines?path=a.rs&scheme=light&commit=abc", std::nullopt,
       Response::json(R"json({"path":"","foreground":"","hunks":[]})json"), ""},
      {"checks", op([](auto& c) { return get_pull_request_checks(c, "s", 7); }), "GET",
       "/api/spaces/s/pull-requests/7/checks", std::nullopt, Response::json(R"json({"headSha":"","supported":false,"runs":[],"others":[],"canRerun":false})json"), ""},
      {"job log", op([](auto& c) { return get_check_job_log(c, "s", 7, 5000000000ull); }), "GET",
       "/api/spaces/s/pull-requests/7/checks/jobs/5000000000/log", std::nullopt, Response::json(R"json({"jobId":0,"complete":false,"available":false,"steps":[]})json"), ""},
      {"rerun", op([](auto& c) { return rerun_failed_checks(c, "s", 7, 12); }), "POST",
       "/api/spaces/s/pull-requests/7/checks/runs/12/rerun-failed", std::nullopt, none, "ok"},
      {"commits", op([](auto& c) { return list_pull_request_commits(c, "s", 7); }), "GET",
       "/api/spaces/s/pull-requests/7/commits", std::nullopt,
       Response::json(R"json([{"sha":"","title":"","body":"","authors":[],"authoredAt":0,"additions":0,"deletions":0,"files":0}])json"), ""},
      {"threads", op([](auto& c) { return list_pull_request_threads(c, "s", 7); }), "GET",
       "/api/spaces/s/pull-requests/7/threads", std::nullopt,
       Response::json(R"json([{"id":"","path":"","side":"new","line":null,"startLine":null,"resolved":false,"outdated":false,"placed":false,"comments":[]}])json"), ""},
      {"viewed", op([](auto& c) { return set_file_viewed(c, "s", 7, "src/a b.rs", false); }), "PUT",
       "/api/spaces/s/pull-requests/7/viewed", R"({"path":"src/a b.rs","viewed":false})", none, "ok"},
      {"view 404 is an error", op([](auto& c) { return get_pull_request(c, "s", 7); }), "GET",
       "/api/spaces/s/pull-requests/7", std::nullopt, Response::text("not found", 404),
       "error: GET /api/spaces/s/pull-requests/7 failed with 404"},
      {"branches", op([](auto& c) { return list_branches(c, "s 1"); }), "GET", "/api/spaces/s%201/branches",
       std::nullopt, Response::json(R"json({"current":null,"local":[],"remotes":[]})json"), ""},
      {"rename branch", op([](auto& c) { return rename_branch(c, "s1", "feat/x"); }), "PATCH", "/api/spaces/s1/branch",
       R"({"name":"feat/x"})", none, "ok"},
      {"switch to new", op([](auto& c) { return switch_branch(c, "s1", {WorktreeSource::New{"feat", "main"}}); }),
       "POST", "/api/spaces/s1/branch/switch", R"({"source":{"kind":"new","branch":"feat","base":"main"}})", none,
       "ok"},
      {"switch to local", op([](auto& c) { return switch_branch(c, "s1", {WorktreeSource::Local{"main"}}); }), "POST",
       "/api/spaces/s1/branch/switch", R"({"source":{"kind":"local","branch":"main"}})", none, "ok"},
      {"fetch remote", op([](auto& c) { return fetch_remote(c, "s1", "up stream"); }), "POST",
       "/api/spaces/s1/remotes/up%20stream/fetch", std::nullopt, none, "ok"},
  });
}

// A 404 does not mean the same for all calls here. list_dashboards takes it as no dashboards and
// gives [], but still reports a 500; get_heavy_queue and get_dashboard report a 404 as an error
// with the host's text. Treating 404 alike in shared code would break one side or the other.
TEST_F(PullRequestOperations, CodeRunningPipelineAndDashboards) {
  // A dashboard record with its optional fields null, shared by the create, get, rename and
  // refresh rows, which expect a dashboard back. The list row carries the same record in an array.
  const Response dashboard = Response::json(R"json({"id":"d1","workspaceId":"w1","title":"Sales","icon":null,"conversationId":null,"sourcePath":null,"refreshRequestedAt":null,"createdAt":0,"updatedAt":0})json");
  // The same bodyless answer is ok for stop_heavy_command and create_pipeline_batch, but an error
  // for refresh_dashboard, which must give back a record.
  const Response none = Response::empty();
  // The batch rows keep the caller's order, i2 before i1, and send an empty list as [] instead of
  // leaving it out. Their outcome is ok with or without a body, as for delete_dashboard, so what
  // the host sends back there is not part of the result. In the search, a&b goes out as a%26b; a
  // bare & would end q and begin another parameter. The page is answered as text/html holding text
  // that is not JSON, unlike the records in the other rows.
  run({
      {"graph files", op([](auto& c) { return get_codebase_graph_files(c, "s1"); }), "GET",
       "/api/spaces/s1/codebase-graph/files", std::nullopt, Response::json(R"json({"folder":"","commit":null,"truncated":false,"files":[],"links":[]})json"), ""},
      {"graph file", op([](auto& c) { return get_codebase_graph_file(c, "s1", "src/a b.rs"); }), "GET",
       "/api/spaces/s1/codebase-graph/file?path=src%2Fa%20b.rs", std::nullopt, Response::json(R"json({"path":"","language":null,"lines":0,"importers":[],"imports":[],"nearby":[]})json"), ""},
      {"graph search", op([](auto& c) { return search_codebase_graph(c, "s", "a&b", 20); }), "GET",
       "/api/spaces/s/codebase-graph/search?q=a%26b&limit=20", std::nullopt,
       Response::json(R"json([{"path":"","importers":0,"imports":0}])json"), ""},
      {"codebase files", op([](auto& c) { return list_codebase_files(c, "s1"); }), "GET",
       "/api/spaces/s1/codebase/files", std::nullopt, Response::json(R"json({"folder":"","files":[],"capped":false})json"), ""},
      {"workspace graph", op([](auto& c) { return get_workspace_graph(c, "w 1"); }), "GET",
       "/api/graph?workspace=w%201", std::nullopt, Response::json(R"json({"nodes":[],"edges":[]})json"), ""},
      {"running", op([](auto& c) { return get_running(c, std::nullopt); }), "GET", "/api/running", std::nullopt,
       Response::json(R"json({"spaces":[],"processError":null,"containerError":null,"buildError":null})json"), ""},
      {"running in workspace", op([](auto& c) { return get_running(c, "w 1"); }), "GET", "/api/running?workspace=w%201",
       std::nullopt, Response::json(R"json({"spaces":[],"processError":null,"containerError":null,"buildError":null})json"), ""},
      {"heavy queue", op([](auto& c) { return get_heavy_queue(c); }), "GET", "/api/heavy", std::nullopt,
       Response::json(R"json({"slots":2,"commands":[]})json"), ""},
      {"heavy queue 404", op([](auto& c) { return get_heavy_queue(c); }), "GET", "/api/heavy", std::nullopt,
       Response::error(404, "none"), "error: none"},
      {"shell agents", op([](auto& c) { return list_shell_agents(c); }), "GET", "/api/shell-agents", std::nullopt,
       Response::json("[]"), ""},
      {"stop heavy", op([](auto& c) { return stop_heavy_command(c, "h/1"); }), "POST", "/api/heavy/h%2F1/stop",
       std::nullopt, none, "ok"},
      {"pipeline", op([](auto& c) { return get_pipeline(c, "w1"); }), "GET", "/api/pipeline?workspace=w1",
       std::nullopt, Response::json(R"json({"items":[],"batches":[]})json"), ""},
      {"batch without issues", op([](auto& c) { return create_pipeline_batch(c, "w1", {}, "1.2"); }), "POST",
       "/api/pipeline/batches", R"({"workspaceId":"w1","issues":[],"version":"1.2"})", none, "ok"},
      {"batch", op([](auto& c) { return create_pipeline_batch(c, "w1", {"i2", "i1"}, "2"); }), "POST",
       "/api/pipeline/batches", R"({"workspaceId":"w1","issues":["i2","i1"],"version":"2"})",
       Response::json(R"({"id":"b1"})"), "ok"},
      {"dashboards", op([](auto& c) { return list_dashboards(c, "w1"); }), "GET", "/api/dashboards?workspace=w1",
       std::nullopt, Response::json(R"json([{"id":"d1","workspaceId":"w1","title":"Sales","icon":null,"conversationId":null,"sourcePath":null,"refreshRequestedAt":null,"createdAt":0,"updatedAt":0}])json"), ""},
      {"dashboards 404 is empty", op([](auto& c) { return list_dashboards(c, "w1"); }), "GET",
       "/api/dashboards?workspace=w1", std::nullopt, Response::error(404, "none"), "[]"},
      {"dashboards 500", op([](auto& c) { return list_dashboards(c, "w1"); }), "GET", "/api/dashboards?workspace=w1",
       std::nullopt, Response::error(500, "broken"), "error: broken"},
      {"create dashboard", op([](auto& c) { return create_dashboard(c, "c1", "dash/sales.html"); }), "POST",
       "/api/dashboards", R"({"conversationId":"c1","path":"dash/sales.html"})", dashboard, ""},
      {"get dashboard", op([](auto& c) { return get_dashboard(c, "d 1"); }), "GET", "/api/dashboards/d%201",
       std::nullopt, dashboard, ""},
      {"get dashboard 404", op([](auto& c) { return get_dashboard(c, "d1"); }), "GET", "/api/dashboards/d1",
       std::nullopt, Response::error(404, "no dashboard"), "error: no dashboard"},
      {"rename dashboard", op([](auto& c) { return rename_dashboard(c, "d1", "Q3"); }), "PATCH", "/api/dashboards/d1",
       R"({"title":"Q3"})", dashboard, ""},
      {"delete dashboard", op([](auto& c) { return delete_dashboard(c, "d 1"); }), "DELETE", "/api/dashboards/d%201",
       std::nullopt, Response::empty(), "ok"},
      {"delete dashboard with a body", op([](auto& c) { return delete_dashboard(c, "d1"); }), "DELETE",
       "/api/dashboards/d1", std::nullopt, Response::json(R"({"ok":true})"), "ok"},
      {"refresh dashboard", op([](auto& c) { return refresh_dashboard(c, "d1"); }), "POST",
       "/api/dashboards/d1/refresh", std::nullopt, dashboard, ""},
      {"refresh answered nothing", op([](auto& c) { return refresh_dashboard(c, "d1"); }), "POST",
       "/api/dashboards/d1/refresh", std::nullopt, none, "error: POST /api/dashboards/d1/refresh answered nothing"},
      {"page", op([](auto& c) { return get_dashboard_page(c, "d1"); }), "GET", "/api/dashboards/d1/page",
       std::nullopt, api_test::picture("text/html", "<h1>not json</h1>"), ""},
  });
}

}  // namespace
