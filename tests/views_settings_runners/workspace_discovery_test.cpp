// The workspace settings page's repository search: the folders, depth and sidebar rows, the
// lines that say what the search found or missed, and the rows that stand in while it loads.
#include <gtest/gtest.h>

#include "json/json.hpp"
#include "ui/kit/keys.hpp"
#include "ui/kit/root.hpp"
#include "view_harness.hpp"
#include "views/host_session.hpp"
#include "views/pages/settings/settings_page.hpp"
#include "views_settings/workspace_settings_fixture.hpp"

namespace workspace_discovery_test {

namespace {

namespace ps = views::pages::settings;
using ps::SettingsPage;
using test_support::Request;
using test_support::Response;

// Turns JSON text into a listing. Text that does not parse fails the test and is printed, but the
// caller still gets an empty listing, so a table of cases runs on to its end.
records::DiscoveryListing listing(const char* text) {
  auto l = json::read<records::DiscoveryListing>(std::string_view(text));
  EXPECT_TRUE(l) << text;
  return l ? *l : records::DiscoveryListing{};
}

TEST(WorkspaceDiscovery, StatusLinesCountWhatWasFoundThenNameEveryFolderNotSearchedInFull) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  // With no folders set there are no lines at all, not a count of zero; one folder searched in
  // full without a find gives just the count. In the last case /src adds no line of its own, /gone
  // gives its detail text word for word, and /big, whose status is ok, is named because it was
  // truncated. The lines after the count keep the order of the folders.
  const Case cases[] = {
      {R"({"config": {"roots": [], "depth": 2, "mode": "curated", "hidden": []}, "roots": [], "repositories": []})", {}},
      {R"({"config": {"roots": ["/src"], "depth": 2, "mode": "curated", "hidden": []},
          "roots": [{"path": "/src", "status": "ok", "truncated": false, "repositories": 0}], "repositories": []})",
       {"0 repositories found."}},
      {R"({"config": {"roots": ["/src", "/gone", "/big"], "depth": 2, "mode": "both", "hidden": []},
          "roots": [{"path": "/src", "status": "ok", "truncated": false, "repositories": 1},
                    {"path": "/gone", "status": "missing", "detail": "/gone does not exist", "truncated": false, "repositories": 0},
                    {"path": "/big", "status": "ok", "truncated": true, "repositories": 0}],
          "repositories": [{"name": "api", "path": "/src/api", "root": "/src", "hidden": false, "worktrees": []}]})",
       {"1 repositories found.", "/gone does not exist", "/big: the list may be incomplete."}},
  };
  for (const auto& c : cases) EXPECT_EQ(ps::discovery_status_lines(listing(c.text)), c.lines) << c.text;
}

// Workspace w1 starts at depth 2 in mode "curated", so depth 3 and mode "all" are both real
// changes in the click test. Its truncated /big folder supplies the second status line.
constexpr const char* kSeed = R"({
  "workspaces": [{"id": "w1", "name": "Acme", "spaceCount": 1}, {"id": "w2", "name": "Home", "spaceCount": 0}],
  "discovery": {"w1": {"config": {"roots": ["/src", "/big"], "depth": 2, "mode": "curated", "hidden": []},
    "roots": [{"path": "/src", "status": "ok", "truncated": false, "repositories": 1},
              {"path": "/big", "status": "ok", "truncated": true, "repositories": 0}],
    "repositories": [{"name": "api", "path": "/src/api", "root": "/src", "hidden": false, "worktrees": []}]}}
})";

// The harness is declared first and so destroyed last, after the window and the views that were
// opened through it. The window and root stay empty until open() runs.
struct Page : ::testing::Test {
  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  ui::View<SettingsPage> page;
  std::optional<ui::View<ui::kit::Root>> root;

  // Each test sets its routes or seed on the host before calling this, so the page's first
  // requests already meet them.
  void open() {
    auto rooted = views_test::open_workspace_settings(
        h, {900, 1100}, {views_test::workspace_summary("w1", "Acme", 1), views_test::workspace_summary("w2", "Home")});
    page = rooted.view;
    root = rooted.root;
    window.emplace(std::move(rooted.window));
  }
  bool drawn(const std::string& id) {
    return h.run_until_shown(*window, id);
  }
  // Bodies of the saves sent for w1, in the order the host saw them. The target is matched by its
  // beginning, so further query parameters do not matter.
  std::vector<std::string> puts() {
    std::vector<std::string> out;
    for (const auto& r : h.host.seen_requests())
      if (r.method == "PUT" && r.target.rfind("/api/discovery?workspace=w1", 0) == 0) out.push_back(r.body);
    return out;
  }
};

