#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "api/failure.hpp"
#include "core/clock.hpp"
#include "json/json.hpp"
#include "remote/connection.hpp"
#include "state/changes/changes.hpp"
#include "state/page_prefs.hpp"
#include "records/unreadable.hpp"
#include "views/change_counters.hpp"
#include "views/sidebar/detail/refresh_loops.hpp"
#include "views/sidebar/spaces_error.hpp"
#include "views/sidebar/workspace_loop.hpp"
#include "views/sidebar/sidebar.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder

namespace refresh_loops_test {

namespace {

using namespace std::chrono_literals;
using test_support::Request;
using test_support::Response;
using views::sidebar::Sidebar;
using views::sidebar::SidebarShown;
using ChangeTopic = state::changes::ChangeTopic;

constexpr const char* kSeed = R"({
  "workspaces": [{"id": "w1", "name": "Main", "spaceCount": 1}, {"id": "w2", "name": "Side", "spaceCount": 0}],
  "spaces": {"w1": {"groups": [], "ungrouped": [
      {"id": "a", "kind": "folder", "name": "api", "path": "/src/api", "tabCount": 0, "customIcon": false,
       "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}], "order": ["a"]},
    "w2": {"groups": [], "ungrouped": [], "order": []}},
  "vault": {"w1": [{"kind": "folder", "path": "x", "name": "x", "children": [{"kind": "file", "path": "x/y.md", "name": "y.md"}]}],
            "w2": [{"kind": "file", "path": "b.md", "name": "b.md"}]},
  "pipeline": {"w1": {"items": [], "batches": [{"id": "b1", "spaceId": "a", "version": "1.0", "branch": "rel",
                                                "prNumbers": [], "state": "integrating"}]},
               "w2": {"items": [], "batches": []}},
  "running": {"w1": {"spaces": []}, "w2": {"spaces": []}},
  "discovery": {"w1": {"config": {"roots": [], "depth": 2, "mode": "curated", "hidden": []}, "roots": [], "repositories": []}},
  "pull-requests": {"w1": [], "w2": []},
  "documents": {"w1": [], "w2": []},
  "issues": {"w1": [], "w2": []},
  "heavy": {"slots": 2, "commands": []},
  "terminals": [],
  "shell-agents": [],
  "preferences": {"tabNaming": "auto", "homeDir": "/home/dana"},
  "updates": {"enabled": true, "current": "1.0", "installed": "1.0"}
})";

// Each case's own sidebar, opened on a host it never hears from: nothing runs the app's loop
// while the case runs, so only the case's steps change the sidebar's lists.
template <typename F>
void with_fresh_sidebar(F&& f) {
  views_test::ViewHarness h;
  auto [w, v] = h.open<Sidebar>([&](ui::Context<Sidebar>& cx) {
    return Sidebar(views::host_api(h.app()), std::string("w1"), false, cx);
  });
  v.update(h.app(), [&](Sidebar& s, ui::Context<Sidebar>&) { f(s); });
}

// ---- Apply rules: what each list keeps of an answer ----

records::HeavyQueue queue_of(std::vector<std::string> states) {
  records::HeavyQueue q;
  q.slots = 1;
  for (auto& s : states) {
    records::HeavyCommand c;
    c.id = "h" + std::to_string(q.commands.size());
    c.state = std::move(s);
    q.commands.push_back(std::move(c));
  }
  return q;
}

records::PullRequestGroup group_of(std::string space) {
  records::PullRequestGroup g;
  g.space_id = std::move(space);
  return g;
}

records::Dashboard board(std::string id, std::string workspace) {
  records::Dashboard d;
  d.id = std::move(id);
  d.workspace_id = std::move(workspace);
  return d;
}

records::SpaceListing one_space(std::string id) {
  records::SpaceListing l;
  records::SpaceSummary s;
  s.id = std::move(id);
  l.ungrouped.push_back(std::move(s));
  return l;
}

records::IssueEntry listed_issue(std::string id, std::string workspace, std::string title = "Ship it") {
  records::IssueEntry e;
  e.id = std::move(id);
  e.workspace_id = std::move(workspace);
  e.title = std::move(title);
  return e;
}

std::vector<views::sidebar::WorkspaceIssues> listed_issues(std::string id) {
  return {{"w1", {listed_issue(std::move(id), "w1")}}};
}

// An idle host answers the same lists again and again: only an answer that changes what the
// sidebar shows counts as a change (and lets the heap give back the list it replaced).
TEST(SidebarListRules, OnlyAnAnswerThatChangesTheListCountsAsAChange) {
  using namespace views::sidebar;
  std::vector<records::WorkspaceSummary> one(1);
  one[0].id = "w1";
  SidebarShown single;
  single.workspaces = &one;
  single.current_workspace = "w1";
  records::RunningListing running;
  running.process_error = "ps failed";
  records::RunningListing other_running;
  struct Case {
    const char* name;
    std::function<bool(Sidebar&)> first, same, different;
  };
  const std::vector<Case> cases = {
      {"running", [&](Sidebar& l) { return Sidebar::apply_running(l, single, running); },
       [&](Sidebar& l) { return Sidebar::apply_running(l, single, running); },
       [&](Sidebar& l) { return Sidebar::apply_running(l, single, other_running); }},
      {"running failures", [&](Sidebar& l) { return Sidebar::apply_running(l, single, core::fail("down")); },
       [&](Sidebar& l) { return Sidebar::apply_running(l, single, core::fail("down")); },
       [&](Sidebar& l) { return Sidebar::apply_running(l, single, core::fail("refused")); }},
      {"heavy queue", [](Sidebar& l) { return Sidebar::apply_heavy_queue(l, {}, queue_of({"running"})); },
       [](Sidebar& l) { return Sidebar::apply_heavy_queue(l, {}, queue_of({"running"})); },
       [](Sidebar& l) { return Sidebar::apply_heavy_queue(l, {}, queue_of({"running", "queued"})); }},
      {"heavy queue failures", [](Sidebar& l) { return Sidebar::apply_heavy_queue(l, {}, core::fail("down")); },
       [](Sidebar& l) { return Sidebar::apply_heavy_queue(l, {}, core::fail("down")); },
       [](Sidebar& l) { return Sidebar::apply_heavy_queue(l, {}, core::fail(core::HostApiError::status(503, "busy"))); }},
      {"pull requests", [&](Sidebar& l) { return Sidebar::apply_pull_request_groups(l, single, std::vector{group_of("a")}); },
       [&](Sidebar& l) { return Sidebar::apply_pull_request_groups(l, single, std::vector{group_of("a")}); },
       [&](Sidebar& l) { return Sidebar::apply_pull_request_groups(l, single, std::vector{group_of("b")}); }},
      {"dashboards", [&](Sidebar& l) { return Sidebar::apply_dashboards(l, single, std::optional{std::vector{board("d1", "w1")}}); },
       [&](Sidebar& l) { return Sidebar::apply_dashboards(l, single, std::optional{std::vector{board("d1", "w1")}}); },
       [&](Sidebar& l) { return Sidebar::apply_dashboards(l, single, std::optional{std::vector<records::Dashboard>{}}); }},
      {"shell agents", [](Sidebar& l) { return Sidebar::apply_shell_agents(l, {}, std::vector<records::ShellAgent>{}); },
       [](Sidebar& l) { return Sidebar::apply_shell_agents(l, {}, std::vector<records::ShellAgent>{}); },
       [](Sidebar& l) { return Sidebar::apply_shell_agents(l, {}, std::vector<records::ShellAgent>(1)); }},
      {"shell agents failures", [](Sidebar& l) { return Sidebar::apply_shell_agents(l, {}, core::fail("down")); },
       [](Sidebar& l) { return Sidebar::apply_shell_agents(l, {}, core::fail("down")); },
       [](Sidebar& l) { return Sidebar::apply_shell_agents(l, {}, core::fail(core::HostApiError::status(503, "busy"))); }},
      {"documents", [](Sidebar& l) { return Sidebar::apply_documents(l, {}, std::vector<WorkspaceDocuments>{}); },
       [](Sidebar& l) { return Sidebar::apply_documents(l, {}, std::vector<WorkspaceDocuments>{}); },
       [](Sidebar& l) { return Sidebar::apply_documents(l, {}, std::vector<WorkspaceDocuments>{{"w1", {}}}); }},
      // The fetch compares beside the list held as it began: the same answer is that list.
      {"issues",
       [](Sidebar& l) { return Sidebar::apply_issues(l, {}, answer_issues(l.issues_edited_at + 1ns, listed_issues("a"), held_issues(l))); },
       [](Sidebar& l) { return Sidebar::apply_issues(l, {}, answer_issues(l.issues_edited_at + 1ns, listed_issues("a"), held_issues(l))); },
       [](Sidebar& l) { return Sidebar::apply_issues(l, {}, answer_issues(l.issues_edited_at + 1ns, listed_issues("b"), held_issues(l))); }},
  };
  for (const auto& c : cases) {
    with_fresh_sidebar([&](Sidebar& lists) {
      EXPECT_TRUE(c.first(lists)) << c.name << ": the first answer";
      EXPECT_FALSE(c.same(lists)) << c.name << ": the same answer again";
      EXPECT_TRUE(c.different(lists)) << c.name << ": a different answer";
    });
  }
}

// A change made here goes into its workspace's run of the one list, the runs after it moving
// with it; a list a page holds stays as it was, one no one else holds is changed where it is.
TEST(SidebarListRules, AnIssueChangedHereGoesIntoItsWorkspacesRun) {
  using namespace views::sidebar;
  using Titles = std::vector<std::vector<std::string>>;
  auto archived = listed_issue("a", "w1");
  archived.archived_at = 1;
  struct Case {
    const char* name;
    records::IssueEntry entry;
    bool changed;
    Titles titles;  // each workspace's titles after it, in order
  };
  const Case cases[] = {
      {"a change in the first", listed_issue("a", "w1", "Ship it now"), true, {{"Ship it now", "Ship it"}, {"Ship it"}}},
      {"a new one at the end of its run", listed_issue("d", "w1", "New"), true, {{"Ship it", "Ship it", "New"}, {"Ship it"}}},
      {"an archived one goes", archived, true, {{"Ship it"}, {"Ship it"}}},
      {"a change in the last", listed_issue("c", "w2", "Later"), true, {{"Ship it", "Ship it"}, {"Later"}}},
      {"the same again", listed_issue("a", "w1"), false, {{"Ship it", "Ship it"}, {"Ship it"}}},
      {"of a workspace not listed", listed_issue("e", "w3"), false, {{"Ship it", "Ship it"}, {"Ship it"}}},
  };
  const auto titles_of = [](const SidebarIssues& list) {
    Titles out;
    for (const auto& range : list.workspaces) {
      out.emplace_back();
      for (const auto& issue : list.of(range)) {
        EXPECT_EQ(issue.workspace_id, range.workspace);
        out.back().push_back(issue.title);
      }
    }
    return out;
  };
  for (const auto& c : cases)
    for (const bool shared : {true, false}) {
      std::shared_ptr<const SidebarIssues> list = std::make_shared<SidebarIssues>(flatten_issue_groups(
          {{"w1", {listed_issue("a", "w1"), listed_issue("b", "w1")}}, {"w2", {listed_issue("c", "w2")}}}));
      const auto was = *list;
      const auto held = shared ? shared_issue_list(list) : nullptr;
      const auto* before = list.get();
      EXPECT_EQ(upsert_listed_issue(list, c.entry), c.changed) << c.name;
      EXPECT_EQ(titles_of(*list), c.titles) << c.name;
      EXPECT_EQ(list->workspaces.back().end, list->issues.size()) << c.name;
      if (shared) {
        EXPECT_EQ(*held, was.issues) << c.name << ": the page's list";
        EXPECT_EQ(list.get() == before, !c.changed) << c.name;
      } else {
        EXPECT_EQ(list.get(), before) << c.name;
      }
    }
}

// Only a host that gave no answer at all is out of reach; one that answered with an error, an
// answer it cut or a request it kept is there, and the spaces' line says what went wrong.
TEST(SidebarListRules, TheSpacesErrorCallsOnlyASilentHostUnreachable) {
  struct Case {
    const char* name;
    core::AppError error;
    bool workspaces;
    const char* text;
  };
  const Case cases[] = {
      {"no answer", core::AppError("Connection refused"), false, "Server unreachable (Connection refused)."},
      {"a host starting up", core::AppError(core::HostApiError::status(503, "Service unavailable")), false,
       "Could not load the spaces: the host ran into an error (Service unavailable)."},
      {"a host error without words", core::AppError(core::HostApiError::status(500, "")), false,
       "Could not load the spaces: the host ran into an error."},
      {"the workspaces refused", core::AppError(core::HostApiError::status(403, "no access")), true,
       "Could not load the workspaces: no access."},
      {"a request kept past its time", records::unanswered_in_time("spaces"), false,
       "Could not load the spaces: the host did not answer in time."},
      // What the parser said of a cut answer is for the log, not the window.
      {"spaces cut short", records::unreadable_answer("EOF while parsing a string at line 1 column 5624"), false,
       "Could not load the spaces: the host's answer could not be read."},
      {"workspaces cut short", records::unreadable_answer("EOF while parsing a list at line 1 column 12"), true,
       "Could not load the workspaces: the host's answer could not be read."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto text = views::sidebar::spaces_error_text(c.error, c.workspaces);
    EXPECT_EQ(text, c.text);
    // The row under "Spaces" says the same sentence, or "Server unreachable." alone.
    EXPECT_EQ(std::string(views::sidebar::spaces_error_row(text)),
              std::string_view(c.text).starts_with("Server") ? std::string("Server unreachable.") : text);
  }
}

TEST(SidebarListRules, EachListKeepsWhatItsRuleSays) {
  using namespace views::sidebar;
  const std::vector<records::WorkspaceSummary> none;
  std::vector<records::WorkspaceSummary> two(2);
  two[0].id = "w1";
  two[1].id = "w2";
  SidebarShown single;
  single.workspaces = &two;
  single.current_workspace = "w1";
  single.other_workspace_ids = {"w2"};
  SidebarShown all_empty;
  all_empty.all_workspaces = true;
  all_empty.workspaces = &none;
  SidebarShown all_two;
  all_two.all_workspaces = true;
  all_two.workspaces = &two;

  struct Case {
    const char* name;
    std::function<void(Sidebar&)> before;
    std::function<void(Sidebar&)> apply;
    std::function<bool(const Sidebar&)> holds;
  };
  auto nothing = [](Sidebar&) {};
  const std::vector<Case> cases = {
      {"a failed heavy fetch removes the queue and keeps why", [](Sidebar& l) { l.heavy_queue = queue_of({"running"}); },
       [](Sidebar& l) { Sidebar::apply_heavy_queue(l, {}, core::fail(core::HostApiError::status(500, "boom"))); },
       [](const Sidebar& l) { return !l.heavy_queue && l.heavy_queue_failure; }},
      {"a heavy queue that comes clears the failure", [](Sidebar& l) { l.heavy_queue_failure = "down"; },
       [](Sidebar& l) { Sidebar::apply_heavy_queue(l, {}, records::HeavyQueue{2, {}}); },
       [](const Sidebar& l) { return l.heavy_queue && !l.heavy_queue_failure; }},
      {"an update answer waits while an update runs",
       [](Sidebar& l) {
         l.update_status = records::UpdateStatus{};
         l.update_status->current = "1.0";
         l.update_action_running = true;
       },
       [](Sidebar& l) { Sidebar::apply_update_status(l, {}, std::nullopt); },
       [](const Sidebar& l) { return l.update_status && l.update_status->current == "1.0"; }},
      {"a failed update fetch removes the status", [](Sidebar& l) { l.update_status = records::UpdateStatus{}; },
       [](Sidebar& l) { Sidebar::apply_update_status(l, {}, std::nullopt); }, [](const Sidebar& l) { return !l.update_status; }},
      {"a failed batches fetch still makes the list present", nothing,
       [](Sidebar& l) { Sidebar::apply_integration_batches(l, {}, std::nullopt); },
       [](const Sidebar& l) { return l.integration_batches && l.integration_batches->empty(); }},
      {"a home directory once known is never cleared", [](Sidebar& l) { l.home_dir = "/home/a"; },
       [](Sidebar& l) { Sidebar::apply_home_dir(l, {}, std::nullopt); }, [](const Sidebar& l) { return l.home_dir == "/home/a"; }},
      {"a failed free-terminal fetch keeps the terminals",
       [](Sidebar& l) {
         records::FreeTerminal t;
         t.id = "t1";
         l.free_terminals.push_back(t);
       },
       [](Sidebar& l) { Sidebar::apply_free_terminals(l, {}, std::nullopt); },
       [](const Sidebar& l) { return l.free_terminals.size() == 1; }},
      {"pull requests: a failure never replaces loaded groups",
       [](Sidebar& l) { l.pull_request_groups.apply(std::vector{group_of("a")}); },
       [&](Sidebar& l) { Sidebar::apply_pull_request_groups(l, single, core::fail("down")); },
       [](const Sidebar& l) { return l.pull_request_groups.loaded() && l.pull_request_groups.value()->size() == 1; }},
      {"pull requests: a newer failure replaces an older one",
       [](Sidebar& l) { l.pull_request_groups.apply(core::fail("first")); },
       [&](Sidebar& l) { Sidebar::apply_pull_request_groups(l, single, core::fail("second")); },
       [](const Sidebar& l) { return l.pull_request_groups.error() && l.pull_request_groups.error()->message() == "second"; }},
      {"pull requests: dropped in all-workspaces mode before any workspace is known", nothing,
       [&](Sidebar& l) { Sidebar::apply_pull_request_groups(l, all_empty, std::vector<records::PullRequestGroup>{}); },
       [](const Sidebar& l) { return !l.pull_request_groups.loaded() && !l.pull_request_groups.error(); }},
      {"running: a failure shows until a listing comes", nothing,
       [&](Sidebar& l) { Sidebar::apply_running(l, single, core::fail("Could not load what is running.")); },
       [](const Sidebar& l) { return l.running.error() != nullptr; }},
      {"documents: an answer while a change is out is dropped, loaded is still set",
       [](Sidebar& l) { l.document_changes_in_flight = 1; },
       [](Sidebar& l) {
         records::DocumentEntry d;
         d.id = "d1";
         Sidebar::apply_documents(l, {}, std::vector<WorkspaceDocuments>{{"w1", {d}}});
       },
       [](const Sidebar& l) { return l.documents_loaded && l.document_groups.empty(); }},
      {"documents: a failure sets loaded and keeps the groups", nothing,
       [](Sidebar& l) { Sidebar::apply_documents(l, {}, core::fail("down")); },
       [](const Sidebar& l) { return l.documents_loaded && l.document_groups.empty(); }},
      {"documents: a list of another workspace hides no failure of the one in view",
       [](Sidebar& l) { Sidebar::apply_documents(l, {}, std::vector<WorkspaceDocuments>{{"w-home", {}}}); },
       [](Sidebar& l) {
         SidebarShown acme;
         acme.current_workspace = "w-acme";
         Sidebar::apply_documents(l, acme, core::fail("down"));
       },
       [](const Sidebar& l) { return l.documents_failure.has_value(); }},
      {"documents: a list of the workspace in view stays over a later failure",
       [](Sidebar& l) {
         records::DocumentEntry d;
         d.id = "d1";
         Sidebar::apply_documents(l, {}, std::vector<WorkspaceDocuments>{{"w1", {d}}});
       },
       [](Sidebar& l) {
         SidebarShown one;
         one.current_workspace = "w1";
         Sidebar::apply_documents(l, one, core::fail("down"));
       },
       [](const Sidebar& l) { return !l.documents_failure && l.document_groups.size() == 1; }},
      {"issues: a fetch that began before a local change is dropped", nothing,
       [](Sidebar& l) {
         l.issues_edited_at = core::now();
         Sidebar::apply_issues(l, {}, answer_issues(l.issues_edited_at, std::vector<WorkspaceIssues>{{"w1", {}}}, nullptr));
       },
       [](const Sidebar& l) { return !l.issues; }},
      {"issues: a later fetch applies", nothing,
       [](Sidebar& l) { Sidebar::apply_issues(l, {}, answer_issues(l.issues_edited_at + 1ns, std::vector<WorkspaceIssues>{}, nullptr)); },
       [](const Sidebar& l) { return l.issues && l.issues->workspaces.empty(); }},
      {"issues: the empty list of no workspace hides no failure of the one in view",
       [](Sidebar& l) { Sidebar::apply_issues(l, {}, answer_issues(l.issues_edited_at + 1ns, std::vector<WorkspaceIssues>{}, nullptr)); },
       [](Sidebar& l) {
         SidebarShown one;
         one.current_workspace = "w1";
         Sidebar::apply_issues(l, one, answer_issues(core::now(), core::fail("the host's answer could not be read"), nullptr));
       },
       [](const Sidebar& l) { return !l.issues && l.issues_error; }},
      {"issues: a list of the workspace in view stays over a later failure",
       [](Sidebar& l) {
         Sidebar::apply_issues(l, {}, answer_issues(l.issues_edited_at + 1ns, std::vector<WorkspaceIssues>{{"w1", {}}}, nullptr));
       },
       [](Sidebar& l) {
         SidebarShown one;
         one.current_workspace = "w1";
         Sidebar::apply_issues(l, one, answer_issues(core::now(), core::fail("down"), nullptr));
       },
       [](const Sidebar& l) { return l.issues && l.issues->workspaces.size() == 1 && l.issues_error; }},
      {"discovery: no answer keeps the held listing",
       [](Sidebar& l) { l.discovery_listing = std::pair{std::string("w1"), records::DiscoveryListing{}}; },
       [](Sidebar& l) { Sidebar::apply_discovery(l, {}, std::nullopt); },
       [](const Sidebar& l) { return l.discovery_listing && l.discovery_listing->first == "w1"; }},
      {"dashboards: only the shown workspaces' are kept", nothing,
       [&](Sidebar& l) {
         Sidebar::apply_dashboards(l, single, std::optional{std::vector{board("d1", "w1"), board("d2", "w9"), board("d3", "w1")}});
       },
       [](const Sidebar& l) {
         return l.dashboards && l.dashboards->size() == 2 && (*l.dashboards)[1].id == "d3";
       }},
      {"dashboards: not fetched outside studio mode stores nothing", nothing,
       [&](Sidebar& l) { Sidebar::apply_dashboards(l, single, std::optional<std::vector<records::Dashboard>>{}); },
       [](const Sidebar& l) { return !l.dashboards; }},
      {"shell agents: the first failure still counts as loaded, and is said", nothing,
       [](Sidebar& l) { Sidebar::apply_shell_agents(l, {}, core::fail(core::HostApiError::status(500, "disk full"))); },
       [](const Sidebar& l) {
         return l.shell_agents_loaded && l.shell_agents.empty() &&
                l.shell_agents_failure == std::optional<std::string>("the host ran into an error (disk full)");
       }},
      {"shell agents: a failure after a list keeps the agents shown",
       [](Sidebar& l) { Sidebar::apply_shell_agents(l, {}, std::vector<records::ShellAgent>(2)); },
       [](Sidebar& l) { Sidebar::apply_shell_agents(l, {}, core::fail("connection refused")); },
       [](const Sidebar& l) { return l.shell_agents.size() == 2 && l.shell_agents_failure.has_value(); }},
      {"shell agents: an answer clears the failure",
       [](Sidebar& l) { Sidebar::apply_shell_agents(l, {}, core::fail("connection refused")); },
       [](Sidebar& l) { Sidebar::apply_shell_agents(l, {}, std::vector<records::ShellAgent>(1)); },
       [](const Sidebar& l) { return l.shell_agents.size() == 1 && !l.shell_agents_failure; }},
      {"other workspaces: answered first, then held groups still shown; gone workspaces dropped",
       [](Sidebar& l) {
         l.other_workspace_spaces = {{"w2", one_space("old2")}, {"w9", one_space("gone")}, {"w1", one_space("cur")}};
       },
       [&](Sidebar& l) {
         Sidebar::apply_other_workspaces(l, single, OtherWorkspacesAnswer{{{"w3", one_space("new3")}}, {}});
       },
       [](const Sidebar& l) {
         std::vector<std::string> ids;
         for (const auto& [id, listing] : l.other_workspace_spaces) ids.push_back(id);
         return ids == std::vector<std::string>{"w3", "w2", "w1"};
       }},
  };
  for (const auto& c : cases) {
    with_fresh_sidebar([&](Sidebar& lists) {
      c.before(lists);
      c.apply(lists);
      EXPECT_TRUE(c.holds(lists)) << c.name;
    });
  }
}

// The documents of the workspaces in view have come only with a list of those workspaces: the
// empty list of none, read before the window settled on its workspace, or the list of a workspace
// left, leaves them coming rather than "none".
TEST(SidebarListRules, DocumentsHaveComeOnlyWithAListOfTheWorkspacesInView) {
  using namespace views::sidebar;
  std::vector<records::WorkspaceSummary> two(2);
  two[0].id = "w1";
  two[1].id = "w2";
  SidebarShown none;
  SidebarShown w1;
  w1.current_workspace = "w1";
  SidebarShown w2;
  w2.current_workspace = "w2";
  SidebarShown all_two;
  all_two.all_workspaces = true;
  all_two.workspaces = &two;
  const auto listed = [](std::vector<std::string> ids) {
    return [ids](Sidebar& l) {
      std::vector<WorkspaceDocuments> groups;
      for (const auto& id : ids) groups.push_back({id, {}});
      Sidebar::apply_documents(l, {}, std::move(groups));
    };
  };
  struct Case {
    const char* name;
    std::function<void(Sidebar&)> answer;
    const SidebarShown* shown;
    bool loaded;
  };
  const Case cases[] = {
      {"no answer yet", [](Sidebar&) {}, &w1, false},
      {"the list of no workspace, read before the window settled", listed({}), &w1, false},
      {"the list of the workspace in view", listed({"w1"}), &w1, true},
      {"the list of a workspace left", listed({"w1"}), &w2, false},
      {"a failure", [](Sidebar& l) { Sidebar::apply_documents(l, {}, core::fail("down")); }, &w1, true},
      {"a host showing no workspace", listed({}), &none, true},
      {"every workspace, the list of one", listed({"w1"}), &all_two, false},
      {"every workspace, the list of both", listed({"w1", "w2"}), &all_two, true},
  };
  for (const auto& c : cases) {
    with_fresh_sidebar([&](Sidebar& lists) {
      c.answer(lists);
      EXPECT_EQ(documents_loaded_for(lists, *c.shown), c.loaded) << c.name;
    });
  }
}

// A request's page is titled from the loaded groups: under the space whose group lists it, or the
// space its branch is checked out in; the first match in group order wins.
TEST(SidebarListRules, PullRequestTitlesByGroupOrCheckoutSpace) {
  using namespace views::sidebar;
  auto pr = [](std::uint32_t number, std::string title, std::optional<std::string> checkout) {
    records::PullRequestSummary p;
    p.number = number;
    p.title = std::move(title);
    if (checkout) p.checkout = records::PullRequestCheckout{*checkout, "fix-login"};
    return p;
  };
  records::PullRequestGroup repo;
  repo.space_id = "repo";
  repo.pull_requests = {pr(7, "Fix login", "wt1"), pr(8, "Docs", std::nullopt)};
  records::PullRequestGroup other;
  other.space_id = "other";
  other.pull_requests = {pr(7, "Other seven", std::nullopt)};
  with_fresh_sidebar([&](Sidebar& lists) {
    EXPECT_EQ(find_pull_request_title(lists, "repo", 7), std::nullopt) << "not loaded yet";
    lists.pull_request_groups.apply(core::fail("down"));
    EXPECT_EQ(find_pull_request_title(lists, "repo", 7), std::nullopt) << "failed";
    lists.pull_request_groups.apply(std::vector{repo, other});
    const struct {
      const char* space;
      std::uint32_t number;
      std::optional<std::string> title;
    } cases[] = {
        {"repo", 7, "Fix login"}, {"wt1", 7, "Fix login"}, {"other", 7, "Other seven"},
        {"repo", 8, "Docs"},      {"wt1", 8, std::nullopt}, {"repo", 9, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(find_pull_request_title(lists, c.space, c.number), c.title) << c.space << " #" << c.number;
  });
}

// The pulse and the footer read the split kept from the queue's last change, so every way the
// queue changes must keep it: an answer with entries, an empty one, a failure after entries.
TEST(SidebarListRules, HeavyPulseFollowsTheQueueThroughItsAnswers) {
  with_fresh_sidebar([&](Sidebar& lists) {
    views::sidebar::Sidebar::apply_heavy_queue(lists, {}, queue_of({"running", "queued"}));
    ASSERT_TRUE(lists.heavy_split);
    EXPECT_EQ(lists.heavy_split->running.size(), 1u);
    EXPECT_EQ(lists.heavy_split->waiting.size(), 1u);
    views::sidebar::Sidebar::apply_heavy_queue(lists, {}, queue_of({}));
    EXPECT_FALSE(lists.heavy_split) << "an empty queue leaves the arc nothing to turn for";
    views::sidebar::Sidebar::apply_heavy_queue(lists, {}, queue_of({"queued"}));
    ASSERT_TRUE(lists.heavy_split);
    EXPECT_EQ(lists.heavy_split->waiting.size(), 1u);
    views::sidebar::Sidebar::apply_heavy_queue(lists, {}, core::fail("down"));
    EXPECT_FALSE(lists.heavy_split);
  });
}

TEST(SidebarListRules, VaultTreeOfAWorkspaceIsRootedUnderIt) {
  records::VaultEntry::Folder x{"x", "x", {records::VaultEntry::File{"x/y.md", "y.md"}}};
  auto wrapped = views::sidebar::build_workspace_vault_group("w1", "Main", {records::VaultEntry::File{"a.md", "a.md"}, x});
  const auto& top = std::get<records::VaultEntry::Folder>(wrapped);
  EXPECT_EQ(top.path, "@w1");
  EXPECT_EQ(top.name, "Main");
  ASSERT_EQ(top.children.size(), 2u);
  EXPECT_EQ(std::get<records::VaultEntry::File>(top.children[0]).path, "@w1/a.md");
  const auto& folder = std::get<records::VaultEntry::Folder>(top.children[1]);
  EXPECT_EQ(folder.path, "@w1/x");
  EXPECT_EQ(std::get<records::VaultEntry::File>(folder.children[0]).path, "@w1/x/y.md");
  EXPECT_EQ(std::get<records::VaultEntry::File>(folder.children[0]).name, "y.md");
}

// ---- Fetches against the host ----

TEST(SidebarListFetches, WhichRequestsAreMadeAndWhatFailuresLeave) {
  views::sidebar::SidebarWorkspaceScope all3;
  all3.workspaces = std::vector<std::pair<std::string, std::string>>{{"A", "a"}, {"B", "b"}, {"C", "c"}};
  views::sidebar::SidebarWorkspaceScope none;
  views::sidebar::SidebarWorkspaceScope others3;
  others3.other_workspace_ids = {"A", "B", "C"};
  struct Case {
    const char* name;
    views::sidebar::SidebarWorkspaceScope scope;
    std::function<std::string(const views::sidebar::Client&, views::sidebar::SidebarWorkspaceScope)> fetch;
    std::vector<std::string> requests;
    std::string answer;
  };
  using namespace views::sidebar;
  const std::vector<Case> cases = {
      {"vault: the failing workspace is left out", all3,
       [](const Client& c, auto s) {
         auto tree = Sidebar::fetch_vault_tree(std::move(s), c);
         std::string out;
         for (const auto& e : *tree) out += std::get<records::VaultEntry::Folder>(e).path + " ";
         return out;
       },
       {"GET /api/vault/tree?workspace=A", "GET /api/vault/tree?workspace=B", "GET /api/vault/tree?workspace=C"},
       "@A @C "},
      {"vault: no workspace asks without a query", none,
       [](const Client& c, auto s) { return Sidebar::fetch_vault_tree(std::move(s), c) ? "tree" : "none"; },
       {"GET /api/vault/tree"}, "tree"},
      {"batches: every workspace asked, one failure fails all", all3,
       [](const Client& c, auto s) { return Sidebar::fetch_integration_batches(std::move(s), c) ? "batches" : "none"; },
       {"GET /api/pipeline?workspace=A", "GET /api/pipeline?workspace=B", "GET /api/pipeline?workspace=C"}, "none"},
      {"batches: no workspace, no request, an empty list", none,
       [](const Client& c, auto s) {
         auto b = Sidebar::fetch_integration_batches(std::move(s), c);
         return b && b->empty() ? "empty" : "other";
       },
       {}, "empty"},
      {"documents: the first failure ends the fetch", all3,
       [](const Client& c, auto s) {
         auto d = Sidebar::fetch_documents(std::move(s), c);
         return d ? "documents" : d.error().message();
       },
       {"GET /api/documents?workspace=A", "GET /api/documents?workspace=B"}, "no workspace B"},
      {"pull requests: the failing workspace is left out", all3,
       [](const Client& c, auto s) {
         auto g = Sidebar::fetch_pull_request_groups(std::move(s), c);
         std::string out;
         for (const auto& group : *g) out += group.space_id + " ";
         return out;
       },
       {"GET /api/pull-requests?workspace=A", "GET /api/pull-requests?workspace=B", "GET /api/pull-requests?workspace=C"},
       "sa sc "},
      {"running: joined in workspace order", all3,
       [](const Client& c, auto s) {
         auto r = Sidebar::fetch_running(std::move(s), c);
         return r ? std::to_string(r->spaces.size()) + " " + r->process_error.value_or("-") : r.error().message();
       },
       {"GET /api/running?workspace=A", "GET /api/running?workspace=B", "GET /api/running?workspace=C"}, "2 from A"},
      {"dashboards: outside studio mode nothing is asked", all3,
       [](const Client& c, auto s) { return Sidebar::fetch_dashboards(std::move(s), c) ? "answered" : "failed"; }, {}, "answered"},
      {"dashboards: in studio mode the first failure ends the fetch", all3,
       [](const Client& c, auto s) {
         const auto was = state::page_prefs::exchange_app_mode(records::AppMode::Studio);
         auto d = Sidebar::fetch_dashboards(std::move(s), c);
         (void)state::page_prefs::exchange_app_mode(was);
         return d ? "dashboards" : d.error().message();
       },
       {"GET /api/dashboards?workspace=A", "GET /api/dashboards?workspace=B"}, "no workspace B"},
      {"other workspaces: one that fails is left out of each list, the others stay", others3,
       [](const Client& c, auto s) {
         const auto answer = Sidebar::fetch_other_workspaces(std::move(s), c);
         std::string out = "spaces";
         for (const auto& [id, listing] : answer.spaces) out += " " + id;
         out += "; documents";
         for (const auto& [id, documents] : answer.documents) out += " " + id;
         return out;
       },
       {"GET /api/spaces?workspace=A", "GET /api/spaces?workspace=B", "GET /api/spaces?workspace=C",
        "GET /api/documents?workspace=A", "GET /api/documents?workspace=B", "GET /api/documents?workspace=C"},
       "spaces A C; documents A"},
      {"discovery: none in all-workspaces mode", all3,
       [](const Client& c, auto s) { return Sidebar::fetch_discovery(std::move(s), c) ? "listing" : "none"; }, {}, "none"},
  };
  for (const auto& c : cases) {
    views_test::ViewHarness h;
    h.host.seed(R"({"vault": {"A": [], "C": []},
      "pipeline": {"A": {"items": [], "batches": []}, "C": {"items": [], "batches": []}},
      "documents": {"A": []},
      "pull-requests": {"A": [{"spaceId": "sa", "pullRequests": []}], "C": [{"spaceId": "sc", "pullRequests": []}]},
      "running": {"A": {"spaces": [{"spaceId": "sa", "processes": [], "containers": [], "builds": []}], "processError": "from A"},
                  "C": {"spaces": [{"spaceId": "sc", "processes": [], "containers": [], "builds": []}], "processError": "from C"}}})");
    for (const char* list : {"/api/documents", "/api/dashboards"})
      h.host.route("GET", list, [](const Request& r) {
        if (r.query_value("workspace") == "A") return Response::json("[]");
        return Response::error(500, "no workspace " + r.query_value("workspace").value_or(""));
      });
    h.host.route("GET", "/api/spaces", [](const Request& r) {
      if (r.query_value("workspace") == "B") return Response::error(500, "no workspace B");
      return Response::json(R"({"groups": [], "ungrouped": [], "order": []})");
    });
    EXPECT_EQ(c.fetch(views::host_api(h.app()), c.scope), c.answer) << c.name;
    auto seen = h.host.requests();
    std::erase(seen, "GET /api/server");  // the connection's own check
    EXPECT_EQ(seen, c.requests) << c.name;
  }
}

// One workspace's listing, documents and vault folder: one request each, the id percent-encoded
// in the query; a workspace whose call fails yields nothing and no error.
TEST(SidebarListFetches, OneWorkspaceAtATime) {
  struct Case {
    const char* name;
    std::function<std::string(const views::sidebar::Client&, const std::string&)> fetch;
    std::string request;  // for the workspace "w 1"
    std::string answer;   // for "w 1", then for "bad"
  };
  const std::vector<Case> cases = {
      {"listing",
       [](const views::sidebar::Client& c, const std::string& id) {
         auto l = Sidebar::fetch_workspace_listing(c, id);
         return l ? l->first + ": " + l->second.ungrouped.at(0).id : std::string("none");
       },
       "GET /api/spaces?workspace=w%201", "w 1: a"},
      {"documents",
       [](const views::sidebar::Client& c, const std::string& id) {
         auto d = Sidebar::fetch_workspace_documents(c, id);
         return d ? d->first + ": " + d->second.at(0).title : std::string("none");
       },
       "GET /api/documents?workspace=w%201", "w 1: Plan"},
      {"vault",
       [](const views::sidebar::Client& c, const std::string& id) {
         auto v = Sidebar::fetch_workspace_vault_folder(c, {id, "Main"});
         if (!v) return std::string("none");
         const auto& folder = std::get<records::VaultEntry::Folder>(*v);
         return folder.path + " " + folder.name + ": " + std::get<records::VaultEntry::File>(folder.children.at(0)).path;
       },
       "GET /api/vault/tree?workspace=w%201", "@w 1 Main: @w 1/a.md"},
  };
  for (const auto& c : cases) {
    views_test::ViewHarness h;
    const auto answer = [](std::string body) {
      return [body](const Request& r) {
        if (r.query_value("workspace") == "bad") return Response::error(500, "no such workspace");
        return Response::json(body);
      };
    };
    h.host.route("GET", "/api/spaces", answer(R"({"groups": [], "order": ["a"], "ungrouped": [
      {"id": "a", "kind": "folder", "name": "api", "path": "/src/api", "tabCount": 0, "customIcon": false,
       "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}]})"));
    h.host.route("GET", "/api/documents", answer(R"([{"id": "d1", "workspaceId": "w 1", "parentId": null,
      "kind": "document", "title": "Plan", "links": [], "position": 1, "createdAt": 1, "updatedAt": 1}])"));
    h.host.route("GET", "/api/vault/tree", answer(R"([{"kind": "file", "path": "a.md", "name": "a.md"}])"));
    const auto api = views::host_api(h.app());
    EXPECT_EQ(c.fetch(api, "w 1"), c.answer) << c.name;
    EXPECT_EQ(c.fetch(api, "bad"), "none") << c.name;
    auto seen = h.host.requests();
    std::erase(seen, "GET /api/server");
    ASSERT_EQ(seen.size(), 2u) << c.name;
    EXPECT_EQ(seen[0], c.request) << c.name;
  }
}

TEST(SidebarListFetches, EveryWorkspaceFailingNamesTheList) {
  views_test::ViewHarness h;
  h.host.route("GET", "/api/pull-requests", [](const Request&) { return Response::error(500, "down"); });
  h.host.route("GET", "/api/running", [](const Request&) { return Response::error(500, "down"); });
  views::sidebar::SidebarWorkspaceScope scope;
  scope.workspaces = std::vector<std::pair<std::string, std::string>>{{"A", "a"}, {"B", "b"}};
  auto groups = views::sidebar::Sidebar::fetch_pull_request_groups(scope, views::host_api(h.app()));
  ASSERT_FALSE(groups);
  EXPECT_EQ(groups.error().message(), "Could not load pull requests.");
  auto running = views::sidebar::Sidebar::fetch_running(scope, views::host_api(h.app()));
  ASSERT_FALSE(running);
  EXPECT_EQ(running.error().message(), "Could not load what is running.");
  // In studio mode the requests are named as updates to review.
  const auto was = state::page_prefs::exchange_app_mode(records::AppMode::Studio);
  auto updates = views::sidebar::Sidebar::fetch_pull_request_groups(scope, views::host_api(h.app()));
  (void)state::page_prefs::exchange_app_mode(was);
  ASSERT_FALSE(updates);
  EXPECT_EQ(updates.error().message(), "Could not load updates to review.");
}

// ---- The loops on a sidebar ----

class SidebarLoops : public ::testing::Test {
 protected:
  void open(std::string_view seed = kSeed) {
    EXPECT_TRUE(h.host.seed(std::string(seed)));
    auto [w, v] = h.open<Sidebar>([&](ui::Context<Sidebar>& cx) {
      return Sidebar(views::host_api(h.app()), std::string("w1"), false, cx);
    });
    window.emplace(w);
    view.emplace(v);
  }
  const Sidebar& sidebar() { return view->read(h.app()); }
  const Sidebar& lists() { return sidebar(); }
  // How many of the sidebar's tasks are refresh loops (the heavy ticker is not).
  static std::size_t loop_count() {
    const auto& table = views::sidebar::refresh_loop_table();
    return static_cast<std::size_t>(std::ranges::count_if(table, [](const auto& d) { return d.period.count() > 0; }));
  }
  // Every list's loop sleeps, each having looked at its counters and scope after `mark` (a
  // `sleep_mark()`; 0 for any time): a loop that found its scope moved has fetched again before it
  // sleeps once more. The sidebar's loops are the only change waits of these tests.
  bool loops_asleep(std::uint64_t mark = 0) { return views::change_counters::asleep_since(mark) >= loop_count(); }
  // The start-up is over: the workspace list read (the scope is the one it stays), its pass and the
  // conversations' call in, and every list asked and answered for that scope: each loop has looked
  // at its scope since then, and one that found it moved has fetched again and sleeps once more.
  bool started() {
    if (sidebar().workspaces().empty() || !sidebar().has_space_listing() || h.requests_to("GET /api/conversations") < 1) {
      settled_.reset();
      return false;
    }
    if (!settled_) settled_ = views::change_counters::sleep_mark();
    return loops_asleep(*settled_);
  }
  template <typename F>
  void act(F f) {
    view->update(h.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) { f(s, cx); });
  }
  // Opens the workspace menu and its "Switch workspace" list; gives whether `shown` appeared in it.
  bool open_workspace_list(const std::function<bool()>& shown) {
    if (!window->click("workspace-switcher")) return false;
    if (!h.run_until([&] {
          window->draw_if_dirty();
          return window->bounds("menu-row-Switch workspace").has_value();
        }))
      return false;
    window->mouse_move(window->bounds("menu-row-Switch workspace")->center());
    return h.run_until([&] {
      window->draw_if_dirty();
      return shown();
    });
  }

  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  std::optional<ui::View<Sidebar>> view;
  std::optional<std::uint64_t> settled_;  // the sleep mark taken when the start-up's lists were in
};

// One tick of the heavy queue's arc, as the pulse task runs it on the sidebar: a frame further
// only with an entry of any state and motion allowed, wrapping after 255.
TEST_F(SidebarLoops, TheHeavyPulseAdvancesOnlyWithEntriesAndMotion) {
  open();
  struct Case {
    const char* name;
    std::optional<records::HeavyQueue> queue;
    bool reduced_motion;
    bool advances;
  };
  const std::vector<Case> cases = {
      {"no queue", std::nullopt, false, false},
      {"empty queue", queue_of({}), false, false},
      {"only waiting entries", queue_of({"queued"}), false, true},
      {"running entry", queue_of({"running", "queued"}), false, true},
      {"reduced motion", queue_of({"running"}), true, false},
  };
  // All in one update: the sidebar's own pulse task does not tick in between.
  view->update(h.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) {
    for (const auto& c : cases) {
      s.heavy_queue = c.queue;
      views::sidebar::store_heavy_split(s);
      cx.app().set_reduced_motion(c.reduced_motion);
      const std::uint8_t before = s.heavy_frame();
      EXPECT_EQ(s.advance_heavy_pulse(cx.app()), c.advances) << c.name;
      EXPECT_EQ(static_cast<std::uint8_t>(s.heavy_frame() - before), c.advances ? 1 : 0) << c.name;
    }
    cx.app().set_reduced_motion(false);
    s.heavy_queue = queue_of({"running"});
    views::sidebar::store_heavy_split(s);
    const std::uint8_t start = s.heavy_frame();
    for (int i = 0; i < 256; ++i) s.advance_heavy_pulse(cx.app());
    EXPECT_EQ(s.heavy_frame(), start) << "256 ticks wrap the frame round";
    EXPECT_FLOAT_EQ(s.heavy_turn()->radians(), s.heavy_pulse_turn());
  });
}

TEST_F(SidebarLoops, EveryListIsFetchedAtStartThenNothingWhileIdle) {
  open();
  // In the order the loops start (their answers come back as the host gives them).
  const std::vector<std::string> lists_asked = {
      "GET /api/preferences",           "GET /api/heavy",
      "GET /api/updates",               "GET /api/vault/tree?workspace=w1",
      "GET /api/documents?workspace=w1", "GET /api/spaces?workspace=w2",
      "GET /api/documents?workspace=w2", "GET /api/issues?workspace=w1",
      "GET /api/discovery?workspace=w1", "GET /api/shell-agents",
      "GET /api/terminals",             "GET /api/pull-requests?workspace=w1",
      "GET /api/pipeline?workspace=w1",  "GET /api/running?workspace=w1"};
  ASSERT_TRUE(h.run_until([&] {
    return lists().shell_agents_loaded && lists().home_dir && lists().heavy_queue && lists().running.loaded() &&
           lists().issues && !lists().other_workspace_spaces.empty();
  }));
  ASSERT_TRUE(h.run_until([&] { return started(); }));
  // Once at start, and once more at most when the workspace list brought the other workspaces.
  for (const auto& r : lists_asked) {
    EXPECT_GE(h.requests_to(r), 1u) << r;
    EXPECT_LE(h.requests_to(r), 2u) << r;
  }
  EXPECT_EQ(h.requests_to("GET /api/dashboards"), 0u);  // dev mode
  // Nothing else but the main loop's lists and the connection's own check.
  const auto all_asked = h.host.requests();
  std::set<std::string> others(all_asked.begin(), all_asked.end());
  for (const auto& r : lists_asked) others.erase(r);
  EXPECT_EQ(others, (std::set<std::string>{"GET /api/conversations", "GET /api/server", "GET /api/spaces?workspace=w1",
                                           "GET /api/workspaces"}));
  EXPECT_EQ(lists().home_dir, "/home/dana");
  EXPECT_EQ(lists().vault_entries.size(), 1u);
  ASSERT_TRUE(lists().integration_batches);
  EXPECT_EQ(lists().integration_batches->size(), 1u);
  EXPECT_TRUE(lists().discovery_listing);

  // Idle: nothing is asked before a period runs out. The running listing's is the shortest (5 s):
  // until its next fetch, nothing else is asked.
  h.host.clear_requests();
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/running") > 0; }));
  auto asked = h.host.requests();
  asked.erase(std::find_if(asked.begin(), asked.end(), [](const std::string& r) { return r.starts_with("GET /api/running"); }),
              asked.end());
  EXPECT_TRUE(asked.empty()) << ::testing::PrintToString(asked);
}

TEST_F(SidebarLoops, AWatchedChangeWakesOnlyItsLoops) {
  open();
  ASSERT_TRUE(h.run_until([&] { return lists().heavy_queue && lists().shell_agents_loaded; }));
  ASSERT_TRUE(h.run_until([&] { return started(); }));
  h.host.clear_requests();

  const auto mark = views::change_counters::sleep_mark();
  state::changes::bump(ChangeTopic::inbox);  // nobody watches it
  // The update status is asked by its period alone, not when the sidebar's own changes (or the
  // host's) bump the workspaces.
  state::changes::bump(ChangeTopic::workspaces);
  // Every loop has looked at its counters since, and sleeps on.
  ASSERT_TRUE(h.run_until([&] { return loops_asleep(mark); }));
  ASSERT_TRUE(h.run_until_step_done());
  EXPECT_TRUE(h.host.requests().empty()) << ::testing::PrintToString(h.host.requests());

  state::changes::bump(ChangeTopic::heavy);
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/heavy") == 1; }, 3s));
  state::changes::bump(ChangeTopic::documents);  // the documents loop and the other workspaces' loop
  // The two loops wake apart: wait for each one's request, not the first to come.
  ASSERT_TRUE(h.run_until([&] {
    return h.requests_to("GET /api/spaces?workspace=w2") == 1 && h.requests_to("GET /api/documents?workspace=w1") >= 1;
  }, 3s));
  ASSERT_TRUE(h.run_until_step_done());
  EXPECT_EQ(h.requests_to("GET /api/documents?workspace=w1"), 1u);
  EXPECT_EQ(h.requests_to("GET /api/heavy"), 1u);
  EXPECT_EQ(h.requests_to("GET /api/vault"), 0u);
}

// The workspace list may come after every list has had its first answer: the lists that depend
// on it (here the other workspace's spaces and documents) are asked at once, not at their period.
TEST_F(SidebarLoops, TheWorkspaceListComingLastWakesTheListsThatDependOnIt) {
  // The list's answer begins at once and ends when the test says so.
  std::mutex mutex;
  std::shared_ptr<test_support::LiveSink> rest;
  h.host.route("GET", "/api/workspaces", [&](const Request&) {
    Response r = Response::json("[");
    r.live = [&](std::shared_ptr<test_support::LiveSink> sink) {
      std::lock_guard lock(mutex);
      rest = std::move(sink);
    };
    return r;
  });
  open();
  ASSERT_TRUE(h.run_until([&] {
    std::lock_guard lock(mutex);
    return rest && loops_asleep();
  }));
  EXPECT_TRUE(sidebar().workspaces().empty());
  EXPECT_EQ(h.requests_to("GET /api/spaces?workspace=w2"), 0u);
  {
    std::lock_guard lock(mutex);
    rest->send(R"({"id": "w1", "name": "Main", "spaceCount": 1}, {"id": "w2", "name": "Side", "spaceCount": 0}])");
    rest->end();
  }
  ASSERT_TRUE(h.run_until([&] { return !sidebar().workspaces().empty(); }));
  EXPECT_TRUE(h.run_until([&] {
    return h.requests_to("GET /api/spaces?workspace=w2") == 1 && h.requests_to("GET /api/documents?workspace=w2") == 1 &&
           !lists().other_workspace_spaces.empty();
  }));
}

// The agents waiting for the user follow every list a loop takes in: a terminal agent that
// blocks is among them as soon as the terminal agents' answer is in, not at the next pass of the
// workspaces.
TEST_F(SidebarLoops, ATerminalAgentThatBlocksIsAmongTheWaitingOnesOnceItsListIsIn) {
  open();
  ASSERT_TRUE(h.run_until([&] { return started(); }));
  EXPECT_FALSE(sidebar().blocked_keys().ids().contains("pane:p9"));
  h.host.set_records("shell-agents", R"([{"spaceId": "s1", "tabId": "t2", "paneId": "p9", "location": "2",
      "tool": "codex", "activity": "blocked", "title": "Port the importer", "tabNumber": 2}])");
  state::changes::bump(ChangeTopic::shell_agents);
  ASSERT_TRUE(h.run_until([&] { return lists().shell_agents.size() == 1; }));
  EXPECT_TRUE(sidebar().blocked_keys().ids().contains("pane:p9"));
}

TEST_F(SidebarLoops, ASpaceOfAnotherWorkspaceShownIsFoundByItsId) {
  std::string seed = kSeed;
  const std::string empty_w2 = R"("w2": {"groups": [], "ungrouped": [], "order": []})";
  seed.replace(seed.find(empty_w2), empty_w2.size(), R"("w2": {"groups": [], "ungrouped": [
      {"id": "b", "kind": "folder", "name": "web", "path": "/src/web", "tabCount": 0, "customIcon": false,
       "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}], "order": ["b"]})");
  open(seed);
  // No tab names the other workspace: its spaces are known only from the other workspaces' loop.
  ASSERT_TRUE(h.run_until([&] { return !lists().other_workspace_spaces.empty(); }));
  const auto found = sidebar().find_space("b");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->name, "web");
  EXPECT_FALSE(sidebar().find_space("zz"));
}

TEST_F(SidebarLoops, AScopeChangeDropsTheAnswerInFlightAndFetchesForTheNewScope) {
  std::atomic<bool> slow_on{false};
  std::atomic<int> slow{0};
  h.host.route("GET", "/api/vault/tree", [&](const Request& r) {
    if (r.query_value("workspace") == "w1") {
      if (!slow_on) return Response::json("[]");
      ++slow;
      Response late = Response::json(R"([{"kind": "file", "path": "late.md", "name": "late.md"}])");
      late.held = true;  // until the scope has changed
      return late;
    }
    return Response::json(R"([{"kind": "file", "path": "b.md", "name": "b.md"}])");
  });
  open();
  ASSERT_TRUE(h.run_until([&] { return started(); }));
  slow_on = true;
  state::changes::bump(ChangeTopic::vault);
  ASSERT_TRUE(h.run_until([&] { return slow == 1; }));
  h.host.clear_requests();
  act([](Sidebar& s, auto& cx) { s.switch_workspace("w2", cx); });
  EXPECT_TRUE(lists().vault_entries.empty());
  EXPECT_EQ(h.host.release_held(), 1u);
  ASSERT_TRUE(h.run_until([&] { return !lists().vault_entries.empty(); }, 5s));
  // Until w1's late answer came back and was handled.
  ASSERT_TRUE(h.run_until_step_done());
  ASSERT_EQ(lists().vault_entries.size(), 1u);
  EXPECT_EQ(std::get<records::VaultEntry::File>(lists().vault_entries[0]).path, "b.md");
  // The loops asleep when the scope moved find it at their next look.
  EXPECT_TRUE(h.run_until([&] { return h.requests_to("GET /api/discovery?workspace=w2") >= 1; }));
  const auto mark = views::change_counters::sleep_mark();
  ASSERT_TRUE(h.run_until([&] { return loops_asleep(mark); }));
  EXPECT_EQ(h.requests_to("GET /api/vault/tree?workspace=w2"), 1u) << ::testing::PrintToString(h.host.requests());
  EXPECT_EQ(h.requests_to("GET /api/discovery?workspace=w2"), 1u);
}

// What is told while a fetch is on its way may be missing from its answer: the list is asked
// again at once, not at its period. And an issue a page reports before the list's first answer
// came does not cost the list that answer.
TEST_F(SidebarLoops, AChangeToldDuringAFetchIsNotSleptThrough) {
  std::atomic<bool> slow{true};
  std::atomic<int> asked{0};
  h.host.route("GET", "/api/issues", [&](const Request&) {
    ++asked;
    Response issues = Response::json("[]");
    issues.held = slow.load();  // on its way until the test lets it go
    return issues;
  });
  open();
  ASSERT_TRUE(h.run_until([&] { return asked >= 1; }));
  records::IssueEntry shown;
  shown.id = "i1";
  shown.workspace_id = "w1";
  shown.title = "Read on a page meanwhile";
  act([&](Sidebar& s, auto& cx) { s.upsert_issue(shown, cx); });
  slow = false;
  EXPECT_EQ(h.host.release_held(), 1u);
  ASSERT_TRUE(h.run_until([&] { return lists().issues != nullptr; }, 5s));

  // A change of the issues while the next fetch is out: once it is back, one more follows.
  ASSERT_TRUE(h.run_until([&] { return sidebar().has_space_listing(); }));
  ASSERT_TRUE(h.run_until_step_done());
  slow = true;
  const int before = asked;
  state::changes::bump(ChangeTopic::issues);
  ASSERT_TRUE(h.run_until([&] { return asked > before; }, 5s));
  const int out = asked;  // held on its way
  state::changes::bump(ChangeTopic::issues);
  slow = false;
  EXPECT_EQ(h.host.release_held(), 1u);
  EXPECT_TRUE(h.run_until([&] { return asked > out; }, 5s));
}

TEST_F(SidebarLoops, AHostThatIsDownGetsOneRequestPerPeriodAndNoNotice) {
  // When each request came; kept by the route, which the host may still call as the test ends.
  struct Asked {
    std::mutex mutex;
    std::vector<core::Instant> at;
  };
  auto asked = std::make_shared<Asked>();
  h.host.route("GET", "/api/heavy", [asked](const Request&) {
    std::lock_guard lock(asked->mutex);
    asked->at.push_back(core::now());
    return Response::error(503, "down");
  });
  open();
  ASSERT_TRUE(h.run_until([&] { return started(); }));
  const auto times = [asked] {
    std::lock_guard lock(asked->mutex);
    return asked->at;
  };
  const std::size_t before = times().size();
  // The same loop with a short period beside the sidebar's own.
  const auto& table = views::sidebar::refresh_loop_table();
  const auto def = *std::find_if(table.begin(), table.end(), [](const auto& d) { return d.name == "heavy queue"; });
  std::vector<ui::Task<>> loop;
  act([&](Sidebar&, ui::Context<Sidebar>& cx) {
    loop.push_back(views::tasks::spawn_view_task(cx, [&def](views::tasks::ViewTask<Sidebar> task) {
      return def.run(std::move(task), def.topics, 400ms);
    }));
  });
  // It keeps asking, a period apart: never a burst of retries (timers may fire up to 5 % early).
  ASSERT_TRUE(h.run_until([&] { return times().size() >= before + 4; }));
  loop.clear();
  const auto at = times();
  for (std::size_t i = before + 1; i < before + 4; ++i) EXPECT_GE(at[i] - at[i - 1], 380ms) << "request " << i;
  EXPECT_FALSE(lists().heavy_queue);
}

TEST_F(SidebarLoops, AReleasedSidebarStopsItsLoops) {
  open();
  ASSERT_TRUE(h.run_until([&] { return lists().heavy_queue.has_value(); }));
  h.app().close_window(window->handle());
  view.reset();
  window.reset();
  // Timers of the stopped loops stay queued until they next wake and find the sidebar gone: what
  // is waited for is the work the close and the changes below set going.
  ASSERT_TRUE(h.run_until_step_done());
  h.host.clear_requests();
  state::changes::bump_all();
  // No loop sleeps any more: none is left to look at the changes.
  ASSERT_TRUE(h.run_until([] { return views::change_counters::asleep_since(0) == 0; }));
  ASSERT_TRUE(h.run_until_step_done());
  EXPECT_TRUE(h.host.requests().empty()) << ::testing::PrintToString(h.host.requests());
}

}  // namespace

