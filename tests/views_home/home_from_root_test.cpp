#include <gtest/gtest.h>

#include <filesystem>

#include "../views/root_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "core/fs.hpp"
#include "remote/connection.hpp"
#include "state/changes/changes.hpp"
#include "views/host_session.hpp"
#include "views/root/vasdel_app.hpp"
#include "views/pages/dashboard/dashboard_page.hpp"
#include "views/pages/home/home_page.hpp"
#include "views/pages/space_overview/space_overview_page.hpp"
#include "views/sidebar/sidebar.hpp"

namespace {

namespace fs = std::filesystem;
namespace pl = views::page_location;
using views::ActivePage;
using views::VasdelApp;

// The root view over the sample host: the home page takes its lists from the sidebar.
struct HomeFromRoot : ::testing::Test {
  views_test::ViewHarness h;
  fs::path dir = views_test::test_folder("vasdel-home-root");
  std::optional<ui::harness::TestWindow> window;
  ui::View<VasdelApp> view;

  void SetUp() override {
    auto sample = core::read_file(VASDEL_FIXTURES_DIR "/remote/sample-host.json");
    ASSERT_TRUE(sample);
    ASSERT_TRUE(h.host.seed(*sample));
    // Tall enough that the last space of the sample, mobile, shows above the sidebar's footer.
    auto opened = views_test::open_root(h, views_test::root_paths(dir), {1400, 1200}, {}, false);
    window = opened.window;
    view = opened.view;
  }
  void TearDown() override {
    std::error_code ec;  // the app may still be writing its state there
    fs::remove_all(dir, ec);
  }

