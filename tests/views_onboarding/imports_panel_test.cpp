// The imports panel over the fake host seeded with the sample host: what it lists, the ticks and
// options, a run's outcomes row by row, and a host that cannot import.
#include <gtest/gtest.h>

#include "support/fake_host_api.hpp"
#include "ui/kit/root.hpp"
#include "view_harness.hpp"
#include "views/imports_panel/imports_panel.hpp"

namespace {

using views::tasks::imports::ImportRowState;
using views::imports_panel::ImportsLoadState;
using views::imports_panel::ImportsPanel;

// Each test sets its routes or faults first where the first load needs them, then calls open,
// waits with loaded, and acts through the window. Finished runs are gathered in finished, and the
// request bodies a test's own route sees in bodies.
struct ImportsPanelTest : ::testing::Test {
  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  ui::View<ImportsPanel> view;
  std::vector<views::tasks::imports::ImportsPanelEvent> finished;
  std::optional<ui::Subscription> sub;
  std::vector<std::string> bodies;

  void SetUp() override { ASSERT_TRUE(test_support::seed_sample_host(h.host)); }
  void open(bool settings_mode = false) {
    auto rooted = h.open_in_root<ImportsPanel>(
        [&](ui::Context<ImportsPanel>& cx) {
          return ImportsPanel(views::host_api(h.app()), std::string("w-home"), settings_mode, cx);
        },
        {760, 900});
    view = rooted.view;
    auto w = std::move(rooted.window);
    window.emplace(w);
    // The event arrives as an untyped pointer. The cast is right because the subscription names
    // the same type through typeid, so the two must change together. The event is copied, and sub
    // keeps the subscription for as long as the fixture lives.
    sub = h.app().add_subscriber(view.id(), typeid(views::tasks::imports::ImportsPanelEvent), [this](const void* e, ui::App&) {
      finished.push_back(*static_cast<const views::tasks::imports::ImportsPanelEvent*>(e));
    });
  }
  const ImportsPanel& p() { return view.read(h.app()); }
  // Waits for the end of loading, whether it worked or not, so a test that cares still has to
  // check for Loaded or Failed.
  bool loaded() { return h.run_until([&] { return p().load_state() != ImportsLoadState::Loading; }); }
  void settle() {
    // An ASSERT in a helper leaves just the helper: the test is marked as failed, but its next
    // lines still run. The draw afterwards brings the window up to date before a test looks for
    // texts.
    ASSERT_TRUE(h.run_until_started_work_done());
    window->draw();
  }
};

TEST_F(ImportsPanelTest, ListsWhatIsNotASpaceYetAndImportsTheTickedOnes) {
  open();
  ASSERT_TRUE(loaded());
  ASSERT_EQ(p().rows().size(), 3u);  // "api" is a space already
  EXPECT_TRUE(h.run_until_text_shown(*window, "Import from herdr / paseo"));
  EXPECT_TRUE(window->find_text("Already in use on this computer \u00b7 1 is a space already"));
  EXPECT_TRUE(window->find_text("/home/dana/src/analytics \u00b7 herdr, paseo \u00b7 3 tabs, 2 agents"));
  // All three rows start ticked, and the button counts the ticked ones.
  EXPECT_TRUE(window->find_text("Import 3 projects"));
  EXPECT_TRUE(window->find("import-sessions"));  // a listed project has tabs
  (void)window->save_png(VASDEL_BINARY_DIR "/views-imports-panel-loaded.png");

  // The number in the id is the row's index, so this is the third row. Its path must then be
  // absent from the request body.
  ASSERT_TRUE(window->click("import-2"));  // untick "recipes"
  EXPECT_TRUE(h.run_until_text_shown(*window, "Import 2 projects"));
  // The route is set before the click that sends the request. Its answer covers one of the two
  // projects asked for, which leaves the worktree's outcome open.
  h.host.route("POST", "/api/setup/imports", [this](const test_support::Request& r) {
    bodies.push_back(r.body);
    // No outcome for the worktree: the host did not say.
    return test_support::Response::json(
        R"({"at": 1765929600000, "projects": [{"path": "/home/dana/src/analytics", "name": "analytics",
             "status": "imported", "spaceId": "space-9", "tabs": 3, "agents": 2, "notes": ["Agents resumed on claude-work"]}],
            "imported": 1, "failed": 0, "tabs": 3, "agents": 2})");
  });
  ASSERT_TRUE(window->click("imports-run"));
  // Waits for the panel's event and not for a text, because the event also carries the result
  // checked below.
  ASSERT_TRUE(h.run_until([&] { return finished.size() == 1; }));
  settle();
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0],
            R"({"paths":["/home/dana/src/analytics","/home/dana/src/analytics/.worktrees/etl"],"workspaceId":"w-home","openSessions":true,"resumeAgents":true})");
  EXPECT_EQ(p().rows()[0].state, ImportRowState::Imported);
  // A project that was sent but is absent from the answer counts as failed, with a text that says
  // so. The unticked third row was never sent and stays idle.
  EXPECT_EQ(p().rows()[1].state, ImportRowState::Failed);
  EXPECT_EQ(p().rows()[1].status_text, "The host did not say how it went");
  EXPECT_EQ(p().rows()[2].state, ImportRowState::Idle);
  // Holds the project's path and the id of its new space, taken from the answer's "spaceId".
  ASSERT_TRUE(finished[0].imported);
  EXPECT_EQ(finished[0].imported->first, "/home/dana/src/analytics");
  EXPECT_EQ(finished[0].imported->second, "space-9");
  EXPECT_TRUE(window->find_text("Imported \u00b7 3 tabs opened \u00b7 2 agents resumed. Agents resumed on claude-work"));
  // The counts come from the rows: the host's answer said "failed": 0, yet the worktree without an
  // outcome makes it 1.
  EXPECT_TRUE(window->find_text("1 imported, 1 failed"));
  EXPECT_TRUE(window->find_text("Import 1 project"));  // the failed row is ticked and can run again
  // An imported row no longer toggles.
  ASSERT_TRUE(window->click("import-0"));
  settle();
  EXPECT_TRUE(p().rows()[0].checked);
  (void)window->save_png(VASDEL_BINARY_DIR "/views-imports-panel-ran.png");
}

