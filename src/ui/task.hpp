#pragma once

#include <chrono>
#include <condition_variable>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "ui/executor.hpp"

namespace ui {

template <typename T>
using TaskValue = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

namespace detail {

struct PromiseBase {
  std::coroutine_handle<> continuation;
  std::function<void()> on_done;
  std::shared_ptr<ResumeSlot> start_slot;  // a scheduled start not yet run
  bool started = false;
  bool detached = false;
  bool done = false;

  ~PromiseBase() {
    if (start_slot) start_slot->handle = nullptr;
  }
  std::suspend_always initial_suspend() noexcept { return {}; }
  void unhandled_exception() noexcept { std::terminate(); }

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <typename P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
      PromiseBase& p = h.promise();
      p.done = true;
      if (p.on_done) {
        auto f = std::move(p.on_done);
        f();
      }
      if (p.continuation) return p.continuation;
      if (p.detached) {
        unregister_detached(h);
        h.destroy();
      }
      return std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
};

template <typename T>
struct Promise : PromiseBase {
  std::optional<T> value;
  void return_value(T v) { value.emplace(std::move(v)); }
  T take() { return std::move(*value); }
};
template <>
struct Promise<void> : PromiseBase {
  void return_void() {}
  void take() {}
};

}  // namespace detail

// A coroutine running on the UI thread. Beware coroutine lambdas: their captures live in the
// closure object, which must outlive the task (`Context::spawn` and `App::spawn` keep it alive;
// elsewhere keep the lambda in a variable or pass values as parameters). The handle owns the coroutine: dropping it destroys the
// coroutine where it waits, which cancels it (background work it awaited finishes unobserved).
// `detach()` lets it run to its end. A task starts when it is awaited or spawned; a spawned task
// starts on a later turn of the event loop, never inside the code that spawned it.
template <typename T = void>
class [[nodiscard]] Task {
 public:
  struct promise_type : detail::Promise<T> {
    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Task() { reset(); }

  bool valid() const { return static_cast<bool>(h_); }
  bool is_ready() const { return h_ && h_.promise().done; }

  // Starts the task on a later loop turn (if it has not started yet) and returns it.
  Task&& schedule() && {
    schedule_start();
    return std::move(*this);
  }
  void schedule_start() {
    if (!h_ || h_.promise().started) return;
    auto& p = h_.promise();
    p.started = true;
    p.start_slot = std::make_shared<detail::ResumeSlot>(detail::ResumeSlot{h_});
    detail::resume_on_ui(p.start_slot);
  }
  // Lets the task run to completion with nobody holding it.
  void detach() {
    if (!h_) return;
    auto h = std::exchange(h_, {});
    if (h.promise().done) {
      h.destroy();
      return;
    }
    h.promise().detached = true;
    detail::register_detached(h);
    if (!h.promise().started) {
      h.promise().started = true;
      h.promise().start_slot = std::make_shared<detail::ResumeSlot>(detail::ResumeSlot{h});
      detail::resume_on_ui(h.promise().start_slot);
    }
  }
  // Drops the task, cancelling it.
  void cancel() { reset(); }

  // The result of a finished task (for tests and races).
  T take_result() { return h_.promise().take(); }

  auto operator co_await() & noexcept { return Awaiter{h_}; }
  auto operator co_await() && noexcept { return Awaiter{h_}; }

  // Internal: lets combinators observe completion.
  Handle handle() const { return h_; }

 private:
  explicit Task(Handle h) : h_(h) {}
  void reset() {
    if (h_) {
      h_.destroy();
      h_ = {};
    }
  }
  struct Awaiter {
    Handle h;
    bool await_ready() const noexcept { return !h || h.promise().done; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
      auto& p = h.promise();
      p.continuation = parent;
      if (!p.started || (p.start_slot && p.start_slot->handle)) {
        // Not yet running: start it now, in place of the scheduled start.
        p.started = true;
        if (p.start_slot) p.start_slot->handle = nullptr;
        return h;
      }
      return std::noop_coroutine();
    }
    T await_resume() {
      if constexpr (!std::is_void_v<T>) return h.promise().take();
    }
  };
  Handle h_;
};

// Work handed to the background pool; awaiting it from a UI task resumes that task on the UI
// thread with the result. Dropping it before the job starts skips the job.
template <typename T>
class [[nodiscard]] BackgroundTask {
  struct State {
    std::mutex mutex;
    std::optional<TaskValue<T>> value;
    bool done = false;
    std::atomic<bool> cancelled{false};
    std::shared_ptr<detail::ResumeSlot> waiter;
    std::condition_variable finished;  // for `wait_for`
  };

