// The sidebar's Run tab over the fake host: what runs in the spaces shown, by space and by kind,
// the rows' menus and buttons, and the stops, starts and restarts they send, with the host's
// refusals shown and the rows kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "theme/theme.hpp"
#include "ui/kit/root.hpp"
#include "views/sidebar/sidebar.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder

namespace {

using namespace std::chrono_literals;
using test_support::Request;
using test_support::Response;
using views::sidebar::Sidebar;

constexpr std::string_view kSeed = R"({
  "workspaces": [{"id": "w1", "name": "Main", "spaceCount": 2}],
  "spaces": {"w1": {"groups": [], "order": [], "ungrouped": [
    {"id": "s1", "kind": "folder", "name": "api", "path": "/src/api", "tabCount": 0, "customIcon": false,
     "agents": {"working": 0, "idle": 0, "blocked": 0},
     "children": [{"id": "s1a", "kind": "worktree", "name": "login-fix", "path": "/src/api/.wt/login-fix", "tabCount": 0,
                   "customIcon": false, "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0},
                   "git": {"branch": "fix/login", "repoName": "api", "isRoot": false, "linkedWorktree": true}}]},
    {"id": "s2", "kind": "folder", "name": "web", "path": "/src/web", "tabCount": 0, "customIcon": false, "children": [],
     "appearance": {"source": "detected", "draw": {"type": "glyph", "glyph": "globe"}, "color": "#16a34a"},
     "agents": {"working": 0, "idle": 0, "blocked": 0}}]}},
  "conversations": [{"id": "conv-1", "seat": "claude:work", "agentSessionId": "a-1", "spaceId": "s1", "title": "Serve the API",
                     "activity": "working", "steps": [], "terminalOpen": true, "lastActivityAt": 0}],
  "running": {"w1": {"spaces": [
    {"spaceId": "s1", "processes": [
        {"pid": 10, "name": "node", "command": "/usr/bin/node server.js", "cwd": "/src/api", "ports": [3000, 5173],
         "canStop": true, "agentId": "conv-1", "cpuPercent": 12.5, "memoryBytes": 182000000,
         "children": [{"pid": 12, "name": "node", "command": "node worker.js", "label": "worker 1", "memoryBytes": 64000000},
                      {"pid": 13, "name": "node", "command": "/usr/bin/node queue.js", "memoryBytes": 32000000},
                      {"pid": 14, "name": "esbuild"}]},
        {"pid": 11, "name": "helper", "command": "vasdel-helper --watch", "ports": [], "vasdel": "helper"}],
     "containers": [
        {"id": "c1", "name": "api-db-1", "image": "postgres:16", "state": "running", "health": "healthy",
         "composeProject": "api", "composeService": "db", "ports": [{"host": 5432, "container": 5432, "protocol": "tcp"}]},
        {"id": "c2", "name": "api-cache-1", "image": "redis:7", "state": "exited", "ports": []}],
     "builds": []},
    {"spaceId": "s1a", "processes": [], "containers": [],
     "builds": [{"id": "b1", "pid": 20, "command": "cargo build", "cwd": "/src/api/.wt/login-fix", "state": "running",
                 "processes": 4, "canStop": true}]},
    {"spaceId": "s2", "processes": [{"pid": 30, "name": "vite", "command": "vite --host", "ports": [], "canStop": true}],
     "containers": [], "builds": []},
    {"spaceId": "zz", "processes": [{"pid": 40, "name": "ghost", "command": "ghost", "ports": [1]}],
     "containers": [], "builds": []}]}}
})";

