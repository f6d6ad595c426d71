#pragma once

#include <chrono>
#include <initializer_list>
#include <vector>

#include "state/changes.hpp"
#include "ui/task.hpp"

// The wait every refresh loop of the views makes between two fetches.
namespace views::change_counters {

using state::changes::Topic;

// Finishes when the sum of the watched topics' counters differs from its value when the wait
// began, or when `timeout` has passed (the caller cannot tell which). The counters are read at the
// end of each sleep on the background timer: 250 ms, or the whole time-out when it is shorter. A
// zero time-out finishes without sleeping; dropping the task leaves nothing behind.
ui::Task<> wait_for_change_or_timeout(std::vector<Topic> topics, std::chrono::milliseconds timeout);

}  // namespace views::change_counters
