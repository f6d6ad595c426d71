#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "api/client_close_tab.hpp"
#include "core/clock.hpp"
#include "core/fs.hpp"
#include "records/session.hpp"
#include "records/tabs.hpp"
#include "remote/connection.hpp"
#include "remote/registry.hpp"
#include "json/json.hpp"
#include "state/changes/changes.hpp"
#include "state/layout.hpp"
#include "state/canvas/canvas_prefs.hpp"
#include "state/page_prefs.hpp"
#include "state/session.hpp"
#include "theme/theme.hpp"
#include "ui/kit/root.hpp"
#include "root_harness.hpp"
#include "view_harness.hpp"
#include "views/host_session.hpp"
#include "views/root/vasdel_app.hpp"
#include "views/root/navigation/sidebar_document.hpp"
#include "views/common/app/app_keys.hpp"
#include "views/drafts.hpp"
#include "views/context/window_panels.hpp"
#include "views/pages/issues/issues_page.hpp"
#include "views/pages/listing/listing_page.hpp"
#include "views/pages/pipeline/pipeline_page.hpp"
#include "views/pages/pull_request/pull_request_page.hpp"
#include "views/pages/empty/empty_page.hpp"
#include "views/pages/free_terminal/free_terminal_page.hpp"
#include "views/pages/home/home_page.hpp"
#include "views/pages/issue/issue_page.hpp"
#include "views/pages/settings/settings_page.hpp"
#include "views/pages/studio_conversation/studio_conversation_page.hpp"
#include "views/onboarding/first_run.hpp"
#include "views/pairing_links.hpp"
#include "views/terminal/pane_pool.hpp"
#include "views/workbench/workbench.hpp"

namespace app_test {

namespace {

namespace fs = std::filesystem;
using views::ActivePage;
using views::VasdelApp;

constexpr const char* kHost = R"({
  "workspaces": [{"id": "w1", "name": "Acme", "spaceCount": 2}, {"id": "w2", "name": "Home", "spaceCount": 0}],
  "spaces": {"w1": {"groups": [{"id": "g1", "name": "Product", "spaces": [
      {"id": "api", "kind": "folder", "name": "api", "path": "/src/api", "tabCount": 0, "customIcon": false,
       "children": [], "agents": {"working": 0, "idle": 1, "blocked": 0}}]}],
    "ungrouped": [{"id": "web", "kind": "folder", "name": "web", "path": "/src/web", "tabCount": 1,
       "customIcon": false, "children": [], "agents": {"working": 1, "idle": 0, "blocked": 0}}], "order": []},
    "w2": {"groups": [], "ungrouped": [{"id": "docs", "kind": "folder", "name": "docs", "path": "/src/docs",
       "tabCount": 0, "customIcon": false, "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}],
       "order": []}}
})";

// The space "web"'s two terminal tabs: "Build" (t1, its pane p1) and "Docs" (t2, its pane p2).
constexpr const char* kBuildTab = R"({"id": "t1", "spaceId": "web", "number": 1, "name": "Build", "label": "Build",
    "labelSource": "name", "naming": "agent",
    "panes": [{"id": "p1", "number": 1, "label": "1", "name": "Build", "mode": "terminal"}],
    "layout": {"kind": "pane", "paneId": "p1"}})";
constexpr const char* kDocsTab = R"({"id": "t2", "spaceId": "web", "number": 2, "name": "Docs", "label": "Docs",
    "labelSource": "name", "naming": "agent",
    "panes": [{"id": "p2", "number": 1, "label": "1", "name": "Docs", "mode": "terminal"}],
    "layout": {"kind": "pane", "paneId": "p2"}})";

struct RootView : ::testing::Test {
  views_test::ViewHarness h;
  fs::path dir = views_test::test_folder("vasdel-root");
  VasdelApp::Paths paths = views_test::root_paths(dir);

  void SetUp() override { ASSERT_TRUE(h.host.seed(kHost)); }
  // A save the last step started may still be writing into the folder: keep the app running
  // until the folder is gone rather than fail on a file that appeared during the removal.
  void TearDown() override {
    (void)h.run_until([&] {
      std::error_code ec;
      fs::remove_all(dir, ec);
      return !fs::exists(dir);
    });
  }

  using Opened = views_test::OpenedRoot;
  Opened open(VasdelApp::StartValues start = {}) { return views_test::open_root(h, paths, {1200, 800}, std::move(start)); }
  const VasdelApp& root(const Opened& o) { return o.view.read(h.app()); }
  auto workbench(const Opened& o) {
    return root(o).page().view.downcast<views::workbench::Workbench>();
  }
  // The shown workbench's tabs in strip order (none while no workbench is shown).
  std::vector<std::string> workbench_tab_ids(const Opened& o) {
    std::vector<std::string> ids;
    if (auto b = workbench(o))
      for (const auto& t : b->read(h.app()).tabs()) ids.push_back(t.id);
    return ids;
  }
  // Waits until the window shows the home page of a workspace the sidebar has chosen: where the
  // keyboard's commands that act on the current workspace can run.
  bool shows_home_of_a_workspace(Opened& o) {
    return h.run_until([&] {
      o.window.draw();
      return root(o).sidebar().read(h.app()).current_workspace().has_value() && root(o).page().kind == ActivePage::Home;
    });
  }
  std::string page_title(const Opened& o) {
    // The issues page has its view; its title is the kind's.
    if (root(o).page().view.downcast<views::pages::issues::IssuesPage>()) return "Issues";
    if (root(o).page().view.downcast<views::pages::pipeline::PipelinePage>()) return "Pipeline";
    auto page = root(o).page().view.downcast<views::pages::EmptyPage>();
    return page ? page->read(h.app()).title() : "";
  }
  // Lets the work the last step set going run, and draws nothing: a test draws what it looks at.
  void settle() { ASSERT_TRUE(h.run_until_step_done()); }
  // Runs `step(root, window, cx)` inside the window's update, as the root's own handlers run.
  template <typename F>
  void in_root(Opened& o, F&& step) {
    h.update_in_window(o.window, o.view, std::forward<F>(step));
  }
  // Opens a space on a tab and a pane, as a sidebar row or a link does.
  void open_space(Opened& o, std::string space, std::optional<std::string> tab, std::optional<std::string> pane) {
    views_test::open_space(h, o.window, o.view, std::move(space), std::move(tab), std::move(pane));
  }
  // Once the sidebar lists the web space, opens it on a tab and a pane; false when it never does.
  [[nodiscard]] bool open_web_space(Opened& o, std::string tab, std::string pane) {
    if (!h.run_until([&] { return o.window.find("row.web").has_value(); })) return false;
    open_space(o, "web", std::move(tab), std::move(pane));
    return true;
  }
  // Stores a layout whose context column is open, as a last run that left it open does.
  [[nodiscard]] bool store_context_open() {
    records::ClientLayout stored;
    stored.context_open = true;
    return stored.save(paths.layout).has_value();
  }
  // Hands `event` to the window's context panel, as a click on one of its file rows does.
  void open_file_from_context_panel(Opened& o, const views::context::ContextPanelEvent& event) {
    const auto panel = root(o).context_panel();
    (void)h.app().update_window(o.window.window().handle(), [&](ui::Window&, ui::App& app) {
      panel.read(app).hooks.event(event, app);
    });
  }
  // Opens a location in the root view, as a link or a command does, and draws the window.
  void open_location(Opened& o, const views::PageLocation& location) {
    in_root(o, [&](VasdelApp& r, ui::Window& w, ui::Context<VasdelApp>& cx) {
      r.open_page_location(location, w, cx);
    });
    settle();
    o.window.draw();
  }
};

// Text the host never confirmed: the start opens its page, and the window's close asks first,
// closing only from the question's confirm; with nothing unconfirmed it closes at once.
TEST_F(RootView, UnconfirmedTextOpensItsPageAtTheStartAndTheCloseAsksFirst) {
  h.host.set_records("documents", R"({"w1": [{"id": "d1", "workspaceId": "w1", "parentId": null, "kind": "document",
      "title": "Roadmap", "links": [], "position": 1.0, "createdAt": 1, "updatedAt": 2}]})");
  h.host.set_records("document-contents", R"({"d1": "# Goals"})");
  views::drafts::Drafts::keep(h.app(), "document:d1", "Roadmap", {{"content", "# Goals, still mine"}});
  VasdelApp::StartValues start;
  start.workspace = "w1";
  auto o = open(start);
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return root(o).page().kind == ActivePage::Editor;
  }));
  const auto handle = o.window.window().handle();
  o.window.window().request_close();
  o.window.draw();
  ASSERT_TRUE(h.app().window(handle));
  EXPECT_TRUE(o.window.find_text("Close with unsaved text?").has_value());
  ASSERT_TRUE(o.window.click("confirm-ok"));
  ASSERT_TRUE(h.run_until([&] { return h.app().window(handle) == nullptr; }));

  views::drafts::Drafts::confirm(h.app(), "document:d1");
  auto again = open();
  const auto second = again.window.window().handle();
  again.window.window().request_close();
  EXPECT_EQ(h.app().window(second), nullptr);
}

// The issues page without its list says why (an answer cut short is the host's answer, not a
// silent host), and Retry has the list fetched again.
TEST_F(RootView, TheIssuesPageSaysWhyItHasNoListAndRetries) {
  h.host.route("GET", "/api/issues", [](const test_support::Request&) {
    return test_support::Response::json(R"([{"id": "i1", "identifier": "ACM-1", "title": "Fix the lo)");
  });
  auto o = open();
  ASSERT_TRUE(h.run_until([&] { return root(o).sidebar().read(h.app()).has_space_listing(); }));
  open_location(o, views::page_location::Issues{"active"});
  constexpr const char* kSaid = "Could not load the issues: the host's answer could not be read.";
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find_text(kSaid).has_value();
  }));
  (void)o.window.save_png(std::string(VASDEL_BINARY_DIR) + "/views-issues-page-failed.png");
  h.host.route("GET", "/api/issues", [](const test_support::Request&) { return test_support::Response::json("[]"); });
  ASSERT_TRUE(o.window.click("load-failed-retry"));
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find("issues-empty").has_value();
  }));
  EXPECT_FALSE(o.window.find_text(kSaid).has_value());
}

// A host that takes the request for the issues and never answers: once the request's time is up
// (made short here) the page says the host did not answer in time, with Retry, rather than keep
// its loading rows for as long as the host is silent.
TEST_F(RootView, TheIssuesPageSaysWhenTheHostDidNotAnswerInTime) {
  ASSERT_EQ(h.host.set_faults("GET /api/issues*=never"), "");
  h.limit_requests(std::chrono::milliseconds(400));
  auto o = open();
  ASSERT_TRUE(h.run_until([&] { return root(o).sidebar().read(h.app()).has_space_listing(); }));
  open_location(o, views::page_location::Issues{"active"});
  constexpr const char* kSaid = "Could not load the issues: the host did not answer in time.";
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find_text(kSaid).has_value();
  }));
  EXPECT_TRUE(o.window.find("load-failed-retry").has_value());
  EXPECT_FALSE(o.window.find("issues-loading").has_value());
  ASSERT_EQ(h.host.set_faults(""), "");
  h.host.drop_unanswered();
  ASSERT_TRUE(o.window.click("load-failed-retry"));
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return !o.window.find_text(kSaid).has_value() && !o.window.find("issues-loading").has_value();
  }));
}

// With the workspaces refused there is nothing to file a new issue in: the page's "New issue"
// says so rather than do nothing.
TEST_F(RootView, NewIssueWithNoWorkspaceListedSaysWhy) {
  ASSERT_EQ(h.host.set_faults("GET /api/workspaces=status:500"), "");
  auto o = open();
  open_location(o, views::page_location::Issues{"active"});
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find("issues-new").has_value();
  }));
  ASSERT_TRUE(o.window.click("issues-new"));
  ASSERT_TRUE(h.run_until([&] { return views_test::shows_text(o.window, "No workspace is loaded yet, so a new issue has nowhere to go. "
                                                                "Check the connection to the host, then try again.");
  }));
  EXPECT_FALSE(o.window.find("new-issue-title").has_value());
}

// The issues, and their way to main, live in a workspace: while none is known their pages have no
// "no issues" nor "pick one" to say. They wait while the workspace list is on its way, say why when
// the host refused it, and their Retry asks for the list again; once a workspace comes, the page
// stays, with what was typed in it meanwhile, and its issues come.
TEST(RootWithoutAWorkspace, ThePagesOfAWorkspaceWaitForOneOrSayWhyThereIsNone) {
  struct Page {
    views::PageLocation location;
    const char* waiting;  // shown while the list is on its way
    const char* refused;  // said when the host refused it
    const char* listed;   // shown once the workspace came
    bool searched;        // a search is typed in it while the workspace is awaited
  };
  const Page pages[] = {
      {views::page_location::Issues{"active"}, "issues-loading",
       "Could not load the issues: the host ran into an error (Internal server error).", "issues-empty", true},
      {views::page_location::Pipeline{}, "pipeline-waiting",
       "Could not load the issues on their way to main: the host ran into an error (Internal server error).",
       "pipeline-columns", false},
  };
  struct Fault {
    const char* name;
    const char* rule;
    bool refused;  // the page's Retry brings the workspace; else the list's answer, let go
  };
  const Fault faults[] = {
      {"the list on its way", "GET /api/workspaces=held", false},
      {"the list refused", "GET /api/workspaces=status:500", true},
  };
  for (const auto& page : pages)
    for (const auto& fault : faults) {
      SCOPED_TRACE(std::string(page.listed) + ", " + fault.name);
      struct Root : RootView {
        void TestBody() override {}
      } t;
      t.SetUp();
      auto& h = t.h;
      ASSERT_EQ(h.host.set_faults(fault.rule), "");
      auto o = t.open();
      const auto open_page = [&] {
        t.in_root(o, [&](VasdelApp& r, ui::Window& w, ui::Context<VasdelApp>& cx) {
          r.open_page_location(page.location, w, cx);
        });
      };
      open_page();
      ASSERT_TRUE(h.run_until([&] {
        o.window.draw();
        return fault.refused ? o.window.find_text(page.refused).has_value() : o.window.find(page.waiting).has_value();
      }));
      EXPECT_FALSE(o.window.find(page.listed));
      EXPECT_FALSE(o.window.find("issues-empty"));
      EXPECT_FALSE(o.window.find_text("Pick a workspace"));
      const ui::AnyView opened = t.root(o).page().view;
      const auto issues_page = [&] { return t.root(o).page().view.downcast<views::pages::issues::IssuesPage>(); };
      if (page.searched) {
        ASSERT_TRUE(o.window.click("issues-search"));
        ASSERT_TRUE(h.run_until([&] {
          o.window.draw();
          return issues_page()->read(h.app()).search_open();
        }));
        o.window.type("zzq");
        ASSERT_TRUE(h.run_until([&] { return issues_page()->read(h.app()).search_text() == "zzq"; }));
      }
      // The page waits from its first frame, which may come before the host has the request to
      // hold: the answer is let go once there is one.
      if (!fault.refused) {
        ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/workspaces") > 0; }));
      }
      ASSERT_EQ(h.host.set_faults(""), "");
      if (fault.refused)
        ASSERT_TRUE(o.window.click("load-failed-retry"));
      else
        EXPECT_GT(h.host.release_held(), 0u);
      ASSERT_TRUE(h.run_until([&] {
        o.window.draw();
        return t.root(o).sidebar().read(h.app()).current_workspace() == std::optional<std::string>("w1");
      }));
      // The page the user opened stays as the workspace comes, and lists its issues.
      ASSERT_TRUE(h.run_until([&] {
        o.window.draw();
        return o.window.find(page.listed).has_value();
      }));
      EXPECT_NE(t.root(o).page().kind, ActivePage::Home);
      EXPECT_TRUE(t.root(o).page().view == opened) << "the page is kept, not made anew";
      if (page.searched) {
        EXPECT_EQ(issues_page()->read(h.app()).search_text(), "zzq");
      }
      EXPECT_FALSE(o.window.find_text(page.refused));
      t.TearDown();
    }
}

// With the workspaces refused no space is listed: the palette says why a space searched for is
// not found, not that there is none.
TEST_F(RootView, ThePaletteSaysWhyNoSpaceIsListedWhenTheWorkspacesWereRefused) {
  ASSERT_EQ(h.host.set_faults("GET /api/workspaces=status:500"), "");
  auto o = open();
  constexpr const char* kSaid = "Could not load the workspaces: the host ran into an error (Internal server error).";
  ASSERT_TRUE(h.run_until([&] { return root(o).sidebar().read(h.app()).spaces_error() == std::optional<std::string>(kSaid); }));
  in_root(o, [&](VasdelApp& r, ui::Window& w, ui::Context<VasdelApp>& cx) { r.open_palette(views::PaletteMode::Search, w, cx); });
  settle();
  o.window.draw();
  o.window.type(":api");
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find_text(kSaid).has_value();
  }));
  EXPECT_FALSE(o.window.find_text("No results"));
}

// A host out of reach (nobody listens where it is looked for) is no host with nothing waiting:
// the home says what it could not tell and why in plain words.
TEST_F(RootView, TheHomeOfAHostOutOfReachSaysSo) {
  records::Host gone;
  gone.id = "gone";
  gone.name = "gone";
  gone.urls = {"http://127.0.0.1:1"};
  views::set_host_session(h.app(), views::HostSession{gone, remote::connection::build_api_client({}, gone)});
  auto o = open();
  constexpr const char* kWaiting = "Could not tell what is waiting for you: the server did not answer.";
  const auto shows = [&](std::string_view text) {
    for (const auto& e : o.window.all())
      if (e.text.find(text) != std::string::npos) return true;
    return false;
  };
  const bool said = h.run_until([&] {
    o.window.draw();
    return shows(kWaiting);
  });
  std::string seen;
  for (const auto& e : o.window.all())
    if (!e.text.empty()) seen += e.text + " | ";
  ASSERT_TRUE(said) << seen;
  EXPECT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find_text("Could not load pull requests: the server did not answer.").has_value();
  }));
  EXPECT_FALSE(shows("Nothing is waiting for you."));
}

// On a first start the guide covers the window: its first frame holds the guide alone, and the
// sidebar and the home page are laid out behind it from the next frame on, without anything else
// asking for one.
TEST_F(RootView, TheFirstStartsGuideDrawsAloneInTheFirstFrameAndTheColumnsComeBehindIt) {
  views::onboarding::set_first_run_flag_for_tests(true);
  auto o = open();
  ASSERT_TRUE(root(o).onboarding().has_value());
  EXPECT_TRUE(o.window.find("onboarding"));
  EXPECT_FALSE(o.window.find("sidebar-column"));
  EXPECT_FALSE(o.window.find("page-card"));
  ASSERT_TRUE(h.run_until([&] { return o.window.find("sidebar-column") && o.window.find("page-card"); }));
  EXPECT_TRUE(o.window.find("onboarding"));
}

// Finishing the onboarding drops it and has the views that list tabs fetch them again, once.
TEST_F(RootView, FinishingTheOnboardingRefetchesTheTabsOnce) {
  auto o = open();
  using state::changes::ChangeTopic;
  const auto tabs = state::changes::current_count(ChangeTopic::tabs);
  in_root(o, [&](VasdelApp& r, ui::Window& w, ui::Context<VasdelApp>& cx) {
    r.on_onboarding_event(views::onboarding::OnboardingOutcome{}, w, cx);
  });
  EXPECT_EQ(state::changes::current_count(ChangeTopic::tabs), tabs + 1);
  EXPECT_FALSE(root(o).onboarding().has_value());
}

// A workspace the onboarding renamed shows its new name as soon as the onboarding ends: the
// sidebar's pass after the onboarding asks for the workspace list again.
TEST_F(RootView, FinishingTheOnboardingShowsTheWorkspaceItRenamed) {
  auto o = open();
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find_text("Acme").has_value();
  }));
  ASSERT_TRUE(h.run_until_step_done());
  h.host.set_records("workspaces", R"([{"id": "w1", "name": "Acme Labs", "spaceCount": 2},
                                        {"id": "w2", "name": "Home", "spaceCount": 0}])");
  in_root(o, [&](VasdelApp& r, ui::Window& w, ui::Context<VasdelApp>& cx) {
    r.on_onboarding_event(views::onboarding::OnboardingOutcome{}, w, cx);
  });
  EXPECT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find_text("Acme Labs").has_value();
  }));
}

// The keyboard comes back to the root when the onboarding ends, but only in the window in use: a
// window in the background keeps its focus where it was.
TEST_F(RootView, FinishingTheOnboardingTakesTheFocusOnlyInTheActiveWindow) {
  auto o = open();
  for (const bool active : {false, true}) {
    SCOPED_TRACE(active);
    o.window.set_active(active);
    bool focused = false;
    in_root(o, [&](VasdelApp& r, ui::Window& w, ui::Context<VasdelApp>& cx) {
      w.blur();
      r.on_onboarding_event(views::onboarding::OnboardingOutcome{}, w, cx);
      focused = r.focus_handle().is_focused(w);
    });
    EXPECT_EQ(focused, active);
  }
}

TEST_F(RootView, LaysOutTheColumnsAndShowsTheHostsSpaces) {
  auto o = open();
  EXPECT_EQ(root(o).page().kind, ActivePage::Home);
  EXPECT_TRUE(root(o).page().view.downcast<views::pages::home::HomePage>());
  ASSERT_TRUE(h.run_until([&] { return o.window.find_text("web").has_value(); }));
  EXPECT_TRUE(o.window.find_text("Acme"));  // the first workspace is picked

  const auto sidebar = o.window.bounds("sidebar-column");
  const auto card = o.window.bounds("page-card");
  ASSERT_TRUE(sidebar && card);
  EXPECT_FLOAT_EQ(sidebar->size.width, 264);
  // The card touches the sidebar and keeps half a rem to the other edges.
  EXPECT_FLOAT_EQ(card->origin.x, 264);
  EXPECT_FLOAT_EQ(card->origin.y, 8);
  EXPECT_FLOAT_EQ(card->origin.x + card->size.width, 1200 - 8);
  EXPECT_FALSE(o.window.find("context-toggle"));
  (void)o.window.save_png(VASDEL_BINARY_DIR "/views-root-home.png");

  // With a second app tab the strip shows above the card, which then touches it.
  in_root(o, [&](VasdelApp& r, ui::Window&, ui::Context<VasdelApp>& cx) {
    r.open_in_new_tab(records::saved_page::Pipeline{}, std::nullopt, false, cx);
  });
  ASSERT_TRUE(h.run_until([&] { return o.window.find("app-tabs").has_value(); }));
  const auto strip = o.window.bounds("app-tabs");
  const auto below = o.window.bounds("page-card");
  ASSERT_TRUE(strip && below);
  EXPECT_FLOAT_EQ(below->origin.y, strip->origin.y + strip->size.height);
  EXPECT_FLOAT_EQ(below->origin.x + below->size.width, 1200 - 8);
  (void)o.window.save_png(VASDEL_BINARY_DIR "/views-root-two-tabs.png");
}

