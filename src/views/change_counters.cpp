#include "views/change_counters.hpp"

#include <algorithm>
#include <utility>

#include "core/clock.hpp"
#include "ui/deadline_timers.hpp"
#include "ui/executor.hpp"

namespace views::change_counters {
namespace {

std::uint64_t sum_of(const std::vector<ChangeTopic>& topics) {
  std::uint64_t total = 0;
  for (ChangeTopic t : topics) total += state::changes::current_count(t);
  return total;
}

}  // namespace

ChangeWake::~ChangeWake() {
  if (slot_) slot_->handle = nullptr;
  stop_listening();
}

bool ChangeWake::await_suspend(std::coroutine_handle<> h) {
  slot_ = std::make_shared<ui::detail::ResumeSlot>(ui::detail::ResumeSlot{h});
  // Whichever comes first resumes the task; the others find the slot empty.
  auto wake = [slot = slot_] { ui::detail::resume_on_ui(slot); };
  bump_id_ = state::changes::bumps().add(wake);
  if (also_) also_id_ = also_->add(wake);
  if (over_ && over_()) {
    slot_->handle = nullptr;
    stop_listening();
    return false;
  }
  deadline_id_ = ui::add_deadline(core::now() + limit_, std::move(wake));
  return true;
}

void ChangeWake::stop_listening() {
  if (bump_id_ != 0) state::changes::bumps().remove(std::exchange(bump_id_, 0));
  if (also_ && also_id_ != 0) also_->remove(std::exchange(also_id_, 0));
  if (deadline_id_ != 0) ui::remove_deadline(std::exchange(deadline_id_, 0));
}

ui::Task<> wait_for_change_or_timeout(std::vector<ChangeTopic> topics, std::chrono::milliseconds timeout) {
  const std::uint64_t baseline = sum_of(topics);
  const core::Instant start = core::now();
  for (;;) {
    const auto elapsed = std::max(core::MonoClock::duration::zero(), core::now() - start);
    if (elapsed >= timeout || sum_of(topics) != baseline) co_return;
    // Rounded up: a wake a little early would only look and sleep again.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(timeout - elapsed);
    // Named, not a temporary of the co_await expression (which GCC 12 mishandles).
    ChangeWake wake(left, [&] { return sum_of(topics) != baseline; });
    co_await wake;
  }
}

}  // namespace views::change_counters