  const VasdelApp& root() { return view.read(h.app()); }
  bool shows(const std::string& id) {
    return h.run_until_shown(*window, id);
  }
  // Back home, then a click on the row; the page it lands on.
  views::PageLocation land(const std::string& id) {
    view.update(h.app(), [&](VasdelApp& app, auto& cx) { app.open_page_location(pl::Home{}, window->window(), cx); });
    EXPECT_TRUE(shows(id)) << id;
    EXPECT_TRUE(window->click(id)) << id;
    h.run_until([&] { return !std::holds_alternative<pl::Home>(root().page().location); });
    return root().page().location;
  }
};

TEST_F(HomeFromRoot, TheSectionsFillFromTheSidebarAndEachRowLandsOnItsPlace) {
  // Waiting (a blocked agent in its terminal), recent conversations, open requests and documents.
  ASSERT_TRUE(shows("home-conversation-conv-2"));
  ASSERT_TRUE(shows("home-conversation-conv-1-r"));
  ASSERT_TRUE(shows("home-pr-https://github.com/acme/api/pull/104"));
  ASSERT_TRUE(shows("home-doc-w-acme-doc-1"));
  EXPECT_TRUE(window->find("home-section-Waiting for you"));
  EXPECT_TRUE(window->find("home-section-Open pull requests"));
  EXPECT_FALSE(window->find("home-doc-w-acme-doc-2")) << "a folder is no document";
  (void)window->save_png(VASDEL_BINARY_DIR "/views-home-sample.png");

  EXPECT_EQ(land("home-doc-w-acme-doc-1"), views::PageLocation(pl::Document{"w-acme-doc-1"}));
  EXPECT_EQ(land("home-conversation-conv-2"), views::PageLocation(pl::Space{"w-acme-api-rate-limits"}));
  EXPECT_EQ(land("home-conversation-conv-1-r"), views::PageLocation(pl::Space{"w-acme-api-login-fix"}));
}

// Requests that never loaded: the section says so, with a Retry that asks again. Once loaded, a
// failing refresh leaves the rows the page showed.
struct HomeWithFailingRequests : HomeFromRoot {
  void SetUp() override {
    ASSERT_EQ(h.host.set_faults("GET /api/pull-requests=status:503:the forge is unreachable"), "");
    HomeFromRoot::SetUp();
  }
};

TEST_F(HomeWithFailingRequests, TheRequestsSectionSaysTheyCouldNotLoadAndRetryBringsThem) {
  ASSERT_TRUE(shows("home-conversation-conv-2"));
  ASSERT_TRUE(shows("load-failed-retry"));
  EXPECT_TRUE(window->find("home-section-Open pull requests"));
  EXPECT_TRUE(window->find_text("Could not load pull requests: the host ran into an error (the forge is unreachable)."));
  EXPECT_FALSE(window->find("home-pr-https://github.com/acme/api/pull/104"));
  (void)window->save_png(VASDEL_BINARY_DIR "/views-home-requests-failed.png");

  ASSERT_EQ(h.host.set_faults(""), "");
  const auto refreshed = h.requests_to("POST /api/pull-requests/refresh");
  ASSERT_TRUE(window->click("load-failed-retry"));
  ASSERT_TRUE(shows("home-pr-https://github.com/acme/api/pull/104"));
  EXPECT_FALSE(window->find("load-failed-retry"));
  EXPECT_GT(h.requests_to("POST /api/pull-requests/refresh"), refreshed) << "the user's Retry asks the forge again";

  ASSERT_EQ(h.host.set_faults("GET /api/pull-requests=status:503:the forge is unreachable"), "");
  const auto asked = h.requests_to("GET /api/pull-requests");
  view.update(h.app(), [&](VasdelApp& app, auto&) {
    app.sidebar().update(h.app(), [](views::sidebar::Sidebar& s, ui::Context<views::sidebar::Sidebar>& scx) { s.refresh_pull_requests(scx); });
  });
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/pull-requests") > asked; }));
  h.run_until_idle();
  window->draw();
  EXPECT_TRUE(window->find("home-pr-https://github.com/acme/api/pull/104"));
  EXPECT_FALSE(window->find("load-failed-retry"));
}

// Documents that never loaded: the section stays, says why in the user's words, and its Retry
// brings the rows once the host mends; the requests beside it are not taken for failed.
struct HomeWithFailingDocuments : HomeFromRoot {
  void SetUp() override {
    ASSERT_EQ(h.host.set_faults("GET /api/documents=wrong-types"), "");
    HomeFromRoot::SetUp();
  }
};

TEST_F(HomeWithFailingDocuments, TheDocumentsSectionSaysTheyCouldNotLoadAndRetryBringsThem) {
  ASSERT_TRUE(shows("home-documents-failed-retry"));
  EXPECT_TRUE(window->find("home-section-Recent documents"));
  EXPECT_TRUE(window->find_text("Could not load documents: the host's answer could not be read."));
  EXPECT_FALSE(window->find("home-doc-w-acme-doc-1"));
  ASSERT_TRUE(shows("home-pr-https://github.com/acme/api/pull/104"));
  EXPECT_FALSE(window->find("load-failed-retry"));
  (void)window->save_png(VASDEL_BINARY_DIR "/views-home-documents-failed.png");

  ASSERT_EQ(h.host.set_faults(""), "");
  ASSERT_TRUE(window->click("home-documents-failed-retry"));
  ASSERT_TRUE(shows("home-doc-w-acme-doc-1"));
  EXPECT_FALSE(window->find("home-documents-failed-retry"));
}

// Agents the host has not listed yet are no "none": the page says they are coming (the
// conversations' agents, or the terminal agents beside the agents it shows), and the rows come
// with the list once the host answers.
TEST(HomeAgentsComing, EachListOfAgentsOnItsWayIsSaidToBeComing) {
  struct Case {
    const char* faults;
    const char* waiting;  // the "coming" line's id
    const char* said;
    const char* shown;    // a row shown meanwhile, if any
    const char* comes;    // a row of the list, once it comes
    state::changes::ChangeTopic topic;  // what asks for the list again
  };
  const Case cases[] = {
      {"GET /api/conversations=never,GET /api/shell-agents*=status:500", "home-agents-waiting", "Loading the agents\u2026",
       nullptr, "home-conversation-conv-2", state::changes::ChangeTopic::conversations},
      // The terminal agents in while the conversations are not: those are not all the agents.
      {"GET /api/conversations=never", "home-agents-waiting", "Loading the agents\u2026", "home-shell-w-acme-api-t1-p1",
       "home-conversation-conv-2", state::changes::ChangeTopic::conversations},
      {"GET /api/shell-agents=never", "home-shell-agents-waiting", "Loading the terminal agents\u2026",
       "home-conversation-conv-2", "home-shell-w-acme-api-t1-p1", state::changes::ChangeTopic::shell_agents},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.faults);
    struct Home : HomeFromRoot {
      void TestBody() override {}
    } home;
    ASSERT_EQ(home.h.host.set_faults(c.faults), "");
    home.SetUp();
    ASSERT_TRUE(home.shows("home-pr-https://github.com/acme/api/pull/104"));
    ASSERT_TRUE(home.shows(c.waiting));
    EXPECT_TRUE(home.window->find_text(c.said));
    if (c.shown) {
      EXPECT_TRUE(home.shows(c.shown));
      // What is still coming is said above what is shown, not below a long list of it.
      if (std::string_view(c.waiting) == "home-agents-waiting") {
        EXPECT_LT(home.window->bounds(c.waiting)->top(), home.window->bounds(c.shown)->top());
      }
    }
    else EXPECT_TRUE(home.window->find("home-section-Agents"));
    EXPECT_FALSE(home.window->find(c.comes));
    // What is counted meanwhile is only part of the agents: neither the line under the greeting
    // nor a section's header gives it as their number.
    const auto counted = [&](const char* title) {
      const std::string text = views_test::text_within(*home.window, std::string("home-section-") + title);
      const std::size_t at = std::string_view(title).size();
      return text.starts_with(title) && at < text.size() && text[at] >= '0' && text[at] <= '9';
    };
    const std::string line = views_test::text_within(*home.window, "home-subline");
    EXPECT_EQ(line.find("working"), std::string::npos) << line;
    EXPECT_EQ(line.find("waiting for you"), std::string::npos) << line;
    for (const char* title : {"Waiting for you", "Working"})
      if (home.window->find(std::string("home-section-") + title)) {
        EXPECT_FALSE(counted(title)) << title;
      }

    ASSERT_EQ(home.h.host.set_faults(""), "");
    home.h.host.drop_unanswered();
    if (c.topic == state::changes::ChangeTopic::conversations)
      home.view.update(home.h.app(), [&](VasdelApp& app, auto&) {
        app.sidebar().update(home.h.app(), [](views::sidebar::Sidebar& s, ui::Context<views::sidebar::Sidebar>& scx) { s.retry_conversations(scx); });
      });
    else state::changes::bump(c.topic);
    ASSERT_TRUE(home.shows(c.comes));
    EXPECT_FALSE(home.window->find(c.waiting));
    EXPECT_TRUE(counted("Working"));
    EXPECT_NE(views_test::text_within(*home.window, "home-subline").find(" working"), std::string::npos);
    home.TearDown();
  }
}