class RunningSection : public ::testing::Test {
 protected:
  // The seeded host's sidebar in a window, its preferences in `prefs` of the test folder.
  void open_sidebar(ui::Size size, const std::string& prefs) {
    EXPECT_TRUE(h.host.seed(std::string(kSeed)));
    const auto dir = std::filesystem::path(VASDEL_BINARY_DIR) / "views-running";
    std::filesystem::create_directories(dir);
    std::filesystem::remove(dir / prefs);
    auto rooted = h.open_in_root<Sidebar>(
        [&](ui::Context<Sidebar>& cx) {
          Sidebar s(views::host_api(h.app()), std::string("w1"), false, cx);
          s.set_prefs_path(dir / prefs);
          return s;
        },
        size);
    view = rooted.view;
    root = rooted.root;
    window = std::move(rooted.window);
  }
  void open(ui::Size size = {300, 900}) {
    open_sidebar(size, "sidebar.json");
    ASSERT_TRUE(h.run_until([&] {
      w().draw();
      return sidebar().has_space_listing() && sidebar().running.loaded();
    }));
    click("tab-Run");
    ASSERT_TRUE(until_shown("running-groups"));
  }
  // A sidebar whose first listing of what runs could not be read.
  void open_unreadable() {
    ASSERT_EQ(h.host.set_faults("GET /api/running=not-json"), "");
    open_sidebar({300, 900}, "sidebar-unreadable.json");
    ASSERT_TRUE(h.run_until([&] { return sidebar().running.error() != nullptr; }));
  }
  // The host answers what runs at once again, the requests it kept back too.
  void release_running() {
    ASSERT_EQ(h.host.set_faults(""), "");
    ASSERT_TRUE(h.run_until([&] {
      h.host.release_held();
      return sidebar().running.loaded();
    }));
  }
  const Sidebar& sidebar() { return view.read(h.app()); }
  ui::harness::TestWindow& w() { return *window; }
  bool shows(const std::string& id) { return views_test::shows(w(), id); }
  bool until_shown(const std::string& id) { return h.run_until([&] { return shows(id); }, 5s); }
  bool until_gone(const std::string& id) { return h.run_until([&] { return !shows(id); }, 5s); }
  bool shows_text(std::string_view needle) {
    w().draw();
    for (const auto& e : w().all())
      if (e.text.find(needle) != std::string::npos) return true;
    return false;
  }
  void click(const std::string& id, ui::MouseButton button = ui::MouseButton::Left) {
    ASSERT_TRUE(until_shown(id)) << id;
    w().click(w().bounds(id)->center(), button);
    w().draw();
  }
  std::string text_of(const std::string& id) { return views_test::text_within(w(), id); }
  float top_of(const std::string& id) {
    const auto b = w().bounds(id);
    return b ? b->top() : -1;
  }
  void save_both(const std::string& name) { h.save_both_themes(w(), VASDEL_BINARY_DIR "/views-running-" + name); }

  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  ui::View<Sidebar> view;
  std::optional<ui::View<ui::kit::Root>> root;
};

TEST_F(RunningSection, BySpaceWithCountsAndTheOwnProcessToggle) {
  open();
  // Active things of the shown spaces: the server, the running container, the build, vite.
  EXPECT_EQ(text_of("tab-page-Processes"), "Processes4");
  // The header: the page row, then the grouping under it.
  EXPECT_LT(top_of("tab-page-Processes"), top_of("running-sort-by-space"));
  EXPECT_TRUE(shows("run.group.s1"));
  EXPECT_TRUE(shows("run.group.s2"));
  EXPECT_FALSE(shows("run.group.zz"));
  EXPECT_FALSE(shows("tree-row.run-p-40"));
  // Folded, a space's header counts what is live in it (not the exited container); open, its
  // rows say it.
  click("caret.run.group.s1");
  ASSERT_TRUE(until_gone("tree-row.run-p-10"));
  EXPECT_NE(text_of("run.group.s1").find('3'), std::string::npos);
  click("caret.run.group.s1");
  ASSERT_TRUE(until_shown("tree-row.run-p-10"));
  EXPECT_EQ(text_of("run.group.s1").find('3'), std::string::npos);
  // The compose service names the container; the exited one says so.
  EXPECT_NE(text_of("tree-row.run-c-c1").find("db"), std::string::npos);
  EXPECT_NE(text_of("tree-row.run-c-c2").find("exited"), std::string::npos);
  EXPECT_NE(text_of("tree-row.run-p-10").find(":3000+1"), std::string::npos);
  // The program's own process waits behind its toggle.
  EXPECT_FALSE(shows("tree-row.run-p-11"));
  EXPECT_EQ(text_of("running-show-vasdel"), "Show vasdel's processes (1)");
  save_both("by-space");
  click("running-show-vasdel");
  EXPECT_TRUE(until_shown("tree-row.run-p-11"));
  EXPECT_EQ(text_of("running-show-vasdel"), "Hide vasdel's processes");
  EXPECT_EQ(text_of("tab-page-Processes"), "Processes4");  // the toggle does not count
}

