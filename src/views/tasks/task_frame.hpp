#pragma once

#include <chrono>
#include <coroutine>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/error.hpp"
#include "ui/ui.hpp"

// The one way a view works in the background: a task the view owns (`spawn_view_task`) holds
// the view only through its weak handle, awaits the slow part on the background executor
// (`ViewTask::background`), and applies what came back on the UI thread through the handle
// (`ViewTask::update`, or `update_in_window` where the step needs the view's window). A view that
// is gone, a view without a window and a closed window end the task quietly: the step does not
// run and answers false. Dropping the task's handle cancels it where it waits (the background work
// finishes unobserved); keeping it in the view makes it go with the view, and assigning a new run
// to the same member cancels the older one.
//
// A one-shot (one background job, then one step) is `start_view_task`:
//
//   tasks::start_view_task(cx,
//       [api] { return api::client::fetch_preferences(api); },
//       [](Page& page, core::Result<Preferences> answer, ui::Context<Page>& cx) { ... })
//       .detach();              // or keep it: page.load_ = start_view_task(...)
//
// A refresh loop is the same task going round:
//
//   page.refresh_ = tasks::spawn_view_task(cx, [api](tasks::ViewTask<Page> task) -> ui::Task<> {
//     for (;;) {
//       auto job = task.background([api] { return api::client::list_spaces(api); });
//       auto answer = co_await job;
//       auto apply = [&](Page& p, ui::Context<Page>& pcx) { p.apply(std::move(answer), pcx); };
//       if (!task.update(apply)) co_return;  // the view is gone
//       co_await state::changes::wait_for_change(60s, topics);
//     }
//   });
//
// Name a job before awaiting it: GCC 12 can destroy a temporary inside a co_await twice.
namespace views::tasks {

// ---- measure ----

// The tasks started through this frame: how many are in flight now, how many started and ended
// since the process began, the UI-thread time their start and apply steps took, and the time from
// start to end of the tasks that ended (a cancelled task ends when its handle is dropped).
struct Measure {
  std::int64_t in_flight = 0;
  std::uint64_t started = 0;
  std::uint64_t ended = 0;
  std::chrono::nanoseconds ui_time{0};
  std::chrono::nanoseconds flight_time{0};
};
Measure measure();

// Counts one task in flight from construction to `end()` or destruction, whichever comes first.
class InFlight {
 public:
  InFlight();
  ~InFlight() { end(); }
  InFlight(InFlight&& o) noexcept : start_(o.start_), live_(std::exchange(o.live_, false)) {}
  InFlight& operator=(InFlight&&) = delete;
  InFlight(const InFlight&) = delete;
  void end();

 private:
  std::chrono::steady_clock::time_point start_;
  bool live_ = true;
};

// Adds the UI-thread time between construction and destruction to the measure.
class UiStep {
 public:
  UiStep() : start_(std::chrono::steady_clock::now()) {}
  ~UiStep();
  UiStep(const UiStep&) = delete;
  UiStep& operator=(const UiStep&) = delete;