TEST_F(RootView, SidebarToggleIsStoredInTheLayout) {
  auto o = open();
  ASSERT_TRUE(o.window.click("sidebar-toggle"));
  ASSERT_TRUE(h.run_until_drawn(o.window, [&] { return root(o).sidebar_collapsed(); }));
  EXPECT_TRUE(root(o).sidebar_collapsed());
  EXPECT_FALSE(o.window.find("sidebar-column"));
  EXPECT_FLOAT_EQ(o.window.bounds("page-card")->origin.x, 8);
  EXPECT_TRUE(records::ClientLayout::load_or_migrate(paths.layout, paths.app_state).sidebar_collapsed);
}

// The sidebar's edge: let go left of 200 it hides the column and keeps its width; beyond it the
// width follows the pointer within 264 to 560; a double click puts 264 back, stored as none.
TEST_F(RootView, DraggingTheSidebarsEdgeSizesOrHidesItAndADoubleClickResetsIt) {
  auto o = open();
  const auto stored = [&] { return records::ClientLayout::load_or_migrate(paths.layout, paths.app_state); };
  // In one move: the moves on the way would size the column on their own.
  const auto drag_to = [&](float x) {
    o.window.draw();
    const auto at = o.window.bounds("sidebar-resize")->center();
    o.window.drag(at, {x, at.y}, 1);
    settle();
    o.window.draw();
  };
  drag_to(400);
  EXPECT_FLOAT_EQ(o.window.bounds("sidebar-column")->size.width, 400);
  EXPECT_EQ(stored().sidebar_width, 400.0f);
  drag_to(700);
  EXPECT_FLOAT_EQ(o.window.bounds("sidebar-column")->size.width, 560);
  EXPECT_EQ(stored().sidebar_width, 560.0f);
  drag_to(199);
  EXPECT_FALSE(o.window.find("sidebar-column"));
  EXPECT_TRUE(stored().sidebar_collapsed);
  EXPECT_EQ(stored().sidebar_width, 560.0f) << "a hidden column keeps its width";
  ASSERT_TRUE(o.window.click("sidebar-toggle"));
  ASSERT_TRUE(h.run_until_drawn(o.window, [&] { return o.window.find("sidebar-column").has_value(); }));
  EXPECT_FLOAT_EQ(o.window.bounds("sidebar-column")->size.width, 560);
  drag_to(200);
  EXPECT_FLOAT_EQ(o.window.bounds("sidebar-column")->size.width, 264);
  EXPECT_FALSE(stored().sidebar_width) << "the default width is stored as none";
  drag_to(450);
  o.window.double_click(o.window.bounds("sidebar-resize")->center());
  ASSERT_TRUE(h.run_until_drawn(o.window, [&] { return !stored().sidebar_width; }));
  EXPECT_FLOAT_EQ(o.window.bounds("sidebar-column")->size.width, 264);
  EXPECT_FALSE(stored().sidebar_width);
  EXPECT_FALSE(stored().sidebar_collapsed);
}

// The context panel's open flag goes into the layout file, written only when what it stores
// changes; a width other than the default goes with it, the default one is stored as none.
TEST_F(RootView, TheContextPanelsOpenStateIsWrittenOnlyWhenItChanges) {
  const auto set_open = [&](const Opened& o, bool open) {
    (void)o.view.update(h.app(), [&](VasdelApp& root, ui::Context<VasdelApp>& cx) { root.set_context_open(open, cx); });
  };
  const auto stored = [&] { return records::ClientLayout::load_or_migrate(paths.layout, paths.app_state); };
  {
    auto o = open();
    // The window's context panel follows the flag at once, before any frame.
    const auto panel_open = [&] {
      return root(o).context_panel().read(h.app()).is_open();
    };
    set_open(o, true);
    ASSERT_TRUE(fs::exists(paths.layout));
    EXPECT_TRUE(root(o).context_open());
    EXPECT_TRUE(panel_open());
    EXPECT_TRUE(stored().context_open);
    EXPECT_FALSE(stored().context_width);
    const auto earlier = fs::last_write_time(paths.layout) - std::chrono::hours(1);
    fs::last_write_time(paths.layout, earlier);
    set_open(o, true);
    EXPECT_EQ(fs::last_write_time(paths.layout), earlier) << "nothing changed, nothing written";
    set_open(o, false);
    EXPECT_FALSE(panel_open());
    EXPECT_FALSE(stored().context_open);
    EXPECT_FALSE(stored().context_width);
  }
  records::ClientLayout wide;
  wide.context_width = 300;
  ASSERT_TRUE(wide.save(paths.layout));
  auto o = open();
  set_open(o, true);
  EXPECT_TRUE(stored().context_open);
  EXPECT_EQ(stored().context_width, 300.0f);
}

TEST_F(RootView, NavigatesBackAndForwardAndRestoresThePageAtTheNextStart) {
  {
    auto o = open();
    // The history's time moves when the test moves it: each page stays up long enough to count as
    // a visit.
    auto now = std::make_shared<core::Instant>(core::now());
    (void)o.view.update(h.app(), [now](VasdelApp& r, ui::Context<VasdelApp>&) { r.set_clock([now] { return *now; }); });
    ASSERT_TRUE(h.run_until([&] { return o.window.find("issues").has_value() && root(o).sidebar().read(h.app()).has_space_listing(); }));
    *now += std::chrono::milliseconds(600);
    ASSERT_TRUE(o.window.click("issues"));
    EXPECT_TRUE(h.run_until([&] { return page_title(o) == "Issues"; })) << page_title(o);
    *now += std::chrono::milliseconds(600);
    ASSERT_TRUE(o.window.click("pipeline"));
    EXPECT_TRUE(h.run_until([&] { return page_title(o) == "Pipeline"; })) << page_title(o);

    o.window.mouse_down({600, 400}, ui::MouseButton::Back);
    EXPECT_TRUE(h.run_until([&] { return page_title(o) == "Issues"; })) << page_title(o);
    o.window.mouse_down({600, 400}, ui::MouseButton::Forward);
    EXPECT_TRUE(h.run_until([&] { return page_title(o) == "Pipeline"; })) << page_title(o);
    EXPECT_EQ(root(o).session().pages.at("w1"), records::SavedPage(records::saved_page::Pipeline{}));
  }
  // The session file keeps the workspace and its page.
  auto again = open();
  EXPECT_TRUE(h.run_until([&] { return page_title(again) == "Pipeline"; })) << page_title(again);
}

// A page kept from the last run (as after a switch of hosts and back) comes back with the sidebar
// marking it: the agents board with the agents tab and its row, not the home row.
TEST_F(RootView, ThePageKeptFromTheLastRunIsTheOneTheSidebarMarks) {
  const views::PageLocation agents{views::page_location::List{views::ListingKind::agents}};
  {
    auto o = open();
    ASSERT_TRUE(shows_home_of_a_workspace(o));
    open_location(o, agents);
    ASSERT_TRUE(h.run_until([&] { return root(o).page().kind == ActivePage::Listing; }));
    // The session keeps the workspace's page whatever time it was up.
    const auto saved = records::SavedPage::from_page_target(agents);
    ASSERT_TRUE(saved);
    ASSERT_TRUE(h.run_until([&] {
      const auto& pages = root(o).session().pages;
      return pages.contains("w1") && pages.at("w1") == *saved;
    }));
    VasdelApp::wait_for_session_writes();
  }
  auto again = open();
  ASSERT_TRUE(h.run_until([&] {
    again.window.draw();
    return root(again).page().kind == ActivePage::Listing && root(again).sidebar().read(h.app()).has_space_listing();
  }));
  settle();
  again.window.draw();
  const auto& sidebar = root(again).sidebar().read(h.app());
  EXPECT_EQ(sidebar.shown_location(), std::optional(agents));
  EXPECT_EQ(sidebar.tab(), 1) << "the tab whose row stands for the page";
  EXPECT_TRUE(again.window.find("tab-page-Agents")) << "its row is on screen";
}

TEST_F(RootView, ASpaceRowOpensItsWorkbench) {
  auto o = open();
  ASSERT_TRUE(h.run_until([&] { return o.window.find("row.api").has_value(); }));
  ASSERT_TRUE(o.window.click("row.api"));
  EXPECT_TRUE(h.run_until([&] { return root(o).page().kind == ActivePage::Workbench; }));
  auto bench = root(o).page().view.downcast<views::workbench::Workbench>();
  ASSERT_TRUE(bench);
  EXPECT_TRUE(h.run_until([&] { return bench->read(h.app()).space().name == "api"; }));

  // The space renamed on the host: the sidebar's next listing brings the new name to the
  // workbench, which keeps its own tabs.
  ASSERT_TRUE(h.run_until([&] { return h.host.event_listeners() > 0; }));
  h.host.set_records("spaces", R"({"w1": {"groups": [{"id": "g1", "name": "Product", "spaces": [
      {"id": "api", "kind": "folder", "name": "api gateway", "path": "/src/api", "tabCount": 0, "customIcon": false,
       "children": [], "agents": {"working": 0, "idle": 1, "blocked": 0}}]}],
    "ungrouped": [{"id": "web", "kind": "folder", "name": "web", "path": "/src/web", "tabCount": 1,
       "customIcon": false, "children": [], "agents": {"working": 1, "idle": 0, "blocked": 0}}], "order": []}})");
  h.host.publish_event(R"({"type":"changed","topic":"spaces"})");
  EXPECT_TRUE(h.run_until([&] { return bench->read(h.app()).space().name == "api gateway"; }));

  // Another page shows no pane: the pooled terminals are wanted nowhere.
  auto pool = views::terminal::pool_for(o.window.window(), h.app());
  (void)pool->set_wanted({"shell:p1"});
  ASSERT_TRUE(o.window.click("home"));
  EXPECT_TRUE(h.run_until([&] { return root(o).page().kind == ActivePage::Home && pool->wanted().empty(); }));
}

// A host whose names are words of 1 MB, 100 KB, 30 KB and 10 KB with no break in them: the window
// shows each on one line cut to what can be seen, keeps its columns, and goes on answering clicks
// (a space row opens its workbench; another space's tab bears a 1 MB name too).
TEST_F(RootView, HugeNamesAreCutToWhatCanBeSeenAndTheWindowKeepsAnswering) {
  const std::string mb(1 << 20, 'M'), k100(100 * 1024, 'H'), k30(30 * 1024, 'T'), k10(10 * 1024, 'K');
  auto space = [](const char* id, const std::string& name) {
    return std::string(R"({"id": ")") + id + R"(", "kind": "folder", "name": ")" + name + R"(", "path": "/src/)" + id +
           R"(", "tabCount": 1, "customIcon": false, "children": [], "agents": {"working": 0, "idle": 1, "blocked": 0}})";
  };
  ASSERT_TRUE(h.host.seed(R"({
    "workspaces": [{"id": "w1", "name": ")" + mb + R"(", "spaceCount": 3}],
    "spaces": {"w1": {"groups": [], "order": [], "ungrouped": [)" + space("api", k100) + "," + space("web", k30) + "," +
                          space("docs", k10) + R"(]}},
    "conversations": [{"id": "c1", "seat": "claude:default", "agentSessionId": "s1", "mode": "terminal",
                       "spaceId": "api", "title": ")" + k100 + R"(", "activity": "idle", "steps": [],
                       "terminalOpen": true, "lastActivityAt": 10}],
    "tabs": {"api": [{"id": "t1", "spaceId": "api", "number": 1, "name": ")" + mb + R"(", "label": ")" + mb + R"(",
      "labelSource": "name", "naming": "agent", "activity": "idle",
      "panes": [{"id": "p1", "number": 1, "label": "1", "name": ")" + k30 + R"(", "conversationId": "c1",
                 "mode": "terminal", "activity": "idle", "tool": "claude", "title": ")" + k10 + R"("}],
      "layout": {"kind": "pane", "paneId": "p1"}}]}})"));
  auto o = open();
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw_if_dirty();
    return o.window.find("row.docs").has_value() && o.window.find("row.api").has_value();
  }));
  // Every text drawn is cut well short of the names, and the columns stay where they were.
  auto all_cut = [&] {
    for (const auto& e : o.window.all()) EXPECT_LE(e.text.size(), 4096u) << e.id;
  };
  all_cut();
  const auto row = o.window.bounds("row.api"), other = o.window.bounds("row.docs");
  ASSERT_TRUE(row && other);
  EXPECT_FLOAT_EQ(row->size.height, other->size.height);
  EXPECT_FLOAT_EQ(o.window.bounds("sidebar-column")->size.width, 264);
  (void)o.window.save_png(VASDEL_BINARY_DIR "/views-root-huge-names.png");

  auto workbench_of = [&](const std::string& name) {
    return h.run_until([&] {
      o.window.draw_if_dirty();
      auto bench = root(o).page().view.downcast<views::workbench::Workbench>();
      return bench && bench->read(h.app()).space().name == name && bench->read(h.app()).tabs().size() == (name == k100 ? 1u : 0u);
    });
  };
  ASSERT_TRUE(o.window.click("row.web"));
  ASSERT_TRUE(workbench_of(k30));
  // The space whose tab and pane bear names of 1 MB and 30 KB, opened on that tab.
  open_space(o, "api", "t1", "p1");
  ASSERT_TRUE(workbench_of(k100));
  o.window.draw();
  all_cut();
  const auto card = o.window.bounds("page-card");
  ASSERT_TRUE(card);
  EXPECT_FLOAT_EQ(card->origin.x + card->size.width, 1200 - 8);
  (void)o.window.save_png(VASDEL_BINARY_DIR "/views-root-huge-names-workbench.png");
  ASSERT_TRUE(o.window.click("row.docs"));
  EXPECT_TRUE(workbench_of(k10));
}

// A space inside another opens with the spaces around it, outermost first, for its path bar.
TEST_F(RootView, ANestedSpaceOpensWithTheSpacesAroundIt) {
  ASSERT_TRUE(h.host.seed(R"({"spaces": {"w1": {"groups": [], "order": [], "ungrouped": [
      {"id": "web", "kind": "folder", "name": "Web", "path": "/src/web", "tabCount": 0, "customIcon": false,
       "agents": {"working": 0, "idle": 0, "blocked": 0},
       "children": [{"id": "web-fix", "kind": "folder", "name": "Fix", "path": "/src/web/fix", "tabCount": 0,
         "customIcon": false, "agents": {"working": 0, "idle": 0, "blocked": 0},
         "children": [{"id": "web-fix-deep", "kind": "folder", "name": "Deep", "path": "/src/web/fix/deep",
           "tabCount": 0, "customIcon": false, "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}]}]}]}}})"));
  auto o = open();
  using Ancestors = std::vector<std::pair<std::string, std::string>>;
  for (const auto& [space, around] : {std::pair<std::string, Ancestors>{"web-fix-deep", {{"web", "Web"}, {"web-fix", "Fix"}}},
                                      std::pair<std::string, Ancestors>{"web", {}}}) {
    SCOPED_TRACE(space);
    ASSERT_TRUE(h.run_until([&] { return root(o).sidebar().read(h.app()).find_space(space).has_value(); }));
    open_space(o, space, std::nullopt, std::nullopt);
    ASSERT_TRUE(h.run_until([&] {
      auto bench = root(o).page().view.downcast<views::workbench::Workbench>();
      return bench && bench->read(h.app()).space().id == space;
    }));
    EXPECT_EQ(root(o).page().view.downcast<views::workbench::Workbench>()->read(h.app()).ancestors(), around);
  }
}

// One agent working in the "web" space, in the one pane of its tab "t1".
constexpr const char* kAgentTab = R"({
  "conversations": [{"id": "c1", "seat": "claude:default", "agentSessionId": "s1", "mode": "terminal",
                     "spaceId": "web", "title": "Fix the login redirect", "activity": "working", "steps": [],
                     "terminalOpen": true, "lastActivityAt": 10}],
  "tabs": {"web": [
    {"id": "t1", "spaceId": "web", "number": 1, "name": "Fix login", "label": "Fix login", "labelSource": "name",
     "naming": "agent", "activity": "working",
     "panes": [{"id": "p1", "number": 1, "label": "1", "name": "Fix login", "conversationId": "c1",
                "mode": "terminal", "activity": "working", "tool": "claude", "title": "Fix the login redirect"}],
     "layout": {"kind": "pane", "paneId": "p1"}}]}})";

// The floating context toggle keeps clear of the workbench header's buttons, with the panel shown
// or hidden, and a shown panel fetches its agent's library while a hidden one does not (the agent
// details column's own panel asks for it once).
TEST_F(RootView, TheContextToggleLeavesTheHeaderButtonsFree) {
  ASSERT_TRUE(h.host.seed(kAgentTab));
  auto o = open();
  ASSERT_TRUE(open_web_space(o, "t1", "p1"));
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find("restart-agent").has_value();
  }));
  const auto library_asks = [&] {
    std::size_t n = 0;
    for (const auto& r : h.host.requests())
      if (r.find("/api/conversations/c1/library") != std::string::npos) ++n;
    return n;
  };
  settle();
  EXPECT_FALSE(root(o).context_open());
  const std::size_t hidden_asks = library_asks();
  EXPECT_LE(hidden_asks, 1u) << "the hidden context panel asked for the library";
  for (const bool open : {false, true}) {
    SCOPED_TRACE(open ? "panel shown" : "panel hidden");
    if (open) {
      ASSERT_TRUE(o.window.click("context-toggle"));
      ASSERT_TRUE(h.run_until_drawn(o.window, [&] { return root(o).context_open(); }));
      ASSERT_TRUE(root(o).context_open());
      ASSERT_TRUE(o.window.find("context-column"));
    }
    o.window.draw();
    const auto toggle = o.window.bounds("context-toggle");
    const auto restart = o.window.bounds("restart-agent");
    ASSERT_TRUE(toggle && restart);
    EXPECT_LE(restart->origin.x + restart->size.width, toggle->origin.x);
  }
  EXPECT_TRUE(h.run_until([&] { return library_asks() > hidden_asks; }));
  (void)o.window.save_png(VASDEL_BINARY_DIR "/views-root-workbench-context.png");
}

// At the window's least width the page keeps its room: the agent details give way, then the
// context column, which the sidebar gives way to in turn once the context is asked for; each
// column shown again takes its room back, and a wide window shows them all as they were.
TEST_F(RootView, ANarrowWindowsSideColumnsGiveWayToThePage) {
  ASSERT_TRUE(h.host.seed(kAgentTab));
  ASSERT_TRUE(store_context_open());
  auto o = open();
  ASSERT_TRUE(open_web_space(o, "t1", "p1"));
  const auto drawn = [&](const char* id) {
    return h.run_until_shown(o.window, id);
  };
  ASSERT_TRUE(drawn("context-column"));
  ASSERT_TRUE(drawn("details-panel"));
  EXPECT_TRUE(o.window.find("sidebar-column"));

  o.window.resize({760, 600});
  ASSERT_TRUE(h.run_until_drawn(o.window, [&] { return !o.window.find("context-column") && !o.window.find("details-panel"); }));
  EXPECT_TRUE(o.window.find("sidebar-column"));
  EXPECT_FALSE(o.window.find("context-column"));
  EXPECT_FALSE(o.window.find("details-panel"));
  const auto card = o.window.bounds("page-card");
  ASSERT_TRUE(card);
  EXPECT_GE(card->size.width, 400);
  EXPECT_FALSE(root(o).sidebar_collapsed());
  EXPECT_TRUE(root(o).context_open()) << "a column that gave way is still wanted";
  (void)o.window.save_png(VASDEL_BINARY_DIR "/views-root-narrow.png");

  // Asked for, the context column takes the sidebar's place; the sidebar asked for takes it back.
  ASSERT_TRUE(o.window.click("context-toggle"));
  ASSERT_TRUE(drawn("context-column"));
  EXPECT_FALSE(o.window.find("sidebar-column"));
  EXPECT_GE(o.window.bounds("page-card")->size.width, 400);
  ASSERT_TRUE(o.window.click("sidebar-toggle"));
  ASSERT_TRUE(drawn("sidebar-column"));
  EXPECT_FALSE(o.window.find("context-column"));
  const auto stored = records::ClientLayout::load_or_migrate(paths.layout, paths.app_state);
  EXPECT_FALSE(stored.sidebar_collapsed);
  EXPECT_TRUE(stored.context_open);

  o.window.resize({1600, 900});
  ASSERT_TRUE(drawn("context-column"));
  ASSERT_TRUE(drawn("details-panel"));
  EXPECT_TRUE(o.window.find("sidebar-column"));
}