// Two rules meet here: agents can be resumed only when sessions are opened, and a request that
// fails as a whole marks the rows it was for.
TEST_F(ImportsPanelTest, ResumeFollowsOpenSessionsAndAFailedRunMarksItsRows) {
  open();
  ASSERT_TRUE(loaded());
  ASSERT_TRUE(h.run_until_shown(*window, "import-sessions"));
  ASSERT_TRUE(window->click("import-sessions"));
  EXPECT_TRUE(h.run_until([&] { return !p().state().open_sessions; }));
  ASSERT_TRUE(window->click("import-resume"));  // disabled: nothing changes
  settle();
  // The stored choice stays true while its box is disabled. Just the request sends false, as the
  // body below shows, and so the choice is there again once sessions are switched back on.
  EXPECT_TRUE(p().state().resume_agents);
  h.host.route("POST", "/api/setup/imports", [this](const test_support::Request& r) {
    bodies.push_back(r.body);
    return test_support::Response::error(500, "disk full");
  });
  (void)view.update(h.app(), [](ImportsPanel& panel, ui::Context<ImportsPanel>& cx) { panel.import_selected(cx); });
  // The request failed before any outcome for a single project, so the row takes the host's
  // message, "disk full", into its own status text.
  ASSERT_TRUE(h.run_until([&] { return p().rows()[0].state == ImportRowState::Failed; }));
  EXPECT_NE(bodies[0].find(R"("openSessions":false,"resumeAgents":false)"), std::string::npos);
  EXPECT_NE(p().rows()[0].status_text.find("disk full"), std::string::npos);
  ASSERT_TRUE(window->click("import-sessions"));
  // The earlier choice comes back.
  EXPECT_TRUE(h.run_until([&] { return p().state().open_sessions && p().state().resume_agents; }));
}

TEST_F(ImportsPanelTest, OlderHostAndOtherFailures) {
  // Has to be in place before open, since opening the panel asks for the list. A 404 is read as a
  // host without this route and gets its own text instead of the general failure.
  h.host.route("GET", "/api/setup/imports", [](const test_support::Request&) {
    return test_support::Response::error(404, "no route");
  });
  open();
  ASSERT_TRUE(loaded());
  EXPECT_EQ(p().load_state(), ImportsLoadState::Failed);
  EXPECT_TRUE(h.run_until_text_shown(*window, "This host's server is older than this app and cannot import. Update vasdel there."));
  EXPECT_TRUE(window->find("imports-retry"));
  // Takes the place of the 404 route, so the retry click gets a good answer from the same panel.
  h.host.route("GET", "/api/setup/imports", [](const test_support::Request&) {
    return test_support::Response::json(R"({"sources": [{"tool": "herdr", "status": "missing"},
        {"tool": "paseo", "status": "found", "projects": 2}], "tools": [], "projects": []})");
  });
  ASSERT_TRUE(window->click("imports-retry"));
  ASSERT_TRUE(h.run_until([&] { return p().load_state() == ImportsLoadState::Loaded; }));
  EXPECT_TRUE(h.run_until_text_shown(*window, "Not found"));
  // The source says it has 2 projects while the answer lists none to import, which reads as all of
  // them being spaces already.
  EXPECT_TRUE(window->find_text("Every project it lists is a space already"));
  // A tool's name and what it holds stand 3 px apart, its 16 px name line above.
  const auto name = window->find_text("paseo");
  const auto holds = window->find_text("Every project it lists is a space already");
  ASSERT_TRUE(name && holds);
  // Both bounds are measured from their tops, so the distance is the name's 16 px line plus the 3
  // px gap, 19 in all.
  EXPECT_FLOAT_EQ(holds->bounds.origin.y - name->bounds.origin.y, 16 + 3);
  EXPECT_TRUE(window->find("imports-look-again"));
  EXPECT_TRUE(window->find_text("Projects you already have in other tools"));
}