 private:
  std::chrono::steady_clock::time_point start_;
};

// ---- the apply step ----

// View-bound: runs `f(V&, Context<V>&)` on the view when its weak handle still resolves; else
// fails with "entity released" and `f` does not run.
template <typename V, typename F>
core::Result<void> apply(ui::AsyncApp app, const ui::WeakView<V>& view, F&& f) {
  UiStep step;
  auto r = view.update(app.app(), [&](V& v, ui::Context<V>& cx) { std::forward<F>(f)(v, cx); });
  if (!r) return std::unexpected(std::move(r.error()));
  return {};
}

// Window-bound: as `apply`, inside the view's window, `f(V&, Window&, Context<V>&)`. Checked in
// order: the view is still there ("entity released"), it had a window when the task started
// ("entity has no current window"), that window is still open ("window not found").
template <typename V, typename F>
core::Result<void> apply_in_window(ui::AsyncApp app, const ui::WeakView<V>& view,
                                   std::optional<ui::WindowHandle> window, F&& f) {
  UiStep step;
  if (view.is_released()) return core::fail(std::string(ui::kEntityReleased));
  if (!window) return core::fail(std::string(ui::kNoCurrentWindow));
  core::Result<void> inner;
  auto outer = app.update_window(*window, [&](ui::Window& w, ui::App& a) {
    auto r = view.update_in(a, w, [&](V& v, ui::Context<V>& cx) { std::forward<F>(f)(v, w, cx); });
    if (!r) inner = std::unexpected(std::move(r.error()));
  });
  if (!outer) return std::unexpected(std::move(outer.error()));
  return inner;
}

// ---- the task ----

// The window the context renders or updates the view in, if any.
template <typename V>
std::optional<ui::WindowHandle> window_of(ui::Context<V>& cx) {
  if (ui::Window* w = cx.window()) return w->handle();
  return std::nullopt;
}

// A job started on the background executor, awaited as a named value (`co_await job`): the awaiter
// lives in the job, not in a temporary of the co_await, since GCC 12 can destroy a temporary
// inside a co_await twice, which freed the work's captures twice. Dropping it before the answer
// came cancels the wait; the work then finishes unobserved.
template <typename R>
class [[nodiscard]] Job {
  using Awaiter = typename ui::BackgroundTask<R>::Awaiter;

 public:
  explicit Job(ui::BackgroundTask<R> task)
      : task_(std::move(task)), awaiter_(std::move(task_).operator co_await()) {}

  struct Ref {
    Awaiter* awaiter;
    bool await_ready() { return awaiter->await_ready(); }
    bool await_suspend(std::coroutine_handle<> h) { return awaiter->await_suspend(h); }
    R await_resume() { return awaiter->await_resume(); }
  };
  Ref operator co_await() & { return Ref{&awaiter_}; }
  // See `ui::BackgroundTask`: for a job nobody awaits.
  bool wait_for(std::chrono::nanoseconds limit) const { return task_.wait_for(limit); }
  R take() { return task_.take(); }

 private:
  ui::BackgroundTask<R> task_;
  Awaiter awaiter_;
};

// What a view's task holds while it runs: the view's weak handle, the app, and the window that
// showed the view when the task started.
template <typename V>
class ViewTask {
 public:
  ViewTask(ui::WeakView<V> view, ui::AsyncApp app, std::optional<ui::WindowHandle> window)
      : view_(std::move(view)), app_(app), window_(window) {}

  const ui::WeakView<V>& view() const { return view_; }
  ui::AsyncApp app() const { return app_; }
  std::optional<ui::WindowHandle> window() const { return window_; }

  // Starts `work()` on the background executor; `co_await job` resumes the task on the UI thread
  // with what `work` returned. Give the work its own copies: it may outlive the task.
  template <typename Work>
  Job<std::invoke_result_t<Work&>> background(Work work) const {
    return Job<std::invoke_result_t<Work&>>(ui::background(std::move(work)));
  }

  // Waits on the UI thread's timers.
  ui::Timer timer(std::chrono::milliseconds delay) const { return app_.timer(delay); }

  // `f(V&, Context<V>&)` on the view; false (and `f` does not run) when the view is gone.
  template <typename F>
  bool update(F&& f) const {
    return apply(app_, view_, std::forward<F>(f)).has_value();
  }
  // `f(V&, Window&, Context<V>&)` on the view in its window; false when the view, its window at
  // the start, or that window is gone.
  template <typename F>
  bool update_in_window(F&& f) const {
    return apply_in_window(app_, view_, window_, std::forward<F>(f)).has_value();
  }
  // `f(Window&, App&)` in the view's window while the view lives, without entering the view: for
  // a step that only shows something in the window (a notice, a dialog); false when either is gone.
  template <typename F>
  bool in_window(F&& f) const {
    UiStep step;
    if (view_.is_released() || !window_) return false;
    return app_.update_window(*window_, std::forward<F>(f)).has_value();
  }

