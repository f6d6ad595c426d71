#pragma once

// A route that holds its answer until the test lets it go. The route keeps the gate by a shared
// pointer, so a request the host's thread takes after the test has ended finds it still there;
// the gate opens when the test's holder goes, so no host thread waits past the test.
//
// The route waits on the fake host's one thread, so every other request waits with it: a test
// that, while the gate is shut, waits for anything else the host answers (a step's work, a
// refresh) sets the answer's `held` instead and lets it go with `FakeHost::release_held()`.

#include <condition_variable>
#include <memory>
#include <mutex>

namespace test_support {

class AnswerGate {
 public:
  struct State {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
  };

  AnswerGate() : state_(std::make_shared<State>()) {}
  AnswerGate(const AnswerGate&) = delete;
  AnswerGate& operator=(const AnswerGate&) = delete;
  ~AnswerGate() { release(); }

  // What a route keeps: `wait(*state)` there holds the answer.
  std::shared_ptr<State> state() const { return state_; }
  static void wait(State& s) {
    std::unique_lock lock(s.m);
    s.cv.wait(lock, [&] { return s.open; });
  }
  void release() {
    {
      std::lock_guard lock(state_->m);
      state_->open = true;
    }
    state_->cv.notify_all();
  }

 private:
  std::shared_ptr<State> state_;
};

}  // namespace test_support
