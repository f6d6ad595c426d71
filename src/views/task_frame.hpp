#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/error.hpp"
#include "ui/ui.hpp"

// How every view waits for something slow. A handler copies what the work needs and starts a UI
// task that holds its view only through a weak handle; the slow part runs on the background
// executor; the answer is applied on the UI thread through the handle (in the view's window
// where the update needs one). A view that is gone, a view without a window and a closed window
// end the task quietly: the apply step fails with the framework's error and nothing is shown.
//
//   auto task = views::tasks::start_view_task(cx,
//       [api] { return api::client::fetch_preferences(api); },
//       [](Page& page, core::Result<Preferences> answer, ui::Context<Page>& cx) { ... });
//   task.detach();              // or keep it: page.load_ = std::move(task) cancels the older run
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

// ---- one-shot tasks ----

// Starts `work()` on the background executor, then `answer(V&, R, Context<V>&)` on the view.
// The caller detaches the returned handle or keeps it in the view (dropping it cancels the task:
// its answer is never applied, the background work finishes unobserved).
template <typename V, typename Work, typename Answer>
ui::Task<> start_view_task(ui::Context<V>& cx, Work work, Answer answer) {
  UiStep step;
  InFlight ticket;
  return cx.spawn([ticket = std::move(ticket), work = std::move(work), answer = std::move(answer)](
                      ui::WeakView<V> view, ui::AsyncApp app) mutable -> ui::Task<> {
    // The job and its awaiter are named: GCC 12 can destroy a temporary inside a co_await
    // twice, which freed the work's captures twice.
    auto job = app.background(std::move(work));
    auto awaiter = std::move(job).operator co_await();
    auto result = co_await awaiter;
    (void)apply(app, view, [&](V& v, ui::Context<V>& vcx) { answer(v, std::move(result), vcx); });
    ticket.end();
  });
}

// As `start_view_task`, applied in `window` (the window that shows the view):
// `answer(V&, R, Window&, Context<V>&)`.
template <typename V, typename Work, typename Answer>
ui::Task<> start_window_task(ui::Context<V>& cx, std::optional<ui::WindowHandle> window, Work work,
                             Answer answer) {
  UiStep step;
  InFlight ticket;
  return cx.spawn([ticket = std::move(ticket), window, work = std::move(work), answer = std::move(answer)](
                      ui::WeakView<V> view, ui::AsyncApp app) mutable -> ui::Task<> {
    auto job = app.background(std::move(work));
    auto awaiter = std::move(job).operator co_await();
    auto result = co_await awaiter;
    (void)apply_in_window(app, view, window, [&](V& v, ui::Window& w, ui::Context<V>& vcx) {
      answer(v, std::move(result), w, vcx);
    });
    ticket.end();
  });
}

// The window the context renders or updates the view in, if any.
template <typename V>
std::optional<ui::WindowHandle> window_of(ui::Context<V>& cx) {
  if (ui::Window* w = cx.window()) return w->handle();
  return std::nullopt;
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

// ---- notices ----

// Pushes `text` as an error notification of the window (a fresh id each time, so two notices with
// the same text are two entries).
void notify_text(ui::Window& window, std::string text);

}  // namespace views::tasks
