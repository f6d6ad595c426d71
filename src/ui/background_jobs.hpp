#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "ui/executor.hpp"

// What the background pool gives work that is shared out or waited for, built on its plain
// submissions: a job whose submitter may wait for it, and a loop whose pieces the calling thread
// and a few workers share.
namespace ui {

// A job handed to the pool that its submitter may wait for. A wait for a job no worker has taken
// yet runs it on the waiting thread, so a wait never needs a free worker: it holds up nothing when
// it waits on a worker itself, on a busy pool, or after the pool has shut down.
class WaitableJob {
 public:
  WaitableJob() = default;
  // Returns once the job has run (taking it first when no worker has); rethrows what it threw.
  void wait() const;
  bool done() const;
  explicit operator bool() const { return state_ != nullptr; }

 private:
  friend WaitableJob submit_waitable(BackgroundExecutor& pool, std::function<void()> job);
  struct State;
  std::shared_ptr<State> state_;
};

// `job` submitted to the pool as one that may be waited for (WaitableJob).
WaitableJob submit_waitable(BackgroundExecutor& pool, std::function<void()> job);

// Runs work(piece, hand) for every piece in [0, pieces): the calling thread as hand 0 and up to
// `helpers` of the pool's workers as hands 1 to `helpers` (at most one a piece after the first),
// each taking the next piece as it comes free. Returns once every piece is done, without waiting
// for a helper no worker has taken yet (it finds the pieces gone), so it finishes on a busy pool
// and called from a worker; then rethrows what a piece threw.
void parallel_for(BackgroundExecutor& pool, std::size_t pieces, unsigned helpers,
                  const std::function<void(std::size_t, unsigned)>& work);

// The running application's pool; none while no application runs.
BackgroundExecutor* running_background_executor();

}  // namespace ui
