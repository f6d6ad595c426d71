#pragma once

#include <chrono>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "state/changes/change_wakes.hpp"
#include "state/changes/changes.hpp"
#include "ui/task.hpp"

// The wait every refresh loop of the views makes between two fetches.
namespace views::change_counters {

using state::changes::ChangeTopic;

// How long a change wait sleeps between two looks at its counters. A bump is not told to the
// waits: each finds it at its next look, so a flood of changes costs a loop at most one fetch per
// step, however many changes came meanwhile.
inline constexpr std::chrono::milliseconds kCheckStep{250};

// The sum, wrapping, of the watched topics' counters (a topic listed twice counts twice).
std::uint64_t sum_of(const std::vector<ChangeTopic>& topics);

// Awaited by a task on the UI thread: resumes it there after `limit` or `kCheckStep`, whichever is
// shorter, or when `also` (if any) fires; at once, without sleeping, when `over()` holds once the
// wait listens (so that a wake-up sent just before it is not slept through). The caller looks at
// what it waits for again after each wake. A wait that ends (or is dropped) leaves nothing behind:
// its time-out is taken away with it.
class ChangeWake {
 public:
  ChangeWake(std::chrono::milliseconds limit, std::function<bool()> over, state::WakeList* also = nullptr)
      : limit_(limit), over_(std::move(over)), also_(also) {}
  ChangeWake(const ChangeWake&) = delete;
  ChangeWake& operator=(const ChangeWake&) = delete;
  ~ChangeWake();
  bool await_ready() const { return limit_.count() <= 0; }
  bool await_suspend(std::coroutine_handle<> h);
  void await_resume() { stop_listening(); }

 private:
  void stop_listening();

  std::chrono::milliseconds limit_;
  std::function<bool()> over_;
  state::WakeList* also_;
  std::shared_ptr<ui::detail::ResumeSlot> slot_;
  std::uint64_t also_id_ = 0;
  std::uint64_t deadline_id_ = 0;
  std::uint64_t sleep_id_ = 0;
};

// For a test that must know the waits have looked at their counters since a step: `sleep_mark()`
// before the step, then `asleep_since(mark)` counts the change waits asleep now that began their
// sleep after it (each has looked since). `asleep_since(0)` counts every wait asleep.
std::uint64_t sleep_mark();
std::size_t asleep_since(std::uint64_t mark);

// For a task that changed host data itself (or waits for it to show): the loops that show the
// topic fetch again at their next check instead of at their time-out.
void bump_topic(ChangeTopic topic);
// After a change whose effects may show anywhere (a reopened tab, a resumed agent): every topic,
// in order, each its own increment.
void bump_all_topics();

}  // namespace views::change_counters

namespace state::changes {

// Finishes when the sum of the watched topics' counters differs from its value when the wait
// began, or once `time_limit` has passed (the caller cannot tell which). It sleeps one step
// (`kCheckStep`, or the limit when that is shorter) before each look, so it never finishes before
// its first step unless the limit is zero, and at the latest one step after the limit. Dropping
// the task leaves nothing behind.
ui::Task<> wait_for_change(std::chrono::milliseconds time_limit, std::vector<ChangeTopic> topics);

}  // namespace state::changes