// The sidebar's key flips its collapsed flag, whatever a narrow window draws: a sidebar that gave
// way to the context column is collapsed by it, and shown again by the next press, taking its room
// back; the context panel's key flips its open flag the same way.
TEST_F(RootView, TheSidebarKeyFlipsTheCollapsedFlagEvenWhenANarrowWindowHidesTheColumn) {
  ASSERT_TRUE(h.host.seed(kAgentTab));
  ASSERT_TRUE(store_context_open());
  auto o = open();
  ASSERT_TRUE(open_web_space(o, "t1", "p1"));
  ASSERT_TRUE(h.run_until_shown(o.window, "context-column"));
  o.window.resize({760, 600});
  ASSERT_TRUE(h.run_until_drawn(o.window, [&] { return !o.window.find("context-column"); }));
  ASSERT_TRUE(o.window.click("context-toggle"));
  ASSERT_TRUE(h.run_until_shown(o.window, "context-column"));
  ASSERT_FALSE(o.window.find("sidebar-column"));
  ASSERT_FALSE(root(o).sidebar_collapsed());
  const auto stored = [&] { return records::ClientLayout::load_or_migrate(paths.layout, paths.app_state); };

  EXPECT_TRUE(o.window.window().dispatch_action(views::app::ToggleSidebar{}));
  ASSERT_TRUE(h.run_until_drawn(o.window, [&] { return root(o).sidebar_collapsed(); }));
  EXPECT_TRUE(stored().sidebar_collapsed);
  EXPECT_FALSE(o.window.find("sidebar-column"));
  EXPECT_TRUE(o.window.find("context-column"));

  EXPECT_TRUE(o.window.window().dispatch_action(views::app::ToggleSidebar{}));
  ASSERT_TRUE(h.run_until_shown(o.window, "sidebar-column"));
  EXPECT_FALSE(root(o).sidebar_collapsed());
  EXPECT_FALSE(stored().sidebar_collapsed);
  EXPECT_FALSE(o.window.find("context-column")) << "the sidebar asked for last keeps its place";
  EXPECT_TRUE(root(o).context_open());

  // The context column gave way and is still wanted: its key closes it.
  EXPECT_TRUE(o.window.window().dispatch_action(views::app::ToggleContextPanel{}));
  ASSERT_TRUE(h.run_until_drawn(o.window, [&] { return !root(o).context_open(); }));
  EXPECT_FALSE(stored().context_open);
  EXPECT_TRUE(o.window.window().dispatch_action(views::app::ToggleContextPanel{}));
  ASSERT_TRUE(h.run_until_shown(o.window, "context-column"));
  EXPECT_TRUE(stored().context_open);
}

// The context column and its toggle show only while the panel has something to show: the stored
// open flag alone brings up neither on the home page, and the agent's pane brings both back.
TEST_F(RootView, TheContextColumnShowsOnlyWithSomethingToShow) {
  ASSERT_TRUE(h.host.seed(kAgentTab));
  ASSERT_TRUE(store_context_open());
  auto o = open();
  ASSERT_TRUE(h.run_until([&] { return o.window.find("row.web").has_value(); }));
  o.window.draw();
  EXPECT_TRUE(root(o).context_open());
  EXPECT_FALSE(o.window.find("context-column"));
  EXPECT_FALSE(o.window.find("context-toggle"));
  const auto card = o.window.bounds("page-card");
  ASSERT_TRUE(card);
  EXPECT_FLOAT_EQ(card->origin.x + card->size.width, 1200 - 8) << "the card keeps its gap to the window's edge";

  open_space(o, "web", "t1", "p1");
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find("context-column").has_value();
  }));
  EXPECT_TRUE(o.window.find("context-toggle"));
}

// A pairing link handed to the program (at start or later, from a second copy) opens the sidebar's
// "Add host" prompt with the link filled in.
TEST_F(RootView, APairingLinkOpensTheAddHostPromptWithIt) {
  auto [tx, rx] = core::channel<std::string>();
  views::pairing_links::install(std::move(rx));
  (void)tx.send("vasdel://pair?code=ABCDE-FGHJK");
  auto o = open();
  // (The field's text is drawn, not laid out as a text element: the renders show the link in it.)
  const auto prompt_shows = [&] {
    return h.run_until([&] {
      o.window.draw();
      return o.window.find("prompt-input").has_value();
    });
  };
  ASSERT_TRUE(prompt_shows());
  EXPECT_TRUE(o.window.find_text("Add host"));
  ASSERT_TRUE(o.window.click("prompt-cancel"));
  ASSERT_TRUE(h.run_until_drawn(o.window, [&] { return !o.window.find("prompt-input"); }));
  EXPECT_FALSE(o.window.find("prompt-input"));
  // One passed on later by a second copy of the program.
  (void)tx.send("vasdel://pair?code=KLMNP-QRSTV");
  ASSERT_TRUE(prompt_shows());
  (void)o.window.save_png(VASDEL_BINARY_DIR "/views-root-pairing-link.png");
}

// The sidebar's third start mode asks which agent: the dialog lists the host's installed agents,
// the default first and marked; a choice closes it and the sidebar starts that agent in its
// default space (the first ungrouped "brain" space of the listing).
TEST_F(RootView, TheAgentChoiceStartsTheChosenAgent) {
  h.host.set_records("agent-options", R"({"providers": [
      {"tool": "claude", "name": "Claude", "available": true, "chat": {"modes": []}},
      {"tool": "codex", "name": "Codex", "available": true},
      {"tool": "gemini", "name": "Gemini", "available": false}],
    "seats": [], "defaultTool": "codex"})");
  h.host.set_records("spaces", R"({"w1": {"groups": [], "order": [], "ungrouped": [
      {"id": "web", "kind": "folder", "name": "web", "path": "/src/web", "tabCount": 0, "customIcon": false,
       "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}},
      {"id": "notes", "kind": "brain", "name": "notes", "path": "/home/dana/notes", "tabCount": 0,
       "customIcon": false, "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}]}})");
  std::mutex mutex;
  std::vector<std::string> posted;
  h.host.route("POST", "/api/spaces/{space}/tabs", [&](const test_support::Request& r) {
    std::lock_guard lock(mutex);
    posted.push_back(r.target + " " + r.body);
    records::TabSummary tab;
    tab.id = "notes-t1";
    tab.space_id = "notes";
    tab.number = 1;
    tab.label = "1";
    return test_support::Response::json(json::write_compact(tab));
  });
  auto o = open();
  ASSERT_TRUE(h.run_until([&] { return root(o).sidebar().read(h.app()).has_space_listing(); }));
  const auto on_sidebar = [&](auto f) {
    (void)root(o).sidebar().downgrade().update_in(h.app(), o.window.window(),
                                      [&](views::sidebar::Sidebar& s, ui::Context<views::sidebar::Sidebar>& cx) { f(s, cx); });
  };
  on_sidebar([&](views::sidebar::Sidebar& s, ui::Context<views::sidebar::Sidebar>& cx) { s.start_new_tab_by_mode(o.window.window(), cx); });
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find("agent-choice-claude").has_value();
  }));
  EXPECT_TRUE(o.window.find("agent-choice-codex"));
  EXPECT_FALSE(o.window.find("agent-choice-gemini"));  // not installed
  EXPECT_TRUE(o.window.find_text("Default"));
  EXPECT_LT(o.window.bounds("agent-choice-codex")->top(), o.window.bounds("agent-choice-claude")->top())
      << "the default agent is offered first";
  {
    std::lock_guard lock(mutex);
    EXPECT_TRUE(posted.empty()) << "no tab starts before the choice";
  }
  (void)o.window.save_png(VASDEL_BINARY_DIR "/views-root-agent-choice.png");
  ASSERT_TRUE(o.window.click("agent-choice-claude"));
  o.window.draw();
  EXPECT_FALSE(o.window.find("agent-choice-claude"));
  ASSERT_TRUE(h.run_until([&] {
    std::lock_guard lock(mutex);
    return !posted.empty();
  }));
  std::lock_guard lock(mutex);
  EXPECT_EQ(posted, std::vector<std::string>{R"(/api/spaces/notes/tabs {"kind":"agent","agent":{"seat":"claude","mode":"chat"}})"});
}

// A check picked outside its pull request's page opens that page on its checks; picked again
// while that request is shown, the same page turns to its checks.
TEST_F(RootView, OpenChecksShowsTheRequestsChecksAndKeepsAPageShowingIt) {
  using views::pages::pull_request::PageView;
  using views::pages::pull_request::PullRequestPage;
  auto o = open();
  ASSERT_TRUE(h.run_until([&] { return o.window.find_text("web").has_value(); }));
  auto shown = [&] { return root(o).page().view.downcast<PullRequestPage>(); };
  EXPECT_TRUE(o.window.window().dispatch_action(views::app::OpenChecks{"web", 12, views::app::CheckTarget{7, 3}}));
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return shown().has_value();
  }));
  EXPECT_EQ(shown()->read(h.app()).number(), 12u);
  EXPECT_EQ(shown()->read(h.app()).view(), PageView::Checks);
  const auto first = shown()->id();
  // Back to its conversation, then the same request's check again: the page stays.
  (void)shown()->update(h.app(), [](PullRequestPage& p, ui::Context<PullRequestPage>& pcx) { p.set_view(PageView::Conversation, pcx); });
  EXPECT_TRUE(o.window.window().dispatch_action(views::app::OpenChecks{"web", 12, std::nullopt}));
  ASSERT_TRUE(h.run_until_drawn(o.window, [&] { return shown() && shown()->read(h.app()).view() == PageView::Checks; }));
  ASSERT_TRUE(shown());
  EXPECT_EQ(shown()->id(), first);
  EXPECT_EQ(shown()->read(h.app()).view(), PageView::Checks);
}

TEST_F(RootView, ZoomCommandsStepAndStoreTheZoom) {
  auto o = open();
  auto run = [&](std::string id) {
    EXPECT_TRUE(o.window.window().dispatch_action(views::app::RunCommand{std::move(id)}));
    settle();
  };
  run("view.zoom-in");
  EXPECT_EQ(theme::ui_zoom_percent(h.app()), 110);
  EXPECT_EQ(root(o).layout().zoom_percent, 110u);
  for (int i = 0; i < 6; ++i) run("view.zoom-in");
  EXPECT_EQ(theme::ui_zoom_percent(h.app()), 150);
  // The columns and their resize handles grow with the zoom: each handle straddles its column's
  // inner edge, 6 of its 8 beyond it.
  o.window.draw();
  const auto column = o.window.bounds("sidebar-column");
  const auto handle = o.window.bounds("sidebar-resize");
  ASSERT_TRUE(column && handle);
  EXPECT_FLOAT_EQ(column->size.width, 264 * 1.5f);
  EXPECT_FLOAT_EQ(handle->size.width, 8 * 1.5f);
  EXPECT_FLOAT_EQ(handle->origin.x + handle->size.width, column->origin.x + column->size.width + 6 * 1.5f);
  run("view.zoom-reset");
  EXPECT_EQ(theme::ui_zoom_percent(h.app()), 100);
  EXPECT_EQ(root(o).layout().zoom_percent, std::nullopt);
}

TEST_F(RootView, ReopensTheLatestClosedEntrySkippingOnesTheHostForgot) {
  // Two closed entries kept from an earlier run: a terminal, then a tab the host has forgotten.
  ASSERT_TRUE(core::write_atomic(paths.session, R"({"workspace": "w1", "closed_tabs": [
    {"kind": "terminal", "label": "web", "folder": "/src/web"},
    {"kind": "tab", "label": "Fix login", "closed": {"id": "t9"}}]})"));
  h.host.route("POST", "/api/tabs/reopen", [](const test_support::Request&) {
    return test_support::Response::error(404, "no such tab");
  });
  std::atomic<int> terminal_calls = 0;
  h.host.route("POST", "/api/terminals", [&](const test_support::Request& r) {
    ++terminal_calls;
    if (terminal_calls == 1) return test_support::Response::error(500, "disk full");
    EXPECT_NE(r.body.find("/src/web"), std::string::npos);
    return test_support::Response::json(R"({"id": "ft1", "folder": "/src/web", "title": "web"})");
  });
  auto o = open();
  ASSERT_EQ(root(o).closed_entries().size(), 2u);
  auto reopen = [&](int calls) {
    EXPECT_TRUE(o.window.window().dispatch_action(views::app::RunCommand{"tab.reopen-closed"}));
    ASSERT_TRUE(h.run_until([&] { return terminal_calls == calls; }));
    settle();
  };
  // The forgotten tab is dropped, named in a notice, and the terminal tried next; the server
  // fails: it stays.
  reopen(1);
  o.window.draw();
  EXPECT_TRUE(o.window.find_text("\u201cFix login\u201d is gone; reopening the one before it").has_value());

  EXPECT_EQ(h.requests_to("POST /api/tabs/reopen"), 1u);
  ASSERT_EQ(root(o).closed_entries().size(), 1u);
  EXPECT_TRUE(std::holds_alternative<records::ClosedEntry::Terminal>(root(o).closed_entries()[0]));
  EXPECT_EQ(root(o).session().closed_tabs.size(), 1u);
  // The next try reopens it.
  reopen(2);
  EXPECT_EQ(terminal_calls, 2);
  EXPECT_TRUE(root(o).closed_entries().empty());
  VasdelApp::wait_for_session_writes();
  EXPECT_EQ(state::Session::load(paths.session).closed_tabs.size(), 0u);
}

// A root view built anew (as a host switch builds one) still hears of what is closed: the closed
// entries reach it, and its reopen command brings them back.
TEST_F(RootView, ARootViewBuiltAgainStillKeepsWhatIsClosed) {
  {
    auto first = open();
    settle();
    const auto gone = first.view.downgrade();
    first.view = {};
    h.app().close_window(first.window.handle());
    ASSERT_TRUE(h.run_until([&] { return gone.is_released(); }));
  }
  auto o = open();
  settle();
  ASSERT_TRUE(root(o).closed_entries().empty());
  (void)api::client::closed_entry_sender().send(records::ClosedEntry::Terminal{"web", "/src/web"});
  ASSERT_TRUE(h.run_until([&] { return root(o).closed_entries().size() == 1; }));
  EXPECT_EQ(std::get<records::ClosedEntry::Terminal>(root(o).closed_entries()[0]).folder, "/src/web");
  VasdelApp::wait_for_session_writes();
  EXPECT_EQ(state::Session::load(paths.session).closed_tabs.size(), 1u);
}

// The session is saved where the root view keeps it, its folder made first when it is missing.
TEST_F(RootView, TheSessionIsSavedIntoAFolderNotMadeYet) {
  paths.session = dir / "hosts" / "x" / "session.json";
  auto o = open();
  (void)api::client::closed_entry_sender().send(records::ClosedEntry::Terminal{"web", "/src/web"});
  ASSERT_TRUE(h.run_until([&] { return root(o).closed_entries().size() == 1; }));
  VasdelApp::wait_for_session_writes();
  EXPECT_EQ(state::Session::load(paths.session).closed_tabs.size(), 1u);
}

// What a page asks of the root view, sent as the page shown would send it.
TEST_F(RootView, PageEventsOpenSpacesAcrossWorkspacesAndReportAFailedResume) {
  auto o = open();
  ASSERT_TRUE(h.run_until([&] { return root(o).sidebar().read(h.app()).has_space_listing(); }));
  auto emit = [&](views::PageEvent event) {
    auto page = root(o).page().view;
    ASSERT_TRUE(page);
    auto send = [&](auto view) {
      if (!view) return false;
      h.update_in_window(o.window, *view, [&](auto&, ui::Window&, auto& cx) { cx.emit(event); });
      return true;
    };
    ASSERT_TRUE(send(page.downcast<views::pages::home::HomePage>()) ||
                send(page.downcast<views::workbench::Workbench>()) || send(page.downcast<views::pages::EmptyPage>()));
    settle();
  };
  auto bench_space = [&]() -> std::string {
    auto bench = root(o).page().view.downcast<views::workbench::Workbench>();
    return bench ? bench->read(h.app()).space().id : "";
  };

  // A conversation the sidebar does not list opens nothing.
  emit({views::page_event::OpenConversation{"nobody"}});
  EXPECT_EQ(root(o).page().kind, ActivePage::Home);

  // A listed space opens at once; one of another workspace after the host locates it.
  emit({views::page_event::OpenSpace{"api", std::nullopt, std::nullopt}});
  EXPECT_TRUE(h.run_until([&] { return bench_space() == "api"; }));
  emit({views::page_event::OpenSpace{"docs", std::nullopt, std::nullopt}});
  EXPECT_TRUE(h.run_until([&] { return bench_space() == "docs"; }));
  EXPECT_EQ(root(o).sidebar().read(h.app()).current_workspace(), "w2");

  // Switching workspace lands on that workspace's home page.
  emit({views::page_event::SwitchWorkspace{"w1"}});
  EXPECT_TRUE(h.run_until([&] { return root(o).page().kind == ActivePage::Home; }));
  EXPECT_EQ(root(o).sidebar().read(h.app()).current_workspace(), "w1");

  // A page that changed what the host holds moves the tabs and the workspaces counters once each.
  const auto tabs = state::changes::current_count(state::changes::ChangeTopic::tabs);
  const auto workspaces = state::changes::current_count(state::changes::ChangeTopic::workspaces);
  emit({views::page_event::TabsChanged{}});
  EXPECT_EQ(state::changes::current_count(state::changes::ChangeTopic::tabs), tabs + 1);
  EXPECT_EQ(state::changes::current_count(state::changes::ChangeTopic::workspaces), workspaces + 1);

  // An agent the host does not know: the failure shows and nothing opens.
  emit({views::page_event::ResumeAgent{"ghost"}});
  EXPECT_TRUE(h.run_until([&] { return o.window.find_text("Could not resume this agent: no such agent").has_value(); }));
  EXPECT_EQ(root(o).page().kind, ActivePage::Home);

  // A process or a container a page asks to stop is asked about first, in its row's words, and
  // then stopped on the host.
  struct Stop {
    std::variant<records::HeavyCommand, records::RunningProcess, records::RunningContainer> item;
    const char* question;
    const char* request;
  };
  records::RunningProcess process;
  process.pid = 4242;
  process.name = "node";
  process.command = "/usr/bin/node server.js";
  process.can_stop = true;
  records::RunningContainer container;
  container.id = "db-9";
  container.name = "api-db-1";
  for (const Stop& stop : {Stop{process, "Stop node server.js?", "POST /api/running/processes/4242/stop"},
                           Stop{container, "Stop api-db-1?", "POST /api/running/containers/db-9/stop"}}) {
    emit({views::page_event::StopRunning{stop.item}});
    ASSERT_TRUE(h.run_until([&] { return o.window.find_text(stop.question).has_value(); })) << stop.question;
    EXPECT_EQ(h.requests_to(stop.request), 0u);
    ASSERT_TRUE(o.window.click("confirm-ok"));
    EXPECT_TRUE(h.run_until([&] { return h.requests_to(stop.request) == 1; })) << stop.request;
    settle();
  }

  // Issue views are stored in the session once per change.
  state::issue_view::IssueViews views;
  views.saved.push_back({"v1", "Mine", state::issue_view::IssueViewState::standard_default()});
  emit({views::page_event::IssueViewsChanged{"w1", views}});
  VasdelApp::wait_for_session_writes();
  EXPECT_EQ(state::Session::load(paths.session).issue_views_of("w1"), views);
}

// A space asked for before the sidebar lists it opens once it is listed, even when that is only
// after a switch to its workspace made while the wait was under way.
TEST_F(RootView, ASpaceAwaitedOpensOnceListedAcrossAWorkspaceSwitch) {
  auto o = open();
  ASSERT_TRUE(shows_home_of_a_workspace(o));
  ASSERT_EQ(root(o).sidebar().read(h.app()).current_workspace(), "w1");
  in_root(o, [](VasdelApp& r, ui::Window& w, ui::Context<VasdelApp>& cx) {
    r.open_space_when_listed("docs", std::nullopt, std::nullopt, std::nullopt, w, cx);
  });
  EXPECT_EQ(root(o).page().kind, ActivePage::Home);
  root(o).sidebar().update(h.app(), [](views::sidebar::Sidebar& s, ui::Context<views::sidebar::Sidebar>& scx) {
    s.switch_workspace("w2", scx);
  });
  EXPECT_TRUE(h.run_until([&] {
    auto bench = root(o).page().view.downcast<views::workbench::Workbench>();
    return bench && bench->read(h.app()).space().id == "docs";
  }));
}

// A file given to a space goes to the host for that space, and the tab the host answers with
// opens: the workbench of that space adds it itself; a workbench of another space never takes it.
TEST_F(RootView, AFileGivenToASpaceOpensInThatSpacesWorkbench) {
  auto o = open();
  ASSERT_TRUE(h.run_until([&] { return root(o).sidebar().read(h.app()).has_space_listing(); }));
  auto add_file = [&](std::string space, std::string path) {
    in_root(o, [&](VasdelApp& r, ui::Window& w, ui::Context<VasdelApp>& cx) {
      r.on_page_event({views::page_event::AddFile{space, path}}, w, cx);
    });
  };
  auto shown = [&](const std::string& space) {
    auto bench = root(o).page().view.downcast<views::workbench::Workbench>();
    if (!bench || bench->read(h.app()).space().id != space) return false;
    const auto& active = bench->read(h.app()).active_tab();
    for (const auto& tab : bench->read(h.app()).tabs())
      if (active && tab.id == *active) return tab.space_id == space;
    return false;
  };

  add_file("web", "/src/web/index.html");
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/spaces/web/files") == 1 && shown("web"); }));
  add_file("api", "/src/api/main.go");
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/spaces/api/files") == 1 && shown("api"); }));
  EXPECT_EQ(h.requests_to("POST /api/spaces/web/files"), 1u);
  add_file("api", "/src/api/routes.go");
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/spaces/api/files") == 2; }));
  EXPECT_TRUE(h.run_until([&] { return shown("api"); }));
}

// A workspace's kept page is shown when the workspace is; when the host then says its issue is
// gone, home takes its place.
TEST_F(RootView, AKeptIssuePageWhoseIssueIsGoneGivesWayToHome) {
  auto o = open();
  ASSERT_TRUE(h.run_until([&] { return root(o).sidebar().read(h.app()).has_space_listing(); }));
  in_root(o, [&](VasdelApp& r, ui::Window& w, ui::Context<VasdelApp>& cx) {
    r.open_page_location(views::page_location::Issue{"i-unknown"}, w, cx);
  });
  const records::SavedPage issue = records::saved_page::Issue{"i-unknown"};
  const records::SavedPage home = records::saved_page::Home{};
  auto kept = [&](const char* workspace) -> std::optional<records::SavedPage> {
    const auto& pages = root(o).session().pages;
    auto it = pages.find(workspace);
    return it == pages.end() ? std::nullopt : std::optional(it->second);
  };
  ASSERT_TRUE(h.run_until([&] { return root(o).page().kind == ActivePage::Issue && kept("w1") == issue; }));
  auto switch_to = [&](const char* workspace) {
    root(o).sidebar().update(h.app(), [&](views::sidebar::Sidebar& s, ui::Context<views::sidebar::Sidebar>& cx) { s.switch_workspace(workspace, cx); });
  };
  switch_to("w2");
  ASSERT_TRUE(h.run_until([&] { return root(o).page().kind == ActivePage::Home && kept("w2") == home; }));
  const std::size_t asked = h.requests_to("GET /api/issues/i-unknown");
  switch_to("w1");
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/issues/i-unknown") > asked && kept("w1") == home; }));
  EXPECT_EQ(root(o).page().kind, ActivePage::Home);
}