TEST_F(RunningSection, ByKindKeepsTheKindsInOrderAndNamesEachSpace) {
  open();
  click("running-sort-by-kind");
  ASSERT_TRUE(until_shown("run.kind.servers"));
  const float servers = top_of("run.kind.servers"), builds = top_of("run.kind.builds"),
              containers = top_of("run.kind.containers"), other = top_of("run.kind.other");
  EXPECT_LT(servers, builds);
  EXPECT_LT(builds, containers);
  EXPECT_LT(containers, other);
  EXPECT_NE(text_of("tree-row.run-b-b1").find("fix/login"), std::string::npos);  // a child space's label
  EXPECT_NE(text_of("tree-row.run-p-30").find("web"), std::string::npos);        // a top space's name
  EXPECT_FALSE(shows("tree-row.run-p-40"));
  save_both("by-kind");
}

TEST_F(RunningSection, AProcessMenuListsItsWaysOutThenStopsItOnTheHost) {
  open();
  // The menu names the agent that started the process from the agents' list, which comes on its
  // own, after the listings open() waited for.
  ASSERT_TRUE(h.run_until([&] {
    return std::ranges::any_of(sidebar().conversations(), [](const auto& c) { return c.id == "conv-1"; });
  }));
  click("tree-row.run-p-10", ui::MouseButton::Right);
  const std::vector<std::string> order{"menu-row-Open localhost:3000 in browser", "menu-row-Open localhost:5173 in browser",
                                       "menu-row-Copy address",  "menu-row-Open agent",
                                       "menu-row-Show log in browser", "menu-row-Copy command",
                                       "menu-row-Copy details", "menu-row-Show details",
                                       "menu-row-Open space",    "menu-row-Stop process"};
  ASSERT_TRUE(until_shown(order.front()));
  for (std::size_t i = 1; i < order.size(); ++i) EXPECT_LT(top_of(order[i - 1]), top_of(order[i])) << order[i];
  // The agent that started it, with the status of its conversation: who it is and what it does.
  const std::string agent = text_of("menu-row-Open agent");
  EXPECT_NE(agent.find("Open agentClaude Code \u00b7 claude:work \u00b7 "), std::string::npos) << agent;
  (void)w().save_png(VASDEL_BINARY_DIR "/views-running-process-menu.png");

  click("menu-row-Stop process");
  ASSERT_TRUE(h.run_until([&] { return shows_text("Stop node server.js?"); }, 5s));
  EXPECT_TRUE(shows_text("This sends SIGTERM to process 10. Start it again from its terminal."));
  EXPECT_EQ(h.requests_to("POST /api/running/processes/10/stop"), 0u);  // asked first
  click("confirm-ok");
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/running/processes/10/stop") == 1; }));
  EXPECT_TRUE(until_gone("tree-row.run-p-10"));
  const auto listed = h.host.records_text("running");
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->find("server.js"), std::string::npos);
}

// "Show details" opens the details dialog, whose copy button copies what "Copy details" does.
TEST_F(RunningSection, ShowDetailsOpensTheDetailsDialog) {
  open();
  click("tree-row.run-p-10", ui::MouseButton::Right);
  click("menu-row-Show details");
  ASSERT_TRUE(until_shown("details-copy"));
  EXPECT_TRUE(shows_text("node server.js"));
  click("details-copy");
  const std::string copied = h.app().clipboard().read_text().value_or("");
  EXPECT_NE(copied.find("node server.js"), std::string::npos) << copied;
  EXPECT_NE(copied.find("\n"), std::string::npos) << "a line per detail: " << copied;
  click("details-ok");
  EXPECT_TRUE(until_gone("details-ok"));
}

