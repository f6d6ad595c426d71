#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/clock.hpp"
#include "ui/deadline_timers.hpp"
#include "ui/background_jobs.hpp"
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
// a pool with every worker started can do. The jobs come at once after the pool is made, before
// its workers have started; once the pool has run a job and gone quiet; and from a job of the
// pool itself, which a worker submits while it holds its own worker busy.
TEST(BackgroundPool, EveryWorkerTakesJobsAtOnceAndTimersRun) {
  enum class Come { AtOnce, AfterQuiet, FromAJob };
  for (const Come come : {Come::AtOnce, Come::AfterQuiet, Come::FromAJob}) {
    for (const std::size_t workers : {std::size_t{1}, std::size_t{2}, std::size_t{5}}) {
      SCOPED_TRACE(testing::Message() << "come " << static_cast<int>(come) << ", workers " << workers);
      Gate gate;
      {
        ui::BackgroundExecutor pool(workers);
        if (come == Come::AfterQuiet) {
          pool.submit([] {});
          const auto until = core::now() + kLimit;
          while (pool.pending() != 0 && core::now() < until) std::this_thread::yield();
        }
        pool.submit_after(0ms, [&] {
          std::lock_guard lock(gate.mutex);
          ++gate.done;
          gate.cv.notify_all();
        });
        const auto held = [&] {
          std::unique_lock lock(gate.mutex);
          ++gate.arrived;
          gate.cv.notify_all();
          if (gate.cv.wait_for(lock, kLimit, [&] { return gate.arrived == workers; })) ++gate.together;
          ++gate.done;
          gate.cv.notify_all();
        };
        if (come == Come::FromAJob) {
          pool.submit([&] {
            for (std::size_t i = 1; i < workers; ++i) pool.submit(held);
            held();
          });
        } else {
          for (std::size_t i = 0; i < workers; ++i) pool.submit(held);
        }
        std::unique_lock lock(gate.mutex);
        ASSERT_TRUE(gate.cv.wait_for(lock, kLimit, [&] { return gate.done == workers + 1; }));
      }
      EXPECT_EQ(gate.together, workers);
    }
  }
}

#if defined(__linux__)
// The threads of this process, as the system lists them.
std::size_t process_threads() {
  std::size_t n = 0;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec))
    ++n;
  return n;
}

// A pool that has only ever had one job at a time holds its first worker and its timer thread,
// not a thread for every worker it may have: each started thread costs the processor whether or
// not a job ever comes for it.
TEST(BackgroundPool, APoolStartsNoWorkerNoJobNeeds) {
  const std::size_t before = process_threads();
  ui::BackgroundExecutor pool(8);
  for (int i = 0; i < 3; ++i) {
    std::atomic<bool> ran{false};
    pool.submit([&] { ran = true; });
    const auto until = core::now() + kLimit;
    while (pool.pending() != 0 && core::now() < until) std::this_thread::yield();
    ASSERT_TRUE(ran.load());
  }
  EXPECT_LE(process_threads(), before + 2);
}
#endif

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

// Holds a pool's workers busy until released, so that what is asked of the pool meanwhile finds
// no free worker.
struct Hold {
  std::mutex mutex;
  std::condition_variable cv;
  bool released = false;
  std::size_t holding = 0;
  void occupy(ui::BackgroundExecutor& pool, std::size_t workers) {
    for (std::size_t i = 0; i < workers; ++i)
      pool.submit([this] {
        std::unique_lock lock(mutex);
        ++holding;
        cv.notify_all();
        (void)cv.wait_for(lock, kLimit, [&] { return released; });
      });
    std::unique_lock lock(mutex);
    (void)cv.wait_for(lock, kLimit, [&] { return holding == workers; });
  }
  void release() {
    {
      std::lock_guard lock(mutex);
      released = true;
    }
    cv.notify_all();
  }
};

// A waited-for job runs once: on a worker when one is free (the wait then waits for it), and on the
// waiting thread when every worker is busy or the pool has shut down; what it threw comes out of
// the wait.
TEST(BackgroundPool, AWaitedJobRunsOnceWhereverAWorkerIsMissing) {
  enum class Pool { Free, Busy, ShutDown };
  for (const Pool shape : {Pool::Free, Pool::Busy, Pool::ShutDown}) {
    SCOPED_TRACE(static_cast<int>(shape));
    ui::BackgroundExecutor pool(1);
    Hold hold;
    if (shape == Pool::Busy) hold.occupy(pool, 1);
    if (shape == Pool::ShutDown) pool.shutdown();
    std::atomic<int> runs{0};
    std::thread::id ran_on;
    auto job = ui::submit_waitable(pool, [&] {
      ran_on = std::this_thread::get_id();
      ++runs;
    });
    ASSERT_TRUE(job);
    job.wait();
    EXPECT_TRUE(job.done());
    EXPECT_EQ(runs.load(), 1);
    if (shape != Pool::Free) {
      EXPECT_EQ(ran_on, std::this_thread::get_id());
    }
    hold.release();
    job.wait();
    EXPECT_EQ(runs.load(), 1) << "a second wait runs nothing";
  }
  ui::BackgroundExecutor pool(1);
  auto failing = ui::submit_waitable(pool, [] { throw std::runtime_error("disk full"); });
  EXPECT_THROW(failing.wait(), std::runtime_error);
  EXPECT_TRUE(ui::WaitableJob().done());
}

// A parallel loop does every piece exactly once, each piece by one hand from 0 to the helpers
// asked, with free workers, with none free, and called from the pool's only worker; a piece that
// throws fails the loop only once every piece is done.
TEST(BackgroundPool, AParallelLoopDoesEveryPieceOnceWithOrWithoutFreeWorkers) {
  constexpr std::size_t kPieces = 200;
  const auto run_loop = [](ui::BackgroundExecutor& pool, unsigned helpers) {
    std::vector<std::atomic<int>> done(kPieces);
    std::atomic<bool> hands_in_range{true};
    ui::parallel_for(pool, kPieces, helpers, [&](std::size_t piece, unsigned hand) {
      if (hand > helpers) hands_in_range = false;
      ++done[piece];
    });
    bool once = true;
    for (const auto& d : done) once = once && d.load() == 1;
    return once && hands_in_range.load();
  };
  {
    ui::BackgroundExecutor pool(4);
    EXPECT_TRUE(run_loop(pool, 3));
    EXPECT_TRUE(run_loop(pool, 0));
  }
  {
    ui::BackgroundExecutor pool(2);
    Hold hold;
    hold.occupy(pool, 2);
    EXPECT_TRUE(run_loop(pool, 2)) << "every worker busy";
    hold.release();
  }
  {
    ui::BackgroundExecutor pool(1);
    std::promise<bool> result;
    pool.submit([&] { result.set_value(run_loop(pool, 4)); });
    auto future = result.get_future();
    ASSERT_EQ(future.wait_for(kLimit), std::future_status::ready) << "called from the only worker";
    EXPECT_TRUE(future.get());
  }
  ui::BackgroundExecutor pool(3);
  std::atomic<std::size_t> ran{0};
  EXPECT_THROW(ui::parallel_for(pool, kPieces, 2,
                                 [&](std::size_t piece, unsigned) {
                                   ++ran;
                                   if (piece == 7) throw std::runtime_error("piece 7");
                                 }),
               std::runtime_error);
  EXPECT_EQ(ran.load(), kPieces);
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
