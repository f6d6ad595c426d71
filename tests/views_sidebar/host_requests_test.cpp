// The sidebar's host requests (what each change sends, its failure words, the closed entries it
// offers for reopening) and the workspace scope of its lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "api/client_close_tab.hpp"
#include "core/fs.hpp"
#include "remote/connection.hpp"
#include "support/fake_host.hpp"
#include "support/fake_host_api.hpp"
#include "views/host_call.hpp"
#include "views/sidebar/detail/host_requests.hpp"
#include "views/sidebar/detail/scope.hpp"

// The closed-entry channel's receiving end is one per process; the tests of this binary share it.
core::Receiver<records::ClosedEntry>& closed_entries_for_tests() { return *api::client::closed_entry_receiver(); }

namespace {

using test_support::Response;
namespace sb = views::sidebar;

// The record carries only an id, a name and the fake host's address. No token is set, and the
// registry argument is left empty, so each request these tests send goes straight to the fake
// host.
api::client::Client client_for(const test_support::FakeHost& host) {
  records::Host h;
  h.id = host.options().id;
  h.name = host.options().name;
  h.urls = {host.url()};
  return remote::connection::build_api_client({}, h);
}

// What the host saw of each sidebar change: method, path and body bytes.
TEST(SidebarRequests, EachChangeSendsItsRequest) {
  test_support::FakeHost host;
  // The route handlers keep their own copies of this pointer. The host is declared first and so
  // destroyed last, which means its handlers outlive this local variable and must not hold a plain
  // reference to it.
  auto log = std::make_shared<test_support::RequestLog>();
  // Paths come in two depths, and each needs its own pattern: /api/groups/g1 fills two
  // placeholders, while /api/spaces/s1/group fills three and is caught by the second loop.
  for (const char* method : {"DELETE", "POST", "PATCH"})
    host.route(method, "/api/{a}/{b}", [log](const test_support::Request& r) { log->add(r); return Response::empty(); });
  for (const char* method : {"DELETE", "POST", "PATCH"})
    host.route(method, "/api/{a}/{b}/{c}", [log](const test_support::Request& r) { log->add(r); return Response::empty(); });
  const auto api = client_for(host);

  // The call is stored rather than made here, so that the loop below can clear the log right
  // before each one runs.
  struct Case {
    std::function<core::Result<void>()> send;
    // A request without a body still gets the separating space, which is why the DELETE texts end
    // in a blank.
    std::string request;  // "METHOD target body"
  };
  // Ids are percent-encoded in the path ("g 1" becomes g%201). The icon reset picks its path by
  // number: 0 gives groups, 3 workspaces, 2 spaces, and the unlisted 7 also ends at spaces. In the
  // group moves an explicit null groupId takes the space out of its group, which differs from
  // leaving the key out, as the move to another workspace does.
  const Case cases[] = {
      {[&] { return sb::send_delete_group(api, "g 1"); }, "DELETE /api/groups/g%201 "},
      {[&] { return sb::send_remove_space(api, "s1"); }, "DELETE /api/spaces/s1 "},
      {[&] { return sb::send_discard_draft(api, "s1"); }, "DELETE /api/spaces/s1/draft "},
      {[&] { return sb::send_reset_icon(api, 2, "s1"); }, "DELETE /api/spaces/s1/icon "},
      {[&] { return sb::send_reset_icon(api, 3, "w1"); }, "DELETE /api/workspaces/w1/icon "},
      {[&] { return sb::send_reset_icon(api, 0, "g1"); }, "DELETE /api/groups/g1/icon "},
      {[&] { return sb::send_reset_icon(api, 7, "x"); }, "DELETE /api/spaces/x/icon "},
      {[&] { return sb::send_ungroup_space(api, "s1"); }, R"(POST /api/spaces/s1/group {"groupId":null})"},
      {[&] { return sb::send_move_space_into_group_at(api, "s1", "g1", 2); },
       R"(POST /api/spaces/s1/group {"groupId":"g1","index":2})"},
      {[&] { return sb::send_move_space(api, "s1", views::sidebar::MoveTarget{views::sidebar::MoveTarget::Group{"g2"}}); },
       R"(POST /api/spaces/s1/group {"groupId":"g2"})"},
      {[&] { return sb::send_move_space(api, "s1", views::sidebar::MoveTarget{views::sidebar::MoveTarget::GroupAt{std::nullopt, 1}}); },
       R"(POST /api/spaces/s1/group {"groupId":null,"index":1})"},
      {[&] { return sb::send_move_space(api, "s1", views::sidebar::MoveTarget{views::sidebar::MoveTarget::GroupNamed{"New"}}); },
       R"(POST /api/spaces/s1/group {"groupName":"New"})"},
      {[&] { return sb::send_move_space_to_workspace(api, "s1", "w2"); },
       R"(POST /api/spaces/s1/group {"workspaceId":"w2"})"},
      {[&] { return sb::send_reorder_space(api, "s1", 3); }, R"(POST /api/spaces/s1/position {"index":3})"},
      {[&] { return sb::send_reorder_group(api, "g1", 1); }, R"(PATCH /api/groups/g1 {"index":1})"},
      {[&] { return sb::send_move_group_to_top(api, "g1"); }, R"(PATCH /api/groups/g1 {"index":0})"},
      {[&] { return sb::send_move_group_to_workspace(api, "g1", "w2"); }, R"(PATCH /api/groups/g1 {"workspaceId":"w2"})"},
      {[&] { return sb::send_reorder_workspace(api, "w1", 4); }, R"(PATCH /api/workspaces/w1 {"index":4})"},
      {[&] { return sb::send_archive_conversation(api, "c1"); }, "DELETE /api/conversations/c1 "},
      {[&] { return sb::send_restart_agent(api, "c1"); }, "POST /api/conversations/c1/restart "},
  };
  for (const auto& c : cases) {
    // Without this, a sender that reports success but sends nothing would be compared with the
    // request of the case before it.
    log->clear();
    ASSERT_TRUE(c.send()) << c.request;
    auto seen = log->last();
    ASSERT_TRUE(seen) << c.request;
    // The body is compared byte for byte, so key order and the absence of spaces in the JSON count
    // too.
    EXPECT_EQ(seen->method + " " + seen->target + " " + seen->body, c.request);
  }
}

TEST(SidebarRequests, FailureTexts) {
  test_support::FakeHost host;
  // The group id selects the reply: an error with words, an error whose JSON holds no words, or a
  // gateway error.
  host.route("DELETE", "/api/groups/{g}", [](const test_support::Request& r) {
    if (r.params.at("g") == "refused") return Response::error(404, "no such group");
    if (r.params.at("g") == "bare") return Response::json("{}", 404);
    return Response::error(502, "bad gateway");
  });
  const auto api = client_for(host);
  // A refusal shows the host's own words. When the 404 carries none, the text falls back to
  // method, path and status. A 502 is told as a server that did not answer, with the words it came
  // with in brackets.
  const std::pair<const char*, const char*> cases[] = {
      {"refused", "Not saved: no such group"},
      {"bare", "Not saved: DELETE /api/groups/bare failed with 404"},
      {"other", "Not saved: the server did not answer (bad gateway)."},
  };
  for (const auto& [group, text] : cases) {
    auto outcome = sb::send_delete_group(api, group);
    ASSERT_FALSE(outcome) << group;
    EXPECT_EQ(views::format_failure_text("Not saved", outcome.error()), text);
  }
}

// Closing a tab or a terminal offers it for reopening only when the host took the close and said
// what it closed.
TEST(SidebarRequests, ClosedEntriesForReopening) {
  test_support::FakeHost host;
  // Each id stands for one shape of reply: a usable closed entry, a spaceId of the wrong type,
  // JSON without an entry, no body, a body that is not JSON, and for the rest a 404.
  host.route("DELETE", "/api/tabs/{id}", [](const test_support::Request& r) {
    const auto& id = r.params.at("id");
    if (id == "t1") return Response::json(R"({"closed": {"spaceId": "s1", "id": "t1", "panes": [1]}})");
    if (id == "num") return Response::json(R"({"closed": {"spaceId": 7}})");
    if (id == "ok") return Response::json(R"({"ok": true})");
    if (id == "gone") return Response::empty(204);
    if (id == "junk") return Response::text("not json");
    return Response::error(404, "no such tab");
  });
  host.route("DELETE", "/api/terminals/{id}", [](const test_support::Request& r) {
    return r.params.at("id") == "x1" ? Response::empty(204) : Response::error(409, "busy");
  });
  const auto api = client_for(host);
  auto& closed = closed_entries_for_tests();
  // The receiver is shared by the whole process, so entries left by an earlier test are drained
  // first; otherwise they would be taken for this test's own.
  while (closed.try_recv()) {
  }
  EXPECT_EQ(api::client::closed_entry_receiver(), api::client::closed_entry_receiver());  // one for the process

  ASSERT_TRUE(sb::send_close_tab(api, "t1", "build"));
  // The entry is read without waiting, so it has to be in the channel by the time the close call
  // returns.
  auto entry = closed.try_recv();
  ASSERT_TRUE(entry);
  const auto& tab = std::get<records::ClosedEntry::Tab>(*entry);
  EXPECT_EQ(tab.label, "build");
  // The label comes from the caller, but the closed object is handed on as the host sent it,
  // including fields such as panes and their order.
  EXPECT_EQ(json::write_compact(tab.closed), R"({"spaceId":"s1","id":"t1","panes":[1]})");

  // The host took these closes, so the call succeeds even though the reply gives nothing to reopen
  // from.
  for (const char* id : {"num", "ok", "gone"}) {
    EXPECT_TRUE(sb::send_close_tab(api, id, "x")) << id;
    EXPECT_FALSE(closed.try_recv()) << id;
  }
  // An unreadable body counts as a failed close, just like the 404 that "missing" falls through
  // to.
  for (const char* id : {"junk", "missing"}) {
    EXPECT_FALSE(sb::send_close_tab(api, id, "x")) << id;
    EXPECT_FALSE(closed.try_recv()) << id;
  }

  EXPECT_FALSE(sb::send_close_terminal(api, "busy", {"vim", "/src"}));
  EXPECT_FALSE(closed.try_recv());
  // A 204 is enough here, unlike for a tab: the terminal's entry is built from the two values the
  // caller passes, not from the reply.
  ASSERT_TRUE(sb::send_close_terminal(api, "x1", {"shell", "/src/web"}));
  auto terminal = closed.try_recv();
  ASSERT_TRUE(terminal);
  EXPECT_EQ(std::get<records::ClosedEntry::Terminal>(*terminal), (records::ClosedEntry::Terminal{"shell", "/src/web"}));
}

records::WorkspaceSummary workspace(std::string id, std::string name) {
  records::WorkspaceSummary w;
  w.id = std::move(id);
  w.name = std::move(name);
  return w;
}

TEST(SidebarScope, ScopesAndKeys) {
  const std::vector<records::WorkspaceSummary> listed = {workspace("w1", "One"), workspace("w2", "Two")};
  // The ids hold w1 twice, and w3 is missing from the listed workspaces; the expectations below
  // depend on both.
  const std::vector<std::string> ids = {"w1", "w2", "w1", "w3"};

  // With no current workspace nothing is filtered out: the ids come back in order with their
  // duplicate, and there is nothing to fetch.
  auto none = views::sidebar::collect_workspace_scope(false, listed, ids, std::nullopt);
  EXPECT_EQ(none.other_workspace_ids, ids);
  EXPECT_FALSE(none.current_workspace_id);
  EXPECT_FALSE(none.workspaces);
  EXPECT_TRUE(none.fetch_ids().empty());

  // Both copies of w1 drop out because it is the current workspace. w3 stays among the others
  // although it is not listed.
  auto single = views::sidebar::collect_workspace_scope(false, listed, ids, std::string("w1"));
  EXPECT_EQ(single.other_workspace_ids, (std::vector<std::string>{"w2", "w3"}));
  EXPECT_EQ(single.fetch_ids(), (std::vector<std::string>{"w1"}));

  // Here the ids to fetch come from the listed workspaces and not from the id list, so w3 is not
  // among them.
  auto all = views::sidebar::collect_workspace_scope(true, listed, ids, std::string("w1"));
  EXPECT_TRUE(all.other_workspace_ids.empty());
  EXPECT_EQ(all.fetch_ids(), (std::vector<std::string>{"w1", "w2"}));

  using Key = views::sidebar::SidebarScopeKey;
  const Key base = Key::from_scope(single);
  struct Case {
    const char* name;
    views::sidebar::SidebarWorkspaceScope scope;
    bool same;
  };
  // Each case but the first must give a key that differs from the base. Order counts: the base has
  // the others as w2, w3, while the reordered ids give w3, w2.
  const Case cases[] = {
      {"unchanged", views::sidebar::collect_workspace_scope(false, listed, ids, std::string("w1")), true},
      {"workspace switched", views::sidebar::collect_workspace_scope(false, listed, ids, std::string("w2")), false},
      {"an id more", views::sidebar::collect_workspace_scope(false, listed, {"w1", "w2", "w3", "w4"}, std::string("w1")), false},
      {"ids reordered", views::sidebar::collect_workspace_scope(false, listed, {"w3", "w2", "w1"}, std::string("w1")), false},
      {"all workspaces", views::sidebar::collect_workspace_scope(true, {}, {}, std::string("w1")), false},
  };
  for (const auto& c : cases) EXPECT_EQ(Key::from_scope(c.scope) == base, c.same) << c.name;

  // Renaming a workspace in all-workspaces mode leaves the key; an empty list differs from none.
  const auto renamed = views::sidebar::collect_workspace_scope(true, {workspace("w1", "Uno"), workspace("w2", "Two")}, ids, std::string("w1"));
  EXPECT_EQ(Key::from_scope(renamed), Key::from_scope(all));
  Key empty_list = Key::from_scope(views::sidebar::collect_workspace_scope(true, {}, {}, std::nullopt));
  Key no_list = Key::from_scope(views::sidebar::collect_workspace_scope(false, {}, {}, std::nullopt));
  // Checked before the comparison, so that the keys are known to differ through a list that is
  // present but empty.
  EXPECT_TRUE(empty_list.workspace_ids && empty_list.workspace_ids->empty());
  EXPECT_NE(empty_list, no_list);
}

}  // namespace
