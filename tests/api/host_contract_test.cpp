// The test host refuses, as a strict host does, every body the host contract does not allow,
// before any route a test put in front answers; and it serves the routes the views call.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "api/client_issues.hpp"
#include "api/client_pulls.hpp"
#include "api/client_tabs.hpp"
#include "records/conversations.hpp"
#include "api_test_support.hpp"
#include "support/fake_host_contract.hpp"

namespace {

using test_support::contract_refusal;
using test_support::Request;

Request request(std::string method, std::string path, std::string body, std::string content_type) {
  Request r;
  r.method = std::move(method);
  r.path = std::move(path);
  r.target = r.path;
  r.body = std::move(body);
  if (!content_type.empty()) r.headers["content-type"] = std::move(content_type);
  return r;
}

TEST(HostContract, EveryRowReadsAndTheNotationRefusesBrokenShapes) {
  for (const auto& route : test_support::contract_routes())
    EXPECT_EQ(test_support::body_notation_error(route.body), std::nullopt) << route.method << " " << route.pattern;
  for (const char* broken : {"{a: text", "{a: texty}", "[text", "{a text}", "'word", "text |", "raw", "{a: -}"})
    EXPECT_NE(test_support::body_notation_error(broken), std::nullopt) << broken;
}

TEST(HostContract, BodiesAreCheckedAgainstTheirRoute) {
  const std::string json = "application/json";
  struct Case {
    std::string method, path, body, content_type;
    std::string refusal;  // a part of the refusal; empty: allowed
  };
  const std::vector<Case> cases = {
      // No body or the folder, nothing else.
      {"POST", "/api/terminals", "", "", ""},
      {"POST", "/api/terminals", R"({"folder":"/src"})", json, ""},
      {"POST", "/api/terminals", "{}", json, R"(lacks the member "folder")"},
      {"POST", "/api/terminals", R"({"folder":7})", json, "body.folder must be text"},
      {"POST", "/api/terminals", R"({"folder":"/src","shell":"zsh"})", json, R"(a member "shell" that this route)"},
      // A body where none belongs, and none where one is needed.
      {"POST", "/api/tabs/t1/pin", "{}", json, "POST /api/tabs/{tab}/pin takes no body"},
      {"DELETE", "/api/terminals/term-1", "", "", ""},
      {"PATCH", "/api/tabs/t1", "", "", "PATCH /api/tabs/{tab} needs a body"},
      {"POST", "/api/server/restart", "{}", json, ""},
      {"POST", "/api/server/restart", R"({"now":true})", json, R"(a member "now")"},
      // One of several shapes: each alone, never mixed.
      {"PATCH", "/api/groups/g1", R"({"workspaceId":"w-home"})", json, ""},
      {"PATCH", "/api/groups/g1", R"({"name":"Ops","index":2})", json, "that this route does not take"},
      {"POST", "/api/spaces/s1/group", R"({"groupId":null})", json, ""},
      {"POST", "/api/spaces/s1/group", R"({"groupId":"g1","index":2})", json, ""},
      {"POST", "/api/spaces/s1/group", R"({"index":2})", json, R"(lacks the member "groupId")"},
      {"POST", "/api/tabs/t1/panes", R"({"kind":"agent","agent":{"mode":"chat"},"paneId":"p1","direction":"down"})", json, ""},
      {"POST", "/api/tabs/t1/panes", R"({"kind":"shell","paneId":"p1","direction":"left"})", json,
       R"(body.direction must be "right" or "down")"},
      // Types inside nested values.
      {"PATCH", "/api/preferences", R"({"agentRtk":{"claude":true}})", json, ""},
      {"PATCH", "/api/preferences", R"({"agentRtk":{"claude":"on"}})", json, "body.agentRtk.claude must be true or false"},
      {"PATCH", "/api/tabs/t1/position", R"({"index":-1})", json, "body.index must be a whole number from 0"},
      {"POST", "/api/runners",
       R"({"hostId":"h","repo":"r","name":null,"labels":"","ephemeral":false,"limits":{"cpuQuotaPercent":1.5,"memoryMaxPercent":null}})",
       json, "body.limits.cpuQuotaPercent must be a whole number or null"},
      {"POST", "/api/conversations/c1/chat/messages", R"({"text":"hi","attachments":[{"kind":"image","path":"/a.png"}]})",
       json, R"(body.attachments[0] lacks the member "name")"},
      // What the body is sent as.
      {"POST", "/api/terminals", R"({"folder":"/src"})", "text/plain", "takes a JSON body"},
      {"POST", "/api/terminals", "{folder}", json, "the body is not JSON"},
      {"PUT", "/api/hosts/h1/icon", "\x01\x02", "image/x-icon", ""},
      {"PUT", "/api/hosts/h1/icon", "{}", json, "takes image/x-icon bytes, not application/json"},
      // Outside the contract the host answers as it will.
      {"POST", "/api/tabs/t1/explode", "{}", json, ""},
      {"PUT", "/api/tabs/t1/icon", "\x01", "image/x-icon", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.path + " " + c.body);
    const auto refusal = contract_refusal(request(c.method, c.path, c.body, c.content_type));
    if (c.refusal.empty()) {
      EXPECT_EQ(refusal, std::nullopt);
    } else {
      ASSERT_TRUE(refusal.has_value());
      EXPECT_NE(refusal->find(c.refusal), std::string::npos) << *refusal;
    }
  }
}

TEST(HostContract, TheMostFixedRouteWins) {
  const auto* hosts = test_support::find_contract_route("DELETE", "/api/runners/hosts/h1");
  ASSERT_NE(hosts, nullptr);
  EXPECT_EQ(hosts->pattern, "/api/runners/hosts/{id}");
  const auto* runner = test_support::find_contract_route("DELETE", "/api/runners/h1/builder");
  ASSERT_NE(runner, nullptr);
  EXPECT_EQ(runner->pattern, "/api/runners/{host}/{name}");
  EXPECT_EQ(test_support::find_contract_route("POST", "/api/runners/h1/builder/explode"), nullptr);
}

using StrictHost = api_test::HostFixture;

// A route a test put in front does not see a body the contract refuses: the client gets the
// host's 400 with its reason.
TEST_F(StrictHost, RefusesBeforeAnyRouteAnswers) {
  test_support::answer(*host, log, "POST", "/api/terminals", test_support::Response::json(R"({"id":"t1","folder":"/"})"));
  auto refused = api::client::send_json(client, "POST", "/api/terminals", json::Value(json::Object{}));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), R"(POST /api/terminals: body lacks the member "folder")");
  EXPECT_TRUE(log->all().empty());
  ASSERT_TRUE(api::client::send_json(client, "POST", "/api/terminals"));
  EXPECT_EQ(log->all().size(), 1u);
}

}  // namespace

