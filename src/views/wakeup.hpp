#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "state/changes/change_wakes.hpp"
#include "state/changes/changes.hpp"
#include "ui/task.hpp"

// A loop's wake-up line: whoever changes what the loop reads sends a message, and the loop, if
// it waits, looks again at once. Messages are empty and are counted, never lost: those sent while
// the loop is busy end its next wait at once. Used on the UI thread only.
namespace views {

class Wakeup {
 public:
  void send() {
    ++pending_;
    wakes_.fire();
  }
  bool pending() const { return pending_ > 0; }
  // Takes every waiting message, so that a burst makes one pass.
  void take_all() { pending_ = 0; }
  state::WakeList& wakes() { return wakes_; }

 private:
  std::uint64_t pending_ = 0;
  state::WakeList wakes_;
};

// Finishes once a message waits on `wakeup` (at once when one does already); no time limit.
ui::Task<> wait_for_wakeup(std::shared_ptr<Wakeup> wakeup);

enum class WaitEnd : std::uint8_t { Changed, TimedOut, WokenUp };

// Finishes with whichever comes first: the sum of the watched topics' counters moves from its
// value at the start (seen at the next look, every 250 ms), `limit` passes, or a message waits on
// `wakeup` (at once; one that already waits ends it without sleeping). The messages stay for the
// caller to take.
ui::Task<WaitEnd> race_change_wait_with_wakeup(std::vector<state::changes::ChangeTopic> topics,
                                               std::chrono::milliseconds limit, std::shared_ptr<Wakeup> wakeup);

}  // namespace views
