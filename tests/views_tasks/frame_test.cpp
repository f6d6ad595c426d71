/*
 * Checks how background work started from a view delivers its answer back, and what becomes of it
 * when the view, the window or the task handle goes away first. Gates hold the work in the
 * background until a test has changed what it wants to change, and the in-flight and ended counts
 * from the task frame's measure, compared with a reading taken beforehand, show when a task has
 * really started or gone. Answers that arrive are collected in the probe view, and failures are
 * read back as notices on the window's root. The last tests send the same kind of work through a
 * fake host, with one call refused and one left unanswered.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "api/client_host.hpp"
#include "core/error.hpp"
#include "support/fake_host.hpp"
#include "ui/kit/root.hpp"
#include "view_harness.hpp"
#include "views/host_call.hpp"
#include "views/tasks/task_frame.hpp"

namespace {

using test_support::Response;
namespace tasks = views::tasks;

// Work that waits until the test lets it go, so the test decides what happens meanwhile. A test
// that fails before letting it go still ends: the work gives up waiting after ten seconds.
class Gate {
 public:
  void open() {
    {
      // The inner scope releases the mutex before the notify, so a woken waiter does not run
      // straight into a lock that is still held.
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    cv_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    // The predicate covers a gate opened before the wait began as well as spurious wakeups. The
    // result is ignored, so after a timeout the work carries on as if it had been let go.
    cv_.wait_for(lock, std::chrono::seconds(10), [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};

struct Probe {
  std::vector<std::string> answers;
  // Holds one task at a time: assigning a new one destroys the task held before, which is what
  // cancels it.
  ui::Task<> kept;
  tasks::TaskGroup group;
  int renders = 0;
  ui::AnyElement render(ui::Window&, ui::Context<Probe>&) {
    ++renders;
    return ui::div().size_full();
  }
};

// Returns the messages in the order the root holds them, copied so they stay valid after the read.
std::vector<std::string> notices(ui::App& app, const ui::View<ui::kit::Root>& root) {
  std::vector<std::string> out;
  for (const auto& n : root.read(app).notifications()) out.push_back(n.message);
  return out;
}

// A task whose view is gone, whose view never had a window, or whose window closed, does not
// run its update and hands back the framework's error.
TEST(TaskFrame, ApplyFailsQuietlyWhenItsViewOrWindowIsGone) {
  struct Case {
    const char* name;
    bool drop_view;
    bool give_window;
    bool close_window;
    const char* error;
  };
  const Case cases[] = {
      {"view released", true, true, false, "entity released"},
      {"no window", false, false, false, "entity has no current window"},
      {"window closed", false, true, true, "window not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    views_test::ViewHarness h;
    auto [window, view] = h.open<Probe>([](auto&) { return Probe{}; });
    auto weak = view.downgrade();
    const ui::WindowHandle handle = window.handle();
    if (c.close_window) h.app().close_window(handle);
    if (c.drop_view) {
      // The window holds the view too, so it has to close before letting go of the handle can
      // release the view. Both are then gone, yet the expected error is the released entity, so
      // the view is checked before the window.
      h.app().close_window(handle);
      view = {};
      h.run_until_idle();
    }
    bool ran = false;
    // Without a handle the call has no window to run in, even though the harness did open one for
    // this view.
    auto result = tasks::apply_in_window(ui::AsyncApp(h.app()), weak,
                                         c.give_window ? std::optional(handle) : std::nullopt,
                                         [&](Probe&, ui::Window&, ui::Context<Probe>&) { ran = true; });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), c.error);
    EXPECT_FALSE(ran);
  }
}

TEST(TaskFrame, AViewDroppedBeforeTheAnswerLeavesNoTrace) {
  views_test::ViewHarness h;
  auto [window, root_view] = h.open<Probe>([](auto&) { return Probe{}; });
  auto root = ui::kit::make_root(window.window(), h.app(), ui::AnyView(root_view));
  // Counts are compared with this reading rather than with zero, since other tasks may be counted
  // already.
  const auto before = tasks::measure();
  auto gate = std::make_shared<Gate>();
  auto applied = std::make_shared<int>(0);
  {
    // This handle is the page's only owner, so the end of the block releases the page. The task is
    // detached and therefore not cancelled along with it: it runs on to its answer and finds no
    // view to apply it to.
    auto page = h.app().new_view<Probe>([](auto&) { return Probe{}; });
    page.update(h.app(), [&](Probe&, ui::Context<Probe>& cx) {
      tasks::start_view_task(
          cx, window.handle(),
          [gate] {
            gate->wait();
            return core::Result<int>(core::fail("refused"));
          },
          [applied](Probe&, core::Result<int>, ui::Window& w, auto&) {
            ++*applied;
            tasks::notify_text(w, "should not show");
          })
          .detach();
    });
    // Waits until the work is under way, since otherwise the page could be dropped before there
    // was a task to outlive it. A failure here does not stop the test, so the gate below is still
    // opened.
    EXPECT_TRUE(h.run_until([&] { return tasks::measure().in_flight == before.in_flight + 1; }));
  }  // the page is dropped while its task waits
  gate->open();
  ASSERT_TRUE(h.run_until([&] { return tasks::measure().in_flight == before.in_flight; }));
  EXPECT_EQ(*applied, 0);
  EXPECT_TRUE(notices(h.app(), root).empty());
  // A task whose update was skipped still counts as ended.
  EXPECT_EQ(tasks::measure().ended, before.ended + 1);
}

TEST(TaskFrame, StartingAKeptTaskAgainCancelsTheEarlierRun) {
  views_test::ViewHarness h;
  auto [window, view] = h.open<Probe>([](auto&) { return Probe{}; });
  const auto before = tasks::measure();
  auto first = std::make_shared<Gate>();
  view.update(h.app(), [&](Probe& p, ui::Context<Probe>& cx) {
    p.kept = tasks::start_view_task(cx, [first] { first->wait(); return std::string("first"); },
                                    [](Probe& q, std::string s, auto&) { q.answers.push_back(s); });
  });
  // The first run must be in flight before it is replaced, or the test would not show a running
  // task being cancelled.
  ASSERT_TRUE(h.run_until([&] { return tasks::measure().in_flight == before.in_flight + 1; }));
  view.update(h.app(), [&](Probe& p, ui::Context<Probe>& cx) {
    p.kept = tasks::start_view_task(cx, [] { return std::string("second"); },
                                    [](Probe& q, std::string s, auto&) { q.answers.push_back(s); });
  });
  ASSERT_TRUE(h.run_until([&] { return !view.read(h.app()).answers.empty(); }));
  // The first work can return only now, after the second answer has arrived. Had its task
  // survived, running until idle would add "first" behind "second" and the comparison would fail.
  first->open();
  h.t.run_until_idle();
  EXPECT_EQ(view.read(h.app()).answers, std::vector<std::string>{"second"});
}

// Kept tasks go with their view at once, without waiting for the work they await.
TEST(TaskFrame, AViewDroppedWithAThousandTasksInFlightFreesThemAll) {
  views_test::ViewHarness h;
  auto [window, root_view] = h.open<Probe>([](auto&) { return Probe{}; });
  const auto before = tasks::measure();
  auto gate = std::make_shared<Gate>();
  auto page = h.app().new_view<Probe>([](auto&) { return Probe{}; });
  // The tasks belong to the page's own group, so dropping the page destroys them, unlike a
  // detached task, which would stay until its work returned.
  page.update(h.app(), [&](Probe& p, ui::Context<Probe>& cx) {
    for (int i = 0; i < 1000; ++i)
      p.group.add(tasks::start_view_task(cx, [gate, i] { gate->wait(); return i; },
                                         [](Probe& q, int n, auto&) { q.answers.push_back(std::to_string(n)); }));
  });
  EXPECT_TRUE(h.run_until([&] { return tasks::measure().in_flight == before.in_flight + 1000; }));
  page = {};
  // Well before the work gives up waiting at its gate.
  EXPECT_TRUE(h.run_until([&] { return tasks::measure().in_flight == before.in_flight; }, std::chrono::seconds(5)));
  // Lets the work still waiting return now instead of sitting out its timeout.
  gate->open();
}

// A loop goes round while its view lives and ends by itself once the view is gone.
TEST(TaskFrame, ALoopGoesRoundUntilItsViewIsGone) {
  views_test::ViewHarness h;
  auto [window, root_view] = h.open<Probe>([](auto&) { return Probe{}; });
  auto runs = std::make_shared<std::atomic<int>>(0);
  auto page = h.app().new_view<Probe>([](auto&) { return Probe{}; });
  // Kept outside the page on purpose: dropping the page does not cancel this task, so it can
  // become ready only by returning on its own.
  ui::Task<> loop;
  page.update(h.app(), [&](Probe&, ui::Context<Probe>& cx) {
    loop = tasks::spawn_view_task(cx, [runs](tasks::ViewTask<Probe> task) -> ui::Task<> {
      for (;;) {
        auto job = task.background([runs] { return ++*runs; });
        const int n = co_await job;
        // A false result means the view is gone, and this is the loop's only way out. Without the
        // check it would go round for ever.
        if (!task.update([&](Probe& p, auto&) { p.answers.push_back(std::to_string(n)); })) co_return;
        co_await task.timer(std::chrono::milliseconds(1));
      }
    });
  });
  ASSERT_TRUE(h.run_until([&] { return page.read(h.app()).answers.size() >= 3; }));
  // Copies the answers, as the page is dropped below. The loop may have gone round more than three
  // times by now, so only the first three are compared.
  const auto answers = page.read(h.app()).answers;
  EXPECT_EQ((std::vector<std::string>(answers.begin(), answers.begin() + 3)),
            (std::vector<std::string>{"1", "2", "3"}));
  page = {};
  ASSERT_TRUE(h.run_until([&] { return loop.is_ready(); }));
}

struct HostFixture {
  // Declared first and so destroyed last: the window and the views below go while the app they
  // belong to still exists.
  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  ui::View<Probe> view;
  ui::View<ui::kit::Root> root;
  HostFixture() {
    auto [w, v] = h.open<Probe>([](auto&) { return Probe{}; });
    window.emplace(w);
    view = v;
    root = ui::kit::make_root(window->window(), h.app(), ui::AnyView(view));
  }
  // Starts the call and returns without waiting; the answer or the notice comes later, once the
  // test runs the app. The title is copied into a string because the callback runs after this
  // function has returned.
  void save(const char* title) {
    view.update(h.app(), [&](Probe&, ui::Context<Probe>& cx) {
      views::run_host_call(
          [](const api::client::Client& api) { return api::client::install_update(api, "9.9.9"); },
          [title = std::string(title)](Probe& p, core::Result<records::UpdateStatus> r, ui::Window& w,
                                       auto&) {
            if (!r) return views::notify_failure(w, title, r.error());
            p.answers.push_back(r->current);
          },
          window->window(), cx);
    });
  }
};

TEST(TaskFrame, EachFailureOfACallPostsItsOwnNotice) {
  HostFixture f;
  f.h.host.route("POST", "/api/updates/install", [](auto&) { return Response::error(409, "version 9.9.9 is not available"); });
  f.save("Not saved");
  f.save("Not saved");
  ASSERT_TRUE(f.h.run_until([&] { return f.root.read(f.h.app()).notifications().size() == 2; }));
  const auto& shown = f.root.read(f.h.app()).notifications();
  EXPECT_EQ(shown[0].message, "Not saved: version 9.9.9 is not available");
  EXPECT_EQ(shown[1].message, shown[0].message);
  // Same text but different ids: the second failure is neither merged into the first nor put in
  // its place.
  EXPECT_NE(shown[0].id, shown[1].id);
}

// The window keeps rendering and running its timers while a host call is unanswered.
TEST(TaskFrame, AHostThatDoesNotAnswerDoesNotBlockTheWindow) {
  HostFixture f;
  auto gate = std::make_shared<Gate>();
  // The handler itself waits, so the request has reached the host but its answer is held back.
  f.h.host.route("POST", "/api/updates/install", [gate](auto&) {
    gate->wait();
    return Response::json(R"({"current": "9.9.9"})");
  });
  f.save("Not saved");
  const int renders = f.view.read(f.h.app()).renders;
  // Each round needs a timer to fire and a draw to finish while the call is open. Five rounds of
  // 20 ms take far less than the ten seconds after which the gate would give way.
  for (int frame = 0; frame < 5; ++frame) {
    bool fired = false;
    auto tick = f.h.app().spawn([&](ui::AsyncApp app) -> ui::Task<> {
      auto t = app.timer(std::chrono::milliseconds(20));
      co_await t;
      fired = true;
    });
    ASSERT_TRUE(f.h.run_until([&] { return fired; }));
    // Marks the view as changed so that the draw renders it again; each round should add at least
    // one to the count checked below.
    f.view.update(f.h.app(), [](Probe&, ui::Context<Probe>& cx) { cx.notify(); });
    f.window->draw();
  }
  EXPECT_GE(f.view.read(f.h.app()).renders, renders + 5);
  // Still empty, so the rounds above did run before the host had answered.
  EXPECT_TRUE(f.view.read(f.h.app()).answers.empty());
  gate->open();
  ASSERT_TRUE(f.h.run_until([&] { return !f.view.read(f.h.app()).answers.empty(); }));
  EXPECT_EQ(f.view.read(f.h.app()).answers[0], "9.9.9");
}

}  // namespace
