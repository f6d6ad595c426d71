#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace core {

template <typename T>
class Sender;
template <typename T>
class Receiver;

namespace detail {
template <typename T>
struct ChannelState {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<T> queue;
  std::size_t senders = 0;
  bool receiver_alive = true;
  bool closed = false;
  // Kept for a receiver that waits without blocking; called once, off the lock, on the thread
  // that sends the value, closes the channel or drops the last sender.
  std::function<void()> waker;

  // Ends what was kept under the lock: the blocked receiver is woken, then the waker called.
  void wake(std::unique_lock<std::mutex>& lock, bool all) {
    std::function<void()> w = std::move(waker);
    waker = nullptr;
    lock.unlock();
    if (all) ready.notify_all();
    else ready.notify_one();
    if (w) w();
  }
  void close() {
    std::unique_lock lock(mutex);
    closed = true;
    wake(lock, true);
  }
};
}  // namespace detail

// An unbounded multi-producer, single-consumer channel. A send fails (returning the value)
// only once the channel is closed: by `close()`, or by the receiver going away. A receive
// gives nothing once the channel is closed, or once every sender is gone and the queue is empty.
// The receiver either blocks (`recv`) or asks to be told when to look again
// (`notify_when_ready`), which is how UI tasks await it (ui/channel.hpp).
template <typename T>
std::pair<Sender<T>, Receiver<T>> channel();

template <typename T>
class Sender {
 public:
  Sender() = default;
  Sender(const Sender& other) : state_(other.state_) { attach(); }
  Sender(Sender&& other) noexcept = default;
  Sender& operator=(const Sender& other) {
    if (this != &other) {
      detach();
      state_ = other.state_;
      attach();
    }
    return *this;
  }
  Sender& operator=(Sender&& other) noexcept {
    if (this != &other) {
      detach();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~Sender() { detach(); }

  // Queues `value`; when the channel is closed the value comes back as the error.
  std::optional<T> send(T value) const {
    if (!state_) return std::optional<T>(std::move(value));
    std::unique_lock lock(state_->mutex);
    if (state_->closed || !state_->receiver_alive) return std::optional<T>(std::move(value));
    state_->queue.push_back(std::move(value));
    state_->wake(lock, false);
    return std::nullopt;
  }
  bool is_closed() const {
    if (!state_) return true;
    std::lock_guard lock(state_->mutex);
    return state_->closed || !state_->receiver_alive;
  }
  void close() const {
    if (state_) state_->close();
  }

 private:
  friend std::pair<Sender<T>, Receiver<T>> channel<T>();
  explicit Sender(std::shared_ptr<detail::ChannelState<T>> s) : state_(std::move(s)) { attach(); }
  void attach() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    ++state_->senders;
  }
  void detach() {
    if (!state_) return;
    {
      std::unique_lock lock(state_->mutex);
      if (--state_->senders == 0) state_->wake(lock, true);
    }
    state_.reset();
  }
  std::shared_ptr<detail::ChannelState<T>> state_;
};

template <typename T>
class Receiver {
 public:
  Receiver() = default;
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      drop();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  ~Receiver() { drop(); }

  // Waits for the next value; nothing once the channel is closed and drained.
  std::optional<T> recv() {
    if (!state_) return std::nullopt;
    std::unique_lock lock(state_->mutex);
    state_->ready.wait(lock, [&] { return !state_->queue.empty() || finished(); });
    return pop();
  }
  // Waits at most `timeout`; nothing on time-out or when closed and drained.
  template <typename Rep, typename Period>
  std::optional<T> recv_for(std::chrono::duration<Rep, Period> timeout) {
    if (!state_) return std::nullopt;
    std::unique_lock lock(state_->mutex);
    state_->ready.wait_for(lock, timeout, [&] { return !state_->queue.empty() || finished(); });
    return pop();
  }
  std::optional<T> try_recv() {
    if (!state_) return std::nullopt;
    std::lock_guard lock(state_->mutex);
    return pop();
  }
  // True when a receive would not wait: a value is queued, or nothing more can arrive.
  bool is_ready() const {
    if (!state_) return true;
    std::lock_guard lock(state_->mutex);
    return !state_->queue.empty() || finished();
  }
  // Unless a receive would not wait already, keeps `wake` to be called once when it would (a
  // value arrives or the channel ends) and gives true. `wake` runs on the thread that sends,
  // closes or drops the last sender; it replaces one kept before.
  bool notify_when_ready(std::function<void()> wake) {
    if (!state_) return false;
    std::lock_guard lock(state_->mutex);
    if (!state_->queue.empty() || finished()) return false;
    state_->waker = std::move(wake);
    return true;
  }
  // True once nothing more can arrive and nothing is queued.
  bool is_finished() const {
    if (!state_) return true;
    std::lock_guard lock(state_->mutex);
    return state_->queue.empty() && finished();
  }
  void close() {
    if (state_) state_->close();
  }

 private:
  friend std::pair<Sender<T>, Receiver<T>> channel<T>();
  explicit Receiver(std::shared_ptr<detail::ChannelState<T>> s) : state_(std::move(s)) {}
  bool finished() const { return state_->closed || state_->senders == 0; }
  std::optional<T> pop() {
    if (state_->queue.empty()) return std::nullopt;
    std::optional<T> out(std::move(state_->queue.front()));
    state_->queue.pop_front();
    return out;
  }
  void drop() {
    if (!state_) return;
    {
      std::lock_guard lock(state_->mutex);
      state_->receiver_alive = false;
      state_->queue.clear();
      state_->waker = nullptr;
    }
    state_.reset();
  }
  std::shared_ptr<detail::ChannelState<T>> state_;
};

template <typename T>
std::pair<Sender<T>, Receiver<T>> channel() {
  auto state = std::make_shared<detail::ChannelState<T>>();
  return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace core
