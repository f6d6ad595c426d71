// The sidebar's pull requests and Run tabs over the fake host: the requests of the spaces shown by
// what they need from the user or by space, the user's refresh, and what runs by space or by kind.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "theme/theme.hpp"
#include "ui/kit/root.hpp"
#include "views/sidebar/sidebar.hpp"
#include "views_sidebar/sidebar_listener.hpp"

namespace {

using namespace std::chrono_literals;
using test_support::Request;
using test_support::Response;
using views::sidebar::Sidebar;

std::string seed() {
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  const auto at = [&](std::int64_t ago) { return std::to_string(now - ago); };
  const std::string day = std::to_string(86'400'000LL);
  std::string pr = R"({"number": N, "title": "T", "url": "https://github.com/acme/api/pull/N", "status": "S",
                       "branch": "B", "baseBranch": "main", "updatedAt": U, "mine": M, "reviewRequested": R,
                       "checks": "C"})";
  const auto make = [&](int n, std::string title, std::string status, std::string branch, std::int64_t ago, bool mine,
                        bool asked, std::string checks) {
    std::string s = pr;
    const auto put = [&](std::string key, const std::string& value) {
      for (auto p = s.find(key); p != std::string::npos; p = s.find(key, p + value.size())) s.replace(p, key.size(), value);
    };
    put("\"T\"", "\"" + title + "\"");
    put("\"S\"", "\"" + status + "\"");
    put("\"B\"", "\"" + branch + "\"");
    put("\"C\"", "\"" + checks + "\"");
    put("N", std::to_string(n));
    put("U", at(ago));
    put(": M", mine ? ": true" : ": false");
    put(": R", asked ? ": true" : ": false");
    return s;
  };
  return std::string(R"({
  "workspaces": [{"id": "w1", "name": "Main", "spaceCount": 2}],
  "spaces": {"w1": {"groups": [], "order": [], "ungrouped": [
    {"id": "s1", "kind": "folder", "name": "api", "path": "/src/api", "tabCount": 0, "customIcon": false,
     "agents": {"working": 0, "idle": 0, "blocked": 0},
     "appearance": {"source": "custom", "draw": {"type": "emoji", "emoji": "\u26f5"}},
     "children": [{"id": "s1a", "kind": "worktree", "name": "login-fix", "path": "/src/api/.wt/login-fix", "tabCount": 0,
                   "customIcon": false, "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0},
                   "git": {"branch": "fix/login", "repoName": "api", "isRoot": false, "linkedWorktree": true}}]},
    {"id": "s2", "kind": "folder", "name": "web", "path": "/src/web", "tabCount": 0, "customIcon": false, "children": [],
     "agents": {"working": 0, "idle": 0, "blocked": 0}}]}},
  "pull-requests": {"w1": [
    {"spaceId": "s1", "refreshedAt": )") +
         at(0) + R"(, "forge": "github", "pullRequests": [)" +
         make(11, "Speed up login", "open", "feat", 1000, true, false, "failing") + "," +
         make(12, "Login copy", "open", "feat", 2000, true, false, "passing") + "," +
         make(13, "Webhook retries", "open", "sam/retry", 3000, false, true, "passing") + "," +
         make(14, "Old cookie", "merged", "old", 2 * 86'400'000LL, true, false, "passing") + "," +
         make(15, "Closed idea", "closed", "idea", 1000, true, false, "passing") + "," +
         make(16, "Someone's draft", "draft", "x", 1000, false, false, "pending") + R"(]},
    {"spaceId": "s2", "refreshedAt": )" +
         at(0) + R"(, "forge": "github", "error": "token expired", "pullRequests": []},
    {"spaceId": "zz", "refreshedAt": )" +
         at(0) + R"(, "forge": "github", "pullRequests": [)" +
         make(99, "Not shown", "open", "z", 1000, true, false, "failing") + R"(]}]},
  "running": {"w1": {"containerError": "docker is not running", "spaces": [
    {"spaceId": "s1", "processes": [
        {"pid": 10, "name": "node", "command": "node server.js", "ports": [3000], "canStop": true,
         "children": [{"pid": 12, "name": "node", "command": "node worker.js --id 2"},
                      {"pid": 13, "name": "node", "command": "node worker.js --id 3", "label": "mailer"}]},
        {"pid": 11, "name": "helper", "command": "vasdel-helper --watch", "ports": [], "vasdel": "helper"}],
     "containers": [{"id": "c1", "name": "api-db-1", "image": "postgres:16", "state": "exited", "ports": []},
                    {"id": "c2", "name": "stack-web-1", "image": "nginx:1", "state": "exited", "ports": [],
                     "composeProject": "stack", "composeService": "web"},
                    {"id": "c3", "name": "stack-cache-1", "image": "redis:7", "state": "exited", "ports": [],
                     "composeProject": "stack", "composeService": "cache"}],
     "builds": []},
    {"spaceId": "s1a", "processes": [],
     "containers": [{"id": "c4", "name": "login-fix-db-1", "image": "postgres:16", "state": "exited", "ports": []},
                    {"id": "c5", "name": "login-fix-mail-1", "image": "mailpit:1", "state": "exited", "ports": []}],
     "builds": [{"id": "b1", "pid": 20, "command": "cargo build", "cwd": "/src/api/.wt/login-fix", "state": "running"},
                {"id": "queue:h1", "pid": 21, "command": "npm run test:e2e", "cwd": "/src/api/.wt/login-fix",
                 "state": "queued", "position": 1, "queuedAt": 5, "canStop": true}]},
    {"spaceId": "zz", "processes": [{"pid": 30, "name": "ghost", "command": "ghost", "ports": [1]}],
     "containers": [], "builds": []}]}},
  "heavy": {"slots": 1, "commands": [{"id": "h1", "pid": 21, "command": "npm run test:e2e",
                                      "cwd": "/src/api/.wt/login-fix", "queuedAt": 5, "state": "queued"}]}
})";
}

