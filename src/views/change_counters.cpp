#include "views/change_counters.hpp"

#include <algorithm>
#include <mutex>
#include <set>
#include <utility>

#include "core/clock.hpp"
#include "ui/deadline_timers.hpp"
#include "ui/executor.hpp"

namespace views::change_counters {

std::uint64_t sum_of(const std::vector<ChangeTopic>& topics) {
  std::uint64_t total = 0;
  for (ChangeTopic t : topics) total += state::changes::current_count(t);
  return total;
}

namespace {

// The waits asleep, by the order in which they began to sleep. A wait is taken out on the UI
// thread; a test may count from another.
struct Sleepers {
  std::mutex mutex;
  std::set<std::uint64_t> ids;
  std::uint64_t last = 0;
};

// Never destroyed: a wait may stop while the process exits, after statics are gone.
Sleepers& sleepers() {
  static Sleepers* const s = new Sleepers();
  return *s;
}

}  // namespace

ChangeWake::~ChangeWake() {
  if (slot_) slot_->handle = nullptr;
  stop_listening();
}

bool ChangeWake::await_suspend(std::coroutine_handle<> h) {
  slot_ = std::make_shared<ui::detail::ResumeSlot>(ui::detail::ResumeSlot{h});
  // Whichever comes first resumes the task; the other finds the slot empty.
  auto wake = [slot = slot_] { ui::detail::resume_on_ui(slot); };
  if (also_) also_id_ = also_->add(wake);
  if (over_ && over_()) {
    slot_->handle = nullptr;
    stop_listening();
    return false;
  }
  {
    auto& s = sleepers();
    std::lock_guard lock(s.mutex);
    sleep_id_ = ++s.last;
    s.ids.insert(sleep_id_);
  }
  deadline_id_ = ui::add_deadline(core::now() + std::min(limit_, kCheckStep), std::move(wake));
  return true;
}

void ChangeWake::stop_listening() {
  if (also_ && also_id_ != 0) also_->remove(std::exchange(also_id_, 0));
  if (deadline_id_ != 0) ui::remove_deadline(std::exchange(deadline_id_, 0));
  if (sleep_id_ != 0) {
    auto& s = sleepers();
    std::lock_guard lock(s.mutex);
    s.ids.erase(std::exchange(sleep_id_, 0));
  }
}

std::uint64_t sleep_mark() {
  auto& s = sleepers();
  std::lock_guard lock(s.mutex);
  return s.last;
}

std::size_t asleep_since(std::uint64_t mark) {
  auto& s = sleepers();
  std::lock_guard lock(s.mutex);
  return static_cast<std::size_t>(std::distance(s.ids.upper_bound(mark), s.ids.end()));
}

}  // namespace views::change_counters

// Declared with the counters' module it waits on; it lives with the views because it sleeps on
// the UI framework's timers, which the state layer does not link.
namespace state::changes {

ui::Task<> wait_for_change(std::chrono::milliseconds time_limit, std::vector<ChangeTopic> topics) {
  const std::uint64_t baseline = views::change_counters::sum_of(topics);
  const core::Instant start = core::now();
  for (;;) {
    const auto elapsed = std::max(core::MonoClock::duration::zero(), core::now() - start);
    if (elapsed >= time_limit) co_return;
    // Every step is the whole check step (or the limit when that is shorter), not what is left of
    // the limit: the last step may run past it by up to one step.
    // Named, not a temporary of the co_await expression (which GCC 12 mishandles).
    views::change_counters::ChangeWake wake(time_limit, nullptr);
    co_await wake;
    if (views::change_counters::sum_of(topics) != baseline) co_return;
  }
}

}  // namespace state::changes

namespace views::change_counters {

void bump_topic(ChangeTopic topic) { state::changes::bump(topic); }

void bump_all_topics() { state::changes::bump_all(); }

}  // namespace views::change_counters