// Agent choices the host refused: the pickers cannot be drawn, so the composer says why where they
// would be, with a Retry that brings them once the host mends; nothing typed is lost.
struct HomeWithAgentOptionsRefused : HomeFromRoot {
  void SetUp() override {
    ASSERT_EQ(h.host.set_faults("GET /api/agent-options=status:503:the host is restarting"), "");
    HomeFromRoot::SetUp();
  }
};

TEST_F(HomeWithAgentOptionsRefused, TheComposerSaysTheChoicesCouldNotLoadAndRetryBringsThem) {
  ASSERT_TRUE(shows("home-choices-failed-retry"));
  EXPECT_TRUE(window->find_text("Could not load the agent choices: the host ran into an error (the host is restarting)."));
  EXPECT_FALSE(window->find("home-agent-picker"));

  ASSERT_EQ(h.host.set_faults(""), "");
  ASSERT_TRUE(window->click("home-choices-failed-retry"));
  ASSERT_TRUE(shows("home-agent-picker"));
  EXPECT_FALSE(window->find("home-choices-failed-retry"));
}

struct HomeWithFailingConversations : HomeFromRoot {
  void SetUp() override {
    ASSERT_EQ(h.host.set_faults("GET /api/conversations=status:503:the disk is full"), "");
    HomeFromRoot::SetUp();
  }
};

TEST_F(HomeWithFailingConversations, TheAgentsSayTheyCouldNotLoadAndRetryBringsThem) {
  ASSERT_TRUE(shows("home-agents-failed-retry"));
  EXPECT_TRUE(window->find("home-section-Agents"));
  EXPECT_TRUE(window->find_text("Could not load agents: the host ran into an error (the disk is full)."));
  EXPECT_FALSE(window->find("home-agents-waiting"));
  // Said above the agents the page still shows (the terminal agents at work), not under them,
  // and the line under the greeting does not pass over what waits.
  ASSERT_TRUE(shows("home-section-Working"));
  EXPECT_LT(window->bounds("home-section-Agents")->top(), window->bounds("home-section-Working")->top());
  EXPECT_TRUE(views_test::text_within(*window, "home-subline")
                  .ends_with("Could not tell what is waiting for you: the host ran into an error (the disk is full)."))
      << views_test::text_within(*window, "home-subline");
  // The terminal agents shown are only some of the agents: neither the line nor the header gives
  // them as the number at work.
  EXPECT_EQ(views_test::text_within(*window, "home-subline").find("working"), std::string::npos)
      << views_test::text_within(*window, "home-subline");
  const std::string working = views_test::text_within(*window, "home-section-Working");
  ASSERT_TRUE(working.starts_with("Working")) << working;
  EXPECT_FALSE(working.size() > 7 && working[7] >= '0' && working[7] <= '9') << working;
  (void)window->save_png(VASDEL_BINARY_DIR "/views-home-agents-failed.png");

  ASSERT_EQ(h.host.set_faults(""), "");
  ASSERT_TRUE(window->click("home-agents-failed-retry"));
  ASSERT_TRUE(shows("home-conversation-conv-2"));
  EXPECT_FALSE(window->find("home-agents-failed-retry"));
}

// A Retry the host keeps waiting does not leave the agents' section gone, which would read as no
// agents at all: it says they are coming until the answer.
TEST_F(HomeWithFailingConversations, ARetryOnItsWayStillSaysTheAgentsAreComing) {
  ASSERT_TRUE(shows("home-agents-failed-retry"));
  ASSERT_EQ(h.host.set_faults("GET /api/conversations=never"), "");
  ASSERT_TRUE(window->click("home-agents-failed-retry"));
  ASSERT_TRUE(shows("home-agents-waiting"));
  EXPECT_TRUE(window->find("home-section-Agents"));
  EXPECT_FALSE(window->find("home-agents-failed-retry"));
  ASSERT_EQ(h.host.set_faults(""), "");
  h.host.drop_unanswered();
}

// A first start on a host that refuses its list of workspaces but answers the rest: the agents,
// listed under a workspace's spaces, say the host's error, not that it did not answer, and their
// Retry asks for the workspaces again, which brings them once the host mends.
struct HomeWithWorkspacesRefused : HomeFromRoot {
  void SetUp() override {
    ASSERT_EQ(h.host.set_faults("GET /api/workspaces=status:500"), "");
    HomeFromRoot::SetUp();
  }
};

