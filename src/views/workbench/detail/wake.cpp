/*
 * Suspends a task until a topic counter changes, the wake count differs from the value seen, or
 * the limit passes, by checking every 40 ms. The caller does not learn which of the three ended
 * the wait.
 */
#include "views/workbench/detail/wake.hpp"

#include "core/clock.hpp"

namespace views::workbench {

using namespace std::chrono_literals;

namespace {
std::uint64_t sum_of(const std::vector<state::changes::Topic>& topics) {
  std::uint64_t total = 0;
  for (auto t : topics) total += state::changes::counter(t);
  return total;
}
}  // namespace

ui::Task<> wait_for_change_or_wake(const std::vector<state::changes::Topic>& topics, WakeCount wake,
                                   std::uint64_t seen, std::chrono::milliseconds limit) {
  // Changes made before this point do not count. The topics are held by reference and read again
  // after each pause, so the caller's vector must outlive the task.
  const std::uint64_t baseline = sum_of(topics);
  const core::Instant start = core::now();
  for (;;) {
    // Tested before the first pause, so a wake that came after the caller read its count ends the
    // wait at once.
    if (wake->load() != seen) co_return;
    if (core::now() - start >= limit) co_return;
    co_await ui::background_timer(40ms);
    if (sum_of(topics) != baseline) co_return;
  }
}

}  // namespace views::workbench