TEST_F(RunningSection, AContainerRestartsAtOnceAndAsksBeforeItStops) {
  open();
  h.host.clear_requests();
  click("tree-row.run-c-c1", ui::MouseButton::Right);
  click("menu-row-Restart container");
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/running/containers/c1/restart") == 1; }));
  EXPECT_FALSE(shows("confirm-ok"));
  EXPECT_TRUE(shows("tree-row.run-c-c1"));

  // The row's own stop button: after the open-port and copy buttons.
  click("tree-row.run-c-c1.action.2");
  ASSERT_TRUE(h.run_until([&] { return shows_text("Stop api-db-1?"); }, 5s));
  click("confirm-ok");
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/running/containers/c1/stop") == 1; }));
  // Listed as exited at once: dimmed, the state badge, and a start in place of the stop.
  ASSERT_TRUE(h.run_until([&] { return text_of("tree-row.run-c-c1").find("exited") != std::string::npos; }, 5s));
  click("tree-row.run-c-c1", ui::MouseButton::Right);
  EXPECT_TRUE(until_shown("menu-row-Start container"));
  EXPECT_FALSE(shows("menu-row-Stop container"));
  EXPECT_FALSE(shows("menu-row-Copy address"));  // no ports while it is stopped
}

TEST_F(RunningSection, ARefusedStopShowsTheHostsReasonAndKeepsTheRow) {
  open();
  h.host.route("POST", "/api/running/processes/{pid}/stop",
               [](const Request&) { return Response::error(409, "the process belongs to another user"); });
  click("tree-row.run-p-30", ui::MouseButton::Right);
  click("menu-row-Stop process");
  click("confirm-ok");
  ASSERT_TRUE(h.run_until([&] { return shows_text("the process belongs to another user"); }, 5s));
  EXPECT_TRUE(shows("tree-row.run-p-30"));
  save_both("stop-refused");
}

TEST_F(RunningSection, WorkersUnfoldAndTheLoadShowsOnlyWhereItFits) {
  open({300, 900});
  ASSERT_TRUE(h.run_until([&] { return text_of("tree-row.run-p-10").find("13% \u00b7 174 MB") != std::string::npos; }, 5s));
  EXPECT_FALSE(shows("tree-row.run-w-12"));
  click("caret.run.workers.s1.node server.js");
  ASSERT_TRUE(until_shown("tree-row.run-w-12"));
  // A worker is named by its label, else its command, else its program's name: never a bare dot.
  for (const auto& [row, name] : {std::pair{"tree-row.run-w-12", "worker 1"}, std::pair{"tree-row.run-w-13", "node queue.js"},
                                  std::pair{"tree-row.run-w-14", "esbuild"}}) {
    ASSERT_TRUE(shows(row)) << row;
    EXPECT_NE(text_of(row).find(name), std::string::npos) << row << ": " << text_of(row);
  }
  EXPECT_GT(w().bounds("tree-row.run-w-12")->left(), w().bounds("tree-row.run-p-10")->left());
  save_both("workers");
  // A narrow sidebar drops the load, and gives it back when it widens again.
  w().resize({220, 900});
  EXPECT_TRUE(h.run_until([&] { return text_of("tree-row.run-p-10").find("174 MB") == std::string::npos; }, 5s));
  save_both("narrow");
  w().resize({300, 900});
  EXPECT_TRUE(h.run_until([&] { return text_of("tree-row.run-p-10").find("174 MB") != std::string::npos; }, 5s));
}

// A space group's header carries the space's own icon, as its row in the Spaces tab does: web's
// green globe, not the generic space icon that the plain api keeps.
TEST_F(RunningSection, ASpaceGroupShowsTheSpacesOwnIcon) {
  open();
  const auto green_share = [&](const std::string& id) {
    const auto b = w().bounds(id);
    if (!b) return -1.f;
    const auto px = w().pixels();
    int hits = 0, all = 0;
    for (int y = static_cast<int>(b->top()); y < static_cast<int>(b->bottom()); ++y)
      for (int x = static_cast<int>(b->left()); x < static_cast<int>(b->left()) + 28; ++x, ++all) {
        const auto p = px.at(x, y);
        if (std::abs(p.r * 255 - 0x16) < 24 && std::abs(p.g * 255 - 0xa3) < 24 && std::abs(p.b * 255 - 0x4a) < 24) ++hits;
      }
    return all ? static_cast<float>(hits) / static_cast<float>(all) : 0.f;
  };
  ASSERT_TRUE(until_shown("run.group.open.s2"));
  ASSERT_TRUE(until_shown("run.group.open.s1"));
  EXPECT_GT(green_share("run.group.open.s2"), 0.01f);
  EXPECT_EQ(green_share("run.group.open.s1"), 0.f);
}

