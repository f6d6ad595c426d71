#pragma once

#include <atomic>
#include <chrono>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace ui {

// Runs closures on the UI thread; each post runs on a later turn of the event loop. Thread-safe.
class ForegroundExecutor {
 public:
  using PostFn = std::function<void(std::function<void()>)>;
  using TimerFn = std::function<void(std::chrono::milliseconds, std::function<void()>)>;

  ForegroundExecutor(PostFn post, TimerFn timer);
  void post(std::function<void()> fn);
  void post_after(std::chrono::milliseconds delay, std::function<void()> fn);
  // Posts and timers queued but not yet run.
  std::size_t pending() const { return pending_.load(); }

 private:
  PostFn post_;
  TimerFn timer_;
  std::atomic<std::size_t> pending_{0};
};

// A pool of worker threads plus a timer thread. Jobs run in submission order per worker.
class BackgroundExecutor {
 public:
  explicit BackgroundExecutor(std::size_t threads = 0);  // 0: one per core, at least two
  ~BackgroundExecutor();
  BackgroundExecutor(const BackgroundExecutor&) = delete;
  BackgroundExecutor& operator=(const BackgroundExecutor&) = delete;

  void submit(std::function<void()> job);
  // Runs `fn` on the timer thread after `delay`.
  void submit_after(std::chrono::milliseconds delay, std::function<void()> fn);
  // Jobs and timers submitted and not yet finished.
  std::size_t pending() const;
  // Starts a new span of jobs and gives its number: a test's step marks one so that it can wait
  // for the jobs the step set going while a stream opened before it stays open. Until the first
  // mark no job is counted by span, so a program that never marks pays one load per job.
  std::uint64_t mark_span();
  // Jobs (not timers) submitted since span `span` began and not yet finished.
  std::size_t pending_since(std::uint64_t span) const;
  void shutdown();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

namespace detail {

// Where a suspended coroutine waits to be resumed. The awaiter clears it when the waiting frame
// is destroyed, so a late completion finds nothing to resume.
struct ResumeSlot {
  std::coroutine_handle<> handle;
};

// The executors of the running application (one per process at a time).
ForegroundExecutor& foreground();
BackgroundExecutor& background();
bool has_executors();
void set_executors(ForegroundExecutor* fg, BackgroundExecutor* bg);

// Resumes the slot's coroutine on the UI thread, if it still waits.
void resume_on_ui(std::shared_ptr<ResumeSlot> slot);

// Frames of detached tasks not yet finished; destroyed when the application shuts down.
void register_detached(std::coroutine_handle<> h);
void unregister_detached(std::coroutine_handle<> h);
void destroy_detached();
std::size_t detached_count();

}  // namespace detail

}  // namespace ui
