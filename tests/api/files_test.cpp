/*
 * Runs the client's operations on pane files, path images and free terminals against scripted
 * answers, and checks both sides of each exchange. A row of the table gives a name, the operation,
 * the method, target and body the client must send, the answer it gets back, and the text its
 * result must turn into. The answers are fixed per row, so no row depends on what an earlier one
 * did.
 */
#include <gtest/gtest.h>

#include <limits>

#include "api/client_files.hpp"
#include "api_test_support.hpp"

namespace {

using namespace api::client;
using api_test::HostFixture;
using api_test::op;
using test_support::Response;

using FileOperations = HostFixture;

// A refusal must reach the caller in the host's own words: the 409 on a save reads "error: changed
// on disk". An empty answer is judged by the operation: a save needs a value and reports "answered
// nothing", while a delete takes it as "ok".
TEST_F(FileOperations, EveryOperation) {
  const Response picture = api_test::picture("image/png", "PNG");
  // JSON has no NaN, so a save with this base time must still send the member, as
  // "baseMtimeMs":null. The row that uses it captures by reference for this local.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Answers both rows that turn a terminal into a space. They differ in the request: without a
  // workspace the client sends "workspaceId":null and does not leave the member out.
  const Response terminal_space = Response::json(
      R"json({"spaceId":"s9","tab":{"id":"t1","spaceId":"s9","number":0,"name":null,"label":"1","labelSource":"number","naming":"agent","panes":[],"layout":{"kind":"pane","paneId":""},"activity":null,"parentTabId":null,"preview":false,"createdBy":null}})json");
  // Ids and query values are percent-encoded as one piece, so a slash inside them cannot split the
  // path: "a/b" becomes a%2Fb and "img/a b.png" becomes img%2Fa%20b.png. Starting and opening a
  // terminal share one route; only the first sends a body, with the folder.
  run({
      {"preview", op([](auto& c) { return get_pane_file(c, "a/b", "dark"); }), "GET", "/api/panes/a%2Fb/file?scheme=dark",
       std::nullopt, Response::json(R"json({"path":"","name":"","kind":"missing","size":0.0,"mtimeMs":0.0,"lines":[],"foreground":"","highlighted":false,"text":null,"mediaType":null})json"), ""},
      {"source", op([](auto& c) { return get_pane_file_source(c, "p1"); }), "GET", "/api/panes/p1/file/source",
       std::nullopt, Response::json(R"json({"path":"","editable":false,"reason":null,"text":null,"mtimeMs":0.0,"size":0.0,"eol":""})json"), ""},
      {"save", op([](auto& c) { return save_pane_file(c, "p1", "x\n", "a.md", 1700.5, false); }), "PUT",
       "/api/panes/p1/file", R"({"text":"x\n","path":"a.md","baseMtimeMs":1700.5,"force":false})",
       Response::json(R"json({"mtimeMs":0.0,"size":0.0})json"), ""},
      {"save NaN base", op([&](auto& c) { return save_pane_file(c, "p1", "", "a.md", nan, true); }), "PUT",
       "/api/panes/p1/file", R"({"text":"","path":"a.md","baseMtimeMs":null,"force":true})", Response::empty(),
       "error: PUT /api/panes/p1/file answered nothing"},
      {"save conflict", op([](auto& c) { return save_pane_file(c, "p1", "", "a.md", 1.0, false); }), "PUT",
       "/api/panes/p1/file", R"({"text":"","path":"a.md","baseMtimeMs":1.0,"force":false})",
       Response::error(409, "changed on disk"), "error: changed on disk"},
      {"raw", op([](auto& c) { return fetch_pane_file_raw(c, "p1"); }), "GET",
       "/api/panes/p1/file/raw", std::nullopt, picture, "image/png PNG"},
      {"asset", op([](auto& c) { return fetch_pane_file_asset(c, "p1", "img/a b.png"); }),
       "GET", "/api/panes/p1/file/asset?path=img%2Fa%20b.png", std::nullopt, picture, "image/png PNG"},
      {"path image", op([](auto& c) { return fetch_path_image(c, "p1", "/x.png"); }),
       "GET", "/api/panes/p1/path-image?path=%2Fx.png", std::nullopt, picture, "image/png PNG"},
      {"paths", op([](auto& c) { return find_pane_paths(c, "p1", {"a.cpp", "b c"}); }), "POST", "/api/panes/p1/paths",
       R"({"paths":["a.cpp","b c"]})", Response::json("[]"), ""},
      {"free terminals", op([](auto& c) { return list_free_terminals(c); }), "GET", "/api/terminals", std::nullopt,
       Response::json(R"json([{"id":"f1","folder":"/srv/a","tool":null,"title":"a","branch":null}])json"), ""},
      {"free terminals 404", op([](auto& c) { return list_free_terminals(c); }), "GET", "/api/terminals", std::nullopt,
       Response::error(404, "none"), "error: none"},
      {"start terminal", op([](auto& c) { return start_free_terminal(c, "/srv/a"); }), "POST", "/api/terminals",
       R"({"folder":"/srv/a"})", Response::json(R"json({"id":"f1","folder":"/srv/a","tool":null,"title":"a","branch":null})json"), ""},
      {"open terminal", op([](auto& c) { return open_free_terminal(c); }), "POST", "/api/terminals", std::nullopt,
       Response::json(R"json({"id":"f2","folder":"/home","tool":null,"title":"home","branch":null})json"), ""},
      {"delete terminal", op([](auto& c) { return delete_free_terminal(c, "f 1"); }), "DELETE", "/api/terminals/f%201",
       std::nullopt, Response::empty(), "ok"},
      {"terminal to space", op([](auto& c) { return make_terminal_space(c, "f1", "w1"); }), "POST",
       "/api/terminals/f1/space", R"({"workspaceId":"w1"})", terminal_space, ""},
      {"terminal to space, host's workspace", op([](auto& c) { return make_terminal_space(c, "f1", std::nullopt); }),
       "POST", "/api/terminals/f1/space", R"({"workspaceId":null})", terminal_space, ""},
  });
}

}  // namespace