TEST_F(HomeWithWorkspacesRefused, TheAgentsSayTheHostsErrorAndRetryBringsThem) {
  constexpr const char* kReason = "the host ran into an error (Internal server error)";
  ASSERT_TRUE(shows("home-agents-failed-retry"));
  EXPECT_TRUE(window->find_text(std::string("Could not load agents: ") + kReason + "."));
  EXPECT_TRUE(views_test::text_within(*window, "home-subline")
                  .ends_with(std::string("Could not tell what is waiting for you: ") + kReason + "."))
      << views_test::text_within(*window, "home-subline");
  for (const auto& e : window->all())
    for (const char* words : {"did not answer", "unreachable"}) EXPECT_EQ(e.text.find(words), std::string::npos) << e.text;

  ASSERT_EQ(h.host.set_faults(""), "");
  ASSERT_TRUE(window->click("home-agents-failed-retry"));
  ASSERT_TRUE(shows("home-conversation-conv-2"));
  EXPECT_FALSE(window->find("home-agents-failed-retry"));
  EXPECT_TRUE(views_test::text_within(*window, "workspace-switcher").ends_with("Acme"));
}

// A terminal agents' list that fails, however it fails, is said beside the agents the page
// still shows (the conversations came), with a Retry that brings the list once the host mends.
TEST(HomeTerminalAgents, EachFaultOfTheirListIsSaidBesideTheAgentsShown) {
  struct Case {
    const char* fault;
    const char* said;
  };
  const Case cases[] = {
      {"status:500", "Could not load the terminal agents: the host ran into an error (Internal server error)."},
      {"status:404", "Could not load the terminal agents: Not found."},
      {"truncated", "Could not load the terminal agents: the host's answer could not be read."},
      {"wrong-types", "Could not load the terminal agents: the host's answer could not be read."},
      {"not-json", "Could not load the terminal agents: the host's answer could not be read."},
      {"huge", "Could not load the terminal agents: the host's answer is larger than 32\u00a0MiB."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    struct Home : HomeFromRoot {
      void TestBody() override {}
    } home;
    ASSERT_EQ(home.h.host.set_faults(std::string("GET /api/shell-agents=") + c.fault), "");
    home.SetUp();
    ASSERT_TRUE(home.shows("home-shell-agents-failed-retry"));
    EXPECT_TRUE(home.window->find_text(c.said));
    // The conversations' agents show beside it.
    EXPECT_TRUE(home.shows("home-conversation-conv-2"));
    EXPECT_FALSE(home.window->find("home-agents-failed"));
    ASSERT_EQ(home.h.host.set_faults(""), "");
    ASSERT_TRUE(home.window->click("home-shell-agents-failed-retry"));
    ASSERT_TRUE(home.shows("home-shell-w-acme-api-t1-p1"));
    EXPECT_FALSE(home.window->find("home-shell-agents-failed"));
    home.TearDown();
  }
}

// Documents on their way are no "none": the page says they are coming until the list comes.
struct HomeWithSlowDocuments : HomeFromRoot {
  void SetUp() override {
    // Held until the page has been seen saying they are coming.
    ASSERT_EQ(h.host.set_faults("GET /api/documents*=held"), "");
    HomeFromRoot::SetUp();
  }
};

TEST_F(HomeWithSlowDocuments, TheDocumentsAreSaidToBeComingUntilTheyCome) {
  ASSERT_TRUE(shows("home-documents-waiting"));
  EXPECT_TRUE(window->find_text("Loading the documents\u2026"));
  EXPECT_TRUE(window->find("home-section-Recent documents"));
  // The page says they are coming from the moment it asks, which may be before the host has the
  // request in hand: the held answer is let go once there is one.
  std::size_t released = 0;
  ASSERT_TRUE(h.run_until([&] {
    released += h.host.release_held();
    return released > 0;
  }));
  ASSERT_EQ(h.host.set_faults(""), "");
  ASSERT_TRUE(shows("home-doc-w-acme-doc-1"));
  EXPECT_FALSE(window->find("home-documents-waiting"));
}

// A conversations' list the host took and kept past the request's time fails in words that say
// so, not that the host could not be reached: it answers the rest. The request's time is made
// short, and the test waits for the failure, not for a time.
struct HomeWithConversationsNeverAnswered : HomeFromRoot {
  void SetUp() override {
    ASSERT_EQ(h.host.set_faults("GET /api/conversations=never"), "");
    records::Host host;
    host.id = h.host.options().id;
    host.name = h.host.options().name;
    host.urls = {h.host.url()};
    views::set_host_session(
        h.app(), views::HostSession{host, std::make_shared<remote::connection::HostConnection>(
                                              std::nullopt, host, remote::http::Options{std::chrono::seconds(5),
                                                                                         std::chrono::milliseconds(300)})});
    HomeFromRoot::SetUp();
  }
};

// A first start, no workspace chosen yet, with the spaces slow to come: the window settles on the
// first workspace the host lists at once, so the switcher names it and home counts its requests
// alone, not every workspace's.
struct HomeWithSpacesNeverAnswered : HomeFromRoot {
  void SetUp() override {
    ASSERT_EQ(h.host.set_faults("GET /api/spaces=never"), "");
    HomeFromRoot::SetUp();
  }
};

TEST_F(HomeWithSpacesNeverAnswered, TheFirstWorkspaceIsTakenWithoutWaitingForItsSpaces) {
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return views_test::text_within(*window, "home-subline").ends_with("6 open pull requests");
  })) << views_test::text_within(*window, "home-subline");
  EXPECT_EQ(root().sidebar().read(h.app()).current_workspace(), std::optional<std::string>("w-acme"));
  EXPECT_TRUE(views_test::text_within(*window, "workspace-switcher").ends_with("Acme"));
  EXPECT_FALSE(window->find_text("vasdel"));
  EXPECT_FALSE(root().sidebar().read(h.app()).has_space_listing()) << "the spaces are still on their way";
}

