#include "ui/deadline_timers.hpp"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

namespace ui {
namespace {

class Queue {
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
        // A copy: the wait reads its deadline again once woken, when a `remove` may have freed
        // the entry it came from.
        const core::Instant due = first->first.first;
        cv_.wait_until(lock, due);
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

// Never destroyed: a time-out may fall due while the process exits, after statics are gone; the
// thread sleeps until then.
Queue& queue() {
  static Queue* const q = new Queue();
  return *q;
}

}  // namespace

std::uint64_t add_deadline(core::Instant when, std::function<void()> fn) { return queue().add(when, std::move(fn)); }

void remove_deadline(std::uint64_t id) { queue().remove(id); }

}  // namespace ui