 public:
  BackgroundTask() = default;
  template <typename F>
  static BackgroundTask start(BackgroundExecutor& pool, F fn) {
    BackgroundTask t;
    t.state_ = std::make_shared<State>();
    pool.submit([st = t.state_, fn = std::move(fn)]() mutable {
      if (st->cancelled.load()) return;
      std::optional<TaskValue<T>> v;
      if constexpr (std::is_void_v<T>) {
        fn();
        v.emplace();
      } else {
        v.emplace(fn());
      }
      std::shared_ptr<detail::ResumeSlot> waiter;
      {
        std::lock_guard lock(st->mutex);
        st->value = std::move(v);
        st->done = true;
        waiter = std::move(st->waiter);
      }
      st->finished.notify_all();
      if (waiter) detail::resume_on_ui(std::move(waiter));
    });
    return t;
  }
  BackgroundTask(BackgroundTask&&) noexcept = default;
  BackgroundTask& operator=(BackgroundTask&& o) noexcept {
    if (this != &o) {
      cancel();
      state_ = std::move(o.state_);
    }
    return *this;
  }
  ~BackgroundTask() { cancel(); }
  void detach() { state_.reset(); }
  void cancel() {
    if (state_) state_->cancelled = true;
    state_.reset();
  }
  bool is_ready() const {
    if (!state_) return false;
    std::lock_guard lock(state_->mutex);
    return state_->done;
  }
  // Holds the calling thread until the job is done, at most `limit`; whether it is. Only where the
  // thread may stand still that long: a window's first frame waits a few milliseconds for an
  // answer already on its way.
  bool wait_for(std::chrono::nanoseconds limit) const {
    if (!state_) return false;
    std::unique_lock lock(state_->mutex);
    return state_->finished.wait_for(lock, limit, [&] { return state_->done; });
  }
  // The value of a job that is done (`is_ready` or `wait_for` said so), taken once, instead of
  // awaiting it.
  T take()
    requires(!std::is_void_v<T>)
  {
    std::lock_guard lock(state_->mutex);
    return std::move(*state_->value);
  }

  // Waits for the job to finish and takes nothing: a wait that loses a race and is dropped leaves
  // the value for `take` (an awaiter of the job itself takes it as it resumes, so a race that
  // drops it after that loses the value).
  struct DoneAwaiter {
    std::shared_ptr<State> st;
    std::shared_ptr<detail::ResumeSlot> slot;
    bool await_ready() {
      std::lock_guard lock(st->mutex);
      return st->done;
    }
    bool await_suspend(std::coroutine_handle<> h) {
      std::lock_guard lock(st->mutex);
      if (st->done) return false;
      slot = std::make_shared<detail::ResumeSlot>(detail::ResumeSlot{h});
      st->waiter = slot;
      return true;
    }
    void await_resume() noexcept {}
    DoneAwaiter(std::shared_ptr<State> s) : st(std::move(s)) {}  // NOLINT
    DoneAwaiter(DoneAwaiter&&) = default;
    ~DoneAwaiter() {
      if (slot) slot->handle = nullptr;
    }
  };
  // The same wait, resuming with the job's value.
  struct Awaiter : DoneAwaiter {
    using DoneAwaiter::DoneAwaiter;
    T await_resume() {
      if constexpr (!std::is_void_v<T>) {
        std::lock_guard lock(this->st->mutex);
        return std::move(*this->st->value);
      }
    }
  };
  Awaiter operator co_await() && { return Awaiter{state_}; }
  Awaiter operator co_await() & { return Awaiter{state_}; }
  DoneAwaiter finished() & { return DoneAwaiter{state_}; }