class SidebarPullsRun : public views_test::SidebarTest {
 protected:
  void open(const std::string& records = seed()) {
    EXPECT_TRUE(h.host.seed(records));
    open_sidebar({264, 720}, prefs_file());
    EXPECT_TRUE(h.run_until([&] {
      w().draw();
      return sidebar().has_space_listing() && sidebar().pull_request_groups.loaded() &&
             sidebar().running.loaded();
    }));
  }
  std::string text_of(const std::string& id) { return views_test::text_within(w(), id); }
  bool shows_text(std::string_view needle) {
    w().draw();
    for (const auto& e : w().all())
      if (e.text.find(needle) != std::string::npos) return true;
    return false;
  }
};

TEST_F(SidebarPullsRun, RequestsByActionThenBySpace) {
  open();
  click("tab-PRs");
  ASSERT_TRUE(shows("pulls-sort-by-action"));
  // By action: each rank's group in order; the folded ones show their count only.
  for (const char* id : {"pulls-group.pulls.action.review", "pulls-group.pulls.action.attention",
                         "pulls-group.pulls.action.ready", "pulls-group.open:pulls.action.others",
                         "pulls-group.open:pulls.action.merged"})
    EXPECT_TRUE(shows(id)) << id;
  EXPECT_FALSE(shows("pulls-group.pulls.action.waiting"));
  EXPECT_TRUE(shows("tree-row.pr-row.https://github.com/acme/api/pull/13"));   // asks for the user's review
  EXPECT_TRUE(shows("tree-row.pr-row.https://github.com/acme/api/pull/11"));   // failing
  EXPECT_FALSE(shows("tree-row.pr-row.https://github.com/acme/api/pull/16"));  // another's draft: folded away
  EXPECT_FALSE(shows("tree-row.pr-row.https://github.com/acme/api/pull/14"));  // merged this week: folded away
  EXPECT_FALSE(shows("tree-row.pr-row.https://github.com/acme/api/pull/15"));  // closed: never
  EXPECT_FALSE(shows("tree-row.pr-row.https://github.com/acme/api/pull/99"));  // a space the sidebar does not show
  EXPECT_EQ(text_of("pulls-group-error.s2"), "web: could not refresh pull requests (token expired)");
  EXPECT_FALSE(shows("pulls-empty"));
  EXPECT_NE(text_of("tab-page-Pull requests").find('3'), std::string::npos);  // review, attention and ready: 1 + 1 + 1
  save_both("pulls-by-action");

  click("pulls-group.open:pulls.action.merged");
  EXPECT_TRUE(shows("tree-row.pr-row.https://github.com/acme/api/pull/14"));

  // By space: the requests on "feat" gather under their branch row; the folded group counts
  // its open and draft requests only.
  click("pulls-sort-by-space");
  EXPECT_TRUE(shows("pulls-group.pulls.group.s1"));
  // The space leads with its own icon, as its row in the Spaces tab does.
  EXPECT_TRUE(text_of("pulls-group.pulls.group.s1").starts_with("\u26f5api")) << text_of("pulls-group.pulls.group.s1");
  EXPECT_TRUE(shows("pulls-group.pulls.branch.s1.feat"));
  EXPECT_TRUE(shows("pulls-group.pulls.group.s2"));  // shown for its error alone
  EXPECT_EQ(text_of("pulls-group-error.s2"), "could not refresh pull requests (token expired)");
  click("pulls-group.pulls.group.s1");
  EXPECT_FALSE(shows("tree-row.pr-row.https://github.com/acme/api/pull/11"));
  EXPECT_NE(text_of("pulls-group.pulls.group.s1").find('4'), std::string::npos);
  save_both("pulls-by-space");
}

