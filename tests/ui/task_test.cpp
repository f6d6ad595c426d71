/*
 * Exercises coroutine tasks against a headless app: work moved to background threads, timers,
 * channel receives and a race between two tasks. Tasks are spawned from a model update or made by
 * calling a coroutine lambda and scheduled by hand, and they move forward when the test runs the
 * app's loop. Results land in a model's log or in locals captured by reference, which the test
 * reads between runs. Ordering comes from flags, closed or dropped senders and timer lengths, so
 * the sequence of release, drop and loop run in a test is part of what it checks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

#include "core/channel.hpp"
#include "ui/long_job.hpp"
#include "ui/testing.hpp"
#include "ui/ui.hpp"

namespace {

using namespace ui;
using namespace std::chrono_literals;

struct Page {
  std::vector<std::string> log;
  // Keeps a spawned task alive after the handler that spawned it returns; emptying it drops the
  // task. The first test detaches its task instead.
  std::optional<Task<>> slot;
  std::thread::id applied_on;
};

TEST(Tasks, BackgroundWorkResumesOnTheUiThreadAfterTheSpawnReturns) {
  harness::TestApp t;
  App& app = t.app();
  auto page = app.new_model<Page>([](Context<Page>&) { return Page{}; });
  const auto ui_thread = std::this_thread::get_id();
  std::atomic<bool> ran_elsewhere{false};
  page.update(app, [&](Page& p, Context<Page>& cx) {
    cx.spawn([&](WeakView<Page> weak, AsyncApp async) -> Task<> {
        int v = co_await async.background([&] {
          ran_elsewhere = std::this_thread::get_id() != ui_thread;
          return 42;
        });
        (void)weak.update(async.app(), [&](Page& p, Context<Page>&) {
          p.log.push_back("got " + std::to_string(v));
          p.applied_on = std::this_thread::get_id();
        });
      }).detach();
    p.log.push_back("spawned");
  });
  // Not polled inside the handler that spawned it.
  EXPECT_EQ(page.read(app).log, std::vector<std::string>{"spawned"});
  t.run_until_idle();
  EXPECT_EQ(page.read(app).log, (std::vector<std::string>{"spawned", "got 42"}));
  EXPECT_TRUE(ran_elsewhere);
  EXPECT_EQ(page.read(app).applied_on, ui_thread);
}

TEST(Tasks, DroppingATaskCancelsIt) {
  harness::TestApp t;
  App& app = t.app();
  auto page = app.new_model<Page>([](Context<Page>&) { return Page{}; });
  std::atomic<bool> release{false};
  page.update(app, [&](Page& p, Context<Page>& cx) {
    p.slot = cx.spawn([&](WeakView<Page> weak, AsyncApp async) -> Task<> {
      co_await async.background([&] {
        while (!release) std::this_thread::sleep_for(1ms);
      });
      (void)weak.update(async.app(), [](Page& p, Context<Page>&) { p.log.push_back("finished"); });
    });
  });
  t.run_until_idle(50ms);
  // The background job is still spinning on `release`, so the task is dropped while suspended.
  // Setting `release` before this reset could let "finished" into the log.
  page.update(app, [](Page& p, Context<Page>&) { p.slot.reset(); });
  release = true;
  t.run_until_idle();
  EXPECT_TRUE(page.read(app).log.empty());
}

// Runs the loop until `done` holds (false after ten seconds without it).
bool run_until(harness::TestApp& t, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  // `done` is tested before the clock, so a condition that already holds returns true without
  // running the loop.
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    t.run_until_idle(10ms);
  }
  return true;
}

TEST(Tasks, LongJobsHoldNoWorkerOfThePool) {
  harness::TestApp t;
  App& app = t.app();
  auto page = app.new_model<Page>([](Context<Page>&) { return Page{}; });
  // More blocked long jobs than the pool has workers: pool jobs must still run meanwhile.
  const std::size_t blocked = std::max(2u, std::thread::hardware_concurrency()) + 2;
  // Each job copies the pointer, so the flag outlives this test's frame for a job that reads it
  // late.
  auto release = std::make_shared<std::atomic<bool>>(false);
  auto [tx, rx] = core::channel<int>();
  for (std::size_t i = 0; i < blocked; ++i)
    ui::start_long_job([release, tx] {
      (void)tx.send(1);
      while (!*release) std::this_thread::sleep_for(1ms);
    });
  tx = {};
  // Counts across calls of the predicate. Each job sends once and then spins, so reaching
  // `blocked` means all of them are running together: 10 with 8 hardware threads, 4 when the count
  // is reported as 0.
  std::size_t started = 0;
  ASSERT_TRUE(run_until(t, [&] {
    while (rx.try_recv()) ++started;
    return started == blocked;
  }));
  page.update(app, [&](Page& p, Context<Page>& cx) {
    p.slot = cx.spawn([](WeakView<Page> weak, AsyncApp async) -> Task<> {
      auto job = async.background([] { return 7; });
      auto awaiter = std::move(job).operator co_await();
      const int v = co_await awaiter;
      (void)weak.update(async.app(), [&](Page& p, Context<Page>&) { p.log.push_back(std::to_string(v)); });
    });
  });
  // Kept in a variable so that the jobs are released before the assertion: a failed ASSERT returns
  // at once and would leave them spinning.
  const bool answered = run_until(t, [&] { return !page.read(app).log.empty(); });
  *release = true;
  ASSERT_TRUE(answered);
  EXPECT_EQ(page.read(app).log, std::vector<std::string>{"7"});
}

TEST(Tasks, TimersOnBothExecutors) {
  harness::TestApp t;
  std::vector<std::string> log;
  // The coroutine reaches its captures through the lambda object, so `body` has to outlive the
  // task made from it.
  auto body = [&]() -> Task<> {
    co_await timer(5ms);
    log.push_back("ui");
    co_await background_timer(5ms);
    log.push_back("background");
  };
  auto task = body();
  task.schedule_start();
  t.run_until_idle();
  EXPECT_TRUE(task.is_ready());
  EXPECT_EQ(log, (std::vector<std::string>{"ui", "background"}));
}

// A UI task takes from a core channel without blocking the UI thread: values sent from another
// thread arrive in order on the UI thread, and the wait ends when the last sender goes.
TEST(Tasks, ChannelValuesReachAUiTaskAndTheWaitEndsWithTheSenders) {
  harness::TestApp t;
  auto [tx, rx] = core::channel<int>();
  std::vector<int> got;
  bool ended = false;
  const auto ui_thread = std::this_thread::get_id();
  bool off_thread = false;
  // This lambda is a temporary, gone after the call, so captures would dangle. Parameters are
  // stored in the coroutine's frame instead.
  auto task = [](core::Receiver<int> rx, std::vector<int>& got, bool& ended, std::thread::id ui,
                 bool& off) -> Task<> {
    // The loop tests whether a value came, not the value itself: the first one sent is 0 and must
    // not end it.
    while (auto v = co_await recv(rx)) {
      off = off || std::this_thread::get_id() != ui;
      got.push_back(*v);
    }
    ended = true;
  }(std::move(rx), got, ended, ui_thread, off_thread);
  task.schedule_start();
  t.run_until_idle();
  EXPECT_TRUE(got.empty()) << "nothing sent yet: the task waits";
  // The thread's closure owns the only sender, so once joined, all 100 values are queued and the
  // channel has no sender left.
  std::thread producer([tx = std::move(tx)] {
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(tx.send(i));
  });
  producer.join();
  t.run_until_idle();
  ASSERT_EQ(got.size(), 100u);
  EXPECT_EQ(got[99], 99);
  EXPECT_TRUE(ended);
  EXPECT_FALSE(off_thread);
}

TEST(Tasks, ClosingTheChannelEndsTheWaitAndRefusesLaterSends) {
  harness::TestApp t;
  auto [tx, rx] = core::channel<std::string>();
  // The outer optional says whether the wait has ended, the inner one what it gave: a closed
  // channel leaves an engaged outer around an empty inner.
  std::optional<std::optional<std::string>> got;
  auto body = [&]() -> Task<> { got = co_await recv(rx); };
  auto task = body();
  task.schedule_start();
  t.run_until_idle();
  EXPECT_FALSE(got);
  tx.close();
  t.run_until_idle();
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, std::nullopt);
  // A refused send hands the value back; an accepted one returns empty, which is why the other
  // tests expect false from `send`.
  auto back = tx.send("b");
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, "b");
}

// A task dropped while it waits is never resumed: the value sent afterwards stays queued for the
// next receive (under the sanitizers a resumed dead frame would be caught).
TEST(Tasks, ATaskDroppedWhileWaitingIsNotResumed) {
  harness::TestApp t;
  auto [tx, rx] = core::channel<int>();
  int resumed = 0;
  auto body = [&]() -> Task<> {
    (void)co_await recv(rx);
    ++resumed;
  };
  {
    // Only the task dies at the end of this block; `body` and `resumed` live on outside it.
    auto task = body();
    task.schedule_start();
    t.run_until_idle();
  }
  EXPECT_FALSE(tx.send(7));
  t.run_until_idle();
  EXPECT_EQ(resumed, 0);
  EXPECT_EQ(rx.try_recv(), std::optional<int>(7));
}

TEST(Tasks, RaceGivesTheFirstAndDropsTheOther) {
  harness::TestApp t;
  bool slow_finished = false;
  auto fast = [](int v) -> Task<int> {
    co_await timer(1ms);
    co_return v;
  };
  constexpr auto kSlow = 200ms;
  auto slow = [&]() -> Task<std::string> {
    co_await timer(kSlow);
    slow_finished = true;
    co_return "slow";
  };
  std::optional<std::variant<int, std::string>> result;
  auto body = [&]() -> Task<> { result = co_await race(fast(7), slow()); };
  auto task = body();
  task.schedule_start();
  t.run_until_idle(100ms);
  ASSERT_TRUE(result);
  // The alternatives follow the order of the arguments to `race`: index 0 is the int from `fast`,
  // index 1 the string from `slow`.
  ASSERT_EQ(result->index(), 0u);
  EXPECT_EQ(std::get<0>(*result), 7);
  // A timer set after the slow one's, as long, goes off after it would have.
  bool later = false;
  auto wait_as_long = [&]() -> Task<> {
    co_await timer(kSlow);
    later = true;
  };
  auto probe = wait_as_long();
  probe.schedule_start();
  ASSERT_TRUE(t.run_until([&] { return later; }));
  EXPECT_FALSE(slow_finished);
}

}  // namespace