// A file an agent is writing stays read-only while the conversations, which say who writes what,
// cannot be listed again: the last list the host gave still holds, so the user cannot type over
// the agent's work because a refresh failed.
TEST_F(HomeFromRoot, AFileBeingWrittenStaysLockedWhenTheConversationsFailToRefresh) {
  ASSERT_EQ(land("home-conversation-conv-3"), views::PageLocation(pl::Space{"w-acme-web-dark-mode"}));
  const std::string lock = "OpenCode is editing this file";
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return window->find_text(lock).has_value();
  }));

  ASSERT_EQ(h.host.set_faults("GET /api/conversations=status:503:Service Unavailable"), "");
  root().sidebar().update(h.app(), [](views::sidebar::Sidebar& s, auto& scx) { s.refresh(scx); });
  ASSERT_TRUE(h.run_until([&] { return root().sidebar().read(h.app()).conversations_error().has_value(); }));
  window->draw();
  EXPECT_TRUE(window->find_text(lock)) << "the lock dropped with the failed list";
  EXPECT_TRUE(window->find_text("Read-only until it is done"));
}

TEST_F(HomeWithConversationsNeverAnswered, TheAgentsSayTheHostDidNotAnswerInTime) {
  ASSERT_TRUE(shows("home-agents-failed-retry"));
  EXPECT_TRUE(window->find_text("Could not load agents: the host did not answer in time."));
  EXPECT_TRUE(window->find_all_text("could not be reached").empty());
  EXPECT_TRUE(root().sidebar().read(h.app()).has_space_listing()) << "the host answered the rest";
}

// Spaces still on their way are no removed spaces: the requests' rows name no space until the
// spaces come, and then their own.
TEST(HomeBeforeTheSpaces, RequestRowsNameNoSpaceUntilTheSpacesCome) {
  views_test::ViewHarness h;
  const fs::path dir = views_test::test_folder("vasdel-home-no-spaces");
  auto sample = core::read_file(VASDEL_FIXTURES_DIR "/remote/sample-host.json");
  ASSERT_TRUE(sample);
  ASSERT_TRUE(h.host.seed(*sample));
  ASSERT_EQ(h.host.set_faults("GET /api/spaces=never"), "");
  VasdelApp::StartValues start;
  start.workspace = "w-acme";
  auto opened = views_test::open_root(h, views_test::root_paths(dir), {1400, 1200}, start, false);
  auto& window = opened.window;
  ASSERT_TRUE(h.run_until_shown(window, "home-pr-https://github.com/acme/api/pull/104"));
  EXPECT_FALSE(window.find_text("Removed space"));
  (void)window.save_png(VASDEL_BINARY_DIR "/views-home-before-spaces.png");

  ASSERT_EQ(h.host.set_faults(""), "");
  h.host.drop_unanswered();
  opened.view.update(h.app(), [&](VasdelApp& app, auto&) {
    app.sidebar().update(h.app(), [](views::sidebar::Sidebar& s, ui::Context<views::sidebar::Sidebar>& scx) { s.refresh(scx); });
  });
  ASSERT_TRUE(h.run_until([&] {
    window.draw();
    return opened.view.read(h.app()).sidebar().read(h.app()).has_space_listing() && window.find_text("api").has_value();
  }));
  EXPECT_FALSE(window.find_text("Removed space"));
  std::error_code ec;  // the app may still be writing its state there
  fs::remove_all(dir, ec);
}

