/*
 * Checks the sidebar's logic without opening a window: the requests it sends, the texts it shows
 * and the section state it keeps on disk. Request tests start a fake host, build a real client for
 * its URL and compare what the host recorded or what the caller got back. The scope, wording and
 * import tests call plain functions on records built in place. Two pieces of state outlive a test:
 * the closed-entry channel, which is drained before use, and the app mode, which the wording tests
 * set first and put back to Dev at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "api/client_close_tab.hpp"
#include "core/fs.hpp"
#include "remote/connection.hpp"
#include "state/page_prefs.hpp"
#include "support/fake_host.hpp"
#include "support/fake_host_api.hpp"
#include "views/host_call.hpp"
#include "views/sidebar/detail/host_requests.hpp"
#include "views/sidebar/detail/scope.hpp"
#include "views/common/section_folds.hpp"
#include "views/model/wording/wording.hpp"
#include "views/model/imports/import_status.hpp"

// The closed-entry channel's receiving end is one per process; the tests of this binary share it.
core::Receiver<records::ClosedEntry>& closed_entries_for_tests() { return *api::client::closed_entry_receiver(); }

namespace {

using test_support::Response;
namespace sb = views::sidebar;

// Builds the client through the same function as a remote connection, with the fake host's own id,
// name and URL as the only address to reach.
api::client::Client client_for(const test_support::FakeHost& host) {
  records::Host h;
  h.id = host.options().id;
  h.name = host.options().name;
  h.urls = {host.url()};
  return remote::connection::build_api_client(std::nullopt, h);
}

// What the host saw of each sidebar change: method, path and body bytes.
TEST(SidebarRequests, EachChangeSendsItsRequest) {
  test_support::FakeHost host;
  // The handlers hold the log by shared pointer, so it lives as long as any route that writes to
  // it.
  auto log = std::make_shared<test_support::RequestLog>();
  // Two path shapes cover every request in the table: /api/groups/g1 matches this one and
  // /api/spaces/s1/group the three-part one below. A change that sends a longer path needs a route
  // of its own.
  for (const char* method : {"DELETE", "POST", "PATCH"})
    host.route(method, "/api/{a}/{b}", [log](const test_support::Request& r) { log->add(r); return Response::empty(); });
  for (const char* method : {"DELETE", "POST", "PATCH"})
    host.route(method, "/api/{a}/{b}/{c}", [log](const test_support::Request& r) { log->add(r); return Response::empty(); });
  const auto api = client_for(host);

  struct Case {
    std::function<core::Result<void>()> send;
    // The three parts are joined by single spaces, so a request without a body ends in a space, as
    // in "DELETE /api/spaces/s1 ".
    std::string request;  // "METHOD target body"
  };
  // The bodies are compared byte for byte, so key order counts, and so does null against absent:
  // ungrouping sends "groupId":null, while a move to another workspace sends no groupId at all.
  // The id "g 1" must arrive escaped as g%201. For the icon, 0 goes to groups, 3 to workspaces and
  // 2 to spaces, and a number outside these, here 7, goes to spaces as well.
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
      {[&] { return sb::send_move_space(api, "s1", views::MoveTarget{views::MoveTarget::Group{"g2"}}); },
       R"(POST /api/spaces/s1/group {"groupId":"g2"})"},
      {[&] { return sb::send_move_space(api, "s1", views::MoveTarget{views::MoveTarget::GroupAt{std::nullopt, 1}}); },
       R"(POST /api/spaces/s1/group {"groupId":null,"index":1})"},
      {[&] { return sb::send_move_space(api, "s1", views::MoveTarget{views::MoveTarget::GroupNamed{"New"}}); },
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
    // Clearing first means that last() can only return this case's request. A call that sent
    // nothing fails at the check below instead of matching an older entry.
    log->clear();
    ASSERT_TRUE(c.send()) << c.request;
    auto seen = log->last();
    ASSERT_TRUE(seen) << c.request;
    EXPECT_EQ(seen->method + " " + seen->target + " " + seen->body, c.request);
  }
}

TEST(SidebarRequests, FailureTexts) {
  test_support::FakeHost host;
  // Three kinds of failure: a 404 with a message shows that message, a 404 with an empty object
  // falls back to method, path and status, and a 502 reads as an error of the host with its
  // message in brackets.
  host.route("DELETE", "/api/groups/{g}", [](const test_support::Request& r) {
    if (r.params.at("g") == "refused") return Response::error(404, "no such group");
    if (r.params.at("g") == "bare") return Response::json("{}", 404);
    return Response::error(502, "bad gateway");
  });
  const auto api = client_for(host);
  const std::pair<const char*, const char*> cases[] = {
      {"refused", "Not saved: no such group"},
      {"bare", "Not saved: DELETE /api/groups/bare failed with 404"},
      {"other", "Not saved: the host ran into an error (bad gateway)."},
  };
  for (const auto& [group, text] : cases) {
    auto outcome = sb::send_delete_group(api, group);
    ASSERT_FALSE(outcome) << group;
    // The caller supplies only the "Not saved" lead. All that follows the colon is derived from
    // the error.
    EXPECT_EQ(views::format_failure_text("Not saved", outcome.error()), text);
  }
}

// Closing a tab or a terminal offers it for reopening only when the host took the close and said
// what it closed.
TEST(SidebarRequests, ClosedEntriesForReopening) {
  test_support::FakeHost host;
  // The id picks the reply: a full closed record, one whose spaceId is a number, JSON without a
  // record, no body, a body that is not JSON, and a 404 for any other id.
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
  // The channel is shared by the whole process, so an entry left by another test would otherwise
  // be taken for the first one here.
  while (closed.try_recv()) {
  }
  EXPECT_EQ(api::client::closed_entry_receiver(), api::client::closed_entry_receiver());  // one for the process

  ASSERT_TRUE(sb::send_close_tab(api, "t1", "build"));
  auto entry = closed.try_recv();
  ASSERT_TRUE(entry);
  const auto& tab = std::get<records::ClosedEntry::Tab>(*entry);
  // The label is the one passed by the caller, while the record below is what the host returned,
  // kept whole with its panes and key order.
  EXPECT_EQ(tab.label, "build");
  EXPECT_EQ(json::write_compact(tab.closed), R"({"spaceId":"s1","id":"t1","panes":[1]})");

  // The close succeeds in all three, but no usable record came back: num has a spaceId of the
  // wrong type, ok has no closed field and gone has no body. Success alone must not offer a
  // reopen.
  for (const char* id : {"num", "ok", "gone"}) {
    EXPECT_TRUE(sb::send_close_tab(api, id, "x")) << id;
    EXPECT_FALSE(closed.try_recv()) << id;
  }
  // A reply that cannot be parsed counts as a failed close, just like the 404 for "missing", and
  // neither leaves an entry.
  for (const char* id : {"junk", "missing"}) {
    EXPECT_FALSE(sb::send_close_tab(api, id, "x")) << id;
    EXPECT_FALSE(closed.try_recv()) << id;
  }

  // The refusal is tried first, so an entry wrongly queued by it would be caught before the
  // successful close adds its own.
  EXPECT_FALSE(sb::send_close_terminal(api, "busy", {"vim", "/src"}));
  EXPECT_FALSE(closed.try_recv());
  ASSERT_TRUE(sb::send_close_terminal(api, "x1", {"shell", "/src/web"}));
  auto terminal = closed.try_recv();
  ASSERT_TRUE(terminal);
  // The 204 carries no body, so the entry is made from the caller's own two values. A terminal
  // needs no record from the host to be reopened, unlike a tab.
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
  // The ids hold w1 twice and w3, which is not among the listed workspaces. The cases below depend
  // on both oddities.
  const std::vector<std::string> ids = {"w1", "w2", "w1", "w3"};

  // With no current workspace there is nothing to leave out: the ids pass through unchanged,
  // duplicate included, and nothing is fetched.
  auto none = views::collect_workspace_scope(false, listed, ids, std::nullopt);
  EXPECT_EQ(none.other_workspace_ids, ids);
  EXPECT_FALSE(none.current_workspace_id);
  EXPECT_FALSE(none.workspaces);
  EXPECT_TRUE(none.fetch_ids().empty());

  // Both entries of w1 are dropped from the others, while the unlisted w3 stays. Only the current
  // workspace is fetched.
  auto single = views::collect_workspace_scope(false, listed, ids, std::string("w1"));
  EXPECT_EQ(single.other_workspace_ids, (std::vector<std::string>{"w2", "w3"}));
  EXPECT_EQ(single.fetch_ids(), (std::vector<std::string>{"w1"}));

  // In all-workspaces mode the fetch list comes from the listed workspaces and not from the ids,
  // so w3 is not fetched.
  auto all = views::collect_workspace_scope(true, listed, ids, std::string("w1"));
  EXPECT_TRUE(all.other_workspace_ids.empty());
  EXPECT_EQ(all.fetch_ids(), (std::vector<std::string>{"w1", "w2"}));

  using Key = views::SidebarScopeKey;
  // The key tells whether two scopes are the same. This one stands for current w1 with others w2
  // and w3, in that order.
  const Key base = single.to_key();
  struct Case {
    const char* name;
    views::SidebarWorkspaceScope scope;
    bool same;
  };
  // The order of the others is part of the key: {"w3", "w2", "w1"} leaves w3, w2 instead of w2, w3
  // and so gives a different key, though the set of workspaces is the same.
  const Case cases[] = {
      {"unchanged", views::collect_workspace_scope(false, listed, ids, std::string("w1")), true},
      {"workspace switched", views::collect_workspace_scope(false, listed, ids, std::string("w2")), false},
      {"an id more", views::collect_workspace_scope(false, listed, {"w1", "w2", "w3", "w4"}, std::string("w1")), false},
      {"ids reordered", views::collect_workspace_scope(false, listed, {"w3", "w2", "w1"}, std::string("w1")), false},
      {"all workspaces", views::collect_workspace_scope(true, {}, {}, std::string("w1")), false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.scope.to_key() == base, c.same) << c.name;

  // Renaming a workspace in all-workspaces mode leaves the key; an empty list differs from none.
  const auto renamed = views::collect_workspace_scope(true, {workspace("w1", "Uno"), workspace("w2", "Two")}, ids, std::string("w1"));
  EXPECT_EQ(renamed.to_key(), all.to_key());
  Key empty_list = views::collect_workspace_scope(true, {}, {}, std::nullopt).to_key();
  Key no_list = views::collect_workspace_scope(false, {}, {}, std::nullopt).to_key();
  // The first half checks that a list is present at all, the second that it has no entries.
  EXPECT_TRUE(empty_list.workspace_ids && empty_list.workspace_ids->empty());
  EXPECT_NE(empty_list, no_list);
}

TEST(SidebarSections, FileRoundTripAndReadingRule) {
  const auto dir = std::filesystem::path(VASDEL_BINARY_DIR) / "sidebar-sections-test";
  // Removing the folder clears the file of an earlier run and also leaves "made" missing, so the
  // first save has to create the directory itself.
  std::filesystem::remove_all(dir);
  const auto path = dir / "made" / "sections.json";

  // A missing file gives an empty state that still remembers its path, which later saves write to.
  // With no stored value, a key ending in ".ended" reads closed and the other keys here read open.
  auto state = views::shared::load_json_map_file(path);
  EXPECT_EQ(state.path, path);
  EXPECT_FALSE(state.is_open("agents.ended"));
  EXPECT_TRUE(state.is_open("agents.idle"));
  EXPECT_TRUE(state.is_open("a"));

  sb::toggle_section(state, "agents.ended");  // absent ".ended" reads closed: the toggle opens it
  EXPECT_EQ(*core::read_file(path), "{\n  \"agents.ended\": true\n}");
  // An absent "settings.x" reads open, so its toggle stores false, the reverse of the ".ended" key
  // above.
  sb::toggle_section(state, "settings.x");
  sb::save_section_open_state(state, "issues.v\"q", false);
  // Entries are written in key order and not in the order they were added: "issues" comes before
  // "settings" although it was saved later. The quote inside the key is escaped.
  EXPECT_EQ(*core::read_file(path),
            "{\n  \"agents.ended\": true,\n  \"issues.v\\\"q\": false,\n  \"settings.x\": false\n}");
  // Reading the file back must give the same map, including the key with the quote in it.
  EXPECT_EQ(views::shared::load_json_map_file(path).open, state.open);
  EXPECT_EQ(sb::write_sections_text({}), "{}");

  // Reading is all or nothing: in the "number" case "b" is a valid entry, yet the one bad value
  // beside it discards the whole file.
  const std::pair<const char*, const char*> broken[] = {
      {"number", R"({"a": 1, "b": true})"},
      {"trailing", R"({"a": true} x)"},
      {"array", R"([true])"},
      {"not utf-8", "{\"\xff\": true}"},
  };
  for (const auto& [name, text] : broken) {
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the next line loads it.
    std::ofstream(path, std::ios::trunc) << text;
    EXPECT_TRUE(views::shared::load_json_map_file(path).open.empty()) << name;
  }
  // A state without a path keeps its changes in memory only.
  views::SectionsState memory;
  sb::save_section_open_state(memory, "k", false);
  EXPECT_FALSE(memory.is_open("k"));
}

TEST(SidebarWording, ForgesAndStudioMode) {
  auto group = [](records::Forge f) {
    records::PullRequestGroup g;
    g.forge = f;
    return g;
  };
  using F = records::Forge;
  const std::vector<records::PullRequestGroup> gitlab = {group(F::Gitlab)};
  const std::vector<records::PullRequestGroup> both = {group(F::Github), group(F::Gitlab)};

  (void)state::page_prefs::exchange_app_mode(records::AppMode::Dev);
  // No groups at all, the state before they have loaded, reads as GitHub's words and "#".
  EXPECT_EQ(sb::choose_request_wording(nullptr).capital_many, "Pull requests");
  EXPECT_EQ(sb::choose_request_wording(nullptr).number_sign, "#");
  // The forges present choose the words: GitLab alone gives merge requests and "!", and a mix
  // names both kinds.
  EXPECT_EQ(sb::choose_request_wording(&gitlab).short_many, "MRs");
  EXPECT_EQ(sb::choose_request_wording(&gitlab).number_sign, "!");
  EXPECT_EQ(sb::choose_request_wording(&both).short_many, "PRs/MRs");
  EXPECT_EQ(sb::choose_request_wording(&both).has_label, "Has a pull or merge request");

  records::IssueEntry issue;
  issue.links = {records::IssueLink{records::IssueLink::Pr{"s", 3, "https://gitlab.example.com/a/-/merge_requests/3"}},
                 records::IssueLink{records::IssueLink::Url{"https://github.com/a/b/pull/1", std::nullopt}}};
  // The plain URL points to a GitHub pull request but does not count. If it did, the two forges
  // would mix and the result would not be "merge request" alone.
  EXPECT_EQ(sb::choose_issue_request_wording({issue}).lower_one, "merge request");

  using SP = records::SavedPage;
  // A document is titled by the last part of its path, so "notes/", which has nothing after the
  // slash, falls back to "Brain". A list with an unknown name reads "Documents", and an issue with
  // an empty id gives an empty title.
  const std::pair<SP, const char*> dev_titles[] = {
      {SP::Doc{"notes/plan.md"}, "plan.md"}, {SP::Doc{"notes/"}, "Brain"}, {SP::Doc{"plan"}, "plan"},
      {SP::PullRequest{"s", 42}, "#42"},      {SP::List{"pulls"}, "Pull & merge requests"},
      {SP::List{"x"}, "Documents"},           {SP::Issues{"v"}, "Issues"}, {SP::Pipeline{}, "Shipping"},
      {SP::Issue{""}, ""},
  };
  for (const auto& [page, title] : dev_titles) EXPECT_EQ(views::default_title(page), title);

  (void)state::page_prefs::exchange_app_mode(records::AppMode::Studio);
  // Studio mode replaces the words but not the number sign, which still follows the forge: "!" for
  // GitLab.
  const auto studio = sb::choose_request_wording(&gitlab);
  EXPECT_EQ(studio.capital_many, "Updates to review");
  EXPECT_EQ(studio.short_one, "Update");
  EXPECT_EQ(studio.number_sign, "!");
  EXPECT_EQ(views::default_title(SP::List{"pulls"}), "Updates to review");
  EXPECT_EQ(views::default_title(SP::Issues{"v"}), "Requests");
  EXPECT_EQ(views::default_title(SP::Pipeline{}), "Progress");
  (void)state::page_prefs::exchange_app_mode(records::AppMode::Dev);
}

// A space's words come from the first listed group that is the space's own or holds a request
// checked out in it; a space no group names takes the words of all the groups shown.
TEST(SidebarWording, ForOneSpace) {
  // With checked_out_in set, the group also gets one request whose checkout is in that space. This
  // is how a group of one space can speak for another.
  auto group = [](std::string space, records::Forge f, std::optional<std::string> checked_out_in = std::nullopt) {
    records::PullRequestGroup g;
    g.space_id = std::move(space);
    g.forge = f;
    if (checked_out_in) {
      records::PullRequestSummary pr;
      pr.checkout = records::PullRequestCheckout{*checked_out_in, "feature"};
      g.pull_requests.push_back(pr);
    }
    return g;
  };
  using F = records::Forge;
  // The order matters here. The GitLab group of "repo" holds a request checked out in "worktree"
  // and stands before that space's own GitHub group. With the two swapped, "worktree" would read
  // "Pull request".
  const std::vector<records::PullRequestGroup> groups = {group("repo", F::Gitlab, "worktree"), group("other", F::Github),
                                                         group("worktree", F::Github)};
  struct Case {
    const char* space;
    const std::vector<records::PullRequestGroup>* groups;
    const char* title;
    const char* prefix;
  };
  (void)state::page_prefs::exchange_app_mode(records::AppMode::Dev);
  const Case dev[] = {
      {"worktree", &groups, "Merge request", "!"},          // through the checkout, before its own group
      {"other", &groups, "Pull request", "#"},              // its own group
      {"unlisted", &groups, "Pull or merge request", "#"},  // the words of all groups
      {"worktree", nullptr, "Pull request", "#"},           // not loaded yet: no groups at all
  };
  for (const auto& c : dev) {
    SCOPED_TRACE(c.space);
    const auto w = sb::request_wording_for_space(c.groups, c.space);
    EXPECT_EQ(w.capital_one, c.title);
    EXPECT_EQ(w.number_sign, c.prefix);
  }
  (void)state::page_prefs::exchange_app_mode(records::AppMode::Studio);
  // The space "repo" matches its own GitLab group, so the sign is "!" even though the Studio words
  // name no forge.
  const auto studio = sb::request_wording_for_space(&groups, "repo");
  EXPECT_EQ(studio.capital_one, "Update to review");
  EXPECT_EQ(studio.has_label, "Has an update to review");
  EXPECT_EQ(studio.number_sign, "!");
  (void)state::page_prefs::exchange_app_mode(records::AppMode::Dev);
}

}  // namespace

namespace {

TEST(ImportStatus, EachStateReads) {
  using views::imports_panel::ImportRow;
  using S = views::imports_panel::ImportRowState;
  // A base row with one source and the given state. Each case below changes only the fields its
  // text depends on.
  auto row = [](S state) {
    ImportRow r;
    r.state = state;
    r.path = "/src/api";
    r.sources = {"claude"};
    return r;
  };
  auto worktree = row(S::waiting);
  // A waiting row lists kind, path, sources and counts, and the singular and plural are chosen per
  // count: "1 tab, 2 agents".
  worktree.kind = "worktree", worktree.tabs = 1, worktree.agents = 2;
  auto agents_only = row(S::waiting);
  // With a capital W the kind is not shown, so the match is exact. The three agents are not
  // mentioned either, as this row has no tabs.
  agents_only.agents = 3, agents_only.kind = "Worktree", agents_only.sources = {"claude", "codex"};
  auto opened = row(S::imported);
  // Notes follow the count as sentences: a full stop is put after "2 tabs opened" and the notes
  // are joined by spaces. Without notes, as in the resumed row, the text ends without a full stop.
  opened.tabs_opened = 2, opened.notes = {"One.", "Two."};
  auto resumed = row(S::imported);
  resumed.agents_resumed = 1;
  auto failed = row(S::failed);
  // A failed row shows its failure text alone, without the path or the sources.
  failed.failure = "no such folder";

  // The escaped bytes are the UTF-8 forms of the middle dot between the parts and of the ellipsis
  // after "Importing".
  const std::pair<ImportRow, const char*> cases[] = {
      {worktree, "worktree \xC2\xB7 /src/api \xC2\xB7 claude \xC2\xB7 1 tab, 2 agents"},
      {agents_only, "/src/api \xC2\xB7 claude, codex"},
      {row(S::importing), "Importing\xE2\x80\xA6"},
      {row(S::imported), "Imported"},
      {opened, "Imported \xC2\xB7 2 tabs opened. One. Two."},
      {resumed, "Imported \xC2\xB7 1 agent resumed"},
      {failed, "no such folder"},
  };
  for (const auto& [r, text] : cases) EXPECT_EQ(views::imports_panel::describe_import_row(r), text);
}

}  // namespace