TEST_F(Page, WhileTheSearchLoadsItsRowsStandInAsBars) {
  // A request that is never answered holds the page in its loading state for as long as the checks
  // need.
  h.host.route("GET", "/api/discovery", [](const Request&) { return Response::hang(); });
  open();
  ASSERT_TRUE(drawn("roots-label"));
  for (const char* id : {"roots-text", "roots-control", "depth-label", "depth-control", "mode-label", "mode-control"})
    EXPECT_TRUE(window->find(id)) << id;
  auto control = window->bounds("roots-control");
  ASSERT_TRUE(control);
  EXPECT_NEAR(control->size.width, 240.f, 0.5f);
  EXPECT_NEAR(control->size.height, 66.f, 0.5f);
  // The real depth option must be absent, or the bars would be standing beside loaded controls.
  EXPECT_FALSE(window->find("discovery-depth-2"));
}

TEST_F(Page, DepthAndSidebarAreSentOnClickAndTheLinesSayWhatWasFound) {
  ASSERT_TRUE(h.host.seed(kSeed));
  open();
  ASSERT_TRUE(drawn("discovery-depth-2"));
  EXPECT_TRUE(window->find_text("1 repositories found."));
  EXPECT_TRUE(window->find_text("/big: the list may be incomplete."));
  EXPECT_TRUE(window->find_text("Every repository"));
  EXPECT_TRUE(window->find_text("Folders on this host whose git repositories are listed in the sidebar without adding each one as a space"));
  // The selected option sends nothing; another one sends its one member.
  ASSERT_TRUE(window->click("discovery-depth-2"));
  ASSERT_TRUE(window->click("discovery-depth-3"));
  // Had the click on the selected depth 2 sent a save, it would be counted here and its body would
  // come before the one for depth 3.
  ASSERT_TRUE(h.run_until([&] { return puts().size() == 1; }));
  EXPECT_EQ(puts()[0], R"({"depth":3})");
  // Waits until the page itself holds depth 3, so the mode is changed on top of a settled first
  // save.
  ASSERT_TRUE(h.run_until([&] { return page.read(h.app()).discovery() && page.read(h.app()).discovery()->config.depth == 3; }));
  ASSERT_TRUE(drawn("discovery-mode-Every repository"));
  // The option's id carries its label, while the value sent for it is "all".
  ASSERT_TRUE(window->click("discovery-mode-Every repository"));
  ASSERT_TRUE(h.run_until([&] { return puts().size() == 2; }));
  EXPECT_EQ(puts()[1], R"({"mode":"all"})");
  // Each save is followed by a fresh search.
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/discovery?workspace=w1&fresh=1") >= 2; }));
  h.save_both_themes(*window, std::string(VASDEL_BINARY_DIR) + "/settings-workspace-discovery");
}

TEST_F(Page, ANameFromTheHostNeverReplacesWhatIsBeingTyped) {
  ASSERT_TRUE(h.host.seed(kSeed));
  open();
  const auto& input = page.read(h.app()).name_input();
  // The host's name must have arrived first: the test is about a later name, not the first fill of
  // an empty field.
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return h.app().read(input).text() == "Acme";
  }));
  // Selecting everything makes the typed text replace "Acme"; otherwise it would be added to it.
  h.app().update_in(input, &window->window(), [&](ui::kit::InputState& s, auto& scx) {
    s.focus(window->window(), scx);
    s.select_all(scx);
  });
  window->draw();
  window->type("Acme Labs");
  records::WorkspaceSummary renamed;
  renamed.id = "w1";
  renamed.name = "Acme Corp";
  // Hands the page a new name for the same id w1 directly, while the field has focus and holds
  // unsaved text.
  page.update(h.app(), [&](SettingsPage& p, ui::Context<SettingsPage>& cx) { p.set_workspaces({renamed}, nullptr, true, cx); });
  // Drawn twice, so that a replacement set off by the first draw would show by the second.
  window->draw();
  window->draw();
  EXPECT_EQ(h.app().read(input).text(), "Acme Labs");
}

}  // namespace

}  // namespace workspace_discovery_test