 private:
  ui::WeakView<V> view_;
  ui::AsyncApp app_;
  std::optional<ui::WindowHandle> window_;
};

// Starts `body(ViewTask<V>) -> ui::Task<R>` as a task of the view, in `window` (the window that
// shows the view; by default the one the context has). It starts on a later turn of the event
// loop. The caller detaches the handle or keeps it in the view.
template <typename V, typename Body>
auto spawn_view_task(ui::Context<V>& cx, std::optional<ui::WindowHandle> window, Body body) {
  UiStep step;
  // The body's captures live in this closure, which the framework keeps as long as the task.
  return cx.spawn([window, body = std::move(body)](ui::WeakView<V> view, ui::AsyncApp app) mutable {
    return body(ViewTask<V>(std::move(view), app, window));
  });
}
template <typename V, typename Body>
auto spawn_view_task(ui::Context<V>& cx, Body body) {
  return spawn_view_task(cx, window_of(cx), std::move(body));
}

// How long keys typed ahead of a page that is opening are kept for it. No page says its load
// failed by this clock: a request that is still running, its answer perhaps still arriving, has
// not failed; the page says so when the request itself ends in a failure.
inline constexpr std::chrono::seconds kLoadPatience{10};

// Runs `give_up(V&, Context<V>&)` on the view once `kLoadPatience` has passed, unless the view is
// gone by then. The view keeps the handle while it waits; `give_up` checks whether what it waited
// for came meanwhile.
template <typename V, typename F>
ui::Task<> start_load_patience(ui::Context<V>& cx, F give_up) {
  return spawn_view_task(cx, [give_up = std::move(give_up)](ViewTask<V> task) mutable -> ui::Task<> {
    auto wait = task.timer(kLoadPatience);
    co_await wait;
    (void)task.update(give_up);
  });
}

// ---- one-shot tasks ----

// One background job, then one step on the view: `work()` on the background executor, then
// `answer(V&, R, Context<V>&)`, or, for an answer that takes the window,
// `answer(V&, R, Window&, Context<V>&)` in `window`. Counted in the measure from start to end.
template <typename V, typename Work, typename Answer>
ui::Task<> start_view_task(ui::Context<V>& cx, std::optional<ui::WindowHandle> window, Work work,
                           Answer answer) {
  InFlight ticket;
  return spawn_view_task(
      cx, window,
      [ticket = std::move(ticket), work = std::move(work),
       answer = std::move(answer)](ViewTask<V> task) mutable -> ui::Task<> {
        auto job = task.background(std::move(work));
        auto result = co_await job;
        using R = decltype(result);
        if constexpr (std::is_invocable_v<Answer&, V&, R, ui::Window&, ui::Context<V>&>) {
          (void)task.update_in_window(
              [&](V& v, ui::Window& w, ui::Context<V>& vcx) { answer(v, std::move(result), w, vcx); });
        } else {
          (void)task.update([&](V& v, ui::Context<V>& vcx) { answer(v, std::move(result), vcx); });
        }
        ticket.end();
      });
}
template <typename V, typename Work, typename Answer>
ui::Task<> start_view_task(ui::Context<V>& cx, Work work, Answer answer) {
  return start_view_task(cx, window_of(cx), std::move(work), std::move(answer));
}

// ---- kept tasks ----

// Tasks a view keeps: dropping the group (with its view) cancels every task in it. Finished
// tasks are let go of when the next one is added.
class TaskGroup {
 public:
  void add(ui::Task<> task);
  std::size_t size() const { return tasks_.size(); }
  void cancel_all() { tasks_.clear(); }

 private:
  std::vector<ui::Task<>> tasks_;
};

// ---- the last changes of a page that goes away ----

// Runs `send` on a worker thread of its own, which nothing waits for and which outlives the page
// (and anything queued on the background executor); a thread the system refuses ends the program.
// When `send` reports that the host took the changes, `sent` runs on the UI thread while the app
// lasts.
void start_release_save(ui::App& app, std::function<bool()> send, std::function<void(ui::App&)> sent);

// ---- notices ----

// Pushes `text` as an error notification of the window (a fresh id each time, so two notices with
// the same text are two entries).
void notify_text(ui::Window& window, std::string text);

}  // namespace views::tasks
