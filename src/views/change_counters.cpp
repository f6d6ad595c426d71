#include "views/change_counters.hpp"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

#include "core/clock.hpp"
#include "ui/executor.hpp"

namespace views::change_counters {
namespace {

std::uint64_t sum_of(const std::vector<Topic>& topics) {
  std::uint64_t total = 0;
  for (Topic t : topics) total += state::changes::counter(t);
  return total;
}

// The time-outs of the waits: one thread sleeps until the earliest and runs it. Unlike a timer
// of the pool, a time-out whose wait ended another way is taken away at once, so that a loop
// asleep for a minute leaves nothing queued once it is woken or dropped.
class Deadlines {
 public:
  std::uint64_t add(core::Instant when, std::function<void()> fn) {
    bool earliest = false;
    std::uint64_t id = 0;
    {
      std::lock_guard lock(mutex_);
      if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
      id = next_id_++;
      queue_.emplace(std::pair{when, id}, std::move(fn));
      index_.emplace(id, when);
      earliest = queue_.begin()->first.second == id;
    }
    if (earliest) cv_.notify_one();
    return id;
  }
  void remove(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    const auto it = index_.find(id);
    if (it == index_.end()) return;
    queue_.erase(std::pair{it->second, id});
    index_.erase(it);
  }

 private:
  [[noreturn]] void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (queue_.empty()) {
        cv_.wait(lock);
        continue;
      }
      const auto first = queue_.begin();
      if (core::now() < first->first.first) {
        cv_.wait_until(lock, first->first.first);
        continue;
      }
      auto fn = std::move(first->second);
      index_.erase(first->first.second);
      queue_.erase(first);
      lock.unlock();
      fn();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::map<std::pair<core::Instant, std::uint64_t>, std::function<void()>> queue_;
  std::unordered_map<std::uint64_t, core::Instant> index_;
  std::uint64_t next_id_ = 1;
  std::thread thread_;
};

// Never destroyed: a wait may end while the process exits, after statics are gone; the thread
// sleeps until then.
Deadlines& deadlines() {
  static Deadlines* const d = new Deadlines();
  return *d;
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
  deadline_id_ = deadlines().add(core::now() + limit_, std::move(wake));
  return true;
}

void ChangeWake::stop_listening() {
  if (bump_id_ != 0) state::changes::bumps().remove(std::exchange(bump_id_, 0));
  if (also_ && also_id_ != 0) also_->remove(std::exchange(also_id_, 0));
  if (deadline_id_ != 0) deadlines().remove(std::exchange(deadline_id_, 0));
}

ui::Task<> wait_for_change_or_timeout(std::vector<Topic> topics, std::chrono::milliseconds timeout) {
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
