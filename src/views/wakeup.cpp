#include "views/wakeup.hpp"

#include <algorithm>
#include <utility>

#include "core/clock.hpp"
#include "ui/executor.hpp"
#include "views/change_counters.hpp"

namespace views {
namespace {

// Resumes its task on the UI thread when `wakeup` is sent to; a wait that ends or is dropped
// takes its callback away.
class WakeupAwaiter {
 public:
  explicit WakeupAwaiter(Wakeup& wakeup) : wakeup_(&wakeup) {}
  WakeupAwaiter(const WakeupAwaiter&) = delete;
  WakeupAwaiter& operator=(const WakeupAwaiter&) = delete;
  ~WakeupAwaiter() {
    if (slot_) slot_->handle = nullptr;
    stop();
  }
  bool await_ready() const { return wakeup_->pending(); }
  void await_suspend(std::coroutine_handle<> h) {
    slot_ = std::make_shared<ui::detail::ResumeSlot>(ui::detail::ResumeSlot{h});
    id_ = wakeup_->wakes().add([slot = slot_] { ui::detail::resume_on_ui(slot); });
  }
  void await_resume() { stop(); }

 private:
  void stop() {
    if (id_ != 0) wakeup_->wakes().remove(std::exchange(id_, 0));
  }
  Wakeup* wakeup_;
  std::shared_ptr<ui::detail::ResumeSlot> slot_;
  std::uint64_t id_ = 0;
};

std::uint64_t sum_of(const std::vector<state::changes::ChangeTopic>& topics) {
  std::uint64_t total = 0;
  for (auto t : topics) total += state::changes::current_count(t);
  return total;
}

}  // namespace

ui::Task<> wait_for_wakeup(std::shared_ptr<Wakeup> wakeup) {
  while (!wakeup->pending()) {
    WakeupAwaiter wait(*wakeup);  // named: GCC 12 mishandles a temporary in a co_await
    co_await wait;
  }
}

ui::Task<WaitEnd> race_change_wait_with_wakeup(std::vector<state::changes::ChangeTopic> topics,
                                               std::chrono::milliseconds limit, std::shared_ptr<Wakeup> wakeup) {
  const std::uint64_t baseline = sum_of(topics);
  const core::Instant start = core::now();
  for (;;) {
    if (wakeup->pending()) co_return WaitEnd::WokenUp;
    if (sum_of(topics) != baseline) co_return WaitEnd::Changed;
    const auto elapsed = std::max(core::MonoClock::duration::zero(), core::now() - start);
    if (elapsed >= limit) co_return WaitEnd::TimedOut;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(limit - elapsed);
    change_counters::ChangeWake wake(left, [&] { return wakeup->pending(); }, &wakeup->wakes());
    co_await wake;
  }
}

}  // namespace views
