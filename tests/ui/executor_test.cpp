#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

#include "core/clock.hpp"
#include "ui/deadline_timers.hpp"
#include "ui/executor.hpp"

namespace {

using namespace std::chrono_literals;

// A wait that fails the test instead of hanging it when what it waits for never happens.
constexpr auto kLimit = 30s;

struct Gate {
  std::mutex mutex;
  std::condition_variable cv;
  std::size_t arrived = 0;
  std::size_t together = 0;  // jobs that saw every other job running beside them
  std::size_t done = 0;
};

// Each pool size: as many jobs as workers, each held until all of them run at once, which only
// a pool with every worker started can do; submitted at once after the pool is made, before its
// workers have started.
TEST(BackgroundPool, EveryWorkerTakesJobsAtOnceAndTimersRun) {
  for (const std::size_t workers : {std::size_t{1}, std::size_t{2}, std::size_t{5}}) {
    SCOPED_TRACE(workers);
    Gate gate;
    {
      ui::BackgroundExecutor pool(workers);
      pool.submit_after(0ms, [&] {
        std::lock_guard lock(gate.mutex);
        ++gate.done;
        gate.cv.notify_all();
      });
      for (std::size_t i = 0; i < workers; ++i) {
        pool.submit([&] {
          std::unique_lock lock(gate.mutex);
          ++gate.arrived;
          gate.cv.notify_all();
          if (gate.cv.wait_for(lock, kLimit, [&] { return gate.arrived == workers; })) ++gate.together;
          ++gate.done;
          gate.cv.notify_all();
        });
      }
      std::unique_lock lock(gate.mutex);
      ASSERT_TRUE(gate.cv.wait_for(lock, kLimit, [&] { return gate.done == workers + 1; }));
    }
    EXPECT_EQ(gate.together, workers);
  }
}

// Pools shut down while they may still be starting their threads: every thread is joined (a
// thread left running would end the process), and a job submitted at once still runs.
TEST(BackgroundPool, APoolShutDownWhileItStartsJoinsEveryThread) {
  for (const std::size_t workers : {std::size_t{1}, std::size_t{3}, std::size_t{8}}) {
    SCOPED_TRACE(workers);
    for (int round = 0; round < 20; ++round) {
      ui::BackgroundExecutor idle(workers);
      ui::BackgroundExecutor busy(workers);
      std::atomic<int> ran{0};
      busy.submit([&] { ++ran; });
      while (busy.pending() != 0) std::this_thread::yield();
      EXPECT_EQ(ran.load(), 1);
      busy.shutdown();
      busy.shutdown();
    }
  }
}

// A span counts the jobs submitted since it was marked until each has finished: a job held from
// before the mark and a timer set since are not its, and a later span does not count the earlier
// one's jobs while the earlier one counts the later one's.
TEST(BackgroundPool, ASpanCountsOnlyTheJobsSubmittedSinceItsMark) {
  ui::BackgroundExecutor pool(2);
  std::mutex mutex;
  std::condition_variable cv;
  bool release_old = false, release_new = false;
  const auto held_until = [&](bool& flag) {
    return [&] {
      std::unique_lock lock(mutex);
      (void)cv.wait_for(lock, kLimit, [&] { return flag; });
    };
  };
  const auto release = [&](bool& flag) {
    {
      std::lock_guard lock(mutex);
      flag = true;
    }
    cv.notify_all();
  };
  const auto within_limit = [&](auto done) {
    const auto until = core::now() + kLimit;
    while (!done() && core::now() < until) std::this_thread::yield();
    return done();
  };
  pool.submit(held_until(release_old));  // before any span: counted by none
  const auto first = pool.mark_span();
  EXPECT_EQ(pool.pending_since(first), 0u);
  pool.submit_after(1h, [] {});
  EXPECT_EQ(pool.pending_since(first), 0u) << "a timer is not the span's";
  pool.submit(held_until(release_new));
  EXPECT_EQ(pool.pending_since(first), 1u);
  const auto second = pool.mark_span();
  EXPECT_EQ(pool.pending_since(second), 0u);
  pool.submit(held_until(release_new));
  EXPECT_EQ(pool.pending_since(second), 1u);
  EXPECT_EQ(pool.pending_since(first), 2u);
  release(release_new);
  EXPECT_TRUE(within_limit([&] { return pool.pending_since(first) == 0; }));
  EXPECT_EQ(pool.pending_since(second), 0u);
  EXPECT_EQ(pool.pending(), 2u) << "the job from before the mark and the timer are still open";
  release(release_old);
  EXPECT_TRUE(within_limit([&] { return pool.pending() == 1; }));
  pool.shutdown();
}

// The time-out thread asleep until the earliest deadline, that deadline taken back, and an
// earlier one added to wake it: the thread reads nothing of the entry taken back (the sanitizers
// catch a read of it once freed), never runs it, and runs the one added. Each round the thread
// has just run a time-out, so it is most likely asleep on the far one when that is taken back.
TEST(Deadlines, ATimeOutTakenBackWhileTheThreadSleepsOnItIsForgotten) {
  std::mutex mutex;
  std::condition_variable cv;
  int ran = 0;
  bool far_ran = false;
  auto run_soon = [&] {
    const int before = [&] {
      std::lock_guard lock(mutex);
      return ran;
    }();
    (void)ui::add_deadline(core::now(), [&] {
      std::lock_guard lock(mutex);
      ++ran;
      cv.notify_all();
    });
    std::unique_lock lock(mutex);
    return cv.wait_for(lock, kLimit, [&] { return ran > before; });
  };
  for (int round = 0; round < 50; ++round) {
    const auto far = ui::add_deadline(core::now() + 1h, [&] {
      std::lock_guard lock(mutex);
      far_ran = true;
    });
    ASSERT_TRUE(run_soon());
    ui::remove_deadline(far);
    ASSERT_TRUE(run_soon());
  }
  std::lock_guard lock(mutex);
  EXPECT_FALSE(far_ran);
}

}  // namespace
