#pragma once

#include <coroutine>
#include <memory>
#include <optional>

#include "core/channel.hpp"
#include "ui/executor.hpp"

// Channels are core's (core/channel.hpp): threads send, one receiver takes. This is how a UI task
// takes from one without blocking the UI thread:
//
//   while (auto event = co_await ui::recv(receiver)) apply(*event);
//
// The task waits suspended and resumes on the UI thread when a value arrives or the channel
// ends (closed, or every sender gone), which gives nothing. Dropping the task while it waits
// cancels the wait: nothing is resumed when a value comes later.
namespace ui {

template <typename T>
class [[nodiscard]] RecvAwaiter {
 public:
  explicit RecvAwaiter(core::Receiver<T>& rx) : rx_(&rx) {}
  RecvAwaiter(RecvAwaiter&&) = default;
  ~RecvAwaiter() {
    if (slot_) slot_->handle = nullptr;
  }

  bool await_ready() const { return rx_->is_ready(); }
  bool await_suspend(std::coroutine_handle<> h) {
    slot_ = std::make_shared<detail::ResumeSlot>(detail::ResumeSlot{h});
    return rx_->notify_when_ready([slot = slot_] { detail::resume_on_ui(slot); });
  }
  std::optional<T> await_resume() { return rx_->try_recv(); }

 private:
  core::Receiver<T>* rx_;
  std::shared_ptr<detail::ResumeSlot> slot_;
};

// The next value of `rx`, awaited on the UI thread; nothing once the channel has ended and is
// drained. `rx` must outlive the wait (keep it in the task's frame).
template <typename T>
RecvAwaiter<T> recv(core::Receiver<T>& rx) {
  return RecvAwaiter<T>(rx);
}

}  // namespace ui
