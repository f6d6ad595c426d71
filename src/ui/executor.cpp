// Tasks and channels.
//
// A view's work away from the UI thread runs in UI tasks (`cx.spawn`): they await background jobs,
// timers, and values from other threads. A `core::Receiver` (terminal sockets, the host's event
// stream) is awaited with `co_await ui::recv(rx)`, which resumes the task on the UI thread when a
// value arrives or the channel ends, and never blocks the UI thread.
//
// Background jobs (`ui::background`, `AsyncApp::background`) share a small pool, one worker per
// core. A job that blocks for as long as something stays open (a live stream read until its view
// closes) goes to `ui::start_long_job` instead (`ui/long_job.hpp`), which gives it a thread of its
// own, so that a few open streams never hold every worker; nothing awaits it: it reports through a
// channel whose sender it holds, and a task awaits the receiving end with `ui::recv`.
//
// `ui::race(a, b)` gives the first task to finish and drops the other. A job shared with later waits
// (a pass that outlives its deadline) is raced through `job.finished()`, which takes nothing, and the
// winner then calls `job.take()`: a `co_await job` takes the value as it wakes, so a race that drops
// it after that loses the value.

#include "ui/executor.hpp"

#include "ui/background_jobs.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <queue>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/clock.hpp"
#include "core/error.hpp"
#include "ui/task.hpp"

namespace ui {

ForegroundExecutor::ForegroundExecutor(PostFn post, TimerFn timer)
    : post_(std::move(post)), timer_(std::move(timer)) {}

void ForegroundExecutor::post(std::function<void()> fn) {
  ++pending_;
  post_([this, fn = std::move(fn)] {
    --pending_;
    fn();
  });
}

void ForegroundExecutor::post_after(std::chrono::milliseconds delay, std::function<void()> fn) {
  ++pending_;
  timer_(delay, [this, fn = std::move(fn)] {
    --pending_;
    fn();
  });
}

struct BackgroundExecutor::Impl {
  std::mutex mutex;
  std::condition_variable cv;
  struct Job {
    std::function<void()> fn;
    std::uint64_t span;  // 0: submitted before any span was marked, counted by no span
  };
  std::deque<Job> jobs;
  // The first worker, which starts the timer thread before it takes jobs; `timer_thread` is its
  // to write until it ends.
  std::thread starter;
  // The other workers, each started when a job finds no worker free to take it (under `mutex`):
  // a pool no job needs yet holds no thread, and one started costs the processor its start and
  // its first wait whether or not a job ever comes.
  std::vector<std::thread> workers;
  std::size_t most = 1;      // workers the pool may have, the starter's included
  std::size_t started = 1;   // workers started or being started, the starter's included
  std::size_t spawning = 0;  // being started by a submit, not yet in `workers`
  // Workers running a job: taken under `mutex`, given back without it once the job has run (a
  // worker that has not yet looked for its next job counts as free: it will).
  std::atomic<std::size_t> busy{0};
  std::condition_variable spawned;
  std::atomic<std::size_t> pending{0};
  bool stopping = false;
  // Workers waiting for a job: a submit wakes one only when one waits (a wake is a system call;
  // busy workers take the next job without one).
  std::size_t idle = 0;

  struct Timed {
    core::Instant when;
    std::uint64_t seq;
    std::function<void()> fn;
    bool operator>(const Timed& o) const { return when != o.when ? when > o.when : seq > o.seq; }
  };
  std::mutex timer_mutex;
  std::condition_variable timer_cv;
  std::priority_queue<Timed, std::vector<Timed>, std::greater<>> timers;
  std::uint64_t timer_seq = 0;
  std::thread timer_thread;
  bool timer_stopping = false;

  // Jobs queued, readable without the lock.
  std::atomic<std::size_t> queued{0};

  // The span new jobs belong to, and the unfinished jobs of each span marked so far.
  std::atomic<std::uint64_t> span{0};
  mutable std::mutex span_mutex;
  std::map<std::uint64_t, std::size_t> open_by_span;
  void finished(std::uint64_t of) {
    if (of == 0) return;
    std::lock_guard lock(span_mutex);
    if (auto it = open_by_span.find(of); it != open_by_span.end() && --it->second == 0) open_by_span.erase(it);
  }