// The seed with `n` more of the user's failing requests in the first space ("<title> <k>", the
// first the newest), past what a frame orders at once.
std::string seed_with_requests(std::size_t n, const std::string& title) {
  std::string records = seed();
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  std::string more;
  for (std::size_t k = 0; k < n; ++k)
    more += R"({"number": )" + std::to_string(1000 + k) + R"(, "title": ")" + title + " " + std::to_string(k) +
            R"(", "url": "https://github.com/acme/api/pull/)" + std::to_string(1000 + k) +
            R"(", "status": "open", "branch": "b)" + std::to_string(k) + R"(", "baseBranch": "main", "updatedAt": )" +
            std::to_string(now - 500 + static_cast<std::int64_t>(k) * -1000) +
            R"(, "mine": true, "reviewRequested": false, "checks": "failing"},)";
  const std::string at = R"("forge": "github", "pullRequests": [)";
  records.insert(records.find(at) + at.size(), more);
  return records;
}

// A long host's requests are ordered beside the frames: they show once their order is in, and
// when a new list comes the rows shown stay until its order is in, never giving way to the
// loading rows.
TEST_F(SidebarPullsRun, ALongListShowsOnceOrderedAndKeepsItsRowsUntilTheNextIs) {
  open(seed_with_requests(3000, "Faster startup"));
  click("tab-PRs");
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find_text("Faster startup 0").has_value();
  }));
  // The user's failing requests, and "Speed up login" among them: 3,001 in the group.
  EXPECT_NE(text_of("pulls-group.pulls.action.attention").find("3001"), std::string::npos)
      << text_of("pulls-group.pulls.action.attention");

  EXPECT_TRUE(h.host.seed(seed_with_requests(3000, "Smaller bundles")));
  (void)view.update(h.app(), [](Sidebar& s, ui::Context<Sidebar>& cx) { s.refresh_pull_requests(cx); });
  bool loading_shown = false;
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    loading_shown = loading_shown || shows("pulls-loading");
    return w().find_text("Smaller bundles 0").has_value();
  }));
  EXPECT_FALSE(loading_shown);
  EXPECT_FALSE(w().find_text("Faster startup 0").has_value());
}

// The seed with `n` more processes in the first space, their pids from `first_pid` on.
std::string seed_with_processes(std::size_t n, std::uint32_t first_pid) {
  std::string records = seed();
  std::string more;
  for (std::size_t k = 0; k < n; ++k)
    more += R"({"pid": )" + std::to_string(first_pid + k) + R"(, "name": "node", "command": "node job-)" +
            std::to_string(k) + R"(.js", "ports": [], "canStop": true},)";
  const std::string at = R"({"spaceId": "s1", "processes": [)";
  records.insert(records.find(at) + at.size(), more);
  return records;
}

// A long listing's rows are made beside the frames: they show once made, and when a new listing
// comes the rows shown stay until its rows are in, never giving way to the loading rows.
TEST_F(SidebarPullsRun, ALongRunningListingKeepsItsRowsUntilTheNextIsMade) {
  open(seed_with_processes(3000, 5000));
  click("tab-Run");
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return shows("tree-row.run-p-5000");
  }));

  // The listing's own loop brings the new one (a reload asked for shows it coming instead).
  EXPECT_TRUE(h.host.seed(seed_with_processes(3000, 9000)));
  bool loading_shown = false;
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    loading_shown = loading_shown || shows("running-loading");
    return shows("tree-row.run-p-9000");
  }));
  EXPECT_FALSE(loading_shown);
  EXPECT_FALSE(shows("tree-row.run-p-5000"));
}