// The sample host answers each route a view calls from its records, and a second time as the
// first one left them.
TEST_F(StrictHost, TheSampleHostServesTheRoutesTheViewsCall) {
  ASSERT_TRUE(test_support::seed_sample_host(*host));
  struct Case {
    std::string method, target, body;
    int status;
    std::string answered;  // a part of the answer; empty: any
  };
  const std::vector<Case> cases = {
      {"DELETE", "/api/terminals/term-1", "", 204, ""},
      {"DELETE", "/api/terminals/term-1", "", 404, "no such terminal"},
      {"POST", "/api/terminals", "", 201, R"("folder":"~")"},
      {"DELETE", "/api/tabs/w-acme-api-t1", "", 200, R"({"closed":{"tabId":"w-acme-api-t1","spaceId":"w-acme-api","index":0}})"},
      {"POST", "/api/tabs/reopen", R"({"tabId":"w-acme-api-t1","spaceId":"w-acme-api"})", 200, R"("id":"w-acme-api-t1")"},
      {"POST", "/api/tabs/reopen", R"({"tabId":"w-acme-api-t1","spaceId":"w-acme-api"})", 404, "no such closed tab"},
      {"POST", "/api/spaces/w-acme-api/files", R"({"path":"/home/dana/src/api/README.md","conversationId":null})", 200,
       R"("file":{"path":"/home/dana/src/api/README.md","name":"README.md"})"},
      {"GET", "/api/locate/issue/w-home-issue-2", "", 200, R"({"workspaceId":"w-home"})"},
      {"POST", "/api/issues", R"({"workspaceId":"w-home","title":"Tidy","status":"todo","priority":"low"})", 201,
       R"("title":"Tidy","status":"todo","priority":"low")"},
      {"POST", "/api/issues/w-home-issue-2/move", R"({"beforeId":"w-home-issue-1","status":"done"})", 200,
       R"("status":"done")"},
      {"POST", "/api/issues/w-home-issue-1/start", R"({"spaceId":"w-acme-api","branch":"main"})", 200,
       R"("spaceId":"w-acme-api")"},
      {"POST", "/api/spaces/w-acme-api/pull-requests/refresh", "", 200, "refreshedAt"},
      {"POST", "/api/updates/check", "{}", 200, ""},
      {"GET", "/api/panes/nowhere/file?scheme=dark", "", 404, "no such file"},
      {"GET", "/api/vault/document?path=notes.md", "", 404, "no such document"},
      // A workspace that still holds spaces stays, with them.
      {"DELETE", "/api/workspaces/w-acme", "", 409, "still has spaces"},
      {"GET", "/api/workspaces", "", 200, R"("id":"w-acme")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.target);
    const std::optional<std::string> body = c.body.empty() ? std::nullopt : std::optional(c.body);
    auto answer = remote::connection::perform_request(*client, c.method, c.target, body,
                                                      body ? std::optional<std::string>("application/json") : std::nullopt);
    ASSERT_TRUE(answer) << answer.error().message();
    EXPECT_EQ(answer->status, c.status) << answer->body;
    EXPECT_NE(answer->body.find(c.answered), std::string::npos) << answer->body;
  }
  // A free terminal made a space: gone from the terminals, its folder listed as a space.
  ASSERT_TRUE(api::client::send_json(client, "POST", "/api/terminals", api::client::body({{"folder", "/src/tools"}})));
  auto terminals = api::client::send_json(client, "GET", "/api/terminals");
  ASSERT_TRUE(terminals && *terminals);
  const std::string id = (*terminals)->as_array().back().find("id")->as_string();
  auto made = api::client::send_json(client, "POST", api::client::path("/api/terminals/{}/space", id),
                                     api::client::body({{"workspaceId", "w-home"}}));
  ASSERT_TRUE(made && *made) << (made ? "" : made.error().message());
  const std::string space = (*made)->find("spaceId")->as_string();
  EXPECT_NE(host->records_text("spaces")->find(R"("path":"/src/tools")"), std::string::npos);
  EXPECT_EQ(host->records_text("terminals")->find(id), std::string::npos);
  EXPECT_NE(host->records_text("tabs")->find(space), std::string::npos);

  // An agent's new tab and an agent split beside it start conversations the client reads with the
  // others, newest first: a chat is "New chat", a terminal agent "New agent".
  ASSERT_TRUE(api::client::send_json(client, "POST", "/api/spaces/w-acme-api/tabs",
                                     json::parse(R"({"kind":"agent","agent":{"mode":"chat"}})").value()));
  auto tabs = api::client::send_json(client, "GET", "/api/spaces/w-acme-api/tabs");
  ASSERT_TRUE(tabs && *tabs);
  const json::Value& tab = (*tabs)->as_array().back();
  const std::string tab_id = tab.find("id")->as_string();
  const std::string first_pane = tab.find("panes")->as_array().front().find("id")->as_string();
  ASSERT_TRUE(api::client::send_json(
      client, "POST", api::client::path("/api/tabs/{}/panes", tab_id),
      json::parse(R"({"kind":"agent","paneId":")" + first_pane + R"(","direction":"right"})").value()));
  auto listed = remote::connection::perform_request(*client, "GET", "/api/conversations", std::nullopt, std::nullopt);
  ASSERT_TRUE(listed) << listed.error().message();
  auto conversations = json::read<std::vector<records::ConversationSummary>>(listed->body);
  ASSERT_TRUE(conversations) << conversations.error().message;
  ASSERT_GE(conversations->size(), 2u);
  EXPECT_EQ((*conversations)[0].title, "New agent");
  EXPECT_EQ((*conversations)[1].title, "New chat");
  EXPECT_EQ((*conversations)[1].space_id, "w-acme-api");

  // An agent started on an issue runs in its new tab as the start asked (here a chat of the codex
  // account), not as a bare shell: the tab's pane shows it and it is listed with the others.
  auto started = api::client::start_issue(client, "w-acme-issue-2", "w-acme-web", "fix/safari",
                                          json::parse(R"({"seat":"codex-work","mode":"chat"})").value());
  ASSERT_TRUE(started) << started.error().message();
  // The branch has no worktree yet: the agent's tab is in the one made for it.
  auto web_tabs = api::client::list_space_tabs(client, started->space_id);
  ASSERT_TRUE(web_tabs) << web_tabs.error().message();
  const auto agent_tab = std::find_if(web_tabs->begin(), web_tabs->end(), [&](const auto& t) { return t.id == started->tab_id; });
  ASSERT_NE(agent_tab, web_tabs->end());
  ASSERT_EQ(agent_tab->panes.size(), 1u);
  const auto& agent_pane = agent_tab->panes.front();
  EXPECT_EQ(agent_pane.conversation_id, started->conversation_id);
  EXPECT_EQ(agent_pane.tool, "codex");
  EXPECT_EQ(agent_pane.mode, records::ConversationMode::Chat);
  EXPECT_EQ(agent_pane.title, started->issue.title);
  listed = remote::connection::perform_request(*client, "GET", "/api/conversations", std::nullopt, std::nullopt);
  ASSERT_TRUE(listed) << listed.error().message();
  conversations = json::read<std::vector<records::ConversationSummary>>(listed->body);
  ASSERT_TRUE(conversations) << conversations.error().message;
  ASSERT_FALSE(conversations->empty());
  const auto& agent = conversations->front();
  EXPECT_EQ(agent.id, started->conversation_id);
  EXPECT_EQ(agent.seat, "codex-work");
  EXPECT_EQ(agent.mode, records::ConversationMode::Chat);
  EXPECT_EQ(agent.space_id, started->space_id);
  EXPECT_EQ(agent.title, started->issue.title);
  ASSERT_TRUE(agent.tab);
  EXPECT_EQ(agent.tab->id, started->tab_id);

  // The user's refresh of the pull requests answers groups the client reads, fetched now.
  const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch()).count();
  auto refreshed = api::client::refresh_pull_requests(client, std::string("w-acme"));
  ASSERT_TRUE(refreshed) << refreshed.error().message();
  ASSERT_FALSE(refreshed->empty());
  for (const auto& group : *refreshed) EXPECT_GE(group.refreshed_at.value_or(0), before) << group.space_id;
}