 private:
  std::shared_ptr<State> state_;
};

// Runs `fn` on the background pool.
template <typename F>
auto background(F fn) -> BackgroundTask<std::invoke_result_t<F&>> {
  return BackgroundTask<std::invoke_result_t<F&>>::start(detail::background(), std::move(fn));
}

// Lets go of `value` on the background pool rather than here: a structure of tens of thousands of
// records takes milliseconds to free, which on the UI thread would hold up the frame. Only for a
// value nothing reads any more (its destruction must touch nothing another thread uses); without a
// running application it is destroyed at once.
template <typename T>
void release_in_background(T value) {
  if (!detail::has_executors()) return;
  // Shared, so that the job stays copyable whatever `T` is; the job's own copy is the last one.
  detail::background().submit([held = std::make_shared<T>(std::move(value))]() mutable { held.reset(); });
}

// Waits on the UI executor (`Foreground`) or on the pool's timer thread (`Background`); either
// way the awaiting task resumes on the UI thread.
enum class TimerOn : std::uint8_t { Foreground, Background };

class [[nodiscard]] Timer {
 public:
  Timer(std::chrono::milliseconds delay, TimerOn on) : delay_(delay), on_(on) {}
  Timer(Timer&&) = default;
  ~Timer() {
    if (slot_) slot_->handle = nullptr;
  }
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h);
  void await_resume() noexcept {}

 private:
  std::chrono::milliseconds delay_;
  TimerOn on_;
  std::shared_ptr<detail::ResumeSlot> slot_;
};

inline Timer timer(std::chrono::milliseconds delay) { return Timer(delay, TimerOn::Foreground); }
inline Timer background_timer(std::chrono::milliseconds delay) {
  return Timer(delay, TimerOn::Background);
}

// Yields to the event loop once.
inline Timer yield_now() { return Timer(std::chrono::milliseconds(0), TimerOn::Foreground); }

namespace detail {
// Starts (or finishes the bookkeeping of) one contestant of a race.
template <typename H>
void race_start(H h) {
  auto& p = h.promise();
  if (p.done) {
    if (p.on_done) std::exchange(p.on_done, {})();
    return;
  }
  if (!p.started || (p.start_slot && p.start_slot->handle)) {
    p.started = true;
    if (p.start_slot) p.start_slot->handle = nullptr;
    h.resume();
  }
}
}  // namespace detail

// Runs two tasks side by side and gives the result of the first to finish; the other is dropped
// (cancelled) at once.
template <typename A, typename B>
Task<std::variant<TaskValue<A>, TaskValue<B>>> race(Task<A> a, Task<B> b) {
  struct Shared {
    int winner = -1;
    std::shared_ptr<detail::ResumeSlot> slot;
  };
  struct Awaiter {
    Task<A>& a;
    Task<B>& b;
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) {
      shared->slot = std::make_shared<detail::ResumeSlot>(detail::ResumeSlot{h});
      auto hook = [s = shared](int which) {
        return [s, which] {
          if (s->winner >= 0) return;
          s->winner = which;
          detail::resume_on_ui(s->slot);
        };
      };
      a.handle().promise().on_done = hook(0);
      b.handle().promise().on_done = hook(1);
      detail::race_start(a.handle());
      if (shared->winner < 0) detail::race_start(b.handle());
    }
    int await_resume() const { return shared->winner; }
    ~Awaiter() {
      if (shared->slot) shared->slot->handle = nullptr;
    }
  };
  // A named awaiter: GCC 12 can destroy a temporary awaiter of a co_await twice, which released
  // the shared state while the losing task's hook still held it.
  Awaiter awaiter{a, b};
  const int winner = co_await awaiter;
  if (winner == 0) {
    b.cancel();
    if constexpr (std::is_void_v<A>) co_return std::variant<TaskValue<A>, TaskValue<B>>(std::in_place_index<0>);
    else co_return std::variant<TaskValue<A>, TaskValue<B>>(std::in_place_index<0>, a.take_result());
  }
  a.cancel();
  if constexpr (std::is_void_v<B>) co_return std::variant<TaskValue<A>, TaskValue<B>>(std::in_place_index<1>);
  else co_return std::variant<TaskValue<A>, TaskValue<B>>(std::in_place_index<1>, b.take_result());
}

// Turns any awaitable into a task (for `race`).
template <typename Awaitable>
auto as_task(Awaitable aw) -> Task<decltype(std::declval<Awaitable&>().await_resume())> {
  co_return co_await std::move(aw);
}

}  // namespace ui