TEST_F(RunningSection, PlaceholdersUntilTheListingThenItsErrorLines) {
  h.host.route("GET", "/api/running", [&](const Request&) {
    return Response::json(R"({"spaces": [], "processError": "ps failed", "containerError": "docker is not running",
                              "buildError": "no builds"})");
  });
  open();
  ASSERT_TRUE(until_shown("running-empty"));
  const float p = top_of("running-process-error"), d = top_of("running-container-error"), b = top_of("running-build-error");
  EXPECT_EQ(text_of("running-process-error"), "Processes: ps failed");
  EXPECT_EQ(text_of("running-container-error"), "Docker: docker is not running");
  EXPECT_EQ(text_of("running-build-error"), "Builds: no builds");
  EXPECT_LT(p, d);
  EXPECT_LT(d, b);
  EXPECT_LT(b, top_of("running-empty"));
  EXPECT_FALSE(shows("running-show-vasdel"));
  // Before a listing arrives (as after a switch of workspace): three placeholder rows.
  view.update(h.app(), [](Sidebar& s, ui::Context<Sidebar>& cx) {
    s.running.reset();
    cx.notify();
  });
  EXPECT_TRUE(shows("running-loading"));
  EXPECT_FALSE(shows("running-empty"));
}

// A failed listing is told by the failure's own text after "Could not load what is running: ",
// the same in the Run tab and in what the sidebar hands the Processes page; a reload asked for at
// once (the page's Retry) takes the listing as soon as the host answers it, without waiting for
// the loop's next turn.
TEST_F(RunningSection, AFailedListingIsToldInTheFailuresOwnTextAndAReloadTakesTheMendedOne) {
  open_unreadable();
  const std::string message = sidebar().running.error()->message();
  ASSERT_FALSE(message.empty());
  const auto snapshot = sidebar().running_snapshot();
  ASSERT_TRUE(std::holds_alternative<std::string>(snapshot));
  EXPECT_EQ(std::get<std::string>(snapshot), message);
  click("tab-Run");
  EXPECT_EQ(text_of("running-error"), "Could not load what is running: " + message);

  // Asked again, the listing is on its way once more: the rows show it coming, as on the first
  // load, while the host keeps the new request.
  ASSERT_EQ(h.host.set_faults("GET /api/running=held"), "");
  const auto asked = h.requests_to("GET /api/running");
  click("running-error-retry");
  EXPECT_TRUE(shows("running-loading"));
  EXPECT_FALSE(shows("running-error"));
  // The loop waits 5 s between its turns: a request well before then is the reload's.
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/running") > asked; }, 3s));
  EXPECT_TRUE(shows("running-loading"));
  release_running();
  EXPECT_TRUE(until_shown("running-groups"));
}

// Retry while the loop's own request for what runs is on its way sends nothing beside it: the
// rows show the listing coming, and that request's answer fills them.
TEST_F(RunningSection, ARetryWhileARequestIsOnItsWayWaitsForItsAnswer) {
  open_unreadable();
  click("tab-Run");
  ASSERT_EQ(h.host.set_faults("GET /api/running=held"), "");
  const auto before = h.requests_to("GET /api/running");
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/running") > before; }));
  EXPECT_TRUE(shows("running-error")) << "the loop's request has not answered yet";
  const auto asked = h.requests_to("GET /api/running");
  h.begin_step();
  click("running-error-retry");
  EXPECT_TRUE(shows("running-loading"));
  // What the Retry set going is done: a request of its own would wait with the loop's.
  ASSERT_TRUE(h.run_until_step_done()) << "a second request beside the one on its way";
  EXPECT_EQ(h.requests_to("GET /api/running"), asked);
  EXPECT_TRUE(shows("running-loading"));
  release_running();
  EXPECT_TRUE(until_shown("running-groups"));
}

}  // namespace
