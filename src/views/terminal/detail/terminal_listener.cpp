/*
 * Turns the core's events into a queue of requests that the view takes away in one go. Every entry
 * point first builds an Access on the shared `busy_` flag, so a nested call hits the fatal check
 * before it touches the vector.
 */
#include "views/terminal/detail/terminal_listener.hpp"

#include <utility>

#include "core/error.hpp"

namespace views::terminal {

class TerminalListener::Access {
 public:
  explicit Access(bool& busy) : busy_(busy) {
    if (busy_) core::fatal("the terminal's request queue was entered while in use");
    busy_ = true;
  }
  // Runs on every way out of the scope, so an early exit cannot leave the queue marked busy.
  ~Access() { busy_ = false; }
  Access(const Access&) = delete;
  Access& operator=(const Access&) = delete;

 private:
  bool& busy_;
};

void TerminalListener::send_event(term::Event event) {
  const Access access(busy_);
  if (auto* write = std::get_if<term::PtyWrite>(&event)) {
    queue_.push_back({TerminalRequest::Write{std::move(write->text)}});
  } else if (auto* colour = std::get_if<term::ColorRequest>(&event)) {
    queue_.push_back({TerminalRequest::ColorQuery{colour->index, std::move(colour->reply)}});
  }
}

std::vector<TerminalRequest> TerminalListener::take() {
  const Access access(busy_);
  // The result is built before `access` is destroyed, so the swap happens under the mark.
  return std::exchange(queue_, {});
}

void TerminalListener::clear() {
  const Access access(busy_);
  queue_.clear();
}

}  // namespace views::terminal