// With every workspace shown ("General"), the page summarises all their spaces: the same rows,
// and its target picker offers each workspace's spaces.
TEST_F(HomeFromRoot, AllWorkspacesShowTheSpacesOfEveryWorkspace) {
  auto home_spaces = [&]() -> std::size_t {
    auto home = root().page().view.downcast<views::pages::home::HomePage>();
    return home ? home->read(h.app()).lists().spaces.size() : 0;
  };
  ASSERT_TRUE(shows("home-conversation-conv-2"));
  const std::size_t one = home_spaces();
  view.update(h.app(), [&](VasdelApp& app, auto&) {
    app.sidebar().update(h.app(), [](views::sidebar::Sidebar& s, ui::Context<views::sidebar::Sidebar>& scx) { s.show_all_workspaces(scx); });
  });
  ASSERT_TRUE(h.run_until([&] {
    const auto& s = root().sidebar().read(h.app());
    return s.all_workspaces() && s.workspace_listings().size() >= 2;
  }));
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return home_spaces() > one;
  }));
  ASSERT_TRUE(shows("home-conversation-conv-2"));
  EXPECT_TRUE(shows("home-conversation-conv-1-r"));
  (void)window->save_png(VASDEL_BINARY_DIR "/views-home-all-workspaces.png");
}

// Coming back to the home page, a draft in its prompt takes the keyboard with the caret at its
// end; a blank prompt leaves the focus where it was.
TEST_F(HomeFromRoot, ComingBackHomeADraftTakesTheKeyboardAtItsEnd) {
  ASSERT_TRUE(shows("home-conversation-conv-2"));
  for (const std::string draft : {"fix the login flow", "   "}) {
    auto home = root().page().view.downcast<views::pages::home::HomePage>();
    ASSERT_TRUE(home);
    const auto composer = home->read(h.app()).composer();
    composer.update(h.app(), [&](ui::kit::InputState& s, auto& icx) { s.set_text(draft, icx); });
    view.update(h.app(), [&](VasdelApp& app, auto& cx) {
      app.open_page_location(pl::Issues{"active"}, window->window(), cx);
      app.focus_handle().focus(window->window());
    });
    ASSERT_EQ(root().page().kind, ActivePage::Issues);
    ASSERT_FALSE(composer.read(h.app()).focus_handle().is_focused(window->window()));
    view.update(h.app(), [&](VasdelApp& app, auto& cx) { app.open_page_location(pl::Home{}, window->window(), cx); });
    ASSERT_EQ(root().page().kind, ActivePage::Home);
    auto back = root().page().view.downcast<views::pages::home::HomePage>();
    ASSERT_TRUE(back);
    ASSERT_EQ(back->read(h.app()).composer(), composer) << "the page left is the one shown again";
    const bool blank = draft.find_first_not_of(' ') == std::string::npos;
    EXPECT_EQ(composer.read(h.app()).focus_handle().is_focused(window->window()), !blank) << "[" << draft << "]";
    if (!blank) {
      EXPECT_EQ(composer.read(h.app()).cursor(), draft.size());
    }
  }
}

TEST_F(HomeFromRoot, ADocumentRowIsALinkThatAMiddleClickOpensInANewAppTab) {
  ASSERT_TRUE(shows("home-doc-w-acme-doc-1"));
  const auto tabs = [&] { return root().session().app_tabs.tabs.size(); };
  const std::size_t before = tabs();
  // The sections above the row may still be filling and move it: click where it is now, until
  // a tab opens.
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    if (tabs() > before) return true;
    if (const auto row = window->bounds("home-doc-w-acme-doc-1")) window->click(row->center(), ui::MouseButton::Middle);
    return tabs() > before;
  }));
  EXPECT_EQ(root().session().app_tabs.tabs.back().location.page,
            records::SavedPage(records::saved_page::Document{"w-acme-doc-1"}));
  EXPECT_TRUE(h.run_until([&] { return root().page().location == views::PageLocation(pl::Document{"w-acme-doc-1"}); }));
}

TEST_F(HomeFromRoot, ADashboardPageShowsItsRecordAndOffersALiveConversation) {
  ASSERT_TRUE(shows("home-conversation-conv-1-r"));
  view.update(h.app(), [&](VasdelApp& app, auto& cx) {
    app.open_page_location(pl::Dashboard{"w-acme-dash-1"}, window->window(), cx);
  });
  ASSERT_EQ(root().page().kind, ActivePage::Dashboard);
  auto dash = root().page().view.downcast<views::pages::dashboard::DashboardPage>();
  ASSERT_TRUE(dash);
  ASSERT_TRUE(h.run_until([&] { return dash->read(h.app()).conversation_live(); }));
  window->draw();
  EXPECT_TRUE(window->find_text("Release health"));
  (void)window->save_png(VASDEL_BINARY_DIR "/views-dashboard-in-root.png");
  ASSERT_TRUE(window->click("dashboard-conversation"));
  ASSERT_TRUE(h.run_until([&] { return root().page().kind != ActivePage::Dashboard; }));
  EXPECT_EQ(root().page().location, views::PageLocation(pl::StudioConversation{"conv-1"}));
}