// The issue page is handed the sidebar's lists again after its own changes: over every
// workspace, the spaces it offers are those of its issue's workspace, known only once the issue
// has loaded, with nothing else changing in the window by then.
TEST_F(RootView, AnIssuePageGetsItsWorkspacesSpacesOnceItsIssueLoads) {
  constexpr const char* kIssue = R"({"id": "i9", "identifier": "HOM-9", "workspaceId": "w2", "number": 9,
    "title": "Move the notes", "status": "todo", "priority": "none", "labelIds": [], "links": [], "position": 1,
    "createdBy": "owner", "createdAt": 1765000000000, "updatedAt": 1765900000000)";
  h.host.set_records("issues", std::string(R"({"w2": [)") + kIssue + "}]}");
  // The issue's answer waits until the window has settled on the page without it.
  const auto answer = std::make_shared<std::atomic<bool>>(false);
  struct Release {
    std::shared_ptr<std::atomic<bool>> flag;
    ~Release() { *flag = true; }
  } release{answer};
  h.host.route("GET", "/api/issues/{id}", [answer, kIssue](const test_support::Request&) {
    while (!*answer) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return test_support::Response::json(std::string(kIssue) + R"(, "content": "", "comments": [], "activity": []})");
  });
  auto o = open();
  root(o).sidebar().update(h.app(), [](views::sidebar::Sidebar& s, ui::Context<views::sidebar::Sidebar>& cx) { s.show_all_workspaces(cx); });
  ASSERT_TRUE(h.run_until([&] { return root(o).sidebar().read(h.app()).workspace_listings().size() == 2; }));
  in_root(o, [&](VasdelApp& r, ui::Window& w, ui::Context<VasdelApp>& cx) {
    r.open_page_location(views::page_location::Issue{"i9"}, w, cx);
  });
  const auto page = [&] { return root(o).page().view.downcast<views::pages::issue::IssuePage>(); };
  ASSERT_TRUE(h.run_until([&] { return page() && h.requests_to("GET /api/issues/i9") >= 1; }));
  h.begin_step();  // the issue's call is held: the rest of the page's work is what is waited for
  settle();
  EXPECT_TRUE(page()->read(h.app()).spaces().ungrouped.empty());
  *answer = true;
  ASSERT_TRUE(h.run_until([&] { return page()->read(h.app()).issue() != nullptr; }));
  EXPECT_TRUE(h.run_until([&] {
    const auto& spaces = page()->read(h.app()).spaces().ungrouped;
    return spaces.size() == 1 && spaces[0].id == "docs";
  }));
}

// An agent started on an issue is listed by the sidebar at once, not at its next minute's look:
// the host need not tell of the tab and conversation it made. From the issue's page, and from the
// form the root opens for the issues list and the agents board.
TEST_F(RootView, AnAgentStartedOnAnIssueIsListedAtOnce) {
  h.host.set_records("spaces", R"({"w1": {"groups": [], "order": [], "ungrouped": [
    {"id": "api", "kind": "folder", "name": "api", "path": "/src/api", "tabCount": 0, "customIcon": false,
     "git": {"branch": "main", "repoName": "api", "isRoot": true, "linkedWorktree": false},
     "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}]}})");
  constexpr const char* kIssue = R"({"id": "i5", "identifier": "ACM-5", "workspaceId": "w1", "number": 5,
    "title": "Rotate the keys", "status": "todo", "priority": "none", "labelIds": [], "links": [], "position": 1,
    "createdBy": "owner", "createdAt": 1765000000000, "updatedAt": 1765900000000})";
  h.host.set_records("issues", std::string(R"({"w1": [)") + kIssue + "]}");
  auto o = open();
  const auto agents = [&] {
    const auto& conversations = root(o).sidebar().read(h.app()).conversations();
    return std::ranges::count_if(conversations, [](const records::ConversationSummary& c) { return c.title == "Rotate the keys"; });
  };
  ASSERT_TRUE(h.run_until([&] { return root(o).sidebar().read(h.app()).has_space_listing(); }));
  const auto start = [&](const std::vector<const char*>& clicks) {
    for (const char* id : clicks) {
      ASSERT_TRUE(h.run_until_shown(o.window, id)) << id;
      ASSERT_TRUE(o.window.click(id)) << id;
    }
  };
  in_root(o, [&](VasdelApp& r, ui::Window& w, ui::Context<VasdelApp>& cx) {
    r.open_page_location(views::page_location::Issue{"i5"}, w, cx);
  });
  start({"issue-start-agent", "start-repo-api", "start-agent"});
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/issues/i5/start") == 1; }));
  EXPECT_TRUE(h.run_until([&] { return agents() == 1; })) << "from the issue's page";
  auto issue = json::read<records::IssueEntry>(kIssue);
  ASSERT_TRUE(issue);
  in_root(o, [&](VasdelApp& r, ui::Window& w, ui::Context<VasdelApp>& cx) { r.open_start_form(*issue, {"default"}, std::nullopt, w, cx); });
  start({"start-repo-api", "start-agent"});
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/issues/i5/start") == 2; }));
  EXPECT_TRUE(h.run_until([&] { return agents() == 2; })) << "from the root's form";
}

// The issue page's properties stand in the window's context column: its toggle shows and hides
// them, and the column's width is theirs; the page keeps no column of its own.
TEST_F(RootView, AnIssuesPropertiesStandInTheContextColumn) {
  h.host.set_records("issues", R"({"w1": [{"id": "i5", "identifier": "ACM-5", "workspaceId": "w1", "number": 5,
    "title": "Rotate the keys", "status": "todo", "priority": "none", "labelIds": [], "links": [], "position": 1,
    "createdBy": "owner", "createdAt": 1765000000000, "updatedAt": 1765900000000}]})");
  records::ClientLayout stored;
  stored.context_open = true;
  ASSERT_TRUE(stored.save(paths.layout));
  auto o = open();
  ASSERT_TRUE(h.run_until([&] { return root(o).sidebar().read(h.app()).has_space_listing(); }));
  in_root(o, [&](VasdelApp& r, ui::Window& w, ui::Context<VasdelApp>& cx) {
    r.open_page_location(views::page_location::Issue{"i5"}, w, cx);
  });
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find("issue-properties").has_value();
  }));
  const auto column = o.window.bounds("context-scroll");
  const auto properties = o.window.bounds("issue-properties");
  ASSERT_TRUE(column && properties);
  EXPECT_TRUE(column->contains(properties->center())) << "the properties fill the context panel's container";
  EXPECT_FALSE(o.window.find("agent-panel-tabs")) << "no tab bar above a page's own details";
  const auto page = root(o).page().view.downcast<views::pages::issue::IssuePage>();
  ASSERT_TRUE(page);
  EXPECT_EQ(root(o).context_panel().read(h.app()).page_details(), std::optional(ui::AnyView(page->read(h.app()).properties())));
  (void)o.window.save_png(VASDEL_BINARY_DIR "/views-root-issue-properties.png");
  ASSERT_TRUE(o.window.click("context-toggle"));
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return !o.window.find("issue-properties").has_value();
  })) << "hiding the context column hides the properties";
  // Another page takes its own details, or none.
  in_root(o, [&](VasdelApp& r, ui::Window& w, ui::Context<VasdelApp>& cx) {
    r.open_page_location(views::page_location::Home{}, w, cx);
  });
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return root(o).page().kind == ActivePage::Home;
  }));
  EXPECT_FALSE(root(o).context_panel().read(h.app()).page_details().has_value());
}

// A file the context panel opens while no workbench is shown becomes a file tab of its space on
// the host, and the space opens on it.
TEST_F(RootView, AContextPanelFileWithoutAWorkbenchOpensAsAFileTabOfItsSpace) {
  auto o = open();
  ASSERT_TRUE(h.run_until([&] { return root(o).sidebar().read(h.app()).has_space_listing() && root(o).page().kind == ActivePage::Home; }));
  open_file_from_context_panel(o, views::context::context_panel_event::OpenFileTab{std::string("c7"), "web", "src/app.ts"});
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/spaces/web/files") == 1; }));
  // The space opens on the tab the host made for the file.
  EXPECT_TRUE(h.run_until([&] {
    auto bench = root(o).page().view.downcast<views::workbench::Workbench>();
    return bench && bench->read(h.app()).space().id == "web";
  }));
}

// A file the host refuses to add is told in a notice with the host's words; nothing opens.
TEST_F(RootView, AFileTheHostRefusesToAddIsToldInANotice) {
  h.host.route("POST", "/api/spaces/{space}/files", [](const test_support::Request&) {
    return test_support::Response::error(422, "the file is outside the space");
  });
  auto o = open();
  ASSERT_TRUE(h.run_until([&] { return root(o).sidebar().read(h.app()).has_space_listing() && root(o).page().kind == ActivePage::Home; }));
  open_file_from_context_panel(o, views::context::context_panel_event::OpenFileTab{std::string("c7"), "web", "../notes.md"});
  ASSERT_TRUE(h.run_until([&] { return views_test::shows_text(o.window, "the file is outside the space"); }));
  EXPECT_FALSE(o.window.find("alert-ok").has_value()) << "a notice, not a dialog to close";
  EXPECT_EQ(root(o).page().kind, ActivePage::Home);
}

// The context panel's file requests go where their kind says: a file the agent wrote shows in the
// workbench on screen whatever its space; a file of the space's listing becomes a tab through the
// workbench of that space, or the host when another space is shown; a library file becomes a tab
// of its space with its conversation.
TEST_F(RootView, TheContextPanelsFileRequestsGoWhereTheirKindSays) {
  namespace ev = views::context::context_panel_event;
  auto o = open();
  ASSERT_TRUE(h.run_until([&] { return root(o).sidebar().read(h.app()).has_space_listing(); }));
  root(o).sidebar().update(h.app(), [&](views::sidebar::Sidebar& s, ui::Context<views::sidebar::Sidebar>& cx) {
    s.click_space_row(*s.find_space("web"), std::nullopt, std::nullopt, std::nullopt, cx);
  });
  const auto shown = [&] {
    auto bench = root(o).page().view.downcast<views::workbench::Workbench>();
    return bench ? bench->read(h.app()).space().id : std::string();
  };
  ASSERT_TRUE(h.run_until([&] { return shown() == "web"; }));
  struct Case {
    views::context::ContextPanelEvent event;
    const char* path;
    const char* request;
    const char* body;
    const char* space_shown;
  };
  const Case cases[] = {
      {ev::ShowFile{std::string("c7"), "api", "/src/api/notes.md"}, "/src/api/notes.md",
       "POST /api/spaces/web/files", R"({"path":"/src/api/notes.md","conversationId":"c7"})", "web"},
      {ev::OpenSpaceFileTab{"web", "/src/web/index.html", true}, "/src/web/index.html",
       "POST /api/spaces/web/files", R"({"path":"/src/web/index.html","conversationId":null})", "web"},
      {ev::OpenFileTab{std::string("c7"), "web", "/src/web/app.ts"}, "/src/web/app.ts",
       "POST /api/spaces/web/files", R"({"path":"/src/web/app.ts","conversationId":"c7"})", "web"},
      {ev::OpenSpaceFileTab{"api", "/src/api/main.go", false}, "/src/api/main.go",
       "POST /api/spaces/api/files", R"({"path":"/src/api/main.go","conversationId":null})", "api"},
  };
  for (const auto& c : cases) {
    const std::size_t before = h.host.seen_requests().size();
    open_file_from_context_panel(o, c.event);
    ASSERT_TRUE(h.run_until([&] {
      const auto seen = h.host.seen_requests();
      for (std::size_t i = before; i < seen.size(); ++i)
        if (seen[i].method + " " + seen[i].target == c.request) return seen[i].body == c.body;
      return false;
    })) << c.path;
    EXPECT_TRUE(h.run_until([&] { return shown() == c.space_shown; })) << c.path;
  }
}

// The window's commands that make something on the host open what they made.
TEST_F(RootView, CommandsMakeTerminalsDocumentsAndDraftSpacesAndOpenThem) {
  auto o = open();
  ASSERT_TRUE(h.run_until([&] { return root(o).sidebar().read(h.app()).has_space_listing(); }));
  auto run = [&](std::string id) {
    EXPECT_TRUE(o.window.window().dispatch_action(views::app::RunCommand{std::move(id)}));
    settle();
  };
  run("document.new");
  EXPECT_TRUE(h.run_until([&] { return root(o).page().kind == ActivePage::Editor; }));

  auto docs = json::parse(h.host.records_text("documents").value_or("null"));
  ASSERT_TRUE(docs && docs->find("w1"));
  EXPECT_EQ(docs->find("w1")->as_array().size(), 1u);

  run("space.new");
  std::string draft;
  EXPECT_TRUE(h.run_until([&] {
    auto bench = root(o).page().view.downcast<views::workbench::Workbench>();
    if (bench) draft = bench->read(h.app()).space().id;
    return draft.starts_with("draft-new");
  }));
  // The sidebar lists it among the spaces, where it can be named, kept or discarded.
  EXPECT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find("row." + draft).has_value();
  }));


  run("terminal.new");
  EXPECT_TRUE(h.run_until([&] { return root(o).page().kind == ActivePage::FreeTerminal; }));
  EXPECT_EQ(h.requests_to("POST /api/terminals"), 1u);

  // While the palette is open only the palette key acts: it closes the palette again.
  run("app.palette");
  ASSERT_TRUE(root(o).palette().has_value());
  run("nav.home");
  EXPECT_EQ(root(o).page().kind, ActivePage::FreeTerminal);
  run("app.palette");
  EXPECT_FALSE(root(o).palette().has_value());
  run("nav.home");
  EXPECT_EQ(root(o).page().kind, ActivePage::Home);
}

TEST_F(RootView, AppTabCommandsStepWrapAndKeepTheLastTab) {
  auto o = open();
  ASSERT_TRUE(h.run_until([&] { return root(o).sidebar().read(h.app()).has_space_listing(); }));
  auto run = [&](std::string id) {
    EXPECT_TRUE(o.window.window().dispatch_action(views::app::RunCommand{std::move(id)}));
    settle();
  };
  auto current = [&] {
    const auto& tabs = root(o).session().app_tabs;
    for (std::size_t i = 0; i < tabs.tabs.size(); ++i)
      if (tabs.tabs[i].id == tabs.active) return static_cast<int>(i);
    return -1;
  };
  // One tab: closing and stepping do nothing.
  run("app-tab.close");
  run("app-tab.next");
  EXPECT_LE(root(o).session().app_tabs.tabs.size(), 1u);

  for (auto page : {records::SavedPage(records::saved_page::Issues{"active"}), records::SavedPage(records::saved_page::Graph{})}) {
    const std::size_t before = root(o).session().app_tabs.tabs.size();
    views_test::open_in_new_tab(h, o.window, o.view, page);
    ASSERT_TRUE(h.run_until_drawn(o.window, [&] { return root(o).session().app_tabs.tabs.size() > before; }));
  }
  ASSERT_EQ(root(o).session().app_tabs.tabs.size(), 3u);
  ASSERT_EQ(current(), 2);
  run("app-tab.next");
  EXPECT_EQ(current(), 0);
  run("app-tab.previous");
  EXPECT_EQ(current(), 2);
  EXPECT_EQ(root(o).page().kind, ActivePage::Graph);
  run("app-tab.close");
  EXPECT_EQ(root(o).session().app_tabs.tabs.size(), 2u);
  // The closed tab is the one reopened.
  run("tab.reopen-closed");
  EXPECT_EQ(root(o).session().app_tabs.tabs.size(), 3u);
  EXPECT_EQ(root(o).page().kind, ActivePage::Graph);
}

// With a single app tab the app tab command closes nothing, while the close-tab action reaches the
// workbench shown: its current tab alone is closed on the host, and the app tab stays.
TEST_F(RootView, WithOneAppTabOnlyTheCloseTabActionClosesTheWorkbenchsTab) {
  ASSERT_TRUE(h.host.seed(std::string(R"({"tabs": {"web": [)") + kBuildTab + ", " + kDocsTab + "]}}"));
  auto o = open();
  ASSERT_TRUE(open_web_space(o, "t2", "p2"));
  ASSERT_TRUE(h.run_until([&] {
    auto bench = root(o).page().view.downcast<views::workbench::Workbench>();
    return bench && bench->read(h.app()).active_tab() == "t2" && bench->read(h.app()).tabs().size() == 2;
  }));
  ASSERT_LE(root(o).session().app_tabs.tabs.size(), 1u);
  // Had the command closed t2, the action after it would close t1.
  EXPECT_TRUE(o.window.window().dispatch_action(views::app::RunCommand{"app-tab.close"}));
  EXPECT_TRUE(o.window.window().dispatch_action(views::app::CloseTab{}));
  EXPECT_TRUE(h.run_until([&] { return h.requests_to("DELETE /api/tabs/t2") == 1; }));
  settle();
  EXPECT_EQ(h.requests_to("DELETE /api/tabs/t2"), 1u);
  EXPECT_EQ(h.requests_to("DELETE /api/tabs/t1"), 0u);
  EXPECT_LE(root(o).session().app_tabs.tabs.size(), 1u);
}

// A tab reopened while the workbench of its space is shown joins that workbench and opens at once,
// and stays open after the workbench reads its tabs again.
TEST_F(RootView, AReopenedTabOfTheShownSpaceOpensInItsWorkbench) {
  ASSERT_TRUE(h.host.seed(std::string(R"({"tabs": {"web": [)") + kBuildTab + R"(]}, "closed-tabs": {"t2": )" + kDocsTab +
                          "}}"));
  ASSERT_TRUE(core::write_atomic(paths.session, R"({"workspace": "w1", "closed_tabs": [
    {"kind": "tab", "label": "Docs", "closed": {"tabId": "t2"}}]})"));
  auto o = open();
  ASSERT_TRUE(open_web_space(o, "t1", "p1"));
  const auto bench = [&] { return root(o).page().view.downcast<views::workbench::Workbench>(); };
  ASSERT_TRUE(h.run_until([&] { return bench() && bench()->read(h.app()).active_tab() == "t1"; }));
  const auto lists = h.requests_to("GET /api/spaces/web/tabs");
  EXPECT_TRUE(o.window.window().dispatch_action(views::app::RunCommand{"tab.reopen-closed"}));
  // Opened at once, and still open once the list read after the reopen has come back.
  ASSERT_TRUE(h.run_until([&] {
    return h.requests_to("POST /api/tabs/reopen") == 1 && h.requests_to("GET /api/spaces/web/tabs") > lists &&
           bench() && bench()->read(h.app()).active_tab() == "t2" && bench()->read(h.app()).tabs().size() == 2;
  }));
  settle();
  ASSERT_TRUE(bench());
  EXPECT_EQ(bench()->read(h.app()).active_tab(), "t2");
  EXPECT_EQ(bench()->read(h.app()).tabs().size(), 2u);
}

// A closed agent tab brought back by the reopen command (on the sample host's own tabs) is back
// at its place, the first, and its agent's conversation is listed again rather than left archived.
TEST_F(RootView, AReopenedAgentTabIsBackAtItsPlaceWithItsConversation) {
  ASSERT_TRUE(h.host.seed(std::string(R"({"tabs": {"web": [)") +
                          R"({"id": "t0", "spaceId": "web", "number": 1, "name": "Fix login", "label": "Fix login",
                              "labelSource": "name", "naming": "agent", "activity": "idle",
                              "panes": [{"id": "p0", "number": 1, "label": "1", "name": "Fix login",
                                         "conversationId": "c1", "mode": "chat", "activity": "idle"}],
                              "layout": {"kind": "pane", "paneId": "p0"}}, )" +
                          kBuildTab + ", " + kDocsTab + R"(]},
      "conversations": [{"id": "c1", "seat": "s1", "agentSessionId": "a1", "mode": "chat", "spaceId": "web", "title": "Fix login",
                         "activity": "idle"}]})"));
  auto o = open();
  ASSERT_TRUE(open_web_space(o, "t0", "p0"));
  const auto bench = [&] { return workbench(o); };
  const auto order = [&] { return workbench_tab_ids(o); };
  const auto archived = [&] {
    const auto list = h.host.records_value("conversations");
    const json::Value* c = list && list->is_array() && !list->as_array().empty() ? &list->as_array()[0] : nullptr;
    const json::Value* flag = c ? c->find("archived") : nullptr;
    return flag && flag->is_bool() && flag->as_bool();
  };
  ASSERT_TRUE(h.run_until([&] { return bench() && bench()->read(h.app()).active_tab() == "t0" && order().size() == 3; }));
  EXPECT_TRUE(o.window.window().dispatch_action(views::app::CloseTab{}));
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("DELETE /api/tabs/t0") == 1 && order().size() == 2; }));
  EXPECT_TRUE(archived());
  ASSERT_TRUE(h.run_until([&] { return !root(o).closed_entries().empty(); }));
  EXPECT_TRUE(o.window.window().dispatch_action(views::app::RunCommand{"tab.reopen-closed"}));
  const std::vector<std::string> as_before{"t0", "t1", "t2"};
  EXPECT_TRUE(h.run_until([&] {
    return h.requests_to("POST /api/tabs/reopen") == 1 && order() == as_before && !archived() &&
           bench()->read(h.app()).active_tab() == "t0";
  }));
  EXPECT_EQ(order(), as_before);
  EXPECT_FALSE(archived());
}

