// The footer's update notice over the fake host, by the state the host reports: what a click does
// (copies the installer's command, opens the release page, does nothing while an install runs),
// an install the host refuses, and an install whose installer fails, which ends the polls. Then
// the host learning of a release while the window is open.
#include <gtest/gtest.h>

#include <algorithm>

#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "ui/kit/root.hpp"
#include "ui/services.hpp"
#include "views/sidebar/detail/refresh_loops.hpp"
#include "views/sidebar/sidebar.hpp"
#include "views/tasks/task_frame.hpp"
#include "views_sidebar/sidebar_listener.hpp"

namespace {

using namespace std::chrono_literals;
using test_support::Request;
using test_support::Response;
using views::sidebar::Sidebar;

std::string seed(const std::string& updates) {
  return R"({
  "workspaces": [{"id": "w1", "name": "Main", "spaceCount": 1}],
  "spaces": {"w1": {"groups": [], "order": [], "ungrouped": [
    {"id": "s1", "kind": "folder", "name": "api", "path": "/src/api", "tabCount": 0, "customIcon": false,
     "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}]}},
  "conversations": [],
  "updates": )" + updates + "}";
}

class UpdateNotice : public views_test::SidebarTest {
 protected:
  void open(const std::string& updates) {
    ASSERT_TRUE(h.host.seed(seed(updates)));
    open_sidebar({300, 640});
    ASSERT_TRUE(h.run_until([&] {
      w().draw();
      return sidebar().has_space_listing() && sidebar().update_status;
    }));
  }
  void click_notice() { click("update-notice"); }
  ui::FakeOpener& opener() { return static_cast<ui::FakeOpener&>(*h.app().services().opener); }
};

constexpr const char* kWaiting = R"({"enabled": true, "current": "0.1.5-beta", "installed": "0.1.5-beta",
  "selfUpdate": {"available": true, "progress": {"version": "0.2.0", "phase": "waiting",
                                                 "command": "sudo vasdel-install 0.2.0"}}})";

struct ClickCase {
  const char* what;
  const char* updates;
  const char* label;
  std::string notice;  // the notice the click shows, "" for none
  std::string clipboard;
  std::vector<std::string> urls;
};

const ClickCase kClickCases[] = {
    {"the installer waits for a command", kWaiting, "Updating to 0.2.0: needs you",
     "Copied. Run it in a terminal on the host; the update goes on once it has run:\n\nsudo vasdel-install 0.2.0",
     "sudo vasdel-install 0.2.0", {}},
    {"it waits, but the host names no command",
     R"({"enabled": true, "current": "0.1.5-beta", "selfUpdate": {"available": true,
         "progress": {"version": "0.2.0", "phase": "waiting"}}})",
     "Updating to 0.2.0: needs you", "", "", {}},
    {"an install under way",
     R"({"enabled": true, "current": "0.1.5-beta", "selfUpdate": {"available": true,
         "progress": {"version": "0.2.0", "phase": "downloading"}}})",
     "Updating to 0.2.0\u2026", "", "", {}},
    {"a release the host cannot install by itself",
     R"({"enabled": true, "current": "0.1.5-beta", "updateAvailable": true,
         "latest": {"version": "0.2.0", "url": "https://example.com/releases/0.2.0"}})",
     "vasdel 0.2.0 is available", "", "", {"https://example.com/releases/0.2.0"}},
};

void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.what; }

class UpdateNoticeClick : public UpdateNotice, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(UpdateNoticeClick, DoesWhatTheNoticeSays) {
  const auto& c = GetParam();
  open(c.updates);
  ASSERT_TRUE(shows_text(c.label));
  h.app().clipboard().write_text("");
  h.host.clear_requests();
  click_notice();
  auto opened = [&] {
    std::vector<std::string> urls;
    for (const auto& call : opener().calls()) urls.push_back(call.target);
    return urls;
  };
  const auto notice_shown = [&] {
    const auto shown = notices();
    return c.notice.empty() ? shown.empty() : shown == std::vector<std::string>{c.notice};
  };
  EXPECT_TRUE(h.run_until([&] {
    return notice_shown() && h.app().clipboard().read_text().value_or("") == c.clipboard && opened() == c.urls;
  }));
  EXPECT_TRUE(notice_shown()) << (notices().empty() ? std::string("no notice") : notices().front());
  EXPECT_FALSE(w().find("alert-ok")) << "a window notice, no dialog";
  EXPECT_EQ(h.app().clipboard().read_text().value_or(""), c.clipboard);
  EXPECT_EQ(opened(), c.urls);
  EXPECT_EQ(h.requests_to("POST /api/"), 0u) << "nothing is asked of the host";
}

