#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "state/changes.hpp"
#include "ui/task.hpp"

namespace views::workbench {

// A loop's wake-up: the rest of the workbench bumps the count, the loop fetches again when it
// moved since its pass began, so any number of wake-ups during a pass cause one more pass.
using WakeCount = std::shared_ptr<std::atomic<std::uint64_t>>;

// Ends at the first of: a change of the watched topics, a wake-up since `seen`, the time limit.
// Wake-ups are looked at more often than the counters, so a host operation's own wake-up is
// answered at once.
ui::Task<> wait_for_change_or_wake(const std::vector<state::changes::Topic>& topics, WakeCount wake,
                                   std::uint64_t seen, std::chrono::milliseconds limit);

}  // namespace views::workbench
