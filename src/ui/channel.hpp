#pragma once

#include <coroutine>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "ui/executor.hpp"

namespace ui {

template <typename T>
class Sender;
template <typename T>
class Receiver;

namespace detail {
template <typename T>
struct AsyncChannelState {
  std::mutex mutex;
  std::deque<T> queue;
  std::size_t senders = 0;
  std::size_t capacity = 0;  // 0: unbounded
  bool receiver_alive = true;
  bool closed = false;
  std::shared_ptr<ResumeSlot> waiter;

  // Wakes the waiting receiver, if any (with the lock held).
  void wake_locked() {
    if (waiter) resume_on_ui(std::exchange(waiter, {}));
  }
};
}  // namespace detail

// A multi-producer channel whose receiver awaits values on the UI thread. A send fails (giving
// the value back) only once the channel is closed or the receiver is gone; a bounded channel
// also refuses a value while full (`try_send`).
template <typename T>
std::pair<Sender<T>, Receiver<T>> channel(std::size_t capacity = 0);

template <typename T>
class Sender {
 public:
  Sender() = default;
  Sender(const Sender& o) : st_(o.st_) { attach(); }
  Sender(Sender&& o) noexcept = default;
  Sender& operator=(const Sender& o) {
    if (this != &o) {
      detach();
      st_ = o.st_;
      attach();
    }
    return *this;
  }
  Sender& operator=(Sender&& o) noexcept {
    if (this != &o) {
      detach();
      st_ = std::move(o.st_);
    }
    return *this;
  }
  ~Sender() { detach(); }

  // Queues `value`; gives it back when the channel is closed or full.
  std::optional<T> send(T value) const {
    if (!st_) return std::optional<T>(std::move(value));
    std::lock_guard lock(st_->mutex);
    if (st_->closed || !st_->receiver_alive ||
        (st_->capacity && st_->queue.size() >= st_->capacity))
      return std::optional<T>(std::move(value));
    st_->queue.push_back(std::move(value));
    st_->wake_locked();
    return std::nullopt;
  }
  bool is_closed() const {
    if (!st_) return true;
    std::lock_guard lock(st_->mutex);
    return st_->closed || !st_->receiver_alive;
  }
  void close() const {
    if (!st_) return;
    std::lock_guard lock(st_->mutex);
    st_->closed = true;
    st_->wake_locked();
  }

 private:
  friend std::pair<Sender<T>, Receiver<T>> channel<T>(std::size_t);
  explicit Sender(std::shared_ptr<detail::AsyncChannelState<T>> s) : st_(std::move(s)) { attach(); }
  void attach() {
    if (!st_) return;
    std::lock_guard lock(st_->mutex);
    ++st_->senders;
  }
  void detach() {
    if (!st_) return;
    {
      std::lock_guard lock(st_->mutex);
      if (--st_->senders == 0) st_->wake_locked();
    }
    st_.reset();
  }
  std::shared_ptr<detail::AsyncChannelState<T>> st_;
};

template <typename T>
class Receiver {
 public:
  Receiver() = default;
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&& o) noexcept {
    if (this != &o) {
      drop();
      st_ = std::move(o.st_);
    }
    return *this;
  }
  ~Receiver() { drop(); }

  std::optional<T> try_recv() {
    if (!st_) return std::nullopt;
    std::lock_guard lock(st_->mutex);
    return pop();
  }
  void close() {
    if (!st_) return;
    std::lock_guard lock(st_->mutex);
    st_->closed = true;
  }

  // Awaits the next value; nothing once the channel is closed (or every sender gone) and drained.
  struct RecvAwaiter {
    Receiver* rx;
    std::shared_ptr<detail::ResumeSlot> slot;
    bool await_ready() {
      if (!rx->st_) return true;
      std::lock_guard lock(rx->st_->mutex);
      return !rx->st_->queue.empty() || rx->finished();
    }
    bool await_suspend(std::coroutine_handle<> h) {
      std::lock_guard lock(rx->st_->mutex);
      if (!rx->st_->queue.empty() || rx->finished()) return false;
      slot = std::make_shared<detail::ResumeSlot>(detail::ResumeSlot{h});
      rx->st_->waiter = slot;
      return true;
    }
    std::optional<T> await_resume() {
      if (!rx->st_) return std::nullopt;
      std::lock_guard lock(rx->st_->mutex);
      return rx->pop();
    }
    RecvAwaiter(Receiver* r) : rx(r) {}  // NOLINT
    RecvAwaiter(RecvAwaiter&&) = default;
    ~RecvAwaiter() {
      if (slot) slot->handle = nullptr;
    }
  };
  RecvAwaiter recv() { return RecvAwaiter(this); }

 private:
  friend std::pair<Sender<T>, Receiver<T>> channel<T>(std::size_t);
  explicit Receiver(std::shared_ptr<detail::AsyncChannelState<T>> s) : st_(std::move(s)) {}
  bool finished() const { return st_->closed || st_->senders == 0; }
  std::optional<T> pop() {
    if (st_->queue.empty()) return std::nullopt;
    std::optional<T> v(std::move(st_->queue.front()));
    st_->queue.pop_front();
    return v;
  }
  void drop() {
    if (!st_) return;
    {
      std::lock_guard lock(st_->mutex);
      st_->receiver_alive = false;
      st_->queue.clear();
      st_->waiter.reset();
    }
    st_.reset();
  }
  std::shared_ptr<detail::AsyncChannelState<T>> st_;
};

template <typename T>
std::pair<Sender<T>, Receiver<T>> channel(std::size_t capacity) {
  auto st = std::make_shared<detail::AsyncChannelState<T>>();
  st->capacity = capacity;
  return {Sender<T>(st), Receiver<T>(st)};
}

// A channel for one value (a prompt's answer, say).
template <typename T>
std::pair<Sender<T>, Receiver<T>> oneshot() {
  return channel<T>(1);
}

}  // namespace ui
