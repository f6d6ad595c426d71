/*
 * Runs the client's preference and tab calls against a fake host and compares both sides of the
 * exchange: the request that goes out and what the call makes of the answer. Both tests are one
 * table handed to run, where a row gives the call, its method, target and body, the response the
 * host returns and the text that closes the check. The answers are built at the top of a test and
 * shared by its rows. Rows that end in an error text pin down how a refused, empty or misshapen
 * answer is reported.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "api/client_preferences.hpp"
#include "api/client_tabs.hpp"
#include "api_test_support.hpp"

namespace {

using namespace api::client;
using api_test::Case;
using api_test::HostFixture;
using api_test::op;
using test_support::Response;

// Writes the tab through the client's own JSON writer, so fields not set here appear just as that
// writer puts them and the tests need not spell them out. Only the id varies, which keeps two tabs
// in one list apart.
std::string tab_json(const std::string& id) {
  TabSummary t;
  t.id = id;
  t.space_id = "s1";
  t.label = "1";
  return json::write_compact(t);
}

using PreferenceOperations = HostFixture;

// The setters share one method and path and differ only in the body, which carries the one key
// being changed and not the whole preferences object.
TEST_F(PreferenceOperations, EveryOperation) {
  const Response ok = Response::json(
      R"json({"tabNaming":"","storageDir":"","defaultStorageDir":"","customStorageDir":false,"agentLimit":null,)json"
      R"json("defaultAgentLimit":null,"customAgentLimit":false,"agentLauncher":null,"homeDir":null,"agentMemory":null,)json"
      R"json("agentRtk":null,"agentCaveman":null,"agentVasdelFirst":null,"vasdelFirstGuidance":null,"agentStopJobs":null,)json"
      R"json("agentDefault":null,"customAgentDefault":false,"hostAgentDefault":null})json");
  // Fills in the parts that the successful setter rows share, so such a row states only its call
  // and its body. The last two rows of the table need another response and are therefore written
  // out in full.
  auto patch = [&](std::string name, auto f, std::string body) {
    return Case{std::move(name), op(f), "PATCH", "/api/preferences", std::move(body), ok, ""};
  };
  // Clearing and setting to empty are different requests: std::nullopt goes out as an explicit
  // null and is not left out, while an empty string stays a string. The rtk row nests its
  // argument, so ("claude", false) becomes {"agentRtk":{"claude":false}}. An empty answer to a
  // PATCH is an error that names the method and path, since the call has preferences to return; a
  // 503 gives the host's own message instead.
  run({
      {"fetch", op([](auto& c) { return fetch_preferences(c); }), "GET", "/api/preferences", std::nullopt, ok, ""},
      patch("tab naming", [](auto& c) { return set_tab_naming(c, "agent"); }, R"({"tabNaming":"agent"})"),
      patch("storage cleared", [](auto& c) { return set_storage_dir(c, std::nullopt); }, R"({"storageDir":null})"),
      patch("storage empty", [](auto& c) { return set_storage_dir(c, ""); }, R"({"storageDir":""})"),
      patch("limit cleared", [](auto& c) { return set_agent_limit(c, std::nullopt); }, R"({"agentLimit":null})"),
      patch("limit 3", [](auto& c) { return set_agent_limit(c, 3u); }, R"({"agentLimit":3})"),
      patch("launcher", [](auto& c) { return set_agent_launcher(c, "seats"); }, R"({"agentLauncher":"seats"})"),
      patch("memory", [](auto& c) { return set_agent_memory(c, true); }, R"({"agentMemory":true})"),
      patch("rtk", [](auto& c) { return set_agent_rtk(c, "claude", false); }, R"({"agentRtk":{"claude":false}})"),
      patch("caveman", [](auto& c) { return set_agent_caveman(c, "lite"); }, R"({"agentCaveman":"lite"})"),
      patch("vasdel first", [](auto& c) { return set_agent_vasdel_first(c, false); }, R"({"agentVasdelFirst":false})"),
      patch("stop jobs", [](auto& c) { return set_agent_stop_jobs(c, true); }, R"({"agentStopJobs":true})"),
      patch("default", [](auto& c) { return set_agent_default(c, std::nullopt); }, R"({"agentDefault":null})"),
      {"no content", op([](auto& c) { return set_agent_memory(c, false); }), "PATCH", "/api/preferences",
       R"({"agentMemory":false})", Response::empty(), "error: PATCH /api/preferences answered nothing"},
      {"error text", op([](auto& c) { return fetch_preferences(c); }), "GET", "/api/preferences", std::nullopt,
       Response::error(503, "busy"), "error: busy"},
  });
}

using TabOperations = HostFixture;

// Covers calls that return one tab, a list of tabs or just success, so the canned response of a
// row has to match the shape that its call reads.
TEST_F(TabOperations, EveryOperation) {
  const Response tab = Response::json(tab_json("t1"));
  // The array is joined by hand from two single tabs; the calls that move a tab, or a pane to or
  // into its own tab, answer with such a list.
  const Response tabs = Response::json("[" + tab_json("t1") + "," + tab_json("t2") + "]");
  // The answer for a single tab is a wrapper around the tab record, with a kind that may be null.
  const std::string target = R"({"tab":)" + tab_json("t1") + R"(,"paneId":"p1","kind":null})";
  // The options are free-form JSON that the client passes on. JSON has no NaN, so the expected
  // bodies show "weird" as null while the key itself stays.
  json::Object seat;
  seat.insert("seat", "s");
  seat.insert("weird", std::numeric_limits<double>::quiet_NaN());
  const json::Value options = seat;
  // The same rule for a typed float argument: the ratio is sent as null and the request still goes
  // out.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Ids are percent-encoded as one path segment: "a/b 1" becomes a%2Fb%201, because a bare slash
  // would start another segment. What an empty answer means depends on the call: delete_tab gives
  // "none", restart_pane_agent gives "ok", while pin_tab and close_pane report an error.
  // close_pane does accept {"tab":null}, so a missing tab has to be said in JSON. Text and key
  // input share one path and are told apart by their bodies. A tab object where move_tab expects a
  // list is refused as the wrong type.
  run({
      {"list tabs", op([](auto& c) { return list_space_tabs(c, "s 1"); }), "GET", "/api/spaces/s%201/tabs",
       std::nullopt, tabs, ""},
      {"list tabs 404 is an error", op([](auto& c) { return list_space_tabs(c, "s1"); }), "GET",
       "/api/spaces/s1/tabs", std::nullopt, Response::error(404, "no space"), "error: no space"},
      {"get tab", op([](auto& c) { return get_tab(c, "t1"); }), "GET", "/api/tabs/t1", std::nullopt,
       Response::json(target), ""},
      {"create shell", op([](auto& c) { return create_tab(c, "s1", PaneLaunch::Shell); }), "POST",
       "/api/spaces/s1/tabs", R"({"kind":"shell"})", tab, ""},
      {"create chat agent", op([](auto& c) { return create_tab(c, "s1", PaneLaunch::ChatAgent); }), "POST",
       "/api/spaces/s1/tabs", R"({"kind":"agent","agent":{"mode":"chat"}})", tab, ""},
      {"create agent without options", op([](auto& c) { return create_tab_with_agent_options(c, "s1", std::nullopt); }),
       "POST", "/api/spaces/s1/tabs", R"({"kind":"agent"})", tab, ""},
      {"create agent with options", op([&](auto& c) { return create_tab_with_agent_options(c, "s1", options); }),
       "POST", "/api/spaces/s1/tabs", R"({"kind":"agent","agent":{"seat":"s","weird":null}})", tab, ""},
      {"rename", op([](auto& c) { return rename_tab(c, "t1", ""); }), "PATCH", "/api/tabs/t1", R"({"name":""})", tab, ""},
      {"pin encodes the id", op([](auto& c) { return pin_tab(c, "a/b 1"); }), "POST", "/api/tabs/a%2Fb%201/pin",
       std::nullopt, tab, ""},
      {"pin answered nothing", op([](auto& c) { return pin_tab(c, "t1"); }), "POST", "/api/tabs/t1/pin",
       std::nullopt, Response::empty(), "error: POST /api/tabs/t1/pin answered nothing"},
      {"move", op([](auto& c) { return move_tab(c, "t1", 2); }), "PATCH", "/api/tabs/t1/position", R"({"index":2})",
       tabs, ""},
      {"move answered with an object", op([](auto& c) { return move_tab(c, "t1", 0); }), "PATCH",
       "/api/tabs/t1/position", R"({"index":0})", tab, "error: invalid type: map, expected a sequence"},
      {"merge", op([](auto& c) { return merge_tab(c, "t1", "t2"); }), "POST", "/api/tabs/t1/merge",
       R"({"tabId":"t2"})", tab, ""},
      {"ratio", op([](auto& c) { return set_split_ratio(c, "t1", "sp", 0.5f); }), "PATCH", "/api/tabs/t1/layout",
       R"({"splitId":"sp","ratio":0.5})", tab, ""},
      {"ratio NaN", op([&](auto& c) { return set_split_ratio(c, "t1", "sp", nan); }), "PATCH", "/api/tabs/t1/layout",
       R"({"splitId":"sp","ratio":null})", tab, ""},
      {"input", op([](auto& c) { return send_tab_input(c, "t1", "/compact", true); }), "POST", "/api/tabs/t1/input",
       R"({"text":"/compact","submit":true})", Response::json(""), "ok"},
      {"key", op([](auto& c) { return send_tab_key(c, "t1", "escape"); }), "POST", "/api/tabs/t1/input",
       R"({"key":"escape"})", Response::json(R"({"ok":true})"), "ok"},
      {"delete with nothing", op([](auto& c) { return delete_tab(c, "t1"); }), "DELETE", "/api/tabs/t1", std::nullopt,
       Response::empty(), "none"},
      {"delete with closed", op([](auto& c) { return delete_tab(c, "t1"); }), "DELETE", "/api/tabs/t1", std::nullopt,
       Response::json(R"({"closed":{"spaceId":"s1"}})"), ""},
      {"reopen", op([](auto& c) { return reopen_tab(c, json::parse(R"({"spaceId":"s1","x":[1]})").value()); }), "POST",
       "/api/tabs/reopen", R"({"spaceId":"s1","x":[1]})", tab, ""},
      {"split shell right", op([](auto& c) { return split_pane(c, "t1", "p1", SplitDirection::Right, PaneLaunch::Shell); }),
       "POST", "/api/tabs/t1/panes", R"({"kind":"shell","paneId":"p1","direction":"right"})", tab, ""},
      {"split chat down", op([](auto& c) { return split_pane(c, "t1", "p1", SplitDirection::Down, PaneLaunch::ChatAgent); }),
       "POST", "/api/tabs/t1/panes", R"({"kind":"agent","agent":{"mode":"chat"},"paneId":"p1","direction":"down"})",
       tab, ""},
      {"split with options", op([&](auto& c) { return split_pane_with_agent_options(c, "t1", "p1", SplitDirection::Down, options); }),
       "POST", "/api/tabs/t1/panes",
       R"({"kind":"agent","agent":{"seat":"s","weird":null},"paneId":"p1","direction":"down"})", tab, ""},
      {"open file", op([](auto& c) { return open_file_pane(c, "t1", "p1", "src/a.cpp", std::nullopt); }), "POST",
       "/api/tabs/t1/panes",
       R"({"paneId":"p1","direction":"right","kind":"file","path":"src/a.cpp","conversationId":null})", tab, ""},
      {"rename pane", op([](auto& c) { return rename_pane(c, "t1", "p 1", "x"); }), "PATCH", "/api/tabs/t1/panes/p%201",
       R"({"name":"x"})", tab, ""},
      {"close pane 204", op([](auto& c) { return close_pane(c, "t1", "p1"); }), "DELETE", "/api/tabs/t1/panes/p1",
       std::nullopt, Response::empty(), "error: DELETE /api/tabs/t1/panes/p1 answered nothing"},
      {"close pane no tab", op([](auto& c) { return close_pane(c, "t1", "p1"); }), "DELETE", "/api/tabs/t1/panes/p1",
       std::nullopt, Response::json(R"({"tab":null})"), ""},
      {"move pane top", op([](auto& c) { return move_pane(c, "t1", "p1", "p2", PaneDropSide::Top); }), "POST",
       "/api/tabs/t1/panes/p1/move", R"({"targetPaneId":"p2","side":"top"})", tab, ""},
      {"pane to tab", op([](auto& c) { return move_pane_to_tab(c, "t1", "p1", "t2"); }), "POST",
       "/api/tabs/t1/panes/p1/to-tab", R"({"tabId":"t2"})", tabs, ""},
      {"detach", op([](auto& c) { return detach_pane(c, "t1", "p1"); }), "POST", "/api/tabs/t1/panes/p1/detach",
       std::nullopt, tabs, ""},
      {"pane to space", op([](auto& c) { return move_pane_to_space(c, "t1", "p1"); }), "POST",
       "/api/tabs/t1/panes/p1/space", std::nullopt, Response::json(R"({"id":"s9"})"), ""},
      {"restart", op([](auto& c) { return restart_pane_agent(c, "t1", "p1"); }), "POST",
       "/api/tabs/t1/panes/p1/restart-agent", std::nullopt, Response::empty(), "ok"},
  });
}

}  // namespace
