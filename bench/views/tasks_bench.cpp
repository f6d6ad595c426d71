// 10,000 short tasks started from the UI thread, each running a trivial job on the background
// pool and applying its answer back to the view that started it, timed until the last answer is
// applied. The figure is UI-thread CPU time per task (the thread's own clock, so waiting for the
// pool does not count), through the views' task frame ("frame") beside the same work written
// straight on the framework's spawn, background job and weak update ("bare"); FrameOverBare is
// their ratio, the two taken in turn. The frame's own measure (start and apply steps) is reported
// as frame_steps_us. Each run starts with one round left out of the figures.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cstdint>

#include "ui/testing.hpp"
#include "ui/ui.hpp"
#include "views/tasks/task_frame.hpp"

namespace {

constexpr int kTasks = 10000;

double thread_cpu_us() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

struct Sink {
  std::int64_t sum = 0;
  int applied = 0;
  ui::AnyElement render(ui::Window&, ui::Context<Sink>&) { return ui::div().size_full(); }
};

void start_frame(Sink&, ui::Context<Sink>& cx, int i) {
  views::tasks::start_view_task(cx, [i] { return static_cast<std::int64_t>(i) * 3; },
                                [](Sink& s, std::int64_t v, ui::Context<Sink>&) {
                                  s.sum += v;
                                  ++s.applied;
                                })
      .detach();
}

void start_bare(Sink&, ui::Context<Sink>& cx, int i) {
  cx.spawn([i](ui::WeakView<Sink> view, ui::AsyncApp app) -> ui::Task<> {
      auto job = app.background([i] { return static_cast<std::int64_t>(i) * 3; });
      auto awaiter = std::move(job).operator co_await();
      const std::int64_t v = co_await awaiter;
      (void)view.update(app.app(), [&](Sink& s, ui::Context<Sink>&) {
        s.sum += v;
        ++s.applied;
      });
    })
      .detach();
}

// UI-thread microseconds per task for one round of kTasks.
double round_us(ui::harness::TestApp& t, ui::View<Sink>& view, void (*start)(Sink&, ui::Context<Sink>&, int)) {
  view.update(t.app(), [](Sink& s, ui::Context<Sink>&) { s = Sink{}; });
  const double before = thread_cpu_us();
  view.update(t.app(), [&](Sink& s, ui::Context<Sink>& cx) {
    for (int i = 0; i < kTasks; ++i) start(s, cx, i);
  });
  while (view.read(t.app()).applied < kTasks) t.app().platform().run_pending(std::chrono::milliseconds(1));
  return (thread_cpu_us() - before) / kTasks;
}

void BM_Tasks(benchmark::State& state, bool frame) {
  ui::harness::TestApp t;
  auto opened = t.open<Sink>({200, 100}, [](auto&) { return Sink{}; });
  ui::View<Sink> view = opened.second;
  (void)round_us(t, view, frame ? start_frame : start_bare);  // threads, pages and pools warmed up
  const auto measure_before = views::tasks::measure();
  double total = 0;
  int rounds = 0;
  for (auto _ : state) {
    total += round_us(t, view, frame ? start_frame : start_bare);
    ++rounds;
  }
  state.counters["ui_us_per_task"] = total / rounds;
  if (frame) {
    const auto m = views::tasks::measure();
    state.counters["frame_steps_us"] =
        std::chrono::duration<double, std::micro>(m.ui_time - measure_before.ui_time).count() / (double(rounds) * kTasks);
    state.counters["left_in_flight"] = static_cast<double>(m.in_flight);
  }
}

void BM_FrameOverBare(benchmark::State& state) {
  ui::harness::TestApp t;
  auto opened = t.open<Sink>({200, 100}, [](auto&) { return Sink{}; });
  ui::View<Sink> view = opened.second;
  double frame = 0, bare = 0;
  (void)round_us(t, view, start_bare);
  for (auto _ : state) {
    bare += round_us(t, view, start_bare);
    frame += round_us(t, view, start_frame);
  }
  state.counters["ratio"] = frame / bare;
}

}  // namespace

BENCHMARK_CAPTURE(BM_Tasks, bare_10000, false)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_Tasks, frame_10000, true)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FrameOverBare)->Unit(benchmark::kMillisecond)->Iterations(5);