INSTANTIATE_TEST_SUITE_P(ByKind, UpdateNoticeClick, ::testing::ValuesIn(kClickCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

constexpr const char* kAvailable = R"({"enabled": true, "current": "0.1.5-beta", "installed": "0.1.5-beta",
  "updateAvailable": true, "latest": {"version": "0.2.0", "url": "https://example.com/releases/0.2.0"},
  "selfUpdate": {"available": true}})";

TEST_F(UpdateNotice, ARefusedInstallSaysWhyAndPollsNothing) {
  open(kAvailable);
  h.host.route("POST", "/api/updates/install", [](const Request&) {
    return Response::error(409, "another install runs");
  });
  ASSERT_TRUE(shows_text("Update to 0.2.0"));
  h.host.clear_requests();
  const auto running = views::tasks::measure().in_flight;
  click_notice();
  // Told in a window notice, in the host's words.
  ASSERT_TRUE(h.run_until([&] { return notices().size() == 1; }));
  EXPECT_NE(notices().front().find("another install runs"), std::string::npos) << notices().front();
  EXPECT_FALSE(w().find("alert-ok"));
  // The install's task is over: nothing follows it.
  ASSERT_TRUE(h.run_until([&] { return views::tasks::measure().in_flight <= running; }));
  EXPECT_EQ(h.requests_to("GET /api/updates"), 0u);
  EXPECT_TRUE(shows_text("Update to 0.2.0"));
}

TEST_F(UpdateNotice, AFailedInstallerEndsThePollsAndTheReleaseIsOfferedAgain) {
  open(kAvailable);
  // The install starts; the next poll reports the installer failed.
  h.host.route("POST", "/api/updates/install", [](const Request&) {
    return Response::json(R"({"enabled": true, "current": "0.1.5-beta", "updateAvailable": true,
      "latest": {"version": "0.2.0", "url": "u"},
      "selfUpdate": {"available": true, "progress": {"version": "0.2.0", "phase": "downloading"}}})");
  });
  h.host.route("GET", "/api/updates", [](const Request&) {
    return Response::json(R"({"enabled": true, "current": "0.1.5-beta", "updateAvailable": true,
      "latest": {"version": "0.2.0", "url": "u"},
      "selfUpdate": {"available": true, "progress": {"version": "0.2.0", "phase": "failed", "message": "disk full"}}})");
  });
  click_notice();
  ASSERT_TRUE(h.run_until([&] { return shows_text("Updating to 0.2.0\u2026"); }));
  ASSERT_TRUE(h.run_until([&] { return shows_text("Update to 0.2.0"); }));
  // The install's follow is over, and what its end set going (a refresh) is done.
  ASSERT_TRUE(h.run_until([&] { return !sidebar().update_action_running; }));
  const auto polled = h.requests_to("GET /api/updates");
  ASSERT_TRUE(h.run_until_step_done());
  EXPECT_LE(h.requests_to("GET /api/updates"), polled + 1) << "the polls ended (the refresh may ask once)";
  EXPECT_TRUE(notices().empty()) << "the failure is the settings page's to word";
}

// The status is asked by its period alone (no change topic stands for it): the next fetch shows
// the release, and it can be installed from there.
TEST_F(UpdateNotice, AReleaseTheHostLearnsOfShowsWithTheStatusLoopsNextFetch) {
  open(R"({"enabled": true, "current": "0.1.5-beta", "installed": "0.1.5-beta"})");
  EXPECT_FALSE(w().find("update-notice"));
  h.host.set_records("updates", R"({"enabled": true, "current": "0.1.5-beta", "installed": "0.1.5-beta",
    "updateAvailable": true, "latest": {"version": "0.2.0", "url": "u"}, "selfUpdate": {"available": true}})");
  // The sidebar's own status loop with a short period beside it.
  const auto& table = views::sidebar::refresh_loop_table();
  const auto def = *std::find_if(table.begin(), table.end(), [](const auto& d) { return d.name == "update status"; });
  std::vector<ui::Task<>> loop;
  view.update(h.app(), [&](Sidebar&, ui::Context<Sidebar>& cx) {
    loop.push_back(views::tasks::spawn_view_task(cx, [&def](views::tasks::ViewTask<Sidebar> task) {
      return def.run(std::move(task), def.topics, 300ms);
    }));
  });
  ASSERT_TRUE(h.run_until([&] { return shows_text("Update to 0.2.0"); }, 5s));
  loop.clear();
  click_notice();
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/updates/install") == 1; }));
  ASSERT_TRUE(h.run_until([&] { return shows_text("Restart to update"); }));
}

}  // namespace