// The host says its pull requests changed: the sidebar fetches them at once, not at its loop's period.
TEST_F(RootView, APullRequestEventFetchesThePullRequestsAgain) {
  auto o = open();
  ASSERT_TRUE(h.run_until([&] { return h.host.event_listeners() > 0 && h.requests_to("GET /api/pull-requests") > 0; }));
  settle();
  const auto before = h.requests_to("GET /api/pull-requests");
  h.host.publish_event(R"({"type":"pull-requests"})");
  EXPECT_TRUE(h.run_until([&] { return h.requests_to("GET /api/pull-requests") > before; }));
}

// Two agents message each other while the agents listing shows its canvas: the host's message
// event runs a curve between their cards there, as on a workbench's or an overview's canvas.
TEST_F(RootView, AMessageEventDrawsItsCurveOnTheAgentsListingCanvas) {
  ASSERT_TRUE(h.host.seed(R"({
  "conversations": [
    {"id": "c1", "seat": "claude:default", "agentSessionId": "s1", "mode": "terminal", "spaceId": "web",
     "title": "Fix the login redirect", "activity": "working", "steps": [], "terminalOpen": true, "lastActivityAt": 10},
    {"id": "c2", "seat": "claude:default", "agentSessionId": "s2", "mode": "terminal", "spaceId": "web",
     "title": "Review the login fix", "activity": "idle", "steps": [], "terminalOpen": true, "lastActivityAt": 9}],
  "tabs": {"web": [
    {"id": "t1", "spaceId": "web", "number": 1, "name": "Fix login", "label": "Fix login", "labelSource": "name",
     "naming": "agent", "activity": "working",
     "panes": [{"id": "p1", "number": 1, "label": "1", "name": "Fix login", "conversationId": "c1",
                "mode": "terminal", "activity": "working", "tool": "claude", "title": "Fix the login redirect"},
               {"id": "p2", "number": 2, "label": "2", "name": "Review", "conversationId": "c2",
                "mode": "terminal", "activity": "idle", "tool": "claude", "title": "Review the login fix"}],
     "layout": {"kind": "split", "id": "s", "direction": "right", "ratio": 0.5,
                "first": {"kind": "pane", "paneId": "p1"}, "second": {"kind": "pane", "paneId": "p2"}}}]}})"));
  auto o = open();
  ASSERT_TRUE(h.run_until([&] { return h.host.event_listeners() > 0 && root(o).sidebar().read(h.app()).conversations().size() == 2; }));
  in_root(o, [&](VasdelApp& r, ui::Window& w, ui::Context<VasdelApp>& cx) {
    r.open_page_location(views::page_location::List{}, w, cx);
  });
  ASSERT_TRUE(h.run_until_drawn(o.window, [&] { return root(o).page().view.downcast<views::pages::listing::ListingPage>().has_value(); }));
  auto listing = root(o).page().view.downcast<views::pages::listing::ListingPage>();
  ASSERT_TRUE(listing);
  const auto curves = [&]() -> std::size_t {
    const auto& canvas = listing->read(h.app()).canvas();
    return canvas ? canvas->read(h.app()).link_curves().size() : 0;
  };
  constexpr const char* kMessage = R"({"type":"message","from":{"conversationId":"c1"},"to":{"conversationId":"c2"}})";
  // The list has no cards: the message draws nothing.
  listing->update(h.app(), [](views::pages::listing::ListingPage& p, auto& cx) { p.set_agents_view(0, cx); });
  h.host.publish_event(kMessage);
  h.host.publish_event(R"({"type":"git"})");
  const auto fetched = h.requests_to("GET /api/spaces?workspace=w1");
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/spaces?workspace=w1") > fetched; }));
  settle();
  EXPECT_EQ(curves(), 0u);

  listing->update(h.app(), [](views::pages::listing::ListingPage& p, auto& cx) { p.set_agents_view(2, cx); });
  settle();
  // A curve runs for a moment and then goes: the canvas's time is held so that a loaded machine,
  // slow to come back to the check, still finds the curve the message started.
  const auto& canvas = listing->read(h.app()).canvas();
  ASSERT_TRUE(canvas);
  canvas->update(h.app(), [now = core::now()](views::canvas::AgentCanvas& c, auto&) { c.set_clock([now] { return now; }); });
  o.window.draw();
  h.host.publish_event(kMessage);
  EXPECT_TRUE(h.run_until([&] {
    o.window.draw();
    return curves() == 1;
  }));
}

// The host answers again after an outage: whatever changed meanwhile was never announced, so every
// watcher's counter moves once and the sidebar fetches at once; the notice's own redraws, every
// second while the host is away, fetch nothing.
TEST_F(RootView, AHostThatAnswersAgainHasEveryViewFetchOnce) {
  auto o = open();
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/spaces?workspace=w1") > 0; }));
  settle();
  const auto reconnecting = root(o).reconnecting();
  const auto fetched = h.requests_to("GET /api/spaces?workspace=w1");
  for (int i = 0; i < 3; ++i) reconnecting.update(h.app(), [](views::Reconnecting&, auto& cx) { cx.notify(); });
  settle();
  EXPECT_EQ(h.requests_to("GET /api/spaces?workspace=w1"), fetched);

  std::array<std::uint64_t, state::changes::kTopicCount> before{};
  for (std::size_t i = 0; i < before.size(); ++i) before[i] = state::changes::current_count(static_cast<state::changes::ChangeTopic>(i));
  reconnecting.update(h.app(), [](views::Reconnecting&, auto& cx) { cx.emit(views::HostRecovered{}); });
  for (std::size_t i = 0; i < before.size(); ++i)
    EXPECT_EQ(state::changes::current_count(static_cast<state::changes::ChangeTopic>(i)), before[i] + 1) << i;
  EXPECT_TRUE(h.run_until([&] { return h.requests_to("GET /api/spaces?workspace=w1") > fetched; }));
}

TEST(HostEvents, DispatchByType) {
  struct Case {
    const char* line;
    int refreshes, pulls, messages, codebase;
    std::optional<state::changes::ChangeTopic> bumped = std::nullopt;
  };
  using ChangeTopic = state::changes::ChangeTopic;
  const Case cases[] = {
      {R"({"type":"changed","topic":"tabs"})", 1, 0, 0, 0, ChangeTopic::tabs},
      {R"({"type":"changed","topic":"runners"})", 0, 0, 0, 0, ChangeTopic::runners},
      {R"({"type":"changed","topic":"shell-agents"})", 1, 0, 0, 0, ChangeTopic::shell_agents},
      {R"({"type":"changed","topic":"dashboards","extra":1})", 0, 0, 0, 0, ChangeTopic::dashboards},
      {R"({"type":"changed","topic":"Tabs"})", 0, 0, 0, 0},
      {R"({"type":"changed"})", 0, 0, 0, 0},
      {R"({"type":"changed","topic":6})", 0, 0, 0, 0},
      {R"({"type":"pull-requests"})", 1, 1, 0, 0},
      {R"({"type":"git"})", 1, 0, 0, 0},
      {R"({"type":"conversation-seen"})", 1, 0, 0, 0},
      {R"({"type":"message","from":{"paneId":"p"},"to":{}})", 0, 0, 1, 0},
      {R"({"type":"codebase","spaceIds":["a",1,"b"]})", 0, 0, 0, 1},
      {R"({"type":"unknown"})", 0, 0, 0, 0},
      {R"({"type":"git"}{"type":"git"})", 0, 0, 0, 0},
      {R"(not json)", 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    auto [a_tx, a_rx] = core::channel<std::monostate>();
    auto [b_tx, b_rx] = core::channel<views::CanvasLinkRequest>();
    auto [c_tx, c_rx] = core::channel<std::monostate>();
    auto [d_tx, d_rx] = core::channel<std::vector<std::string>>();
    std::array<std::uint64_t, state::changes::kTopicCount> before{};
    for (std::size_t i = 0; i < before.size(); ++i) before[i] = state::changes::current_count(static_cast<ChangeTopic>(i));
    views::app::handle_host_event(c.line, views::HostEventSenders{a_tx, b_tx, c_tx, d_tx});
    auto count = [](auto& rx) {
      int n = 0;
      while (rx.try_recv()) ++n;
      return n;
    };
    EXPECT_EQ(count(a_rx), c.refreshes) << c.line;
    EXPECT_EQ(count(c_rx), c.pulls) << c.line;
    EXPECT_EQ(count(b_rx), c.messages) << c.line;
    EXPECT_EQ(count(d_rx), c.codebase) << c.line;
    for (std::size_t i = 0; i < before.size(); ++i) {
      const bool bumped = c.bumped && static_cast<std::size_t>(*c.bumped) == i;
      EXPECT_EQ(state::changes::current_count(static_cast<ChangeTopic>(i)), before[i] + (bumped ? 1 : 0)) << c.line << " topic " << i;
    }
  }
  auto [a_tx, a_rx] = core::channel<std::monostate>();
  auto [b_tx, b_rx] = core::channel<views::CanvasLinkRequest>();
  auto [c_tx, c_rx] = core::channel<std::monostate>();
  auto [d_tx, d_rx] = core::channel<std::vector<std::string>>();
  views::app::handle_host_event(R"({"type":"codebase","spaceIds":["a",1,"b"]})", {a_tx, b_tx, c_tx, d_tx});
  EXPECT_EQ(d_rx.try_recv(), (std::vector<std::string>{"a", "b"}));
  views::app::handle_host_event(R"({"type":"message","from":{"paneId":"p"},"to":{}})", {a_tx, b_tx, c_tx, d_tx});
  EXPECT_EQ(b_rx.try_recv(), (views::CanvasLinkRequest{{std::nullopt, "p"}, {}}));
}

// The sidebar's issue lists follow what pages report and what the new-issue form creates at once:
// a changed issue replaces its entry, an unknown one joins its workspace's list, an archived one
// leaves it; a form created issue shows without moving the page.
// The issues page shown again at another saved view, or on the way back from an issue: the same
// page selects that view and takes the keyboard focus back from wherever it went meanwhile.
TEST_F(RootView, TheIssuesPageShownAgainAtAnotherViewOrFromAnIssueTakesTheFocus) {
  auto o = open();
  ASSERT_TRUE(h.run_until([&] { return root(o).sidebar().read(h.app()).has_space_listing(); }));
  auto go = [&](std::string view_id) {
    in_root(o, [&](VasdelApp& r, ui::Window& w, ui::Context<VasdelApp>& cx) {
      r.open_page_location(views::page_location::Issues{std::move(view_id)}, w, cx);
    });
    settle();
    o.window.draw();
  };
  go("active");
  auto first = root(o).page().view.downcast<views::pages::issues::IssuesPage>();
  ASSERT_TRUE(first);
  const ui::FocusHandle elsewhere;
  // Left on the list, its keys taken elsewhere meanwhile; or left for an issue opened from it.
  const std::function<void()> ways_away[] = {[] {}, [&] { open_location(o, views::page_location::Issue{"i1"}); }};
  for (const auto& away : ways_away) {
    away();
    elsewhere.focus(o.window.window());
    settle();
    o.window.draw();
    ASSERT_FALSE(first->read(h.app()).focus_handle().is_focused(o.window.window()));
    go("backlog");
    auto again = root(o).page().view.downcast<views::pages::issues::IssuesPage>();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->id(), first->id()) << "the page shown is kept";
    EXPECT_EQ(again->read(h.app()).view_id(), "backlog");
    EXPECT_TRUE(again->read(h.app()).focus_handle().is_focused(o.window.window()));
  }
}

// A list asked for while a listing of its kind is shown keeps that page and hands it the new
// target: another folder, the documents at their top level, the agents list's canvas. A list of
// another kind is a page of its own.
TEST_F(RootView, AListOfTheKindShownKeepsTheListingPage) {
  namespace loc = views::page_location;
  using views::pages::listing::ListingPage;
  auto o = open();
  ASSERT_TRUE(shows_home_of_a_workspace(o));
  const auto shown = [&] { return root(o).page().view.downcast<ListingPage>(); };
  open_location(o, loc::Folder{"f1"});
  const auto first = shown();
  ASSERT_TRUE(first);
  ASSERT_EQ(first->read(h.app()).folder_id(), "f1");
  open_location(o, loc::Folder{"f2"});
  ASSERT_TRUE(shown());
  EXPECT_EQ(shown()->id(), first->id());
  EXPECT_EQ(first->read(h.app()).folder_id(), "f2");
  EXPECT_EQ(root(o).page().location, views::PageLocation(loc::Folder{"f2"}));
  open_location(o, loc::List{views::ListingKind::documents});
  EXPECT_EQ(shown()->id(), first->id());
  EXPECT_FALSE(first->read(h.app()).folder_id());

  open_location(o, loc::List{views::ListingKind::agents});
  const auto agents = shown();
  ASSERT_TRUE(agents);
  EXPECT_NE(agents->id(), first->id());
  agents->update(h.app(), [](ListingPage& p, ui::Context<ListingPage>& cx) { p.set_agents_view(0, cx); });
  open_location(o, loc::Canvas{});
  ASSERT_TRUE(shown());
  EXPECT_EQ(shown()->id(), agents->id());
  EXPECT_EQ(agents->read(h.app()).agents_view(), 2);
  EXPECT_EQ(root(o).page().location, views::PageLocation(loc::Canvas{}));
}

// A workspace with no saved issue views yet still hands its id to the issues page: the first view
// the user saves there reaches the session, and is there after a restart.
TEST_F(RootView, TheFirstIssueViewSavedInAWorkspaceIsKeptInTheSession) {
  auto o = open();
  ASSERT_TRUE(shows_home_of_a_workspace(o));
  const std::string workspace = *root(o).sidebar().read(h.app()).current_workspace();
  ASSERT_TRUE(state::Session::load(paths.session).issue_views_of(workspace).saved.empty());
  open_location(o, views::page_location::Issues{"all"});
  auto page = root(o).page().view.downcast<views::pages::issues::IssuesPage>();
  ASSERT_TRUE(page);
  page->update(h.app(), [](views::pages::issues::IssuesPage& p, views::pages::issues::IssuesPage::Cx& cx) {
    ASSERT_TRUE(p.submit_new_view("Mine", 5, cx));
  });
  settle();
  VasdelApp::wait_for_session_writes();
  const auto saved = state::Session::load(paths.session).issue_views_of(workspace).saved;
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved.front().name, "Mine");
}

// The issues page takes the sidebar's issues again only when they changed: each change (here the
// host's answer to a change the page made, told back through the sidebar) reaches the page, and
// a change of the sidebar that leaves them alone hands over none.
TEST_F(RootView, TheIssuesPageIsHandedTheSidebarsIssuesOnlyWhenTheyChanged) {
  h.host.set_records("issues", R"({"w1": [{"id": "i1", "identifier": "ACM-1", "workspaceId": "w1", "number": 1,
    "title": "Ship the login fix", "status": "todo", "priority": "none", "labelIds": [], "links": [], "position": 1,
    "createdBy": "owner", "createdAt": 1765000000000, "updatedAt": 1765000000000}]})");
  auto o = open();
  // Settled on its workspace first: a window that settles takes that workspace's own page.
  ASSERT_TRUE(h.run_until([&] {
    const auto& s = root(o).sidebar().read(h.app());
    return s.current_workspace().has_value() && s.issues != nullptr;
  }));
  open_location(o, views::page_location::Issues{"all"});
  auto page = root(o).page().view.downcast<views::pages::issues::IssuesPage>();
  ASSERT_TRUE(page);
  const auto title = [&] {
    const auto& issues = page->read(h.app()).issues();
    return issues && !issues->empty() ? issues->front().title : std::string();
  };
  ASSERT_TRUE(h.run_until([&] { return title() == "Ship the login fix"; }));
  const auto stamp = page->read(h.app()).issues_stamp();
  ASSERT_TRUE(stamp);
  // A change of the sidebar that leaves its issues alone.
  root(o).sidebar().update(h.app(), [](views::sidebar::Sidebar&, ui::Context<views::sidebar::Sidebar>& cx) { cx.notify(); });
  EXPECT_EQ(page->read(h.app()).issues_stamp(), stamp);

  auto answered = page->read(h.app()).issues()->front();
  answered.title = "Ship the login fix today";
  answered.updated_at += 1000;
  h.update_in_window(o.window, *page, [&](auto&, ui::Window&, auto& cx) {
    cx.emit(views::PageEvent{views::page_event::IssueChanged{answered}});
  });
  ASSERT_TRUE(h.run_until([&] { return title() == "Ship the login fix today"; }));
  EXPECT_NE(page->read(h.app()).issues_stamp(), stamp);
}

TEST_F(RootView, IssuesChangedOrCreatedByPagesReachTheSidebarsListsAtOnce) {
  h.host.set_records("issues", R"({"w1": [{"id": "i1", "identifier": "ACM-1", "workspaceId": "w1", "number": 1,
    "title": "Ship the login fix", "status": "todo", "priority": "none", "labelIds": [], "links": [], "position": 1,
    "createdBy": "owner", "createdAt": 1765000000000, "updatedAt": 1765000000000}]})");
  auto o = open();
  const auto listed = [&]() -> std::vector<records::IssueEntry> {
    const auto& listed = root(o).sidebar().read(h.app()).issues;
    if (listed)
      for (const auto& range : listed->workspaces)
        if (range.workspace == "w1") return {listed->of(range).begin(), listed->of(range).end()};
    return {};
  };
  const auto titles = [&] {
    std::vector<std::string> out;
    for (const auto& e : listed()) out.push_back(e.title + (e.archived_at ? " (archived)" : ""));
    return out;
  };
  ASSERT_TRUE(h.run_until([&] { return !listed().empty() && root(o).page().kind == ActivePage::Home; }));
  auto home = root(o).page().view.downcast<views::pages::home::HomePage>();
  ASSERT_TRUE(home);
  const auto emit = [&](views::PageEvent event) {
    h.update_in_window(o.window, *home, [&](auto&, ui::Window&, auto& cx) { cx.emit(event); });
  };

  auto issue = listed().front();
  issue.title = "Ship the login fix today";
  emit({views::page_event::IssueChanged{issue}});
  EXPECT_EQ(titles(), (std::vector<std::string>{"Ship the login fix today"}));

  auto other = issue;
  other.id = "i9";
  other.title = "Made on another page";
  emit({views::page_event::IssueChanged{other}});
  auto elsewhere = issue;
  elsewhere.id = "i10";
  elsewhere.workspace_id = "w-unlisted";
  emit({views::page_event::IssueChanged{elsewhere}});
  EXPECT_EQ(titles(), (std::vector<std::string>{"Ship the login fix today", "Made on another page"}));

  issue.archived_at = 1766000000000;
  emit({views::page_event::IssueChanged{issue}});
  EXPECT_EQ(titles(), (std::vector<std::string>{"Made on another page"}));

  // Created from the form with Enter: listed, and the home page stays.
  emit({views::page_event::NewIssue{std::nullopt, std::nullopt, 1}});
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find("new-issue-title").has_value();
  }));
  o.window.type("Write the release notes");
  o.window.key("enter");
  ASSERT_TRUE(h.run_until([&] {
    const auto t = titles();
    return std::find(t.begin(), t.end(), "Write the release notes") != t.end();
  }));
  EXPECT_EQ(h.requests_to("POST /api/issues"), 1u);
  settle();
  EXPECT_EQ(root(o).page().kind, ActivePage::Home);
}

// A change told to the sidebar while a page holds its long list goes into a copy made on the
// background pool: the page's list stays as it was, and changes told while the copy is made
// follow it.
TEST_F(RootView, IssuesChangedWhileAPageHoldsManyReachTheSidebarsListsInACopy) {
  std::string issues = R"({"w1": [)";
  for (std::size_t i = 0; i <= views::sidebar::kIssuesCopiedAtOnce; ++i) {
    const auto id = std::to_string(i + 1);
    issues += (i ? "," : "") + std::string(R"({"id": "i)") + id + R"(", "identifier": "ACM-)" + id +
              R"(", "workspaceId": "w1", "number": )" + id + R"(, "title": "Issue )" + id +
              R"(", "status": "todo", "priority": "none", "labelIds": [], "links": [], "position": 1,
              "createdBy": "owner", "createdAt": 1765000000000, "updatedAt": 1765000000000})";
  }
  h.host.set_records("issues", issues + "]}");
  auto o = open();
  const auto sidebar_list = [&] { return views::sidebar::shared_issue_list(root(o).sidebar().read(h.app()).issues); };
  // The workspace's whole answer, not an earlier list (none yet, or another scope's empty one).
  ASSERT_TRUE(h.run_until([&] {
    const auto list = sidebar_list();
    return list && list->size() == views::sidebar::kIssuesCopiedAtOnce + 1 && root(o).page().kind == ActivePage::Home;
  }));
  auto home = root(o).page().view.downcast<views::pages::home::HomePage>();
  ASSERT_TRUE(home);
  const auto held = sidebar_list();
  const auto given = *held;
  auto first = given.front();
  first.title = "Renamed";
  auto made = given.front();
  made.id = "i-new";
  made.title = "Made meanwhile";
  auto gone = given.back();
  gone.archived_at = 1766000000000;
  h.update_in_window(o.window, *home, [&](auto&, ui::Window&, auto& cx) {
    for (const auto& e : {first, made, gone}) cx.emit(views::PageEvent{views::page_event::IssueChanged{e}});
  });
  ASSERT_TRUE(h.run_until([&] {
    const auto now = sidebar_list();
    return now->size() == given.size() && now->front().title == "Renamed" && now->back().title == "Made meanwhile";
  }));
  EXPECT_EQ(*held, given);
  const auto& lists = root(o).sidebar().read(h.app());
  EXPECT_EQ(lists.issues->workspaces.front().end, given.size());
  EXPECT_TRUE(lists.issue_changes_waiting.empty());
}

