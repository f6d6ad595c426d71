/*
 * Drives a process action from the sidebar to the fake host and checks both the request sent and
 * the text shown. The fixture opens a seeded sidebar, request() stands in for the click on a
 * listing row, and shows() waits for text in the window. A stop goes out only after its dialog is
 * confirmed, while a restart or start is sent straight away. Failures are made by setting faults
 * on the host, and they come back as a notice.
 */
#include <gtest/gtest.h>

#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "ui/kit/root.hpp"
#include "views/host_session.hpp"
#include "views/sidebar/sidebar.hpp"
#include "views_sidebar/sidebar_listener.hpp"

namespace process_actions_test {

namespace {

using namespace std::chrono_literals;
using test_support::Request;
using test_support::Response;
using views::sidebar::Sidebar;
namespace rr = state::running_rows;

constexpr const char* kSeed = R"({
  "workspaces": [{"id": "w1", "name": "Main", "spaceCount": 1}],
  "spaces": {"w1": {"groups": [], "order": ["s1"], "ungrouped": [
    {"id": "s1", "kind": "folder", "name": "api", "path": "/src/api", "tabCount": 0, "customIcon": false, "children": [],
     "agents": {"working": 0, "idle": 0, "blocked": 0}, "tabs": []}]}}
})";

// A stop, restart or start asked for by a listing row goes through the sidebar to the host.
class ProcessActions : public views_test::SidebarTest {
 protected:
  // gtest's ASSERT macros return from the function, which a constructor does not allow, so setup
  // uses EXPECT and a failed step does not end the test.
  ProcessActions() {
    EXPECT_TRUE(h.host.seed(kSeed));
    open_sidebar({800, 600});
    EXPECT_TRUE(h.run_until([&] { return sidebar().has_space_listing(); }));
  }
  void request(rr::ProcessAction action) {
    view.update(h.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) { s.request_process_action(action, window->window(), cx); });
  }
  // This hides the inherited shows(), which looks up an element id at once; here the argument is
  // visible text and the call waits up to five seconds.
  bool shows(const std::string& text) {
    return h.run_until_text_shown(*window, text, 5s);
  }
};

TEST_F(ProcessActions, AStopIsAskedFirstAndThenSent) {
  request({rr::StopProcess{4242}, 0, "node server.js", "stop"});
  ASSERT_TRUE(shows("Stop node server.js?"));
  EXPECT_TRUE(window->find_text("This sends SIGTERM to process 4242. Start it again from its terminal."));
  EXPECT_EQ(h.requests_to("POST /api/running/processes/4242/stop"), 0u);
  ASSERT_TRUE(window->click("confirm-ok"));
  EXPECT_TRUE(h.run_until([&] { return h.requests_to("POST /api/running/processes/4242/stop") == 1; }));

  request({rr::StopBuild{77, false}, 6, "make", "stop"});
  ASSERT_TRUE(shows("Stop make?"));
  ASSERT_TRUE(window->click("confirm-cancel"));
  // Lets pending work finish before counting, since a zero read too early would also pass if the
  // request were merely late.
  ASSERT_TRUE(h.run_until_step_done());
  EXPECT_EQ(h.requests_to("POST /api/running/builds/77/stop"), 0u);
}

TEST_F(ProcessActions, AContainerRestartsAtOnceWithItsIdEncoded) {
  request({rr::StopContainer{"c 1"}, 0, "api-db-1", "restart"});
  EXPECT_TRUE(h.run_until([&] { return h.requests_to("POST /api/running/containers/c%201/restart") == 1; }));
  window->draw();
  EXPECT_FALSE(window->find("confirm-ok"));
}

// Nothing is saved by a stop or a start: the notice names what could not be done, to what, and why.
TEST_F(ProcessActions, AFailedActionSaysWhatCouldNotBeDone) {
  struct Case {
    rr::ProcessAction action;
    std::string faults;
    std::string notice;
  };
  // The 500 puts the host's message in brackets after a general reason; the 409 shows the message
  // alone.
  const std::vector<Case> cases = {
      {{rr::StopProcess{4242}, 0, "node server.js", "stop"}, "POST /api/running/*=status:500:Permission denied",
       "Could not stop node server.js: the host ran into an error (Permission denied)."},
      {{rr::StopContainer{"c1"}, 0, "api-db-1", "start"}, "POST /api/running/*=status:409:docker daemon is not running",
       "Could not start api-db-1: docker daemon is not running"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.notice);
    ASSERT_EQ(h.host.set_faults(c.faults), "");
    request(c.action);
    if (c.action.action == "stop") {
      ASSERT_TRUE(shows("Stop " + c.action.name + "?"));
      ASSERT_TRUE(window->click("confirm-ok"));
    }
    EXPECT_TRUE(shows(c.notice));
    EXPECT_FALSE(window->find_text("Not saved"));
  }
}

}  // namespace

}  // namespace process_actions_test
