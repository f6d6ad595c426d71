#include "views/wakeup.hpp"

#include <utility>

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
  // The change wait goes first, so it wins when both are ready; a message already waiting still
  // ends the race at once, as the change wait's first look is one step away.
  auto came = co_await ui::race(state::changes::wait_for_change(limit, topics), wait_for_wakeup(wakeup));
  if (came.index() == 1) co_return WaitEnd::WokenUp;
  co_return sum_of(topics) != baseline ? WaitEnd::Changed : WaitEnd::TimedOut;
}

}  // namespace views