// Typed at once after "New document", before the host has made it: every letter lands in the new
// document's title, and none of them ("c" for a new issue) works as a shortcut meanwhile.
TEST_F(RootView, KeysTypedWhileANewDocumentOpensGoIntoItsTitle) {
  views::app::bind_app_keys(h.app());
  auto o = open();
  ASSERT_TRUE(shows_home_of_a_workspace(o));
  o.window.key("ctrl-alt-d");
  o.window.type("Quick typist");
  std::string saved;
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    for (const auto& r : h.host.seen_requests())
      if (r.method == "PATCH" && r.target.starts_with("/api/documents/")) saved = r.body;
    return saved.find("typist") != std::string::npos;
  })) << saved;
  EXPECT_NE(saved.find(R"("title":"Quick typist")"), std::string::npos) << saved;
  EXPECT_FALSE(o.window.find("new-issue-title").has_value());
  EXPECT_EQ(h.requests_to("POST /api/documents"), 1u);
}

// "New document" from the keyboard makes the document as the sidebar's own "New document" does: a
// refusal says the host's words alone, and a made document is selected in the sidebar and its
// workspace's documents are read again.
TEST_F(RootView, TheNewDocumentCommandMakesTheDocumentAsTheSidebarDoes) {
  views::app::bind_app_keys(h.app());
  ASSERT_EQ(h.host.set_faults("POST /api/documents=status:409:the workspace is read-only"), "");
  auto o = open();
  ASSERT_TRUE(shows_home_of_a_workspace(o));
  o.window.key("ctrl-alt-d");
  ASSERT_TRUE(h.run_until([&] { return views_test::shows_text(o.window, "the workspace is read-only"); }));
  EXPECT_FALSE(o.window.find_text("Not saved: the workspace is read-only").has_value());

  ASSERT_EQ(h.host.set_faults(""), "");
  const auto reads_before = h.requests_to("GET /api/documents?workspace=w1");
  o.window.key("ctrl-alt-d");
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    const auto& shown = root(o).sidebar().read(h.app()).shown_location();
    return shown && std::holds_alternative<views::page_location::Document>(*shown) &&
           h.requests_to("GET /api/documents?workspace=w1") > reads_before;
  }));
}

// A new document the host does not make: the keys held for its title are not lost, they go where
// they were typed (the home page's composer), and the failure is said.
TEST_F(RootView, KeysTypedForADocumentTheHostDidNotMakeGoWhereTheyWereTyped) {
  views::app::bind_app_keys(h.app());
  ASSERT_EQ(h.host.set_faults("POST /api/documents=status:503:the vault is locked"), "");
  auto o = open();
  ASSERT_TRUE(shows_home_of_a_workspace(o));
  auto home = root(o).page().view.downcast<views::pages::home::HomePage>();
  ASSERT_TRUE(home);
  const auto composer_text = [&] { return home->read(h.app()).composer().read(h.app()).text(); };
  const std::string before = composer_text();
  o.window.key("ctrl-alt-d");
  o.window.type("Plans");
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return composer_text().find("Plans") != std::string::npos;
  })) << composer_text();
  EXPECT_EQ(composer_text(), before + "Plans");
  EXPECT_EQ(root(o).page().kind, ActivePage::Home);
  EXPECT_EQ(h.requests_to("POST /api/documents"), 1u);
  ASSERT_EQ(h.host.set_faults(""), "");
}

// "Open in new tab" (or a middle click) on a sidebar row opens an app tab beside the current one
// and leaves the page shown; a location that tabs do not keep opens none.
TEST_F(RootView, TheSidebarsNewTabRequestsOpenAppTabsBehindTheCurrentOne) {
  auto o = open();
  ASSERT_TRUE(h.run_until([&] { return root(o).sidebar().read(h.app()).has_space_listing() && root(o).page().kind == ActivePage::Home; }));
  const auto request = [&](views::NavTarget target) {
    root(o).sidebar().update(h.app(), [&](views::sidebar::Sidebar&, ui::Context<views::sidebar::Sidebar>& cx) {
      cx.emit(views::sidebar::Sidebar::open_event_from(target));
    });
    settle();
  };
  request({views::NavTarget::Page{views::page_location::Issues{"active"}}});
  request({views::NavTarget::Space{"api", std::nullopt, std::string("a pane without its tab")}});
  const auto& tabs = root(o).session().app_tabs;
  ASSERT_EQ(tabs.tabs.size(), 3u);
  EXPECT_EQ(tabs.active, tabs.tabs[0].id);
  EXPECT_EQ(tabs.tabs[1].location.page, records::SavedPage(records::saved_page::Issues{"active"}));
  EXPECT_EQ(tabs.tabs[2].location.page, records::SavedPage(records::saved_page::Space{"api", std::nullopt, std::nullopt}));
  EXPECT_EQ(root(o).page().kind, ActivePage::Home);
}

// A space opened again keeps its workbench, which moves to what was asked for; another space gets a
// new one. A canvas space shows its canvas when opened from elsewhere, whatever tab was asked for,
// and when opened again without a tab or conversation; a tab asked for in the shown space leaves
// the canvas for the panes. A request for the canvas shows it for any space (which is then kept on
// it); a space no longer kept on its canvas (left in another window) opens on its panes.
TEST_F(RootView, OpeningASpaceReusesItsWorkbenchAndFollowsItsCanvasChoice) {
  // canvas.json of this test alone: other tests keep theirs in the user's folder meanwhile.
  ::setenv("KT_APP_ID", ("vasdel-root-canvas-" + std::to_string(::getpid())).c_str(), 1);
  const auto canvas = state::canvas::resolve_canvas_file_path();
  std::error_code ec;
  fs::remove(canvas, ec);
  ASSERT_TRUE(state::canvas::set_space_canvas_mode("api", true, canvas));
  auto o = open();
  ASSERT_TRUE(h.run_until([&] { return root(o).sidebar().read(h.app()).has_space_listing(); }));
  const auto open_from_sidebar = [&](const char* id, std::optional<std::string> tab, bool ask_canvas) {
    root(o).sidebar().update(h.app(), [&](views::sidebar::Sidebar& s, ui::Context<views::sidebar::Sidebar>& cx) {
      if (!ask_canvas) return s.click_space_row(*s.find_space(id), tab, std::nullopt, std::nullopt, cx);
      views::sidebar::event::OpenSpace e;
      e.space = *s.find_space(id);
      e.tab = tab;
      e.canvas = true;
      cx.emit(views::sidebar::SidebarEvent{std::move(e)});
    });
    settle();
    auto bench = root(o).page().view.downcast<views::workbench::Workbench>();
    EXPECT_TRUE(bench && bench->read(h.app()).space().id == id) << id;
    return bench;
  };
  struct Step {
    const char* space;
    std::optional<std::string> tab;
    bool ask_canvas;
    bool forget;      // canvas.json no longer keeps the space on its canvas
    bool same_bench;  // as the step before
    bool canvas;
  };
  const Step steps[] = {
      {"web", std::nullopt, false, false, false, false},
      {"api", std::string("api-t1"), false, false, false, true},  // another canvas space: its canvas
      {"api", std::nullopt, false, false, true, true},
      {"api", std::string("api-t1"), false, false, true, false},  // the tab, in the panes
      {"web", std::nullopt, false, false, false, false},
      {"web", std::nullopt, true, false, true, true},  // asked for
      {"api", std::nullopt, false, false, false, false},  // left for its panes above
      {"web", std::nullopt, false, false, false, true},   // kept on its canvas since
      {"api", std::nullopt, false, false, false, false},
      {"web", std::nullopt, false, true, false, false},
      {"api", std::string("api-t1"), true, false, false, true},  // asked for, whatever the tab
  };
  std::optional<ui::View<views::workbench::Workbench>> before;
  for (const auto& step : steps) {
    if (step.forget) {
      ASSERT_TRUE(state::canvas::set_space_canvas_mode(step.space, false, canvas));
    }
    auto bench = open_from_sidebar(step.space, step.tab, step.ask_canvas);
    ASSERT_TRUE(bench) << step.space;
    const std::string what = std::string(step.space) + " " + step.tab.value_or("-") + (step.ask_canvas ? " canvas" : "");
    EXPECT_EQ(before && *before == *bench, step.same_bench) << what;
    EXPECT_EQ(bench->read(h.app()).canvas().has_value(), step.canvas) << what;
    // The sidebar marks the tab the grid shows; the canvas shows none.
    o.window.draw();
    settle();
    const auto& marked = root(o).sidebar().read(h.app()).current_tab_id();
    if (step.canvas) EXPECT_FALSE(marked.has_value()) << what;
    else EXPECT_EQ(marked, bench->read(h.app()).active_tab()) << what;
    before = bench;
  }
  fs::remove(canvas, ec);
}

// A change the sidebar made on the host has the workbench shown fetch its tabs at once.
TEST_F(RootView, ASidebarChangeHasTheWorkbenchShownFetchItsTabs) {
  auto o = open();
  ASSERT_TRUE(h.run_until([&] { return root(o).sidebar().read(h.app()).has_space_listing(); }));
  root(o).sidebar().update(h.app(), [&](views::sidebar::Sidebar& s, ui::Context<views::sidebar::Sidebar>& cx) {
    s.click_space_row(*s.find_space("web"), std::nullopt, std::nullopt, std::nullopt, cx);
  });
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/spaces/web/tabs") >= 1; }));
  settle();
  const auto fetched = h.requests_to("GET /api/spaces/web/tabs");
  root(o).sidebar().update(h.app(), [&](views::sidebar::Sidebar&, ui::Context<views::sidebar::Sidebar>& cx) {
    cx.emit(views::sidebar::SidebarEvent{views::sidebar::event::TabsChanged{}});
  });
  EXPECT_TRUE(h.run_until([&] { return h.requests_to("GET /api/spaces/web/tabs") > fetched; }));
}

// While the host keeps a space's tab list to itself, its workbench shows the tabs the sidebar
// lists: a new terminal joins them rather than standing alone, and a sidebar click on one of them
// shows it.
TEST_F(RootView, AWorkbenchShowsTheTabsTheSidebarListsWhileTheHostKeepsItsTabList) {
  h.host.set_records("tabs", std::string(R"({"web": [)") + kBuildTab + "]}");
  auto o = open();
  const auto listed_web = [&] { return root(o).sidebar().read(h.app()).find_space("web"); };
  ASSERT_TRUE(h.run_until([&] {
    const auto web = listed_web();
    return web && web->tabs.size() == 1;
  }));
  ASSERT_EQ(h.host.set_faults("GET /api/spaces/*/tabs=held"), "");
  const auto click_web = [&](std::optional<std::string> tab) {
    root(o).sidebar().update(h.app(), [&](views::sidebar::Sidebar& s, ui::Context<views::sidebar::Sidebar>& cx) {
      s.click_space_row(*s.find_space("web"), std::move(tab), std::nullopt, std::nullopt, cx);
    });
  };
  click_web(std::nullopt);
  ASSERT_TRUE(h.run_until([&] { return root(o).page().kind == ActivePage::Workbench; }));
  auto bench = root(o).page().view.downcast<views::workbench::Workbench>();
  ASSERT_TRUE(bench);
  const auto tab_ids = [&] {
    std::vector<std::string> ids;
    for (const auto& t : bench->read(h.app()).tabs()) ids.push_back(t.id);
    return ids;
  };
  o.window.draw();
  EXPECT_EQ(tab_ids(), std::vector<std::string>{"t1"});
  EXPECT_FALSE(o.window.find_text("Loading the tabs\u2026"));

  ASSERT_TRUE(o.window.click("open-tab"));
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find("menu-row-New terminal").has_value();
  }));
  ASSERT_TRUE(o.window.click("menu-row-New terminal"));
  ASSERT_TRUE(h.run_until([&] { return tab_ids().size() == 2; }));
  EXPECT_EQ(tab_ids()[0], "t1");
  EXPECT_NE(bench->read(h.app()).active_tab(), std::optional<std::string>("t1")) << "the new terminal is shown";

  click_web("t1");
  EXPECT_TRUE(h.run_until([&] { return bench->read(h.app()).active_tab() == std::optional<std::string>("t1"); }));
  ASSERT_EQ(h.host.set_faults(""), "");
  (void)h.host.release_held();
}

// A change of the sidebar draws the sidebar; the root view draws again only when it shows the app
// tab strip (two tabs or more), whose names come from the sidebar's lists.
TEST_F(RootView, ASidebarChangeDrawsTheRootAgainOnlyWithTwoOrMoreAppTabs) {
  auto o = open();
  ASSERT_TRUE(h.run_until([&] { return root(o).sidebar().read(h.app()).has_space_listing() && root(o).page().kind == ActivePage::Home; }));
  settle();
  std::size_t root_notified = 0;
  const auto counting = h.app().add_observer(o.view.id(), [&](ui::App&) { ++root_notified; });
  const auto sidebar_changes = [&] {
    root_notified = 0;
    for (int i = 0; i < 3; ++i)
      root(o).sidebar().update(h.app(), [](views::sidebar::Sidebar&, ui::Context<views::sidebar::Sidebar>& cx) { cx.notify(); });
    return root_notified;
  };
  EXPECT_EQ(sidebar_changes(), 0u) << "one app tab: no strip to name";
  root(o).sidebar().update(h.app(), [&](views::sidebar::Sidebar&, ui::Context<views::sidebar::Sidebar>& cx) {
    cx.emit(views::sidebar::Sidebar::open_event_from({views::NavTarget::Page{views::page_location::Issues{"active"}}}));
  });
  ASSERT_TRUE(h.run_until([&] { return root(o).session().app_tabs.tabs.size() == 2; }));
  settle();
  EXPECT_EQ(sidebar_changes(), 3u) << "two app tabs: the strip follows every change";
}

// The sidebar's folds are kept under the workspace it shows, or under "general" while it shows all
// of them, and the session is written only when they changed.
TEST_F(RootView, FoldsAreKeptUnderTheWorkspaceTheSidebarShows) {
  auto o = open();
  ASSERT_TRUE(h.run_until([&] { return root(o).sidebar().read(h.app()).has_space_listing(); }));
  const auto folds_changed = [&](const std::vector<std::string>& collapsed) {
    root(o).sidebar().update(h.app(), [&](views::sidebar::Sidebar& s, ui::Context<views::sidebar::Sidebar>& cx) {
      auto folds = s.folds();
      folds.collapsed = collapsed;
      s.apply_folds(folds, cx);
      cx.emit(views::sidebar::SidebarEvent{views::sidebar::event::FoldsChanged{}});
    });
    settle();
  };
  root(o).sidebar().update(h.app(), [](views::sidebar::Sidebar& s, ui::Context<views::sidebar::Sidebar>& cx) { s.switch_workspace("w2", cx); });
  settle();
  folds_changed({"group.g1"});
  ASSERT_TRUE(root(o).session().folds.contains("w2"));
  EXPECT_EQ(root(o).session().folds.at("w2").collapsed, (std::vector<std::string>{"group.g1"}));
  root(o).sidebar().update(h.app(), [](views::sidebar::Sidebar& s, ui::Context<views::sidebar::Sidebar>& cx) { s.show_all_workspaces(cx); });
  settle();
  folds_changed({"group.g2"});
  ASSERT_TRUE(root(o).session().folds.contains("general"));
  EXPECT_EQ(root(o).session().folds.at("general").collapsed, (std::vector<std::string>{"group.g2"}));
  EXPECT_EQ(root(o).session().folds.at("w2").collapsed, (std::vector<std::string>{"group.g1"}));
}

// In the studio a space request opens the studio's conversation page: the conversation asked for,
// else the one on the tab asked for, else none.
TEST_F(RootView, InTheStudioASpaceRequestOpensItsConversation) {
  h.host.set_records("conversations", R"([{"id": "c1", "seat": "claude:default", "agentSessionId": "s1",
      "mode": "chat", "spaceId": "web", "title": "Tidy the README", "activity": "idle", "steps": [],
      "terminalOpen": false, "lastActivityAt": 10,
      "tab": {"id": "web-t1", "number": 1, "label": "1", "labelSource": "agent", "pane": 1}}])");
  const auto mode = state::page_prefs::exchange_app_mode(records::AppMode::Studio);
  auto o = open();
  ASSERT_TRUE(h.run_until([&] {
    const auto& s = root(o).sidebar().read(h.app());
    return s.has_space_listing() && s.conversations().size() == 1;
  }));
  struct Case {
    std::optional<std::string> tab, conversation;
    std::optional<std::string> shown;
    std::optional<records::SavedPage> kept;  // as the history and the app tabs keep the page
  };
  const Case cases[] = {
      {std::nullopt, std::string("c7"), std::string("c7"), std::nullopt},  // no record of it listed
      {std::string("web-t1"), std::nullopt, std::string("c1"), records::saved_page::Space{"web", "web-t1", std::nullopt}},
      {std::string("web-t9"), std::nullopt, std::nullopt, std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    root(o).sidebar().update(h.app(), [&](views::sidebar::Sidebar& s, ui::Context<views::sidebar::Sidebar>& cx) {
      s.click_space_row(*s.find_space("web"), c.tab, std::nullopt, c.conversation, cx);
    });
    settle();
    auto page = root(o).page().view.downcast<views::studio_conversation::StudioConversationPage>();
    ASSERT_TRUE(page) << c.tab.value_or("-");
    EXPECT_EQ(page->read(h.app()).conversation_id(), c.shown) << c.tab.value_or("-");
    EXPECT_EQ(root(o).capture_current_page(h.app()), c.kept) << c.tab.value_or("-");
  }
  (void)state::page_prefs::exchange_app_mode(mode);
}

// "Draft space closed" offers Undo, which starts a draft space on the same folder again; the
// sidebar's way out of the settings leaves any other page alone and lets its input go on.
TEST_F(RootView, AClosedDraftCanBeStartedAgainAndLeavingTheSettingsElsewherePassesTheInputOn) {
  auto o = open();
  ASSERT_TRUE(h.run_until([&] { return root(o).sidebar().read(h.app()).has_space_listing(); }));
  const auto sidebar_emits = [&](views::sidebar::SidebarEvent event) {
    (void)h.app().update_window(o.window.window().handle(), [&](ui::Window& w, ui::App& a) {
      w.stop_propagation();
      root(o).sidebar().update(a, [&](views::sidebar::Sidebar&, ui::Context<views::sidebar::Sidebar>& cx) { cx.emit(event); });
    });
  };
  sidebar_emits({views::sidebar::event::DraftSpaceClosed{"/src/demo"}});
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find("undo-draft").has_value();
  }));
  EXPECT_TRUE(o.window.find_text("Draft space closed (demo)"));
  (void)o.window.save_png(fs::path(VASDEL_BINARY_DIR) / "views-root-draft-closed.png");
  ASSERT_TRUE(o.window.click("undo-draft"));
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/draft-spaces") == 1; }));
  ASSERT_TRUE(h.run_until([&] {
    return h.host.records_text("spaces")->find(R"("path":"/src/demo")") != std::string::npos;
  }));
  o.window.draw();
  EXPECT_FALSE(o.window.find("undo-draft"));  // the notification went with the click

  ASSERT_TRUE(h.run_until([&] { return root(o).page().kind == ActivePage::Workbench; }));  // the draft opened
  sidebar_emits({views::sidebar::event::LeaveSettings{}});
  EXPECT_TRUE(o.window.window().propagating());
  EXPECT_EQ(root(o).page().kind, ActivePage::Workbench);
}

// The issue and workspace settings locations show their own pages; deleting the workspace from
// its settings moves the window to the other workspace's home page.
TEST_F(RootView, IssueAndWorkspaceSettingsLocationsShowTheirPagesAndADeletedWorkspaceIsLeft) {
  auto o = open();
  ASSERT_TRUE(h.run_until([&] { return root(o).sidebar().read(h.app()).has_space_listing(); }));
  const auto go = [&](const views::PageLocation& location) { open_location(o, location); };
  go(views::page_location::Issue{"i-unknown"});
  EXPECT_EQ(root(o).page().kind, ActivePage::Issue);
  EXPECT_TRUE(root(o).page().view.downcast<views::pages::issue::IssuePage>());

  go(views::page_location::Settings{"w1"});
  EXPECT_EQ(root(o).page().kind, ActivePage::Settings);
  auto settings = root(o).page().view.downcast<views::pages::settings::SettingsPage>();
  ASSERT_TRUE(settings);
  // The page shows the workspace as the sidebar lists it.
  ASSERT_TRUE(h.run_until([&] { return settings->read(h.app()).workspace().has_value(); }));
  EXPECT_EQ(settings->read(h.app()).other_workspace_id(), "w2");
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find("delete-workspace").has_value();
  }));
  ASSERT_TRUE(o.window.click("delete-workspace"));
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find("prompt-input").has_value();
  }));
  // The host takes a workspace only once it is empty: its spaces went elsewhere meanwhile.
  h.host.set_records("spaces", R"({"w1": {"groups": [], "ungrouped": [], "order": []}})");
  o.window.type("Acme");
  ASSERT_TRUE(o.window.click("prompt-submit"));
  ASSERT_TRUE(h.run_until([&] { return root(o).page().kind == ActivePage::Home; }));
  EXPECT_EQ(h.requests_to("DELETE /api/workspaces/w1"), 1u);
  EXPECT_EQ(root(o).sidebar().read(h.app()).current_workspace(), "w2");
}

}  // namespace

// A host chosen in the sidebar becomes the registry's selected host and the window's root is
// built anew for it: the old root view and everything it held go.
TEST_F(RootView, SwitchingHostRebuildsTheWindowForTheChosenHost) {
  auto registry = remote::registry::setup("vasdel-switch-test", dir, std::nullopt);
  records::Host other;
  other.id = "h2";
  other.name = "Build box";
  other.urls = {h.host.url()};
  other.token = "t";
  ASSERT_TRUE(remote::registry::merge_paired_host(registry.hosts_file, other));
  remote::registry::set_host_registry(registry);

  auto o = open();
  settle();
  const auto old = o.view.downgrade();
  root(o).sidebar().update(h.app(), [](views::sidebar::Sidebar& s, ui::Context<views::sidebar::Sidebar>& cx) {
    s.emit_switch_host(std::string("h2"), cx);
  });
  o.view = {};
  ASSERT_TRUE(h.run_until([&] {
    settle();
    return old.is_released();
  }));
  EXPECT_EQ(views::host_session(h.app()).host.id, "h2");
  EXPECT_EQ(remote::registry::selected_host(registry).id, "h2");
  o.window.draw();
  EXPECT_TRUE(o.window.find("sidebar-column"));
}