namespace {

records::ConversationSummary conversation(std::string space, bool finished, bool seen, bool terminal_open) {
  records::ConversationSummary c;
  c.space_id = std::move(space);
  c.steps = {records::ConversationStep{"step", finished, false}};
  c.seen = seen;
  c.terminal_open = terminal_open;
  return c;
}

TEST(SidebarWorkspaceLoop, DoneCountsComeFromUnseenFinishedConversations) {
  records::SpaceListing listing;
  records::SpaceSummary a, b, child;
  a.id = "a", a.agents.idle = 2, a.agents.done = 1;
  b.id = "b", b.agents.idle = 1, b.agents.done = 1, b.agents.working = 4;
  child.id = "c", child.agents.idle = 1;
  a.children.push_back(child);
  listing.ungrouped = {a, b};
  const std::vector<records::ConversationSummary> conversations = {
      conversation("a", true, false, true),   // counts
      conversation("a", true, true, true),    // seen
      conversation("a", true, false, false),  // terminal closed
      conversation("c", true, false, true),   // counts, in a child
      conversation("c", true, false, true),   // more than idle + done: capped
      conversation("b", false, false, true),  // not finished
  };
  views::sidebar::fold_done_counts({&listing}, conversations);
  EXPECT_EQ(listing.ungrouped[0].agents, (records::AgentCounts{0, 2, 0, 1}));
  EXPECT_EQ(listing.ungrouped[0].children[0].agents, (records::AgentCounts{0, 0, 0, 1}));
  EXPECT_EQ(listing.ungrouped[1].agents, (records::AgentCounts{4, 2, 0, 0}));
}

TEST(SidebarWorkspaceLoop, DraftsTheHostDroppedAreAnnouncedOnceInByteOrder) {
  auto listing_of = [](std::vector<std::pair<std::string, bool>> spaces) {
    records::SpaceListing l;
    for (auto& [id, draft] : spaces) {
      records::SpaceSummary s;
      s.id = id;
      s.path = "/p/" + id;
      if (draft) s.draft = records::DraftInfo{};
      l.ungrouped.push_back(s);
    }
    return l;
  };
  std::unordered_map<std::string, std::string> drafts;
  std::set<std::string> known;
  EXPECT_TRUE(views::sidebar::take_closed_drafts(listing_of({{"z", true}, {"k", true}, {"y", true}, {"s", false}}), drafts, known).empty());
  known.insert("k");  // folded into a space by the sidebar itself
  EXPECT_EQ(views::sidebar::take_closed_drafts(listing_of({{"s", false}}), drafts, known),
            (std::vector<std::string>{"/p/y", "/p/z"}));
  EXPECT_TRUE(known.empty());
  EXPECT_TRUE(views::sidebar::take_closed_drafts(listing_of({{"s", false}}), drafts, known).empty());
}

// A draft whose folder the host never named has nothing to announce.
TEST(SidebarWorkspaceLoop, VanishedKeysAreTheIdsOfDraftsWithAFolderInNeitherSet) {
  const std::unordered_map<std::string, std::string> previous = {
      {"gone", "/p/gone"}, {"nameless", ""}, {"listed", "/p/listed"}, {"ours", "/p/ours"}};
  const std::set<std::string> listed = {"listed"}, ours = {"ours"};
  EXPECT_EQ(views::sidebar::Sidebar::collect_vanished_keys(previous, listed, ours), std::vector<std::string>{"gone"});
  EXPECT_TRUE(views::sidebar::Sidebar::collect_vanished_keys({}, listed, ours).empty());
  EXPECT_EQ(views::sidebar::Sidebar::collect_vanished_keys({{"a", "/p/a"}}, {}, {}), std::vector<std::string>{"a"});
  // The announced folders: the one without a folder is not among them.
  EXPECT_EQ(views::sidebar::Sidebar::collect_closed_drafts(previous, listed, ours), std::vector<std::string>{"/p/gone"});
}

TEST(SidebarWorkspaceLoop, PassClockAsksForWorkspacesEveryFifthPassOrAfterAChange) {
  views::sidebar::WorkspacePassClock clock;
  std::string asked;
  std::uint64_t counter = 7;
  for (int pass = 0; pass < 7; ++pass) {
    asked += clock.check_workspaces() ? "W" : ".";
    clock.after_pass(counter);
    if (pass == 5) ++counter;       // a workspace change...
    clock.after_wait(pass >= 5, counter);  // ...then a signal
  }
  EXPECT_EQ(asked, "W....WW");
}

TEST_F(SidebarLoops, SignalsDuringAPassMakeOneMorePass) {
  std::atomic<int> slow{0};
  std::atomic<bool> slow_on{false};
  // The pass's own call is the slow one: the conversations are asked beside it.
  h.host.route("GET", "/api/spaces", [&](const Request& r) {
    Response spaces = Response::json(json::write_compact(*json::parse(*h.host.records_text("spaces"))->find(*r.query_value("workspace"))));
    if (slow_on) {
      ++slow;
      spaces.held = true;  // until the test lets the pass's answer go
    }
    return spaces;
  });
  open();
  ASSERT_TRUE(h.run_until([&] { return started(); }));
  slow_on = true;
  act([](Sidebar& s, auto& cx) { s.refresh(cx); });
  ASSERT_TRUE(h.run_until([&] { return slow == 1; }));
  h.host.clear_requests();
  for (int i = 0; i < 3; ++i) act([](Sidebar& s, auto& cx) { s.refresh(cx); });
  EXPECT_EQ(h.host.release_held(), 1u);
  ASSERT_TRUE(h.run_until([&] { return slow == 2; }));
  EXPECT_EQ(h.host.release_held(), 1u);
  // Until the second pass is back and handled: a third would be on its way by then.
  ASSERT_TRUE(h.run_until_step_done());
  EXPECT_EQ(slow, 2);
  EXPECT_EQ(h.requests_to("GET /api/spaces?workspace=w1"), 1u);
}

TEST_F(SidebarLoops, AFailingHostIsNamedThenTheListsCatchUp) {
  std::atomic<bool> down{false};
  h.host.route("GET", "/api/spaces", [&](const Request& r) {
    if (down) return Response::error(500, "the disk is full");
    return Response::json(json::write_compact(*json::parse(*h.host.records_text("spaces"))->find(*r.query_value("workspace"))));
  });
  open();
  ASSERT_TRUE(h.run_until([&] { return started(); }));
  down = true;
  act([](Sidebar& s, auto& cx) { s.refresh(cx); });
  ASSERT_TRUE(h.run_until([&] { return sidebar().spaces_error().has_value(); }));
  EXPECT_EQ(*sidebar().spaces_error(), "Could not load the spaces: the host ran into an error (the disk is full).");
  EXPECT_TRUE(sidebar().has_space_listing());  // the last listing stays
  h.host.clear_requests();
  down = false;
  act([](Sidebar& s, auto& cx) { s.refresh(cx); });
  ASSERT_TRUE(h.run_until([&] { return !sidebar().spaces_error().has_value(); }));
  // Back: the lists that watch a topic fetch at once instead of at their period.
  EXPECT_TRUE(h.run_until([&] { return h.requests_to("GET /api/heavy") == 1 && h.requests_to("GET /api/vault/tree") == 1; }, 5s));
}

// An answer the host should never send (one broken record, a missing or mistyped field, a
// nesting past any limit) is named as an unreadable list, not as an unreachable host: the last
// good listing stays and the connection keeps its health.
TEST_F(SidebarLoops, AnUnreadableListIsNamedAndTheLastGoodOneStays) {
  // The answer given instead while not empty: set here, read by the host's thread while the
  // loops fetch, up to the host's end (after this body's own locals).
  struct Bad {
    std::mutex mutex;
    std::string body;
  };
  const auto bad = std::make_shared<Bad>();
  const auto set_bad = [bad](std::string body) {
    std::lock_guard lock(bad->mutex);
    bad->body = std::move(body);
  };
  h.host.route("GET", "/api/spaces", [this, bad](const Request& r) {
    std::string answer;
    {
      std::lock_guard lock(bad->mutex);
      answer = bad->body;
    }
    if (!answer.empty()) return Response::json(answer);
    return Response::json(json::write_compact(*json::parse(*h.host.records_text("spaces"))->find(*r.query_value("workspace"))));
  });
  open();
  ASSERT_TRUE(h.run_until([&] { return sidebar().has_space_listing(); }));
  const records::SpaceListing good = *sidebar().space_listing();
  const std::string good_text = json::write_compact(*json::parse(*h.host.records_text("spaces"))->find("w1"));
  ASSERT_NE(good_text.find("\"name\":\""), std::string::npos);
  std::string broken_name = good_text;
  broken_name.insert(broken_name.find("\"name\":\"") + 8, "\xff");
  const struct {
    const char* name;
    std::string body;
  } cases[] = {
      {"invalid UTF-8 in one name", broken_name},
      {"a missing field", R"({"groups": []})"},
      {"a wrong type", R"({"groups": [], "ungrouped": "none"})"},
      {"100,000 levels of nesting", R"({"groups": [], "ungrouped": )" + std::string(100000, '[') + std::string(100000, ']') + "}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    set_bad(c.body);
    act([](Sidebar& s, auto& cx) { s.refresh(cx); });
    ASSERT_TRUE(h.run_until([&] { return sidebar().spaces_error().has_value(); }));
    EXPECT_EQ(*sidebar().spaces_error(), "Could not load the spaces: the host's answer could not be read.");
    EXPECT_EQ(sidebar().space_listing(), std::optional<records::SpaceListing>(good));
    EXPECT_FALSE(remote::connection::health(*views::host_api(h.app())).stuck);
    set_bad({});
    act([](Sidebar& s, auto& cx) { s.refresh(cx); });
    ASSERT_TRUE(h.run_until([&] { return !sidebar().spaces_error().has_value(); }));
  }
}

// With no workspace known, a workspace list that cannot be read is named as such as well, in the
// spaces' row and in the workspace menu, for as long as the list is not asked again; the host
// stays healthy, and once the list reads, the first workspace's spaces come.
TEST_F(SidebarLoops, AnUnreadableWorkspaceListIsNamedToo) {
  std::atomic<bool> bad{true};
  h.host.route("GET", "/api/workspaces", [&](const Request&) {
    if (bad) return Response::json(R"([{"id": 7, "name": "Main"}])");
    return Response::json(*h.host.records_text("workspaces"));
  });
  EXPECT_TRUE(h.host.seed(kSeed));
  auto [w, v] = h.open<Sidebar>([&](ui::Context<Sidebar>& cx) { return Sidebar(views::host_api(h.app()), std::nullopt, false, cx); });
  window.emplace(w);
  view.emplace(v);
  constexpr std::string_view kNamed = "Could not load the workspaces: the host's answer could not be read.";
  ASSERT_TRUE(h.run_until([&] { return sidebar().spaces_error().has_value(); }));
  EXPECT_EQ(*sidebar().spaces_error(), kNamed);
  // Passes that find the list as unreadable again keep naming it.
  for (int i = 0; i < 2; ++i) {
    const auto before = h.requests_to("GET /api/conversations");
    act([](Sidebar& s, auto& cx) { s.refresh(cx); });
    ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/conversations") > before; }));
  }
  EXPECT_TRUE(h.run_until([&] {
    window->draw_if_dirty();
    return window->find_text(std::string(kNamed)).has_value();
  }));
  EXPECT_EQ(*sidebar().spaces_error(), kNamed);
  EXPECT_FALSE(window->find_text("Server unreachable."));
  // The workspace menu, with no workspace to list, says what to do: the failure stays named
  // beside the spaces.
  EXPECT_TRUE(open_workspace_list([&] { return window->find("menu-row-Server unreachable").has_value(); }));
  EXPECT_TRUE(window->find_text("Start it, then wait"));
  EXPECT_FALSE(window->find("menu-row-" + std::string(kNamed)));
  window->key("escape");
  EXPECT_FALSE(remote::connection::health(*views::host_api(h.app())).stuck);
  bad = false;
  // The list is asked again within five passes.
  for (int i = 0; i < 5 && !sidebar().has_space_listing(); ++i) {
    const auto before = h.requests_to("GET /api/conversations");
    act([](Sidebar& s, auto& cx) { s.refresh(cx); });
    ASSERT_TRUE(h.run_until([&] { return sidebar().has_space_listing() || h.requests_to("GET /api/conversations") > before; }));
  }
  ASSERT_TRUE(h.run_until([&] { return sidebar().has_space_listing(); }));
  EXPECT_TRUE(sidebar().has_space_listing());
  EXPECT_FALSE(sidebar().spaces_error().has_value());
}

// A host that answers it has no workspace yet is reachable and has nothing failing: no pass says
// it is unreachable, beside the spaces or in the workspace menu, which offers to create one.
TEST_F(SidebarLoops, AHostWithNoWorkspaceIsNotCalledUnreachable) {
  EXPECT_TRUE(h.host.seed(kSeed));
  h.host.route("GET", "/api/workspaces", [](const Request&) { return Response::json("[]"); });
  auto [w, v] = h.open<Sidebar>([&](ui::Context<Sidebar>& cx) { return Sidebar(views::host_api(h.app()), std::nullopt, false, cx); });
  window.emplace(w);
  view.emplace(v);
  for (int i = 0; i < 6; ++i) {
    const auto before = h.requests_to("GET /api/conversations");
    act([](Sidebar& s, auto& cx) { s.refresh(cx); });
    ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/conversations") > before && sidebar().has_space_listing(); }));
    EXPECT_FALSE(sidebar().spaces_error()) << *sidebar().spaces_error();
    EXPECT_FALSE(sidebar().spaces_failure());
  }
  EXPECT_EQ(h.requests_to("GET /api/spaces"), 0u);
  window->draw_if_dirty();
  EXPECT_FALSE(window->find_text("Server unreachable."));
  ASSERT_TRUE(open_workspace_list([&] {
    return window->find("menu-row-Create workspace\u2026").has_value() || window->find_text("Create workspace\u2026").has_value();
  }));
  EXPECT_FALSE(window->find("menu-row-Server unreachable"));
  window->key("escape");
}

// A host with no workspace has nothing to wait for: every list of what lives in one settles on its
// "nothing here" row, and no skeleton bars stay under it, on the first look or after the view is
// left and opened again.
TEST(SidebarWorkspaceList, AHostWithNoWorkspaceLeavesNoListLoading) {
  struct Case {
    const char* opener;
    const char* rows;   // the prefix of the list's loading rows
    const char* empty;  // its row for nothing there
  };
  const Case cases[] = {
      {"tab-Agents", "agents", "agents-empty"},
      {"tab-PRs", "pulls", "pulls-empty"},
      {"tab-Run", "running", "running-empty"},
      {"brain-view", "conversations", "conversations-empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opener);
    views_test::ViewHarness h;
    EXPECT_TRUE(h.host.seed(kSeed));
    h.host.route("GET", "/api/workspaces", [](const Request&) { return Response::json("[]"); });
    auto [window, view] =
        h.open<Sidebar>([&](ui::Context<Sidebar>& cx) { return Sidebar(views::host_api(h.app()), std::nullopt, false, cx); });
    ASSERT_TRUE(h.run_until([&] {
      window.draw_if_dirty();
      const auto& s = view.read(h.app());
      return s.has_space_listing() && s.conversations_listed();
    }));
    for (int look = 0; look < 2; ++look) {
      ASSERT_TRUE(window.click(c.opener));
      ASSERT_TRUE(h.run_until([&] {
        window.draw();
        return window.find(c.empty).has_value();
      }));
      EXPECT_FALSE(window.find(std::string(c.rows) + "-loading"));
      EXPECT_FALSE(window.find_text("Server unreachable."));
      // Left for the spaces and back.
      if (std::string_view(c.opener) == "brain-view") ASSERT_TRUE(window.click("brain-back"));
      else ASSERT_TRUE(window.click("tab-Spaces"));
      window.draw();
    }
  }
}

// Seeds the host and has it answer the workspace list with `answer` until the flag returned is
// cleared, and with the seeded list after.
std::shared_ptr<std::atomic<bool>> refuse_workspaces(views_test::ViewHarness& h, Response answer) {
  EXPECT_TRUE(h.host.seed(kSeed));
  auto refused = std::make_shared<std::atomic<bool>>(true);
  const std::string listed = *h.host.records_text("workspaces");
  h.host.route("GET", "/api/workspaces", [refused, answer = std::move(answer), listed](const Request&) {
    return *refused ? answer : Response::json(listed);
  });
  return refused;
}

// With no workspace known, a workspace list the host refused is said as what it was, not as a
// host out of reach: it answers every other list. The switcher names no workspace it was not
// given, and the spaces' Retry asks for the list again, so one Retry brings the workspace once
// the host mends.
TEST(SidebarWorkspaceList, ARefusedListIsSaidAsWhatItWasAndRetryAsksForItAgain) {
  struct Case {
    const char* name;
    test_support::Response answer;
    const char* said;
  };
  const Case cases[] = {
      {"a host error", Response::error(500, "Internal server error"),
       "Could not load the workspaces: the host ran into an error (Internal server error)."},
      {"a host error without words", Response::error(503, ""),
       "Could not load the workspaces: the host ran into an error."},
      {"a refusal the host explained", Response::error(403, "no access"), "Could not load the workspaces: no access."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    views_test::ViewHarness h;
    const auto refused = refuse_workspaces(h, c.answer);
    auto [window, view] =
        h.open<Sidebar>([&](ui::Context<Sidebar>& cx) { return Sidebar(views::host_api(h.app()), std::nullopt, false, cx); });
    const auto sidebar = [&]() -> const Sidebar& { return view.read(h.app()); };
    ASSERT_TRUE(h.run_until([&] {
      window.draw_if_dirty();
      return window.find("spaces-retry").has_value();
    }));
    EXPECT_EQ(sidebar().spaces_error(), std::optional<std::string>(c.said));
    EXPECT_TRUE(window.find_text(c.said));
    EXPECT_FALSE(window.find_text("Server unreachable."));
    ASSERT_TRUE(sidebar().spaces_failure());
    EXPECT_FALSE(api::is_unreached(*sidebar().spaces_failure()));
    // No record of the current workspace: the program's own name, as before any list came.
    EXPECT_TRUE(views_test::text_within(window, "workspace-switcher").ends_with("vasdel"));
    *refused = false;
    ASSERT_TRUE(window.click("spaces-retry"));
    ASSERT_TRUE(h.run_until([&] {
      window.draw_if_dirty();
      return sidebar().has_space_listing();
    }));
    EXPECT_EQ(sidebar().current_workspace(), std::optional<std::string>("w1"));
    EXPECT_FALSE(sidebar().spaces_error());
    EXPECT_FALSE(window.find_text(c.said));
    EXPECT_TRUE(views_test::text_within(window, "workspace-switcher").ends_with("Main"));
  }
}

// The agents, pull requests, what runs and the Documents view's lists all live in a workspace: with
// the workspace list refused, none of them may say there is nothing. Each says the host's reason,
// and its Retry asks for the workspaces again.
TEST(SidebarWorkspaceList, ARefusedListLeavesNoTabSayingThereIsNothing) {
  struct Case {
    const char* tab;
    const char* rows;   // the tab's rows while no workspace is known
    const char* empty;  // its row for a workspace with nothing in it
  };
  const Case cases[] = {
      {"tab-Agents", "agents", "agents-empty"},
      {"tab-PRs", "pulls", "pulls-empty"},
      {"tab-Run", "running", "running-empty"},
      // The Documents view's conversations and documents, which are a workspace's too.
      {"brain-view", "conversations", "conversations-empty"},
      {"brain-view", "documents", "documents-loading"},
  };
  constexpr const char* kSaid = "Could not load the workspaces: the host ran into an error (Internal server error).";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tab);
    views_test::ViewHarness h;
    const auto refused = refuse_workspaces(h, Response::error(500, "Internal server error"));
    auto [window, view] =
        h.open<Sidebar>([&](ui::Context<Sidebar>& cx) { return Sidebar(views::host_api(h.app()), std::nullopt, false, cx); });
    ASSERT_TRUE(h.run_until([&] {
      window.draw_if_dirty();
      return window.find("spaces-retry").has_value();
    }));
    ASSERT_TRUE(window.click(c.tab));
    const std::string retry = std::string(c.rows) + "-error-retry";
    ASSERT_TRUE(h.run_until([&] {
      window.draw();
      return window.find(retry).has_value();
    }));
    EXPECT_EQ(views_test::text_within(window, std::string(c.rows) + "-error"), kSaid);
    EXPECT_FALSE(window.find(c.empty));
    *refused = false;
    ASSERT_TRUE(window.click(retry));
    ASSERT_TRUE(h.run_until([&] {
      window.draw();
      return view.read(h.app()).current_workspace() == std::optional<std::string>("w1") && !window.find(retry);
    }));
    EXPECT_FALSE(window.find_text(kSaid));
  }
}

}  // namespace

}  // namespace refresh_loops_test