// A request with something to unfold (a failing check) and one without stand in one column: the
// caret's place is kept in every row.
TEST_F(SidebarPullsRun, RequestRowsLineUpWhetherOrNotTheyUnfold) {
  std::string with_check = seed();
  const std::string from = R"("title": "Speed up login",)";
  with_check.replace(with_check.find(from), from.size(), R"("title": "Speed up login", "failingChecks": [{"name": "lint"}],)");
  open(with_check);
  click("tab-PRs");
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find_text("Speed up login").has_value() && w().find_text("Webhook retries").has_value();
  }));
  EXPECT_FLOAT_EQ(w().find_text("Speed up login")->bounds.left(), w().find_text("Webhook retries")->bounds.left());
}

TEST_F(SidebarPullsRun, RefreshIsOneRequestAtATimeAndItsFailureStaysAboveTheLists) {
  open();
  click("tab-PRs");
  h.host.clear_requests();
  std::atomic<bool> release{false};
  h.host.route("POST", "/api/pull-requests/refresh", [&](const Request&) {
    while (!release) std::this_thread::sleep_for(5ms);
    return Response::error(500, "forge down");
  });
  w().draw();
  ASSERT_TRUE(w().click("pulls-refresh"));
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/pull-requests/refresh") == 1; }));
  h.begin_step();  // the refresh the host holds is not the steps' to wait for
  click("pulls-refresh");
  // Reloads nobody asked for end meanwhile: one for the scope shown, one for a scope the sidebar
  // has left (empty, and dropped: the groups shown stay). Neither frees the user's: a press still
  // changes nothing.
  std::size_t notified = 0;
  const auto counting = h.app().add_observer(view.id(), [&](ui::App&) { ++notified; });
  view.update(h.app(), [](Sidebar& s, ui::Context<Sidebar>& cx) {
    const std::vector<std::optional<std::string>> elsewhere{std::string("w-gone")};
    s.apply_pull_request_refresh(std::vector<records::PullRequestGroup>{}, false, elsewhere, cx);
  });
  EXPECT_FALSE(view.read(h.app()).pull_request_groups.value()->empty());
  notified = 0;
  view.update(h.app(), [](Sidebar& s, ui::Context<Sidebar>& cx) {
    auto shown = *s.pull_request_groups.value();
    s.apply_pull_request_refresh(std::move(shown), false, Sidebar::refresh_workspace_list(s.collect_workspace_scope()), cx);
  });
  EXPECT_GT(notified, 0u);
  click("pulls-refresh");
  EXPECT_TRUE(shows("tree-row.pr-row.https://github.com/acme/api/pull/11"));
  release = true;
  ASSERT_TRUE(h.run_until([&] { return shows("pulls-refresh-error"); }));
  EXPECT_EQ(h.requests_to("POST /api/pull-requests/refresh"), 1u);
  // Why, with the host's own words after a failure of its own, as the other error lines say it.
  EXPECT_EQ(text_of("pulls-refresh-error"), "Could not refresh pull requests: the host ran into an error (forge down).");
  EXPECT_TRUE(shows("tree-row.pr-row.https://github.com/acme/api/pull/11"));  // the last lists stay
  save_both("pulls-refresh-failed");
  // The next load that succeeds, though nobody asked for it, takes the error away.
  view.update(h.app(), [](Sidebar& s, ui::Context<Sidebar>& cx) { s.refresh_pull_requests(cx); });
  ASSERT_TRUE(h.run_until([&] { return !shows("pulls-refresh-error"); }));
}

TEST_F(SidebarPullsRun, AListThatCannotLoadSaysSo) {
  h.host.route("GET", "/api/pull-requests", [](const Request&) { return Response::error(500, "forge down"); });
  h.host.route("GET", "/api/running", [](const Request&) { return Response::text("not json"); });
  EXPECT_TRUE(h.host.seed(seed()));
  window = h.t.open_any({264, 720}, [&](ui::Window&, ui::App& app) {
    view = app.new_view<Sidebar>([&](ui::Context<Sidebar>& cx) {
      return Sidebar(views::host_api(app), std::string("w1"), false, cx);
    });
    return ui::AnyView(view);
  });
  ASSERT_TRUE(h.run_until([&] {
    return sidebar().pull_request_groups.error() && sidebar().running.error();
  }));
  click("tab-PRs");
  // The failure's own text after what did not load; the header's refresh button asks again.
  EXPECT_EQ(text_of("pulls-error"), "Could not load pull requests: forge down");
  const auto asked = h.requests_to("POST /api/pull-requests/refresh");
  EXPECT_FALSE(shows("pulls-retry"));
  click("pulls-refresh");
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/pull-requests/refresh") > asked; }));
  click("tab-Run");
  EXPECT_TRUE(text_of("running-error").starts_with("Could not load what is running: "));
  EXPECT_TRUE(shows("running-sort-by-space"));
}