// A tab chosen inside the workbench, not from the sidebar, is kept as the page shown too.
TEST_F(RootView, ATabChosenInsideTheWorkbenchIsKeptAsThePageShown) {
  ASSERT_TRUE(h.host.seed(std::string(R"({"tabs": {"web": [)") + kBuildTab + ", " + kDocsTab + "]}}"));
  auto o = open();
  ASSERT_TRUE(open_web_space(o, "t2", "p2"));
  const auto bench = [&] { return root(o).page().view.downcast<views::workbench::Workbench>(); };
  ASSERT_TRUE(h.run_until([&] {
    return bench() && bench()->read(h.app()).active_tab() == "t2" && bench()->read(h.app()).tabs().size() == 2;
  }));
  const auto kept_tab = [&]() -> std::optional<std::string> {
    const auto page = root(o).session().pages.find("w1");
    if (page == root(o).session().pages.end()) return std::nullopt;
    const auto* space = std::get_if<records::saved_page::Space>(&page->second);
    return space ? space->tab : std::nullopt;
  };
  ASSERT_TRUE(h.run_until([&] { return kept_tab() == "t2"; }));
  bench()->update(h.app(), [](views::workbench::Workbench& w, views::workbench::WorkbenchContext& wcx) {
    w.select_tab_by_offset(-1, wcx);
  });
  ASSERT_TRUE(h.run_until([&] { return bench()->read(h.app()).active_tab() == "t1"; }));
  EXPECT_TRUE(h.run_until([&] { return kept_tab() == "t1"; }));
}

// A workbench is kept at the tab and pane it shows, and the next start opens it there once the
// sidebar lists its space (home shows until then); a space given at start opens with no tab.
TEST_F(RootView, AWorkbenchIsKeptAtItsTabAndComesBackThereAtTheNextStart) {
  ASSERT_TRUE(h.host.seed(std::string(R"({"tabs": {"web": [)") + kBuildTab + ", " + kDocsTab + "]}}"));
  const auto bench_of = [&](const Opened& o) { return root(o).page().view.downcast<views::workbench::Workbench>(); };
  {
    auto o = open();
    ASSERT_TRUE(open_web_space(o, "t2", "p2"));
    ASSERT_TRUE(h.run_until([&] {
      auto bench = bench_of(o);
      return bench && bench->read(h.app()).active_tab() == "t2" && bench->read(h.app()).active_pane() == "p2";
    }));
    EXPECT_EQ(root(o).capture_current_page(h.app()), records::SavedPage(records::saved_page::Space{"web", "t2", "p2"}));
    ASSERT_TRUE(h.run_until([&] {
      const auto page = root(o).session().pages.find("w1");
      return page != root(o).session().pages.end() &&
             page->second == records::SavedPage(records::saved_page::Space{"web", "t2", "p2"});
    }));
  }
  VasdelApp::wait_for_session_writes();
  {
    auto again = open();
    EXPECT_EQ(root(again).page().kind, ActivePage::Home);
    ASSERT_TRUE(h.run_until([&] {
      auto bench = bench_of(again);
      return bench && bench->read(h.app()).space().id == "web" && bench->read(h.app()).active_tab() == "t2";
    }));
  }
  VasdelApp::StartValues start;
  start.space = "api";
  auto given = open(start);
  ASSERT_TRUE(h.run_until([&] {
    auto bench = bench_of(given);
    return bench && bench->read(h.app()).space().id == "api";
  }));
}

// The settings search starts empty each time the settings are entered from another page, and keeps
// its text while the user moves between settings pages.
TEST_F(RootView, EnteringTheSettingsEmptiesTheirSearch) {
  auto o = open();
  ASSERT_TRUE(h.run_until([&] { return root(o).sidebar().read(h.app()).has_space_listing(); }));
  const auto go = [&](views::PageLocation location) {
    in_root(o, [&](VasdelApp& r, ui::Window& w, ui::Context<VasdelApp>& cx) {
      r.open_page_location(location, w, cx);
    });
  };
  // A text that no setting holds: the list under the field says so while the field holds it.
  const auto search_text = [&]() -> std::string {
    o.window.draw();
    return o.window.find_text("No setting matches \u201cqqzx\u201d.") ? "qqzx" : "";
  };
  go(views::page_location::AppSettings{views::AppSettingsSection::general});
  ASSERT_TRUE(h.run_until([&] { return o.window.find("settings-search-input").has_value(); }));
  ASSERT_TRUE(o.window.click("settings-search-input"));
  o.window.type("qqzx");
  ASSERT_TRUE(h.run_until([&] { return search_text() == "qqzx"; }));
  go(views::page_location::AppSettings{views::AppSettingsSection::shortcuts});
  settle();
  EXPECT_EQ(search_text(), "qqzx");
  go(views::page_location::Home{});
  settle();
  go(views::page_location::AppSettings{views::AppSettingsSection::general});
  EXPECT_TRUE(h.run_until([&] { return search_text().empty(); })) << search_text();
}

// A page already shown for what is asked again is kept: the same conversation changes nothing,
// the free terminal page moves to the other terminal; another conversation is a new page.
TEST_F(RootView, TheShownConversationOrTerminalPageIsKept) {
  ASSERT_TRUE(h.host.seed(R"({"terminals": [{"id": "ft1", "folder": "/src/tools", "title": "zsh"},
                                           {"id": "ft2", "folder": "/src/docs", "title": "zsh"}]})"));
  auto o = open();
  ASSERT_TRUE(h.run_until([&] { return root(o).sidebar().read(h.app()).has_space_listing(); }));
  namespace pl = views::page_location;
  struct Case {
    views::PageLocation first, second;
    bool same_page;
  };
  for (const auto& c : std::vector<Case>{{pl::StudioConversation{"c1"}, pl::StudioConversation{"c1"}, true},
                                         {pl::StudioConversation{"c1"}, pl::StudioConversation{"c2"}, false},
                                         {pl::FreeTerminal{"ft1"}, pl::FreeTerminal{"ft2"}, true}}) {
    open_location(o, pl::Pipeline{});
    open_location(o, c.first);
    const auto first = root(o).page().view;
    open_location(o, c.second);
    EXPECT_EQ(root(o).page().view == first, c.same_page) << c.second.index();
    EXPECT_TRUE(root(o).page().location == c.second) << c.second.index();
  }
  auto terminal = root(o).page().view.downcast<views::free_terminal::FreeTerminalPage>();
  ASSERT_TRUE(terminal);
  EXPECT_EQ(terminal->read(h.app()).terminal_id(), "ft2");
}

// The free terminal page's space button names what it does with the terminal's folder: the
// sidebar's spaces are handed to it, so a folder that is a listed space opens it.
TEST_F(RootView, TheFreeTerminalsSpaceButtonKnowsTheSidebarsSpaces) {
  ASSERT_TRUE(h.host.seed(R"({"terminals": [{"id": "ft1", "folder": "/src/web/", "title": "zsh"},
                                           {"id": "ft2", "folder": "/src/tools", "title": "zsh"}]})"));
  auto o = open();
  ASSERT_TRUE(h.run_until([&] { return root(o).sidebar().read(h.app()).has_space_listing(); }));
  namespace pl = views::page_location;
  for (const auto& [id, label] : std::vector<std::pair<std::string, std::string>>{
           {"ft1", "Open in space"}, {"ft2", "Make this folder a space"}, {"ft1", "Open in space"}}) {
    in_root(o, [&](VasdelApp& r, ui::Window& w, ui::Context<VasdelApp>& cx) {
      r.open_page_location(pl::FreeTerminal{id}, w, cx);
    });
    EXPECT_TRUE(h.run_until([&] {
      o.window.draw_if_dirty();
      const auto button = o.window.find("free-terminal-space");
      return button && o.window.find_text(label).has_value();
    })) << id;
  }
}

// An editor's document is placed in the workspace whose list holds it, and one that no list holds
// yet (just made, or found elsewhere) in the workspace shown.
TEST_F(RootView, AnEditorsDocumentIsPlacedInItsListsWorkspaceElseInTheOneShown) {
  ASSERT_TRUE(h.host.seed(R"({"documents": {"w1": [{"id": "d1", "workspaceId": "w1", "parentId": null,
      "kind": "document", "title": "Plan", "links": [], "position": 1, "createdAt": 1, "updatedAt": 1}]}})"));
  auto o = open();
  ASSERT_TRUE(h.run_until([&] {
    const auto& s = root(o).sidebar().read(h.app());
    return s.has_space_listing() && !s.documents().empty() && !s.documents().front().second.empty();
  }));
  const auto& sidebar = root(o).sidebar().read(h.app());
  for (const char* id : {"d1", "d-new"}) {
    const auto place = views::build_place_context(sidebar, id);
    EXPECT_EQ(place.workspace_name, std::optional<std::string>("Acme")) << id;
    ASSERT_EQ(place.documents.size(), 1u) << id;
    EXPECT_EQ(place.documents.front().id, "d1") << id;
  }
}

// A window waits a moment before its first frame for the sidebar's first listing, whose calls went
// out as the sidebar was built, so it never opens on an empty sidebar; that pass is then over and
// the loop asks the host nothing more for it. A refresh asked before the first frame (a space made
// just then) leaves the early answer to the loop, which asks again.
TEST_F(RootView, TheFirstFrameShowsTheFirstListingUnlessARefreshWasAskedBeforeIt) {
  struct Case {
    const char* name;
    bool refresh;
    bool listed_in_first_frame;
    std::size_t workspace_lists;
  };
  for (const auto& c : {Case{"waited for", false, true, 1}, Case{"a refresh asked first", true, false, 2}}) {
    h.host.clear_requests();
    VasdelApp::StartValues start;
    start.first_listing_wait = std::chrono::seconds(20);
    ui::View<VasdelApp> view;
    auto window = h.t.open_any({1200, 800}, [&](ui::Window& w, ui::App& app) {
      view = app.new_view<VasdelApp>([&](ui::Context<VasdelApp>& cx) {
        return VasdelApp(views::host_api(app), start, paths, w, cx);
      });
      if (c.refresh) {
        // The early calls are on their way first: a job the pool has not started when the loop
        // drops it is skipped, and the loop's own ask is then the only one.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (h.requests_to("GET /api/workspaces") == 0 && std::chrono::steady_clock::now() < until)
          std::this_thread::yield();
        view.read(app).sidebar().update(app, [](views::sidebar::Sidebar& s, ui::Context<views::sidebar::Sidebar>& cx) { s.refresh(cx); });
      }
      return ui::AnyView(ui::kit::make_root(w, app, ui::AnyView(view)));
    });
    EXPECT_EQ(window.find_text("web").has_value(), c.listed_in_first_frame) << c.name;
    const auto& sidebar = [&]() -> const views::sidebar::Sidebar& { return view.read(h.app()).sidebar().read(h.app()); };
    ASSERT_TRUE(h.run_until([&] { return !sidebar().first_calls() && window.find_text("web").has_value(); }))
        << c.name;
    ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/workspaces") >= c.workspace_lists; })) << c.name;
    EXPECT_EQ(h.requests_to("GET /api/workspaces"), c.workspace_lists) << c.name;
    if (!c.refresh) {
      EXPECT_EQ(h.requests_to("GET /api/spaces?workspace=w1"), 1u) << c.name;
    }
    h.app().close_window(window.handle());
  }
}

// A start with no workspace kept settles on the first one the first listing names, before the
// first frame that waits for it: the home page that frame shows is the one the window opened
// with, not a second one built for the workspace. A switch once the window is on the screen
// still opens a home page of its own.
TEST_F(RootView, TheFirstFrameShowsTheHomePageTheWindowOpenedWith) {
  VasdelApp::StartValues start;
  start.first_listing_wait = std::chrono::seconds(20);
  ui::View<VasdelApp> view;
  ui::AnyView opened_with;
  auto window = h.t.open_any({1200, 800}, [&](ui::Window& w, ui::App& app) {
    view = app.new_view<VasdelApp>([&](ui::Context<VasdelApp>& cx) {
      return VasdelApp(views::host_api(app), start, paths, w, cx);
    });
    opened_with = view.read(app).page().view;
    return ui::AnyView(ui::kit::make_root(w, app, ui::AnyView(view)));
  });
  const auto& shown = [&]() -> const views::ActivePage& { return view.read(h.app()).page(); };
  ASSERT_TRUE(window.find_text("web").has_value());
  EXPECT_EQ(view.read(h.app()).sidebar().read(h.app()).current_workspace(), std::optional<std::string>("w1"));
  EXPECT_EQ(shown().kind, ActivePage::Home);
  EXPECT_TRUE(shown().view == opened_with);

  view.read(h.app()).sidebar().update(h.app(), [](views::sidebar::Sidebar& s, ui::Context<views::sidebar::Sidebar>& cx) {
    s.switch_workspace("w2", cx);
  });
  ASSERT_TRUE(h.run_until([&] {
    window.draw();
    return view.read(h.app()).sidebar().read(h.app()).current_workspace() == std::optional<std::string>("w2");
  }));
  EXPECT_EQ(shown().kind, ActivePage::Home);
  EXPECT_FALSE(shown().view == opened_with);
  h.app().close_window(window.handle());
}

// The app tabs name the workspaces they need only as the first frame draws its tab strip, after
// that frame took the first listing: the loop's first pass then still asks for the spaces of a tab
// in another workspace, as a pass begun after the first frame does, instead of leaving that
// workspace's spaces unknown until the next pass, a minute later.
TEST_F(RootView, AfterAFirstFrameThatShowsTheListingTheSpacesOfAnAppTabsOtherWorkspaceAreAskedAtOnce) {
  state::Session s;
  s.workspace = "w1";
  s.app_tabs.tabs = {state::AppTab{"t1", {"w1", records::saved_page::Home{}}, "Home", false, std::nullopt},
                     state::AppTab{"t2", {"w2", records::saved_page::Space{"docs", std::nullopt, std::nullopt}}, "docs",
                                   false, std::nullopt}};
  s.app_tabs.active = "t1";
  ASSERT_TRUE(s.save_to(paths.session));
  VasdelApp::StartValues start;
  start.first_listing_wait = std::chrono::seconds(20);
  auto o = open(start);
  EXPECT_TRUE(o.window.find_text("web").has_value());
  const auto sidebar = [&]() -> const views::sidebar::Sidebar& { return root(o).sidebar().read(h.app()); };
  EXPECT_EQ(sidebar().strip_ids(), std::vector<std::string>{"w2"});
  // The other workspaces' own list may bring docs first: the wait is for the loop's pass for the
  // tab's workspace, which asks for w1's spaces again (w2's spaces come with w1's in it).
  ASSERT_TRUE(h.run_until([&] {
    return sidebar().find_space("docs").has_value() && h.requests_to("GET /api/spaces?workspace=w1") >= 2;
  }));
  // The pass the first frame showed, then that one, which does not list the workspaces again.
  EXPECT_EQ(h.requests_to("GET /api/spaces?workspace=w1"), 2u);
  EXPECT_EQ(h.requests_to("GET /api/workspaces"), 1u);
}

