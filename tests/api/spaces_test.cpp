#include <gtest/gtest.h>

#include "api/client_spaces.hpp"
#include "api_test_support.hpp"

namespace {

using namespace api::client;
using api_test::HostFixture;
using api_test::op;
using test_support::Response;

using SpaceOperations = HostFixture;

TEST_F(SpaceOperations, EveryOperation) {
  const Response created = Response::json(R"({"id":"n1"})");
  const Response none = Response::empty();
  run({
      {"list spaces", op([](auto& c) { return list_spaces(c, "w 1"); }), "GET", "/api/spaces?workspace=w%201",
       std::nullopt, Response::json(R"json({"groups":[],"ungrouped":[],"order":[]})json"), ""},
      {"add space", op([](auto& c) { return add_space(c, "/srv/a", std::nullopt, true); }), "POST", "/api/spaces",
       R"({"path":"/srv/a","workspaceId":null,"create":true})", created, ""},
      {"rename space", op([](auto& c) { return rename_space(c, "s1", "A"); }), "PATCH", "/api/spaces/s1",
       R"({"name":"A"})", none, "ok"},
      {"out of group", op([](auto& c) { return move_space_to_group(c, "s1", {SpaceGroupTarget::Group{}}); }), "POST",
       "/api/spaces/s1/group", R"({"groupId":null})", none, "ok"},
      {"group at", op([](auto& c) { return move_space_to_group(c, "s1", {SpaceGroupTarget::GroupAt{"g1", 2}}); }),
       "POST", "/api/spaces/s1/group", R"({"groupId":"g1","index":2})", none, "ok"},
      {"group named", op([](auto& c) { return move_space_to_group(c, "s1", {SpaceGroupTarget::GroupNamed{"G"}}); }),
       "POST", "/api/spaces/s1/group", R"({"groupName":"G"})", none, "ok"},
      {"to workspace", op([](auto& c) { return move_space_to_group(c, "s1", {SpaceGroupTarget::Workspace{"w2"}}); }),
       "POST", "/api/spaces/s1/group", R"({"workspaceId":"w2"})", none, "ok"},
      {"remove space", op([](auto& c) { return remove_space(c, "s/1"); }), "DELETE", "/api/spaces/s%2F1", std::nullopt,
       none, "ok"},
      {"space index", op([](auto& c) { return set_space_index(c, "s1", 4); }), "POST", "/api/spaces/s1/position",
       R"({"index":4})", none, "ok"},
      {"discard draft", op([](auto& c) { return discard_draft(c, "s1"); }), "DELETE", "/api/spaces/s1/draft",
       std::nullopt, none, "ok"},
      {"keep draft", op([](auto& c) { return keep_draft(c, "s 1"); }), "POST", "/api/spaces/s%201/keep", std::nullopt,
       created, ""},
      {"adopt draft", op([](auto& c) { return adopt_draft(c, "s1"); }), "POST", "/api/spaces/s1/draft/adopt",
       std::nullopt, created, ""},
      {"worktree", op([](auto& c) { return add_worktree(c, "s1", {WorktreeSource::New{"b", "main"}}); }), "POST",
       "/api/spaces/s1/worktrees", R"({"source":{"kind":"new","branch":"b","base":"main"}})", created, ""},
      {"space file", op([](auto& c) { return add_space_file(c, "s1", "a.md", "c1"); }), "POST", "/api/spaces/s1/files",
       R"({"path":"a.md","conversationId":"c1"})", Response::json(R"json({"id":"t1","spaceId":"s1","number":0,"name":null,"label":"1","labelSource":"number","naming":"agent","panes":[],"layout":{"kind":"pane","paneId":""},"activity":null,"parentTabId":null,"preview":false,"createdBy":null})json"), ""},
      {"locate", op([](auto& c) { return locate_item(c, "space", "a/b"); }), "GET", "/api/locate/space/a%2Fb",
       std::nullopt, Response::json(R"({"workspaceId":"w1"})"), ""},
      {"locate 404", op([](auto& c) { return locate_item(c, "space", "x"); }), "GET", "/api/locate/space/x",
       std::nullopt, Response::error(404, "gone"), "null"},
      {"locate 500", op([](auto& c) { return locate_item(c, "space", "x"); }), "GET", "/api/locate/space/x",
       std::nullopt, Response::error(500, "bad"), "error: bad"},
      {"create group", op([](auto& c) { return create_group(c, "G", {}, "w1"); }), "POST", "/api/groups",
       R"({"name":"G","spaceIds":[],"workspaceId":"w1"})", created, ""},
      {"rename group", op([](auto& c) { return rename_group(c, "g1", "H"); }), "PATCH", "/api/groups/g1",
       R"({"name":"H"})", none, "ok"},
      {"delete group", op([](auto& c) { return delete_group(c, "g 1"); }), "DELETE", "/api/groups/g%201", std::nullopt,
       none, "ok"},
      {"group index", op([](auto& c) { return set_group_index(c, "g1", 0); }), "PATCH", "/api/groups/g1",
       R"({"index":0})", none, "ok"},
      {"group workspace", op([](auto& c) { return move_group_to_workspace(c, "g1", "w2"); }), "PATCH",
       "/api/groups/g1", R"({"workspaceId":"w2"})", none, "ok"},
      {"workspaces", op([](auto& c) { return list_workspaces(c); }), "GET", "/api/workspaces", std::nullopt,
       Response::json("[]"), ""},
      {"create workspace", op([](auto& c) { return create_workspace(c, "W"); }), "POST", "/api/workspaces",
       R"({"name":"W"})", created, ""},
      {"rename workspace", op([](auto& c) { return rename_workspace(c, "w1", "V"); }), "PATCH", "/api/workspaces/w1",
       R"({"name":"V"})", none, "ok"},
      {"workspace index", op([](auto& c) { return set_workspace_index(c, "w1", 3); }), "PATCH", "/api/workspaces/w1",
       R"({"index":3})", none, "ok"},
      {"delete workspace", op([](auto& c) { return delete_workspace(c, "w1"); }), "DELETE", "/api/workspaces/w1",
       std::nullopt, none, "ok"},
      {"set icon", op([](auto& c) { return set_icon(c, "workspaces", "a/b", json::parse(R"({"shape":"x"})").value()); }),
       "PATCH", "/api/workspaces/a%2Fb/icon", R"({"shape":"x"})", none, "ok"},
      {"icon url", op([](auto& c) { return set_icon_url(c, "groups", "g1", "https://x/i.png"); }), "POST",
       "/api/groups/g1/icon/url", R"({"url":"https://x/i.png"})", none, "ok"},
      {"delete icon", op([](auto& c) { return delete_icon(c, "spaces", "s1"); }), "DELETE", "/api/spaces/s1/icon",
       std::nullopt, none, "ok"},
      {"discovery", op([](auto& c) { return fetch_discovery(c, "w1", true); }), "GET",
       "/api/discovery?workspace=w1&fresh=1", std::nullopt, Response::json(R"json({"config":{"roots":[],"depth":0,"mode":"curated","hidden":[]},"roots":[],"repositories":[]})json"), ""},
      {"open discovered", op([](auto& c) { return open_discovered_repository(c, "w 1", "/src/a b"); }), "POST",
       "/api/discovery/open?workspace=w%201", R"({"path":"/src/a b"})", created, ""},
      {"hide discovered", op([](auto& c) { return hide_discovered_repository(c, "w1", "/src/a", true); }), "POST",
       "/api/discovery/hide?workspace=w1", R"({"path":"/src/a","hidden":true})",
       Response::json(R"json({"roots":[],"depth":0,"mode":"curated","hidden":["/src/a"]})json"), "ok"},
      {"hide discovered, answered with nothing", op([](auto& c) { return hide_discovered_repository(c, "w1", "/src/a", false); }),
       "POST", "/api/discovery/hide?workspace=w1", R"({"path":"/src/a","hidden":false})", none,
       "error: POST /api/discovery/hide?workspace=w1 answered nothing"},
      {"save discovery", op([](auto& c) { return save_discovery(c, "w1", json::parse(R"({"depth":2})").value()); }),
       "PUT", "/api/discovery?workspace=w1", R"({"depth":2})", Response::json(R"json({"roots":[],"depth":0,"mode":"curated","hidden":[]})json"), ""},
      {"setup", op([](auto& c) { return get_setup(c); }), "GET", "/api/setup", std::nullopt, Response::json(R"json({"serverName":"","agentLauncher":null,"seats":null,"agentCli":null,"defaultTool":"","accounts":[]})json"), ""},
      {"setup folders", op([](auto& c) { return list_setup_folders(c); }), "GET", "/api/setup/folders", std::nullopt,
       Response::json("[]"), ""},
      {"setup imports", op([](auto& c) { return get_setup_imports(c); }), "GET", "/api/setup/imports", std::nullopt,
       Response::json(R"json({"sources":[],"tools":[],"projects":[],"last":null})json"), ""},
      {"import", op([](auto& c) { return import_projects(c, {"/a"}, std::nullopt, true, false); }), "POST",
       "/api/setup/imports", R"({"paths":["/a"],"workspaceId":null,"openSessions":true,"resumeAgents":false})",
       Response::json(R"json({"at":0.0,"projects":[],"imported":0,"failed":0,"tabs":0,"agents":0})json"), ""},
      {"vault", op([](auto& c) { return list_vault(c, std::nullopt); }), "GET", "/api/vault/tree", std::nullopt,
       Response::json("[]"), ""},
      {"vault in workspace", op([](auto& c) { return list_vault(c, "w 1"); }), "GET", "/api/vault/tree?workspace=w%201",
       std::nullopt, Response::json("[]"), ""},
      {"vault document 404", op([](auto& c) { return get_vault_document(c, "a/b.md", "w1"); }), "GET",
       "/api/vault/document?path=a%2Fb.md&workspace=w1", std::nullopt, Response::error(404, "x"), "null"},
      {"vault document", op([](auto& c) { return get_vault_document(c, "notes/a b.md", std::nullopt); }), "GET",
       "/api/vault/document?path=notes%2Fa%20b.md", std::nullopt, Response::json(R"json({"path":"","content":""})json"), ""},
      {"vault image", op([](auto& c) { return fetch_vault_image(c, "i.png", std::nullopt); }), "GET",
       "/api/vault/raw?path=i.png", std::nullopt, api_test::picture("image/png", "P"), "image/png P"},
  });
}

TEST_F(SpaceOperations, FailingAnswers) {
  run({
      {"import answered 204", op([](auto& c) { return import_projects(c, {}, "w1", false, true); }), "POST",
       "/api/setup/imports", R"({"paths":[],"workspaceId":"w1","openSessions":false,"resumeAgents":true})",
       Response::empty(), "error: POST /api/setup/imports answered nothing"},
      {"add space answered empty 200", op([](auto& c) { return add_space(c, "/a", "w1", false); }), "POST",
       "/api/spaces", R"({"path":"/a","workspaceId":"w1","create":false})", Response::text(""),
       "error: POST /api/spaces answered nothing"},
      {"local worktree", op([](auto& c) { return add_worktree(c, "s 1", {WorktreeSource::Local{"main"}}); }), "POST",
       "/api/spaces/s%201/worktrees", R"({"source":{"kind":"local","branch":"main"}})", Response::json("{}"),
       "error: missing field `id`"},
      {"workspaces 404", op([](auto& c) { return list_workspaces(c); }), "GET", "/api/workspaces", std::nullopt,
       Response::error(404, "gone"), "error: gone"},
      {"workspaces not a list", op([](auto& c) { return list_workspaces(c); }), "GET", "/api/workspaces",
       std::nullopt, Response::json("{}"), "error: invalid type: map, expected a sequence at line 1 column 0"},
      {"rename answered text", op([](auto& c) { return rename_space(c, "s1", "A"); }), "PATCH", "/api/spaces/s1",
       R"({"name":"A"})", Response::text("done"), "error: expected value at line 1 column 1"},
      {"vault document 500", op([](auto& c) { return get_vault_document(c, "a", std::nullopt); }), "GET",
       "/api/vault/document?path=a", std::nullopt, Response::text("boom", 500),
       "error: GET /api/vault/document?path=a failed with 500"},
  });
}

TEST_F(SpaceOperations, IconUploadIsRawBytesAndDropsTheAnswer) {
  // PNG bytes still go as "image/x-icon"; an answer that is not JSON is not read.
  test_support::answer(*host, log, "PUT", "/api/hosts/h1/icon", Response::text("stored"));
  const std::string png("\x89PNG\x00\x01", 6);
  ASSERT_TRUE(upload_icon(client, "hosts", "h1", png));
  auto seen = log->last().value();
  EXPECT_EQ(seen.body, png);
  EXPECT_EQ(seen.content_type, "image/x-icon");
  test_support::answer(*host, log, "PUT", "/api/hosts/h1/icon", Response::error(413, "too big"));
  EXPECT_EQ(api_test::shown(upload_icon(client, "hosts", "h1", png)), "error: too big");
}

}  // namespace