  // A worker that ran out of jobs looks again for a few microseconds before it sleeps: work
  // often comes in bursts (a handler starting many tasks), and a job taken by a worker that is
  // still awake costs its submitter no wake-up.
  void linger() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
    for (int i = 1; queued.load(std::memory_order_relaxed) == 0; ++i) {
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
      if (i % 32 == 0 && std::chrono::steady_clock::now() >= until) return;
    }
  }

  void work() {
    bool fresh = true;
    for (;;) {
      Job job;
      // A worker is started for a job already queued: it has nothing to look for again.
      if (!std::exchange(fresh, false) && queued.load(std::memory_order_relaxed) == 0) linger();
      {
        std::unique_lock lock(mutex);
        if (!stopping && jobs.empty()) {
          ++idle;
          cv.wait(lock, [&] { return stopping || !jobs.empty(); });
          --idle;
        }
        if (jobs.empty()) return;
        job = std::move(jobs.front());
        jobs.pop_front();
        queued.store(jobs.size(), std::memory_order_relaxed);
        ++busy;
      }
      job.fn();
      --busy;
      finished(job.span);
      --pending;
    }
  }
  void run_timers() {
    std::unique_lock lock(timer_mutex);
    for (;;) {
      if (timer_stopping) return;
      if (timers.empty()) {
        timer_cv.wait(lock);
        continue;
      }
      auto when = timers.top().when;
      if (core::now() < when) {
        timer_cv.wait_until(lock, when);
        continue;
      }
      auto fn = std::move(const_cast<Timed&>(timers.top()).fn);
      timers.pop();
      lock.unlock();
      fn();
      --pending;
      lock.lock();
    }
  }
};

BackgroundExecutor::BackgroundExecutor(std::size_t threads) : impl_(std::make_unique<Impl>()) {
  if (threads == 0) threads = std::max<std::size_t>(2, std::thread::hardware_concurrency());
  // The pool is made while the program starts, on the UI thread: it waits for one thread's start
  // (the starter, which starts the timer thread); the others start as jobs come that no worker is
  // free for. Jobs submitted meanwhile wait in the queue as for a busy pool; a worker the system
  // refuses leaves the pool smaller.
  impl_->most = threads;
  impl_->starter = std::thread([impl = impl_.get()] {
    impl->timer_thread = std::thread([impl] { impl->run_timers(); });
    impl->work();
  });
}

BackgroundExecutor::~BackgroundExecutor() { shutdown(); }

void BackgroundExecutor::shutdown() {
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->stopping) return;
    impl_->stopping = true;
  }
  impl_->cv.notify_all();
  {
    std::lock_guard lock(impl_->timer_mutex);
    impl_->timer_stopping = true;
  }
  impl_->timer_cv.notify_all();
  // The starter ends only after it started the timer thread, so that one is known by then; the
  // other workers once no submit is still starting one.
  impl_->starter.join();
  std::vector<std::thread> workers;
  {
    std::unique_lock lock(impl_->mutex);
    impl_->spawned.wait(lock, [&] { return impl_->spawning == 0; });
    workers = std::move(impl_->workers);
  }
  for (auto& t : workers) t.join();
  if (impl_->timer_thread.joinable()) impl_->timer_thread.join();
}