TEST_F(ImportsPanelTest, InSettingsACutOffAnswerReadsPlainlyUnderTheSettingsDescription) {
  // An empty return means the fault text was accepted. It is set before open so that the first
  // load already meets the cut-off answer.
  ASSERT_EQ(h.host.set_faults("GET /api/setup/imports=truncated"), "");
  // Settings mode changes the description under the title, and the last check makes sure the other
  // mode's text is gone.
  open(true);
  ASSERT_TRUE(loaded());
  EXPECT_EQ(p().load_state(), ImportsLoadState::Failed);
  EXPECT_TRUE(h.run_until_text_shown(
      *window, "Could not ask the host what herdr and paseo have: The host's answer could not be read."));
  EXPECT_TRUE(window->find("imports-retry"));
  // With no rows to count, settings says what the section brings in and that it can run again.
  EXPECT_TRUE(window->find_text("Import from herdr / paseo"));
  EXPECT_TRUE(window->find_text(
      "Projects, sessions and agents from herdr and paseo on this host, as spaces. Run it again any time"));
  EXPECT_FALSE(window->find_text("Projects you already have in other tools"));
}

TEST(ImportsPanelTexts, LastRunAndSources) {
  records::ImportResult last;
  last.at = 1765929600000.0;
  last.imported = 3;
  last.failed = 1;
  last.tabs = 1;
  last.agents = 2;
  // The current time is passed in, so the age is fixed: 5000 ms reads "just now", and 3 times
  // 3600000 ms reads "3h ago". Counts of zero are left out, so with no failures, tabs or agents
  // just "3 imported" remains.
  EXPECT_EQ(views::imports_panel::describe_last(last, 1765929600000 + 5000),
            "Last import just now: 3 imported, 1 failed \u00b7 1 tab opened, 2 agents resumed");
  last.failed = 0;
  last.tabs = last.agents = 0;
  EXPECT_EQ(views::imports_panel::describe_last(last, 1765929600000 + 3 * 3600000), "Last import 3h ago: 3 imported");
  // A time past what 64 bits of milliseconds hold lies in the future: "just now", not a made-up year.
  last.at = 1e300;
  EXPECT_EQ(views::imports_panel::describe_last(last, 1765929600000), "Last import just now: 3 imported");
  records::ImportSource s{"paseo", "unreadable", {}, std::nullopt, 0, {}};
  using Lines = views::imports_panel::ImportSourceLines;
  // Each source gives a name, a line on what it holds and a line on where it looked. A note is
  // used when the tool is missing, but "ignored" does not appear for one that was found with 2
  // projects. With no folders the last line is empty.
  const std::vector<records::ImportSource> sources = {
      s,
      {"herdr", "found", {"/a", "/b"}, "ignored", 2, {}},
      {"herdr", "found", {}, std::nullopt, 0, {}},
      {"paseo", "missing", {"/c"}, "no config at /c", 0, {}},
      {"paseo", "missing", {}, std::nullopt, 0, {}},
  };
  std::vector<Lines> lines;
  for (const auto& source : sources) lines.push_back(views::imports_panel::ImportsPanel::describe_source(source));
  EXPECT_EQ(lines, (std::vector<Lines>{{"paseo", "Nothing to import (unreadable)", ""},
                                {"herdr", "Every project it lists is a space already", "Looked at /a, /b"},
                                {"herdr", "Nothing to import (found)", ""},
                                {"paseo", "no config at /c", "Looked at /c"},
                                {"paseo", "Not found", ""}}));
  // A tool counted with 0 is not named. If that leaves none, the title takes the tools from the
  // sources, here paseo, and with no sources either it names both.
  EXPECT_EQ(views::imports_panel::panel_title({{"herdr", 0}}, {s}), "Import from paseo");
  EXPECT_EQ(views::imports_panel::panel_title({{"herdr", 2}, {"paseo", 0}}, {s}), "Import from herdr");
  EXPECT_EQ(views::imports_panel::panel_title({}, {}), "Import from herdr / paseo");
}

}  // namespace