TEST_F(HomeFromRoot, TheSpaceRowOpensTheSpaceOverviewWithTheSidebarsRecord) {
  // The row's overview button shows while the pointer is over the row; its click opens the
  // overview, not the space.
  ASSERT_TRUE(shows("space-overview.w-acme-mobile"));
  ASSERT_TRUE(window->click("space-overview.w-acme-mobile"));
  ASSERT_TRUE(h.run_until([&] { return root().page().kind == ActivePage::SpaceOverview; }));
  EXPECT_EQ(root().page().location, views::PageLocation(pl::Overview{"w-acme-mobile"}));
  auto overview = root().page().view.downcast<views::pages::space_overview::SpaceOverviewPage>();
  ASSERT_TRUE(overview);
  ASSERT_TRUE(h.run_until([&] { return overview->read(h.app()).space().has_value(); }));
  EXPECT_EQ(overview->read(h.app()).space()->name, "mobile");
  ASSERT_TRUE(shows("overview-view-graph"));
  (void)window->save_png(VASDEL_BINARY_DIR "/views-overview-in-root.png");
  // Its title leads to the space itself.
  ASSERT_TRUE(window->click("crumb-0-All agents"));
  ASSERT_TRUE(h.run_until([&] { return root().page().kind == ActivePage::Workbench; }));
  EXPECT_EQ(root().page().location, views::PageLocation(pl::Space{"w-acme-mobile"}));
}

// Another space's overview, opened while one is shown, is a page of its own: it shows the second
// space, with a canvas of that space's own (its saved layout is the space's) and no graph of the
// first.
TEST_F(HomeFromRoot, AnotherSpacesOverviewIsANewPageWithThatSpacesData) {
  namespace so = views::pages::space_overview;
  ASSERT_TRUE(shows("space-overview.w-acme-mobile"));
  auto open_overview = [&](const std::string& space) {
    view.update(h.app(), [&](VasdelApp& app, auto& cx) {
      app.open_page_location(pl::Overview{space}, window->window(), cx);
    });
  };
  open_overview("w-acme-mobile");
  ASSERT_EQ(root().page().kind, ActivePage::SpaceOverview);
  auto first = root().page().view.downcast<so::SpaceOverviewPage>();
  ASSERT_TRUE(first);
  ASSERT_TRUE(h.run_until([&] { return first->read(h.app()).space().has_value(); }));
  // A graph built for the first space (built as when it is first shown, without storing the mode).
  first->update(h.app(), [](so::SpaceOverviewPage& p, auto& cx) { (void)p.ensure_graph_view(cx); });
  ASSERT_TRUE(first->read(h.app()).has_graph_view());
  const auto first_canvas = *first->read(h.app()).canvas();
  open_overview("w-acme-web");
  EXPECT_EQ(root().page().location, views::PageLocation(pl::Overview{"w-acme-web"}));
  auto second = root().page().view.downcast<so::SpaceOverviewPage>();
  ASSERT_TRUE(second);
  EXPECT_NE(second->id(), first->id()) << "a page of its own";
  const auto& page = second->read(h.app());
  EXPECT_EQ(page.space_id(), "w-acme-web");
  ASSERT_TRUE(page.space());
  EXPECT_EQ(page.space()->name, "web");
  ASSERT_TRUE(page.canvas());
  EXPECT_NE(page.canvas()->id(), first_canvas.id());
  EXPECT_EQ(page.canvas()->read(h.app()).key(), "overview.w-acme-web");
  EXPECT_FALSE(page.has_graph_view()) << "the first space's graph is not built for it";
  window->draw();
  (void)window->save_png(VASDEL_BINARY_DIR "/views-overview-another.png");
  // Back to the first space's overview: it shows that space again.
  open_overview("w-acme-mobile");
  auto back = root().page().view.downcast<so::SpaceOverviewPage>();
  ASSERT_TRUE(back);
  ASSERT_TRUE(h.run_until([&] { return back->read(h.app()).space().has_value(); }));
  EXPECT_EQ(back->read(h.app()).space_id(), "w-acme-mobile");
  EXPECT_EQ(back->read(h.app()).space()->name, "mobile");
}

// Requests the host has not answered for are coming, not none open: the section stands with its
// loading line (the rest of the page shown meanwhile), and the requests take its place once the
// host answers.
TEST(HomeRequestsComing, TheSectionSaysTheyAreComingUntilTheyCome) {
  struct Home : HomeFromRoot {
    void TestBody() override {}
  } home;
  ASSERT_EQ(home.h.host.set_faults("GET /api/pull-requests=never"), "");
  home.SetUp();
  ASSERT_TRUE(home.shows("home-conversation-conv-2"));
  ASSERT_TRUE(home.shows("home-pulls-waiting"));
  EXPECT_TRUE(home.window->find_text("Loading the pull requests\u2026"));
  EXPECT_FALSE(home.window->find("home-pr-https://github.com/acme/api/pull/104"));

  ASSERT_EQ(home.h.host.set_faults(""), "");
  home.h.host.drop_unanswered();
  home.view.update(home.h.app(), [&](VasdelApp& app, auto&) {
    app.sidebar().update(home.h.app(), [](views::sidebar::Sidebar& s, ui::Context<views::sidebar::Sidebar>& scx) {
      s.refresh_pull_requests(scx, true);
    });
  });
  ASSERT_TRUE(home.shows("home-pr-https://github.com/acme/api/pull/104"));
  EXPECT_FALSE(home.window->find("home-pulls-waiting"));
  home.TearDown();
}

