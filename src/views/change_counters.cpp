#include "views/change_counters.hpp"

#include <algorithm>

#include "core/clock.hpp"

namespace views::change_counters {
namespace {

std::uint64_t sum_of(const std::vector<Topic>& topics) {
  std::uint64_t total = 0;
  for (Topic t : topics) total += state::changes::counter(t);
  return total;
}

}  // namespace

ui::Task<> wait_for_change_or_timeout(std::vector<Topic> topics, std::chrono::milliseconds timeout) {
  using namespace std::chrono_literals;
  const std::uint64_t baseline = sum_of(topics);
  const core::Instant start = core::now();
  const auto step = timeout < 250ms ? timeout : std::chrono::milliseconds(250);
  for (;;) {
    const auto elapsed = std::max(core::MonoClock::duration::zero(), core::now() - start);
    if (elapsed >= timeout) co_return;
    co_await ui::background_timer(step);
    if (sum_of(topics) != baseline) co_return;
  }
}

}  // namespace views::change_counters