void BackgroundExecutor::submit(std::function<void()> job) {
  ++impl_->pending;
  const std::uint64_t span = impl_->span.load(std::memory_order_relaxed);
  if (span != 0) {
    std::lock_guard lock(impl_->span_mutex);
    ++impl_->open_by_span[span];
  }
  bool wake = false, grow = false;
  {
    std::lock_guard lock(impl_->mutex);
    impl_->jobs.push_back(Impl::Job{std::move(job), span});
    impl_->queued.store(impl_->jobs.size(), std::memory_order_relaxed);
    // Every waiting worker will be woken by the jobs ahead of this one already.
    wake = impl_->idle >= impl_->jobs.size();
    // No worker free (waiting, looking for a job, or starting) is left for this job: one more
    // starts, up to the pool's size.
    grow = !impl_->stopping && impl_->started < impl_->most &&
           impl_->started - impl_->busy.load() < impl_->jobs.size();
    if (grow) {
      ++impl_->started;
      ++impl_->spawning;
    }
  }
  if (wake) impl_->cv.notify_one();
  if (!grow) return;
  std::thread worker;
  try {
    worker = std::thread([impl = impl_.get()] { impl->work(); });
  } catch (const std::system_error&) {
    // The pool stays smaller: the job waits for a worker already started.
  }
  {
    std::lock_guard lock(impl_->mutex);
    if (worker.joinable()) {
      impl_->workers.push_back(std::move(worker));
    } else {
      --impl_->started;
    }
    --impl_->spawning;
  }
  impl_->spawned.notify_all();
}

void BackgroundExecutor::submit_after(std::chrono::milliseconds delay, std::function<void()> fn) {
  ++impl_->pending;
  bool earliest = false;
  {
    std::lock_guard lock(impl_->timer_mutex);
    const std::uint64_t seq = impl_->timer_seq++;
    impl_->timers.push(Impl::Timed{core::now() + delay, seq, std::move(fn)});
    earliest = impl_->timers.top().seq == seq;
  }
  // The timer thread sleeps until the earliest timer: a later one changes nothing for it.
  if (earliest) impl_->timer_cv.notify_all();
}

struct WaitableJob::State {
  enum class Stage : std::uint8_t { Queued, Running, Done };
  std::mutex mutex;
  std::condition_variable finished;
  Stage stage = Stage::Queued;
  std::function<void()> fn;
  std::exception_ptr failed;
  // Runs the job unless a worker or a waiter took it first.
  void run_if_queued() {
    {
      std::lock_guard lock(mutex);
      if (stage != Stage::Queued) return;
      stage = Stage::Running;
    }
    std::exception_ptr threw;
    try {
      fn();
    } catch (...) {
      threw = std::current_exception();
    }
    {
      std::lock_guard lock(mutex);
      fn = nullptr;
      failed = threw;
      stage = Stage::Done;
    }
    finished.notify_all();
  }
};

void WaitableJob::wait() const {
  if (!state_) return;
  state_->run_if_queued();
  std::unique_lock lock(state_->mutex);
  state_->finished.wait(lock, [&] { return state_->stage == State::Stage::Done; });
  if (state_->failed) std::rethrow_exception(state_->failed);
}

bool WaitableJob::done() const {
  if (!state_) return true;
  std::lock_guard lock(state_->mutex);
  return state_->stage == State::Stage::Done;
}

WaitableJob submit_waitable(BackgroundExecutor& pool, std::function<void()> job) {
  WaitableJob out;
  out.state_ = std::make_shared<WaitableJob::State>();
  out.state_->fn = std::move(job);
  pool.submit([state = out.state_] { state->run_if_queued(); });
  return out;
}

namespace {

// One parallel loop's pieces, shared by the caller and its helpers; a helper that starts after
// the last piece was taken finds none and touches nothing else of it.
struct LoopPieces {
  // Called only for a piece taken before the last is done, so never once the loop has returned.
  const std::function<void(std::size_t, unsigned)>* work = nullptr;
  std::size_t pieces = 0;
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::condition_variable finished;
  std::size_t done = 0;        // under the mutex
  std::exception_ptr failed;   // under the mutex
  void take(unsigned hand) {
    for (;;) {
      const std::size_t piece = next.fetch_add(1, std::memory_order_relaxed);
      if (piece >= pieces) return;
      std::exception_ptr threw;
      try {
        (*work)(piece, hand);
      } catch (...) {
        threw = std::current_exception();
      }
      const std::lock_guard lock(mutex);
      if (threw && !failed) failed = threw;
      if (++done == pieces) finished.notify_all();
    }
  }
};

}  // namespace

