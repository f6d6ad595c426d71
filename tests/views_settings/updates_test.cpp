/*
 * Drives the update check, the install request and the polling watch that follows an accepted
 * install, against a fake host whose routes a test can replace. Fixture opens a small view inside
 * the kit's root and runs the tasks through it; what they did is read back from the view's
 * UpdateState, the root's alerts and notices, and the host's request counts. The work is
 * asynchronous, so a test pumps the harness with run_until before it asserts. A scripted or
 * replaced route has to be in place before the call that will hit it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/fake_host.hpp"
#include "ui/kit/keys.hpp"
#include "ui/kit/root.hpp"
#include "views/view_harness.hpp"
#include "views/pages/app_settings/tasks/host_update.hpp"

namespace updates_test {

namespace {

using test_support::Response;
namespace tasks = views::pages::app_settings::tasks;

// Stands in for the settings page: it owns the UpdateState and hands it out by reference, so what
// is written through update_state() is what Fixture::state() reads.
struct Settings {
  tasks::UpdateState updates;
  tasks::UpdateState& update_state() { return updates; }
  ui::AnyElement render(ui::Window&, ui::Context<Settings>&) { return ui::div().size_full(); }
};

constexpr const char* kSeed = R"({"updates": {"enabled": true, "current": "1.4.0", "installed": "1.4.0",
  "latest": {"version": "1.5.0", "url": "https://example.invalid/releases/1.5.0"}, "updateAvailable": true}})";

// Answers GET "/api/updates" from a script, the last entry repeated; "fail" answers 500.
class ScriptedUpdates {
 public:
  // The script needs at least one entry, because size() - 1 would wrap on an empty one. The route
  // holds its own reference to the state, so it may still answer after this object is gone.
  ScriptedUpdates(test_support::FakeHost& host, std::vector<std::string> script) : state_(std::make_shared<State>()) {
    state_->script = std::move(script);
    host.route("GET", "/api/updates", [st = state_](auto&) {
      std::lock_guard lock(st->mutex);
      // With three entries, polls 0, 1 and 2 take them in order, and poll 3 and later stay on the
      // last.
      const std::string& next = st->script[std::min(st->polls, st->script.size() - 1)];
      ++st->polls;
      if (next == "fail") return Response::error(500, "busy");
      return Response::json(next);
    });
  }
  std::size_t polls() const {
    std::lock_guard lock(state_->mutex);
    return state_->polls;
  }

 private:
  struct State {
    mutable std::mutex mutex;
    std::vector<std::string> script;
    std::size_t polls = 0;
  };
  std::shared_ptr<State> state_;
};

// Without a phase the selfUpdate object is left out altogether, which is how a host with no
// install under way answers here. Both arguments are pasted in unescaped, so they must not hold
// quotes or backslashes.
std::string status_json(const std::string& current, const std::string& phase = "") {
  if (phase.empty()) return R"({"current": ")" + current + R"("})";
  return R"({"current": ")" + current + R"(", "selfUpdate": {"available": true, "progress": {"version": "1.5.0", "phase": ")" +
         phase + R"("}}})";
}

struct Fixture {
  // Declared first so that it is destroyed last: the window and view handles below belong to its
  // app.
  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  ui::View<Settings> view;
  ui::View<ui::kit::Root> root;
  std::atomic<int> watches_done{0};
  Fixture() {
    // EXPECT, because gtest's fatal assertions contain a return and can't be used in a
    // constructor.
    EXPECT_TRUE(h.host.seed(kSeed));
    // Inside the kit's root, as the program shows it: alerts open over it.
    ui::kit::init(h.app());
    auto rooted = h.open_in_root<Settings>([](auto&) { return Settings{}; });
    view = rooted.view;
    root = rooted.root;
    window.emplace(std::move(rooted.window));
  }
  const tasks::UpdateState& state() { return view.read(h.app()).updates; }
  void check() {
    view.update(h.app(), [&](Settings& s, ui::Context<Settings>& cx) { tasks::check_for_updates(s, cx, views::host_api(h.app())); });
  }
  // The watch is the pause between polls and the most polls it may make: {5 ms, 6} gives up after
  // the sixth.
  void install(std::string version, tasks::InstallWatch watch) {
    // As a click does it: in the window that shows the view.
    h.app().update_in(view, &window->window(), [&](Settings&, ui::Context<Settings>& cx) {
      tasks::install_update(cx, views::host_api(h.app()), std::move(version), watch);
    });
  }
  std::vector<std::string> notices() { return views_test::notice_messages(root.read(h.app())); }
};

TEST(SelfUpdate, TheWatchEndsOnTheExactVersionOrTheExactFailedPhase) {
  struct Case {
    const char* current;
    const char* phase;
    bool ends;
  };
  // Both comparisons are exact, with no "v" prefix, trimming or case folding. The last case shows
  // that reaching the version ends the watch whatever the phase says.
  const Case cases[] = {
      {"1.5.0", nullptr, true},     {"v1.5.0", nullptr, false},    {"1.5.0 ", nullptr, false},
      {"1.4.0", "failed", true},    {"1.4.0", "Failed", false},    {"1.4.0", "failed ", false},
      {"1.4.0", "installing", false}, {"1.5.0", "failed", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.current) + " / " + (c.phase ? c.phase : "-"));
    records::UpdateStatus s;
    s.current = c.current;
    if (c.phase) {
      s.self_update.emplace();
      s.self_update->progress.emplace();
      s.self_update->progress->phase = c.phase;
    }
    EXPECT_EQ(tasks::install_watch_ends(s, "1.5.0"), c.ends);
  }
}

TEST(SelfUpdate, TwoChecksBeforeTheAnswerSendOneRequest) {
  Fixture f;
  f.check();
  f.check();
  EXPECT_TRUE(f.state().checking_updates);
  ASSERT_TRUE(f.h.run_until([&] { return !f.state().checking_updates; }));
  // Lets a second request, had one been queued, reach the host before the count is taken.
  f.h.run_until_idle();
  EXPECT_EQ(f.h.requests_to("POST /api/updates/check"), 1u);
}

// A failed check clears the busy state, keeps what was shown, and says nothing.
TEST(SelfUpdate, AFailedCheckKeepsTheStatusShown) {
  struct Case {
    const char* name;
    Response answer;
    const char* current_after;
  };
  const Case cases[] = {
      {"answered", Response::json(status_json("1.4.1")), "1.4.1"},
      {"server error", Response::error(500, "boom"), "1.4.0"},
      {"refused", Response::error(403, "updates are off"), "1.4.0"},
      {"malformed", Response::text("<html>", 200), "1.4.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    // Gives the view a status to lose; starting from none, the failed cases could not show that it
    // is kept.
    f.view.update(f.h.app(), [](Settings& s, auto&) { s.updates.update_status.emplace().current = "1.4.0"; });
    f.h.host.route("POST", "/api/updates/check", [answer = c.answer](auto&) { return answer; });
    f.check();
    ASSERT_TRUE(f.h.run_until([&] { return !f.state().checking_updates; }));
    ASSERT_TRUE(f.state().update_status.has_value());
    EXPECT_EQ(f.state().update_status->current, c.current_after);
    EXPECT_TRUE(f.notices().empty());
  }
}

TEST(SelfUpdate, AFailedInstallShowsTheHostsTextAndFollowsNothing) {
  Fixture f;
  f.install("2.0.0", {std::chrono::milliseconds(10), 5});
  ASSERT_TRUE(f.h.run_until([&] { return f.root.read(f.h.app()).dialog_count() == 1; }));
  // Runs what is still queued, so that a second alert or a poll would show up in the counts below.
  f.h.t.run_until_idle();
  // Told in one alert over the window, with the host's own text.
  EXPECT_TRUE(f.window->find_text("version 2.0.0 is not available"));
  EXPECT_EQ(f.root.read(f.h.app()).dialog_count(), 1u);
  EXPECT_TRUE(f.notices().empty());
  EXPECT_EQ(f.h.requests_to("GET /api/updates"), 0u);
  EXPECT_FALSE(f.state().update_status.has_value());
}

// The watch after an accepted install, by what the host reports at each poll.
TEST(SelfUpdate, TheInstallWatchEndsWhereTheHostSays) {
  struct Case {
    const char* name;
    std::vector<std::string> script;
    std::size_t polls;
    const char* shown;
  };
  // A failed poll uses up one of the six but does not end the watch: "reaches it later" goes
  // downloading, 500, 1.5.0 and stops at three. "Failed" is not "failed", so that case runs
  // through all six.
  const Case cases[] = {
      {"runs the target at once", {status_json("1.5.0")}, 1, "1.5.0"},
      {"reaches it later", {status_json("1.4.0", "downloading"), "fail", status_json("1.5.0")}, 3, "1.5.0"},
      {"install failed", {status_json("1.4.0", "installing"), status_json("1.4.0", "failed")}, 2, "1.4.0"},
      {"never gets there", {status_json("1.4.0", "Failed")}, 6, "1.4.0"},
      {"every poll fails", {"fail"}, 6, "1.4.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    ScriptedUpdates updates(f.h.host, c.script);
    f.install("1.5.0", {std::chrono::milliseconds(5), 6});
    // The poll is counted inside the route, before the view has its answer, so the wait is also
    // for the running tasks to finish.
    ASSERT_TRUE(f.h.run_until([&] { return updates.polls() >= c.polls && views::tasks::measure().in_flight == 0; }));
    f.h.t.run_until_idle();
    EXPECT_EQ(updates.polls(), c.polls);
    ASSERT_TRUE(f.state().update_status.has_value());
    // The install's own answer is shown first; polls replace it.
    EXPECT_EQ(f.state().update_status->current, c.shown);
    EXPECT_TRUE(f.notices().empty());
  }
}

TEST(SelfUpdate, ClosingTheViewDoesNotStopTheWatch) {
  Fixture f;
  ScriptedUpdates updates(f.h.host, {status_json("1.4.0", "downloading"), status_json("1.4.0", "downloading"), status_json("1.5.0")});
  f.install("1.5.0", {std::chrono::milliseconds(5), 10});
  // The first poll proves the watch is running before its window is closed.
  ASSERT_TRUE(f.h.run_until([&] { return updates.polls() >= 1; }));
  f.h.app().close_window(f.window->handle());
  // With the window closed and both handles dropped there is no state left to read, so the host's
  // count is the evidence. The third answer reports 1.5.0 and ends the watch well short of its
  // limit of ten.
  f.view = {};
  f.root = {};
  ASSERT_TRUE(f.h.run_until([&] { return updates.polls() >= 3 && views::tasks::measure().in_flight == 0; }));
  EXPECT_EQ(updates.polls(), 3u);
}

}  // namespace

}  // namespace updates_test