TEST_F(SidebarPullsRun, RunBySpaceAndByKind) {
  open();
  click("tab-Run");
  ASSERT_TRUE(shows("running-sort-by-space"));
  EXPECT_EQ(text_of("running-container-error"), "Docker: docker is not running");
  // By space: the worktree's build sits in its repository's group; the program's own process
  // waits behind its toggle; a space not shown lists nothing.
  EXPECT_TRUE(shows("run.group.s1"));
  EXPECT_TRUE(text_of("run.group.s1").starts_with("\u26f5api")) << "the space's own icon leads";
  EXPECT_FALSE(shows("run.group.zz"));
  EXPECT_EQ(text_of("running-show-vasdel"), "Show vasdel's processes (1)");
  save_both("run-by-space");
  // Folded, the group counts the server and the build; the stopped container is not live.
  click("caret.run.group.s1");
  EXPECT_NE(text_of("run.group.s1").find('2'), std::string::npos) << text_of("run.group.s1");
  click("caret.run.group.s1");
  click("running-show-vasdel");
  EXPECT_EQ(text_of("running-show-vasdel"), "Hide vasdel's processes");

  // A compose project's group is named after the project, says so on hover, and counts only what
  // runs (both of its containers stopped); a checkout's group shows its folder on hover and
  // counts none of its two stopped containers.
  EXPECT_EQ(text_of("run.compose.s1.stack"), "stack0");
  w().mouse_move(w().bounds("run.compose.s1.stack")->center());
  EXPECT_TRUE(h.run_until([&] {
    w().draw();
    return w().find_text("Compose project stack").has_value();
  }));
  ASSERT_TRUE(shows("run.branch.s1a"));
  EXPECT_TRUE(text_of("run.branch.s1a").ends_with("0")) << text_of("run.branch.s1a");
  w().mouse_move(w().bounds("run.branch.s1a")->center());
  EXPECT_TRUE(h.run_until([&] {
    w().draw();
    return w().find_text("/src/api/.wt/login-fix").has_value();
  }));
  w().mouse_move({1, 1});

  click("running-sort-by-kind");
  for (const char* id : {"run.kind.servers", "run.kind.builds", "run.kind.containers", "run.kind.other"})
    EXPECT_TRUE(shows(id)) << id;
  EXPECT_NE(text_of("tree-row.run-b-b1").find("fix/login"), std::string::npos);  // the worktree's branch names it
  save_both("run-by-kind");
}

// A process's workers are folded under it until its caret opens them, one level deeper; a worker
// the host gave no label is named by its command, since a row of a dot alone would say nothing.
TEST_F(SidebarPullsRun, AProcessUnfoldsItsWorkersAndNamesAnUnlabelledOneByItsCommand) {
  open();
  click("tab-Run");
  ASSERT_TRUE(shows("tree-row.run-p-10"));
  EXPECT_FALSE(shows("tree-row.run-w-12"));
  click("caret.run.workers.s1.node server.js");
  ASSERT_TRUE(shows("tree-row.run-w-12"));
  EXPECT_EQ(text_of("tree-row.run-w-12"), "node worker.js --id 2");
  EXPECT_EQ(text_of("tree-row.run-w-13"), "mailer");
  EXPECT_GT(w().bounds("tree-row.run-w-12")->origin.x, w().bounds("tree-row.run-p-10")->origin.x);
  click("caret.run.workers.s1.node server.js");
  EXPECT_FALSE(shows("tree-row.run-w-12"));
}

TEST_F(SidebarPullsRun, AQueuedHeavyCommandLeavesTheQueueFromItsRow) {
  open();
  click("tab-Run");
  const std::string row = "tree-row.run-b-queue:h1";
  ASSERT_TRUE(h.run_until([&] { return shows(row); }));
  click(row, ui::MouseButton::Right);
  ASSERT_TRUE(shows("menu-row-Stop build"));
  click("menu-row-Stop build");
  ASSERT_TRUE(shows("confirm-ok"));
  EXPECT_TRUE(shows_text("This takes the command out of the vasdel heavy queue"));
  click("confirm-ok");
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/running/builds/21/stop") == 1; }));
  ASSERT_TRUE(h.run_until([&] {
    const auto queue = h.host.records_text("heavy");
    return queue && queue->find("h1") == std::string::npos;
  }));
  // The row leaves at once, before the next listing.
  EXPECT_TRUE(h.run_until([&] { return !shows(row); }));
}

}  // namespace