void parallel_for(BackgroundExecutor& pool, std::size_t pieces, unsigned helpers,
                  const std::function<void(std::size_t, unsigned)>& work) {
  if (pieces == 0) return;
  auto loop = std::make_shared<LoopPieces>();
  loop->work = &work;
  loop->pieces = pieces;
  const auto most = static_cast<unsigned>(std::min<std::size_t>(helpers, pieces - 1));
  for (unsigned hand = 1; hand <= most; ++hand) pool.submit([loop, hand] { loop->take(hand); });
  loop->take(0);
  std::unique_lock lock(loop->mutex);
  loop->finished.wait(lock, [&] { return loop->done == loop->pieces; });
  if (loop->failed) std::rethrow_exception(loop->failed);
}

std::size_t BackgroundExecutor::pending() const { return impl_->pending.load(); }

std::uint64_t BackgroundExecutor::mark_span() { return impl_->span.fetch_add(1) + 1; }

std::size_t BackgroundExecutor::pending_since(std::uint64_t span) const {
  std::lock_guard lock(impl_->span_mutex);
  std::size_t n = 0;
  for (auto it = impl_->open_by_span.lower_bound(span); it != impl_->open_by_span.end(); ++it) n += it->second;
  return n;
}

namespace detail {
namespace {
std::atomic<BackgroundExecutor*> g_bg{nullptr};
}  // namespace
}  // namespace detail

BackgroundExecutor* running_background_executor() { return detail::g_bg.load(); }

namespace detail {

namespace {
std::atomic<ForegroundExecutor*> g_fg{nullptr};
// Held by a wake from another thread (a socket's reader, a channel's sender) from reading the UI
// executor until its post is queued, and by the app as it clears the executors: a wake racing the
// app's end either queues before the executor goes or finds none, and never posts to a freed one.
// Plain and constant-initialised, so a detached thread still waking after `main` finds it usable.
std::mutex g_post_mutex;
std::unordered_set<void*>& detached_frames() {
  static std::unordered_set<void*> frames;
  return frames;
}
}  // namespace

ForegroundExecutor& foreground() {
  auto* fg = g_fg.load();
  if (!fg) core::fatal("no UI executor: the application is not running");
  return *fg;
}
BackgroundExecutor& background() {
  auto* bg = g_bg.load();
  if (!bg) core::fatal("no background executor: the application is not running");
  return *bg;
}
bool has_executors() { return g_fg.load() != nullptr; }
void set_executors(ForegroundExecutor* fg, BackgroundExecutor* bg) {
  std::lock_guard lock(g_post_mutex);
  g_fg = fg;
  g_bg = bg;
}

void resume_on_ui(std::shared_ptr<ResumeSlot> slot) {
  std::lock_guard lock(g_post_mutex);
  auto* fg = g_fg.load();
  if (!fg) return;  // the application is gone; nobody waits any more
  fg->post([slot = std::move(slot)] {
    if (auto h = std::exchange(slot->handle, {})) h.resume();
  });
}

void register_detached(std::coroutine_handle<> h) { detached_frames().insert(h.address()); }
void unregister_detached(std::coroutine_handle<> h) { detached_frames().erase(h.address()); }
void destroy_detached() {
  auto frames = std::move(detached_frames());
  detached_frames().clear();
  for (void* f : frames) std::coroutine_handle<>::from_address(f).destroy();
}
std::size_t detached_count() { return detached_frames().size(); }

}  // namespace detail

void Timer::await_suspend(std::coroutine_handle<> h) {
  slot_ = std::make_shared<detail::ResumeSlot>(detail::ResumeSlot{h});
  if (on_ == TimerOn::Foreground) {
    detail::foreground().post_after(delay_, [slot = slot_] {
      if (auto hh = std::exchange(slot->handle, {})) hh.resume();
    });
  } else {
    detail::background().submit_after(delay_, [slot = slot_] { detail::resume_on_ui(slot); });
  }
}

}  // namespace ui