// The pictures of a first listing that the first frame took are the loop's to fetch, as after any
// pass it made itself: once, without asking the host for the listing again.
TEST_F(RootView, TheIconPicturesOfAFirstListingTheFirstFrameShowedAreFetchedOnce) {
  std::string host = kHost;
  const std::string web = R"({"id": "web", )";
  host.insert(host.find(web) + web.size(), R"("icon": "/api/spaces/web/icon", )");
  ASSERT_TRUE(h.host.seed(host));
  h.host.route("GET", "/api/spaces/web/icon", [](const test_support::Request&) {
    auto r = test_support::Response::text(
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 8"><rect width="8" height="8" fill="#3a7"/></svg>)");
    r.content_type = "image/svg+xml";
    return r;
  });
  VasdelApp::StartValues start;
  start.first_listing_wait = std::chrono::seconds(20);
  auto o = open(start);
  EXPECT_TRUE(o.window.find_text("web").has_value());
  const auto sidebar = [&]() -> const views::sidebar::Sidebar& { return root(o).sidebar().read(h.app()); };
  ASSERT_TRUE(h.run_until([&] { return sidebar().icon_images().contains("web"); }));
  EXPECT_EQ(h.requests_to("GET /api/spaces/web/icon"), 1u);
  EXPECT_EQ(h.requests_to("GET /api/spaces?workspace=w1"), 1u);
}

// The sidebar starts with the folds kept for the workspace it starts on: the one given at start,
// whatever workspace the session last showed.
TEST_F(RootView, TheSidebarStartsWithTheFoldsOfTheWorkspaceItShows) {
  state::Session s;
  s.workspace = "w1";
  s.folds["w1"].collapsed = {"group.g1"};
  s.folds["w2"].collapsed = {"space.docs"};
  ASSERT_TRUE(s.save_to(paths.session));
  struct Case {
    std::optional<std::string> given;
    std::vector<std::string> collapsed;
  };
  for (const auto& c : {Case{std::nullopt, {"group.g1"}}, Case{"w2", {"space.docs"}}}) {
    VasdelApp::StartValues start;
    start.workspace = c.given;
    auto o = open(start);
    EXPECT_EQ(root(o).sidebar().read(h.app()).folds().collapsed, c.collapsed) << c.given.value_or("-");
  }
}

namespace {

// The agent details column of a workbench starts as the layout file kept it (a width held to
// 264 ..= 560, open unless closed), and what the user changes there is written back at once.
TEST_F(RootView, TheWorkbenchsDetailsColumnStartsAsTheLayoutKeptItAndKeepsWhatTheUserChanges) {
  ASSERT_TRUE(h.host.seed(kAgentTab));
  const struct {
    const char* layout;
    bool shown;
    float width;
  } cases[] = {
      {"{}", true, 264},
      {R"({"details_width": 100})", true, 264},
      {R"({"details_width": 900, "details_open": true})", true, 560},
      {R"({"details_width": 410, "details_open": false})", false, 410},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    ASSERT_TRUE(core::write_atomic(paths.layout, c.layout));
    auto o = open();
    ASSERT_TRUE(open_web_space(o, "t1", "p1"));
    ASSERT_TRUE(h.run_until([&] {
      o.window.draw();
      return o.window.find("toggle-details").has_value() && o.window.find("pane.p1").has_value();
    }));
    auto bench = root(o).page().view.downcast<views::workbench::Workbench>();
    ASSERT_TRUE(bench);
    EXPECT_EQ(bench->read(h.app()).details_column(), (views::workbench::DetailsColumn{c.width, c.shown}));
    if (!c.shown) {
      EXPECT_FALSE(o.window.find("details-panel"));
      continue;
    }
    ASSERT_TRUE(h.run_until([&] {
      o.window.draw();
      return o.window.find("details-panel").has_value();
    }));
    EXPECT_NEAR(o.window.bounds("details-panel")->size.width, c.width, 0.5);
    // The details are the workbench's: the window's context column holds only the library.
    ASSERT_TRUE(o.window.click("context-toggle"));
    ASSERT_TRUE(h.run_until([&] {
      o.window.draw();
      return o.window.find("context-column").has_value();
    }));
    const auto column = o.window.bounds("context-column"), details = o.window.bounds("details-panel");
    ASSERT_TRUE(column && details);
    EXPECT_LE(details->right(), column->left() + 0.5);
    const auto scroll = o.window.bounds("details-scroll");
    ASSERT_TRUE(scroll);
    EXPECT_TRUE(details->contains(scroll->center()));
    if (c.width != 560) continue;
    (void)o.window.save_png(VASDEL_BINARY_DIR "/views-root-details-column.png");
    // Hidden from the workbench: kept closed at once.
    ASSERT_TRUE(o.window.click("toggle-details"));
    ASSERT_TRUE(h.run_until([&] {
      return records::ClientLayout::load_or_migrate(paths.layout, paths.app_state).details_open == false;
    }));
    ASSERT_TRUE(o.window.click("toggle-details"));
    ASSERT_TRUE(h.run_until([&] {
      o.window.draw();
      return o.window.bounds("details-resize").has_value();
    }));
    // Its edge let go 300 from the right: open, 300 wide.
    const auto at = o.window.bounds("details-resize")->center();
    const auto right = o.window.bounds("details-panel")->right();
    o.window.drag(at, {right - 300, at.y});
    EXPECT_TRUE(h.run_until([&] {
      const auto kept = records::ClientLayout::load_or_migrate(paths.layout, paths.app_state);
      return kept.details_open == true && kept.details_width && std::abs(*kept.details_width - 300) < 1;
    }));
    // A double click puts the default width back, kept as no choice.
    o.window.double_click(o.window.bounds("details-resize")->center());
    EXPECT_TRUE(h.run_until([&] {
      return !records::ClientLayout::load_or_migrate(paths.layout, paths.app_state).details_width.has_value();
    }));
    // Hidden from another space's workbench, then back: the workbench kept from before takes it.
    const auto open_with_details = [&](const char* id, std::optional<std::string> tab) {
      open_space(o, id, tab, std::nullopt);
      return h.run_until([&] {
        o.window.draw();
        auto shown = root(o).page().view.downcast<views::workbench::Workbench>();
        return shown && shown->read(h.app()).space().id == id && shown->read(h.app()).details_panel();
      });
    };
    ASSERT_TRUE(open_with_details("api", std::nullopt));
    auto other = root(o).page().view.downcast<views::workbench::Workbench>();
    other->update(h.app(), [](views::workbench::Workbench& w, views::workbench::WorkbenchContext& wcx) { w.toggle_details(wcx); });
    ASSERT_TRUE(h.run_until([&] {
      return records::ClientLayout::load_or_migrate(paths.layout, paths.app_state).details_open == false;
    }));
    ASSERT_TRUE(open_with_details("web", "t1"));
    EXPECT_TRUE(root(o).page().view.downcast<views::workbench::Workbench>() == bench) << "the kept workbench";
    EXPECT_FALSE(bench->read(h.app()).details_column().shown);
    EXPECT_FALSE(o.window.find("details-panel"));
  }
}

}  // namespace

namespace {

// A page's new tab goes to the space it names while the sidebar lists it; with no space, or one
// no longer listed, the workspace's own space takes it.
TEST_F(RootView, APagesNewTabStartsInTheSpaceItNamesElseInTheWorkspacesOwnSpace) {
  ASSERT_TRUE(h.host.seed(R"({"spaces": {"w1": {"groups": [], "order": [], "ungrouped": [
    {"id": "home-w1", "kind": "brain", "name": "Acme", "path": "/src", "tabCount": 0, "customIcon": false,
     "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}},
    {"id": "web", "kind": "folder", "name": "web", "path": "/src/web", "tabCount": 0, "customIcon": false,
     "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}]}}})"));
  auto o = open();
  ASSERT_TRUE(h.run_until([&] { return root(o).sidebar().read(h.app()).has_space_listing(); }));
  const struct {
    std::optional<std::string> space;
    const char* request;
  } cases[] = {{"web", "POST /api/spaces/web/tabs"},
               {"gone", "POST /api/spaces/home-w1/tabs"},
               {std::nullopt, "POST /api/spaces/home-w1/tabs"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.space.value_or("(none)"));
    const std::size_t before = h.requests_to(c.request);
    in_root(o, [&](VasdelApp& r, ui::Window& w, ui::Context<VasdelApp>& cx) {
      views::page_event::StartTab start;
      start.space = c.space;
      start.kind = views::page_event::StartKind::Background;
      r.on_page_event(views::PageEvent{start}, w, cx);
    });
    EXPECT_TRUE(h.run_until([&] { return h.requests_to(c.request) == before + 1; }));
  }
}

// A new conversation asked for in a space the sidebar does not list yet (one made a moment ago)
// waits for the space to be listed and starts there, not in the default space.
TEST_F(RootView, ANewConversationInASpaceNotYetListedStartsThereOnceItIs) {
  const std::string home = R"({"id": "home-w1", "kind": "brain", "name": "Acme", "path": "/src", "tabCount": 0,
     "customIcon": false, "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}})";
  const std::string late = R"({"id": "late", "kind": "folder", "name": "late", "path": "/src/late", "tabCount": 0,
     "customIcon": false, "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}})";
  const auto spaces = [](const std::string& listed) {
    return R"({"spaces": {"w1": {"groups": [], "order": [], "ungrouped": [)" + listed + "]}}}";
  };
  ASSERT_TRUE(h.host.seed(spaces(home)));
  auto o = open();
  ASSERT_TRUE(h.run_until([&] { return root(o).sidebar().read(h.app()).has_space_listing(); }));
  in_root(o, [&](VasdelApp& r, ui::Window& w, ui::Context<VasdelApp>& cx) {
    views::AppCommand command;
    command.kind = views::AppCommand::Kind::NewConversation;
    command.space_id = "late";
    r.run_command(std::move(command), w, cx);
  });
  ASSERT_TRUE(h.host.seed(spaces(home + "," + late)));
  state::changes::bump(state::changes::ChangeTopic::workspaces);
  auto sidebar = root(o).sidebar();
  sidebar.update(h.app(), [](views::sidebar::Sidebar& s, ui::Context<views::sidebar::Sidebar>& scx) { s.refresh(scx); });
  EXPECT_TRUE(h.run_until([&] { return h.requests_to("POST /api/spaces/late/tabs") == 1; }));
  EXPECT_EQ(h.requests_to("POST /api/spaces/home-w1/tabs"), 0u);
}

// A conversation picked in the palette opens in its space only when the sidebar shows that space:
// one whose space the sidebar keeps for another workspace is left alone.
TEST_F(RootView, APickedConversationOpensOnlyInASpaceTheSidebarShows) {
  auto o = open();
  ASSERT_TRUE(shows_home_of_a_workspace(o));
  ASSERT_TRUE(h.run_until([&] { return root(o).sidebar().read(h.app()).find_space("api").has_value(); }));
  records::SpaceSummary kept = *root(o).sidebar().read(h.app()).find_space("api");
  kept.id = "elsewhere";
  root(o).sidebar().update(h.app(), [&](views::sidebar::Sidebar& s, ui::Context<views::sidebar::Sidebar>&) {
    records::SpaceListing listing;
    listing.ungrouped.push_back(kept);
    s.other_workspace_spaces.emplace_back("w2", std::move(listing));
  });
  auto pick = [&](std::string space) {
    in_root(o, [&](VasdelApp& r, ui::Window& w, ui::Context<VasdelApp>& cx) {
      views::AppCommand command;
      command.kind = views::AppCommand::Kind::OpenConversation;
      records::ConversationSummary c;
      c.id = "c-" + space;
      c.space_id = space;
      command.conversation = std::make_shared<const records::ConversationSummary>(std::move(c));
      r.run_command(std::move(command), w, cx);
    });
    settle();
  };
  pick("elsewhere");
  EXPECT_EQ(root(o).page().kind, ActivePage::Home);
  pick("api");
  EXPECT_TRUE(h.run_until([&] { return root(o).page().kind == ActivePage::Workbench; }));
}

}  // namespace

// The start-an-agent form offers the repositories of the issue's own workspace, whether the sidebar
// shows that workspace alone or every workspace.
TEST_F(RootView, TheStartFormOffersTheRepositoriesOfTheIssuesWorkspace) {
  ASSERT_TRUE(h.host.seed(R"({
  "workspaces": [{"id": "w1", "name": "Acme", "spaceCount": 1}, {"id": "w2", "name": "Home", "spaceCount": 1}],
  "spaces": {"w1": {"groups": [], "order": [], "ungrouped": [
      {"id": "api", "kind": "folder", "name": "api", "path": "/src/api", "tabCount": 0, "customIcon": false,
       "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0},
       "git": {"branch": "main", "repoName": "api", "isRoot": true, "linkedWorktree": false}}]},
    "w2": {"groups": [], "order": [], "ungrouped": [
      {"id": "blog", "kind": "folder", "name": "blog", "path": "/src/blog", "tabCount": 0, "customIcon": false,
       "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0},
       "git": {"branch": "main", "repoName": "blog", "isRoot": true, "linkedWorktree": false}}]}}})"));
  for (const char* stored : {"w1", "general"}) {
    state::Session s;
    s.workspace = stored;
    ASSERT_TRUE(s.save_to(paths.session));
    auto o = open();
    ASSERT_TRUE(h.run_until([&] { return root(o).sidebar().read(h.app()).find_space("api").has_value(); })) << stored;
    records::IssueEntry issue;
    issue.id = "i1";
    issue.identifier = "ACM-1";
    issue.workspace_id = "w1";
    issue.title = "Ship the login fix";
    in_root(o, [&](VasdelApp& r, ui::Window& w, ui::Context<VasdelApp>& cx) {
      r.open_start_form(issue, {}, std::nullopt, w, cx);
    });
    EXPECT_TRUE(h.run_until([&] {
      o.window.draw();
      return o.window.find("start-repo-api").has_value();
    })) << stored;
    EXPECT_FALSE(o.window.find("start-repo-blog")) << stored;
  }
}

// The agents board asks for a start with the seats of the default tool and the one it suggests:
// the form offers those seats (not the host's whole list) with the suggested one chosen, and the
// start names it.
TEST_F(RootView, AStartAskedWithSeatsOffersThemAndStartsOnTheSuggestedOne) {
  ASSERT_TRUE(h.host.seed(R"({
  "workspaces": [{"id": "w1", "name": "Acme", "spaceCount": 1}],
  "spaces": {"w1": {"groups": [], "order": [], "ungrouped": [
      {"id": "api", "kind": "folder", "name": "api", "path": "/src/api", "tabCount": 0, "customIcon": false,
       "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0},
       "git": {"branch": "main", "repoName": "api", "isRoot": true, "linkedWorktree": false}}]}}})"));
  h.host.set_records("seats", R"([{"seat": "other:x", "tool": "other"}])");
  auto o = open();
  ASSERT_TRUE(h.run_until([&] { return root(o).sidebar().read(h.app()).find_space("api").has_value(); }));
  views::page_event::StartAgent start;
  start.issue.id = "i1";
  start.issue.identifier = "ACM-1";
  start.issue.workspace_id = "w1";
  start.issue.title = "Ship the login fix";
  start.seats = {"claude:work", "claude:home"};
  start.seat = "claude:home";
  in_root(o, [&](VasdelApp& r, ui::Window& w, ui::Context<VasdelApp>& cx) {
    r.on_page_event(views::PageEvent{start}, w, cx);
  });
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find("start-seat-claude:home").has_value();
  }));
  EXPECT_TRUE(o.window.find("start-seat-Default account"));
  EXPECT_TRUE(o.window.find("start-seat-claude:work"));
  EXPECT_FALSE(o.window.find("start-seat-other:x"));
  h.host.clear_requests();
  ASSERT_TRUE(o.window.click("start-agent"));
  std::optional<std::string> body;
  ASSERT_TRUE(h.run_until([&] {
    for (const auto& r : h.host.seen_requests())
      if (r.target == "/api/issues/i1/start") body = r.body;
    return body.has_value();
  }));
  EXPECT_NE(body->find(R"("agent":{"seat":"claude:home"})"), std::string::npos) << *body;
}

namespace {

// The documents that link a space show as the workbench's chip, and one chosen from its menu
// opens on its page.
TEST_F(RootView, TheWorkbenchListsTheDocumentsLinkingItsSpaceAndOpensOne) {
  ASSERT_TRUE(h.host.seed(R"({"documents": {"w1": [
    {"id": "d1", "workspaceId": "w1", "parentId": null, "kind": "document", "title": "Runbook",
     "links": [{"kind": "space", "id": "web"}], "position": 1, "createdAt": 1, "updatedAt": 1},
    {"id": "d2", "workspaceId": "w1", "parentId": null, "kind": "document", "title": "Roadmap",
     "links": [{"kind": "space", "id": "api"}], "position": 2, "createdAt": 2, "updatedAt": 2}]}})"));
  auto o = open();
  ASSERT_TRUE(h.run_until([&] { return o.window.find("row.web").has_value(); }));
  ASSERT_TRUE(o.window.click("row.web"));
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find("linked-docs").has_value();
  }));
  EXPECT_TRUE(o.window.find_text("1 doc"));
  ASSERT_TRUE(o.window.click("linked-docs"));
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find("menu-row-Runbook").has_value();
  }));
  EXPECT_FALSE(o.window.find("menu-row-Roadmap")) << "another space's document";
  ASSERT_TRUE(o.window.click("menu-row-Runbook"));
  EXPECT_TRUE(h.run_until([&] {
    return root(o).page().kind == ActivePage::Editor &&
           root(o).page().location == views::PageLocation(views::page_location::Document{"d1"});
  }));
}

}  // namespace

namespace {

// A tab the workbench changed on the host is fetched again by the sidebar at once: its rows do
// not wait for the host's next event.
TEST_F(RootView, AWorkbenchsChangeOfItsTabsHasTheSidebarFetchAgain) {
  ASSERT_TRUE(h.host.seed(kAgentTab));
  auto o = open();
  ASSERT_TRUE(open_web_space(o, "t1", "p1"));
  auto bench = [&] { return root(o).page().view.downcast<views::workbench::Workbench>(); };
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find("pane.p1").has_value();
  }));
  const auto listed = [&] { return h.requests_to("GET /api/spaces?workspace=w1"); };
  // The sidebar's loop settles first: its own passes are not what is counted.
  std::size_t before = listed();
  ASSERT_TRUE(h.run_until([&] {
    const std::size_t now = listed();
    const bool still = now == before;
    before = now;
    return still && now > 0;
  }));
  h.update_in_window(o.window, *bench(), [&](views::workbench::Workbench& wb, ui::Window& w,
                                              views::workbench::WorkbenchContext& wcx) {
    wb.rename_tab("t1", "Login fix", w, wcx);
  });
  EXPECT_TRUE(h.run_until([&] { return listed() > before; }));
  // The rename's own call may reach the host after a fetch of the sidebar's loop has come.
  EXPECT_TRUE(h.run_until([&] { return h.host.records_text("tabs").value_or("").find("Login fix") != std::string::npos; }));
}

// In the whole window, a tab dragged along the workbench's tab row moves there: a drag that starts
// from a tab brings up the app tab strip for dropping it as a page, and the row it started on must
// still take the drop. With one app tab the strip comes over the page: the page does not move under
// the pointer.
TEST_F(RootView, ATabDraggedAlongTheWorkbenchsRowMovesThere) {
  ASSERT_TRUE(h.host.seed(std::string(R"({"tabs": {"web": [)") + kBuildTab + ", " + kDocsTab + "]}}"));
  auto o = open();
  ASSERT_TRUE(open_web_space(o, "t1", "p1"));
  const auto order = [&] { return workbench_tab_ids(o); };
  // The sidebar's tab rows carry the same ids: the chips wanted are the ones in the tab bar.
  const auto chip = [&](const std::string& id) -> std::optional<ui::Bounds> {
    const auto bar = o.window.bounds("tab-bar");
    for (const auto& e : o.window.all())
      if (bar && e.id == id && bar->contains(e.bounds.center())) return e.bounds;
    return std::nullopt;
  };
  ASSERT_TRUE(h.run_until([&] {
    o.window.draw();
    return chip("tab.t1") && chip("tab.t2");
  }));
  ASSERT_LE(root(o).session().app_tabs.tabs.size(), 1u);
  const auto t1 = *chip("tab.t1");
  o.window.drag(chip("tab.t2")->center(), {t1.left() + 3, t1.center().y});
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("PATCH /api/tabs/t2/position") == 1; }));
  EXPECT_TRUE(h.run_until([&] { return order() == std::vector<std::string>{"t2", "t1"}; }));
  // The sidebar lists a space's tabs by their numbers, which the host gave the new order.
  const auto sidebar_row = [&](const std::string& id) -> std::optional<ui::Bounds> {
    const auto bar = o.window.bounds("tab-bar");
    for (const auto& e : o.window.all())
      if (e.id == id && !(bar && bar->contains(e.bounds.center()))) return e.bounds;
    return std::nullopt;
  };
  EXPECT_TRUE(h.run_until([&] {
    o.window.draw();
    const auto moved = sidebar_row("tab.t2");
    const auto other = sidebar_row("tab.t1");
    return moved && other && moved->top() < other->top();
  }));
  EXPECT_LE(root(o).session().app_tabs.tabs.size(), 1u);
  o.window.draw();
  EXPECT_FALSE(o.window.find("app-tabs"));

  // Dragged off the row into the page, the tab brings the strip up to be dropped on as a page.
  const auto card_before = o.window.bounds("page-card");
  ASSERT_TRUE(card_before);
  const auto from = chip("tab.t1")->center();
  o.window.mouse_move(from);
  o.window.mouse_down(from);
  for (float dy : {20.0f, 200.0f, 210.0f}) o.window.mouse_move({from.x, from.y + dy}, ui::MouseButton::Left);
  EXPECT_TRUE(h.run_until([&] {
    o.window.draw();
    return o.window.find("app-tabs").has_value();
  }));
  const auto card_during = o.window.bounds("page-card");
  ASSERT_TRUE(card_during);
  EXPECT_EQ(card_during->top(), card_before->top()) << "the page stays where the pointer aims";
  EXPECT_EQ(card_during->size.height, card_before->size.height);
  o.window.key("escape");
  o.window.mouse_up({from.x, from.y + 210});
}

}  // namespace

namespace {

// A document's details (its folder, links and outline) are opened from its own page: with the
// context column closed, the page shows the toggle that brings them up.
TEST_F(RootView, ADocumentsDetailsOpenFromItsOwnPage) {
  h.host.set_records("documents", R"({"w1": [{"id": "d1", "workspaceId": "w1", "parentId": null, "kind": "document",
      "title": "Runbook", "links": [], "position": 1.0, "createdAt": 1, "updatedAt": 2}]})");
  VasdelApp::StartValues start;
  start.workspace = "w1";
  auto o = open(start);
  ASSERT_TRUE(shows_home_of_a_workspace(o));
  ASSERT_FALSE(root(o).context_open());
  open_location(o, views::PageLocation(views::page_location::Document{"d1"}));
  ASSERT_TRUE(h.run_until_shown(o.window, "context-toggle"));
  EXPECT_FALSE(o.window.find("document-details-view"));
  ASSERT_TRUE(o.window.click("context-toggle"));
  EXPECT_TRUE(h.run_until_shown(o.window, "document-details-view"));
  EXPECT_TRUE(root(o).context_open());
}

// A document the host takes and never answers, opened from the window (the host first asked
// where it lives, as a sidebar row or a link does): the page says so once its one read's time is
// up, not after a second try or a second read of the same document started behind it.
TEST_F(RootView, ADocumentNeverAnsweredFailsAfterOneReadsAttempts) {
  h.host.set_records("documents", R"({"w1": [{"id": "d1", "workspaceId": "w1", "parentId": null, "kind": "document",
      "title": "Runbook", "links": [], "position": 1.0, "createdAt": 1, "updatedAt": 2}]})");
  ASSERT_EQ(h.host.set_faults("GET /api/documents/d1=never"), "");
  h.limit_requests(std::chrono::milliseconds(300));
  VasdelApp::StartValues start;
  start.workspace = "w1";
  auto o = open(start);
  ASSERT_TRUE(shows_home_of_a_workspace(o));
  open_location(o, views::PageLocation(views::page_location::Document{"d1"}));
  ASSERT_TRUE(h.run_until_shown(o.window, "load-failed-retry"));
  EXPECT_TRUE(o.window.find_text("Could not load this document: the host did not answer in time.").has_value());
  // One read of the document, asked once: the host took it (its backlinks are asked apart).
  std::size_t asked = 0;
  for (const auto& r : h.host.seen_requests()) asked += r.method == "GET" && r.target == "/api/documents/d1";
  EXPECT_EQ(asked, 1u);
}

}  // namespace

}  // namespace app_test

namespace app_test {
namespace {

// The "+" of the app tabs stays whole inside the window and clear of the context column, however
// many tabs there are: at the smallest window, where the context column gives way and the strip
// keeps its margin as the card does, and beside an issue's properties.
TEST_F(RootView, TheNewTabButtonStaysInSightBesideManyTabsAndTheContextColumn) {
  h.host.set_records("issues", R"({"w1": [{"id": "i5", "identifier": "ACM-5", "workspaceId": "w1", "number": 5,
    "title": "Rotate the keys", "status": "todo", "priority": "none", "labelIds": [], "links": [], "position": 1,
    "createdBy": "owner", "createdAt": 1765000000000, "updatedAt": 1765900000000}]})");
  ASSERT_TRUE(store_context_open());
  auto o = open();
  ASSERT_TRUE(h.run_until([&] { return root(o).sidebar().read(h.app()).has_space_listing(); }));
  in_root(o, [&](VasdelApp& r, ui::Window& w, ui::Context<VasdelApp>& cx) {
    r.open_page_location(views::page_location::Issue{"i5"}, w, cx);
    for (int i = 0; i < 5; ++i) r.open_in_new_tab(records::saved_page::Pipeline{}, std::nullopt, false, cx);
  });
  const auto plus_in_sight = [&](float width) -> testing::AssertionResult {
    const auto plus = o.window.bounds("app-tab-new");
    if (!plus) return testing::AssertionFailure() << "no +";
    if (plus->right() > width) return testing::AssertionFailure() << "+ ends at " << plus->right() << " past " << width;
    if (const auto column = o.window.bounds("context-column"); column && plus->right() > column->left())
      return testing::AssertionFailure() << "+ ends at " << plus->right() << " under the context column at " << column->left();
    return testing::AssertionSuccess();
  };
  for (const ui::Size size : {ui::Size{1440, 900}, ui::Size{760, 480}}) {
    SCOPED_TRACE(size.width);
    o.window.resize(size);
    ASSERT_TRUE(h.run_until_drawn(o.window, [&] { return o.window.find("app-tab-new").has_value(); }));
    if (size.width > 1000) {
      ASSERT_TRUE(h.run_until_shown(o.window, "issue-properties"));
    }
    EXPECT_TRUE(plus_in_sight(size.width));
    // The strip ends where the card under it ends, whichever columns the window draws.
    const auto strip = o.window.bounds("app-tabs");
    const auto card = o.window.bounds("page-card");
    ASSERT_TRUE(strip && card);
    EXPECT_FLOAT_EQ(strip->right(), card->right());
    EXPECT_LE(o.window.bounds("app-tab-new")->right(), card->right());
    (void)o.window.save_png(VASDEL_BINARY_DIR "/views-root-many-tabs-" + std::to_string(int(size.width)) + ".png");
  }
}

}  // namespace

}  // namespace app_test

namespace app_test {
namespace {

// The current app tab stays in sight when the window narrows until the chips no longer fit,
// whether the strip had scrolled or not.
TEST_F(RootView, TheCurrentTabStaysInSightWhenTheWindowNarrows) {
  auto o = open();
  ASSERT_TRUE(h.run_until([&] { return root(o).sidebar().read(h.app()).has_space_listing(); }));
  in_root(o, [&](VasdelApp& r, ui::Window&, ui::Context<VasdelApp>& cx) {
    for (int i = 0; i < 4; ++i) r.open_in_new_tab(records::saved_page::Pipeline{}, std::nullopt, false, cx);
    r.open_in_new_tab(records::saved_page::Pipeline{}, std::nullopt, true, cx);
  });
  const auto& tabs = root(o).session().app_tabs;
  ASSERT_GE(tabs.tabs.size(), 5u);
  const std::string current = "app-tab-" + tabs.active;
  ASSERT_EQ(tabs.tabs.back().id, tabs.active) << "the last one is the current tab";
  for (const ui::Size size : {ui::Size{1440, 900}, ui::Size{760, 480}}) {
    SCOPED_TRACE(size.width);
    o.window.resize(size);
    ASSERT_TRUE(h.run_until_drawn(o.window, [&] { return o.window.find(current).has_value(); }));
    const auto list = o.window.bounds("app-tab-list");
    const auto chip = o.window.bounds(current);
    ASSERT_TRUE(list && chip);
    EXPECT_GE(chip->left(), list->left() - 0.5f);
    EXPECT_LE(chip->right(), list->right() + 0.5f) << "the current chip is cut at the list's end";
  }
}

}  // namespace
}  // namespace app_test