// Requests a host never answers for end when the request's time is up: the loading line gives way
// to the failure in plain words with its Retry, and Retry brings the requests once the host answers.
TEST(HomeRequestsComing, RequestsNeverAnsweredEndInTheFailureWithRetry) {
  struct Home : HomeFromRoot {
    void TestBody() override {}
  } home;
  home.h.limit_requests(std::chrono::milliseconds(400));
  ASSERT_EQ(home.h.host.set_faults("GET /api/pull-requests=never"), "");
  home.SetUp();
  ASSERT_TRUE(home.shows("home-conversation-conv-2"));
  ASSERT_TRUE(home.shows("load-failed-retry"));
  EXPECT_FALSE(home.window->find("home-pulls-waiting"));
  EXPECT_TRUE(home.window->find_text("Could not load pull requests: the host did not answer in time."))
      << "the card says why it holds no requests";
  ASSERT_EQ(home.h.host.set_faults(""), "");
  home.h.host.drop_unanswered();
  ASSERT_TRUE(home.window->click("load-failed-retry"));
  ASSERT_TRUE(home.shows("home-pr-https://github.com/acme/api/pull/104"));
  home.TearDown();
}

// The api space's overview over a list that failed: in the list and on the canvas alike, the
// failure's line with its Retry (`failed`) and its words.
struct OverviewOverAFailingList : HomeFromRoot {
  std::optional<ui::View<views::pages::space_overview::SpaceOverviewPage>> open_overview_saying(const std::string& failed,
                                                                                                const std::string& words) {
    namespace so = views::pages::space_overview;
    view.update(h.app(), [&](VasdelApp& app, auto& cx) {
      app.open_page_location(pl::Overview{"w-acme-api"}, window->window(), cx);
    });
    // The page may take its place on a later turn (once the space it shows is known).
    std::optional<ui::View<so::SpaceOverviewPage>> page;
    EXPECT_TRUE(h.run_until([&] { return (page = root().page().view.downcast<so::SpaceOverviewPage>()).has_value(); }));
    if (!page) return std::nullopt;
    for (const auto mode : {so::ViewMode::List, so::ViewMode::Canvas}) {
      page->update(h.app(), [&](so::SpaceOverviewPage& p, auto& cx) { p.set_view_mode(mode, cx); });
      EXPECT_TRUE(shows(failed + "-retry")) << static_cast<int>(mode);
      EXPECT_TRUE(window->find_text(words)) << static_cast<int>(mode);
    }
    return page;
  }
};

// A space overview over a terminal agents' list that fails says so over its list and its canvas,
// as the other agent views do; the canvas still shows the agents it has, and Retry brings the rest.
struct OverviewWithFailingTerminalAgents : OverviewOverAFailingList {
  void SetUp() override {
    ASSERT_EQ(h.host.set_faults("GET /api/shell-agents=status:500"), "");
    HomeFromRoot::SetUp();
  }
};

TEST_F(OverviewWithFailingTerminalAgents, TheListAndTheCanvasSayItAndRetryBringsTheAgents) {
  ASSERT_TRUE(shows("home-shell-agents-failed-retry"));
  auto page = open_overview_saying("overview-shell-agents-failed",
                                   "Could not load the terminal agents: the host ran into an error (Internal server error).");
  ASSERT_TRUE(page);
  // The canvas was not left waiting for the list that failed: the conversations' agents are on it.
  const auto& canvas = *page->read(h.app()).canvas();
  ASSERT_TRUE(h.run_until([&] { return !canvas.read(h.app()).cards().empty(); }));
  EXPECT_TRUE(canvas.read(h.app()).shell_agents().empty());
  (void)window->save_png(VASDEL_BINARY_DIR "/views-overview-shell-agents-failed.png");

  ASSERT_EQ(h.host.set_faults(""), "");
  ASSERT_TRUE(window->click("overview-shell-agents-failed-retry"));
  ASSERT_TRUE(h.run_until([&] { return !canvas.read(h.app()).shell_agents().empty(); }));
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return !window->find("overview-shell-agents-failed");
  }));
}

// The same over a conversations' list that fails: the overview says so over its list and its
// canvas (the terminal agents it has still shown), and Retry brings the conversations back.
struct OverviewWithFailingConversations : OverviewOverAFailingList {
  void SetUp() override {
    ASSERT_EQ(h.host.set_faults("GET /api/conversations=status:500"), "");
    HomeFromRoot::SetUp();
  }
};

TEST_F(OverviewWithFailingConversations, TheListAndTheCanvasSayItAndRetryBringsThem) {
  ASSERT_TRUE(shows("home-agents-failed-retry"));
  auto page = open_overview_saying("overview-conversations-failed",
                                   "Could not load conversations: the host ran into an error (Internal server error).");
  ASSERT_TRUE(page);
  ASSERT_EQ(h.host.set_faults(""), "");
  ASSERT_TRUE(window->click("overview-conversations-failed-retry"));
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return !window->find("overview-conversations-failed") && !page->read(h.app()).conversations_failure();
  }));
}
}  // namespace
