#pragma once

// The companion of a benchmark run at 1, 10 and 20 times its data: the scale-1 step over 10 (or
// 20) distinct scale-1 data sets in turn. Each iteration does the scale-1 work, while ten
// iterations touch as many bytes as one iteration at scale 10 does. Set beside scale 10, it tells
// growth in the work done apart from the cost of data that no longer stays in the CPU's caches
// between iterations: time(10) over time(spread 10) is about 10 for a step whose work is linear.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

namespace bench_views {

// `make()` builds one scale-1 data set, as the scale-1 benchmark builds its own; each is built
// apart, in its own allocations, before the timing. `step(set)` is the scale-1 benchmark's timed
// body, handed the set whose turn it is (a set the step changes, as a pass handing its memory to
// the next, keeps its own state between its turns). The steps are kept out of line
// ([[gnu::noinline]]): the benchmark and its spread then run the very same code, and a profiler
// can count one step alone (callgrind's --toggle-collect on the step's name).
template <typename Make, typename Step>
void run_spread(benchmark::State& st, Make&& make, Step&& step) {
  const auto count = static_cast<std::size_t>(st.range(0));
  std::vector<decltype(make())> sets;
  sets.reserve(count);
  for (std::size_t i = 0; i < count; ++i) sets.push_back(make());
  std::size_t next = 0;
  for (auto _ : st) {
    step(sets[next]);
    if (++next == count) next = 0;
  }
  st.counters["sets"] = static_cast<double>(count);
}

}  // namespace bench_views
