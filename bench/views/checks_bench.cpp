// The checks pane with a job log of 1,000,000 lines, a quarter of them with colour spans: the
// first frame once the log arrives (the frame it lands in; its rows are made on another thread:
// the time until they are in, the UI thread's step that takes them and the frame that shows them,
// beside the same rows made in one step), a search across it (typing the query until the rows
// with its count and marks show), a frame of scrolling the run view beside a frame of the same view
// unchanged, and the memory the pane and the log take over the process baseline (also once the
// search keeps its lowered copy of the log) beside the log's size as the host sends it; the first
// frame and the search also of the log opening on a group (`rows_step_ms`: the UI thread's step that
// takes the rows). Goals: first frame under 200 ms, search under 100 ms,
// scrolling within 1.5× of the unchanged frame, memory under 3× the log's size.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "json/json.hpp"
#include "remote/connection.hpp"
#include "support/fake_host.hpp"
#include "ui/testing.hpp"
#include "views/blocks/assets.hpp"
#include "views/host_session.hpp"
#include "views/pages/pull_checks/checks_pane.hpp"
#include "views/tasks/task_frame.hpp"

namespace {

namespace vc = views::pages::pull_checks;
using Clock = std::chrono::steady_clock;
using Cx = ui::Context<vc::ChecksPane>;

constexpr std::uint64_t kJob = 72;
constexpr std::size_t kLines = 1'000'000;

double heap_mb() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

template <typename F>
double timed_ms(F&& f) {
  const auto t0 = Clock::now();
  f();
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// A test run's output: timestamps, test names, "ok" in green on some lines, and a failure, as the
// host sends it; `grouped`, its first lines in a group, as a build's output often opens.
std::string make_log_json(bool grouped = false) {
  std::string out = fmt::format(R"({{"jobId":{},"complete":true,"available":true,"steps":[{{"number":2,"name":"Run tests","dropped":0,"lines":[)", kJob);
  out.reserve(kLines * 200);
  for (std::size_t i = 0; i < kLines; ++i) {
    if (i) out += ',';
    const std::uint32_t n = static_cast<std::uint32_t>(i + 1);
    if (grouped && i < 6) {
      if (i == 0) fmt::format_to(std::back_inserter(out), R"({{"n":{},"kind":"group","text":"Build","depth":0,"group":5}})", n);
      else fmt::format_to(std::back_inserter(out), R"({{"n":{},"kind":"plain","text":"   Compiling crate_{} v0.4.2","depth":1}})", n, i);
      continue;
    }
    if (i == kLines - 100) {
      fmt::format_to(std::back_inserter(out), R"({{"n":{},"kind":"error","text":"{}","depth":0}})", n,
                     "thread 'suite_10309::case_3' panicked at src/client.rs:88:9: assertion failed");
      continue;
    }
    const std::string head = fmt::format("2026-12-19T10:{:02}:{:02}.{:03}Z ", i / 60000 % 60, i / 1000 % 60, i % 1000);
    const std::string body = fmt::format("test suite_{}::case_{} ... ", i / 97, i % 97);
    fmt::format_to(std::back_inserter(out), R"({{"n":{},"kind":"plain","text":"{}{}ok","depth":0)", n, head, body);
    if (i % 4 == 0)
      fmt::format_to(std::back_inserter(out), R"(,"spans":[{{"text":"{}","dim":true}},{{"text":"{}"}},{{"text":"ok","fg":2,"bold":true}}])",
                     head, body);
    out += '}';
  }
  out += "]}]}";
  return out;
}

constexpr const char* kChecks = R"J({"checks": {"s1/42": {"headSha": "h1", "supported": true, "canRerun": true,
  "runs": [{"id": 900, "workflow": "CI", "title": "CI", "event": "pull_request", "state": "failed", "url": "u",
            "attempt": 1, "startedAt": 1000, "updatedAt": 95000,
            "jobs": [{"id": 72, "name": "test (ubuntu)", "state": "failed", "url": "https://github.com/a/b/job/72",
                      "steps": [{"number": 1, "name": "Set up job", "state": "passed"},
                                {"number": 2, "name": "Run tests", "state": "failed"}]}]}],
  "others": []}}})J";

struct BigLog {
  test_support::FakeHost host;
  ui::harness::TestApp t;
  std::optional<ui::harness::TestWindow> window;
  std::optional<ui::View<vc::ChecksPane>> view;
  std::shared_ptr<records::CheckJobLog> log;
  double heap_before = 0;
  double log_json_mb = 0;
  bool grouped = false;

  explicit BigLog(bool grouped_log = false) : grouped(grouped_log) {
    views::ui::install_assets(t.app());
    (void)host.seed(kChecks);
    // The log comes from the benchmark, not the host: the host holds its answer back.
    host.route("GET", "/api/spaces/{space}/pull-requests/{number}/checks/jobs/{job}/log", [](const test_support::Request&) {
      std::this_thread::sleep_for(std::chrono::seconds(5));
      return test_support::Response::error(503, "held back");
    });
    records::Host h;
    h.id = host.options().id;
    h.urls = {host.url()};
    views::set_host_session(t.app(), views::HostSession{h, remote::connection::build_api_client({}, h)});
  }

  const vc::ChecksPane& pane() { return view->read(t.app()); }

  bool open() {
    auto [w, v] = t.open<vc::ChecksPane>({1440, 900}, [&](Cx& cx) { return vc::ChecksPane(views::host_api(t.app()), "s1", 42, cx); });
    window.emplace(w);
    view.emplace(v);
    const bool loaded = t.run_until([&] { return pane().state().job_logs.contains(kJob); }, std::chrono::seconds(30));
    window->draw();
    heap_before = heap_mb();
    {
      const std::string sent = make_log_json(grouped);
      log_json_mb = static_cast<double>(sent.size()) / (1024.0 * 1024.0);
      log = std::make_shared<records::CheckJobLog>(json::read<records::CheckJobLog>(sent).value());
    }
    return loaded;
  }

  // The log arrives: the pane takes it in and draws the frame it lands in.
  double first_frame() {
    return timed_ms([&] {
      (void)view->update(t.app(), [&](vc::ChecksPane& p, Cx& cx) {
        views::tasks::checks::apply_job_log(p.checks_pane(), kJob, core::Result<records::CheckJobLog>(std::move(*log)));
        cx.notify();
      });
      window->draw();
    });
  }

  // The rows made on another thread come in: the time until then, the UI thread's step that takes
  // them and the frame that shows them.
  struct RowsIn {
    double in_ms = 0, step_ms = 0, frame_ms = 0;
  };
  RowsIn rows_in() {
    RowsIn r;
    const auto steps = views::tasks::measure().ui_time;
    r.in_ms = timed_ms([&] { (void)t.run_until([&] { return !pane().rows_pending(); }, std::chrono::seconds(30)); });
    r.step_ms = std::chrono::duration<double, std::milli>(views::tasks::measure().ui_time - steps).count();
    r.frame_ms = timed_ms([&] { window->draw(); });
    return r;
  }

  // A query typed, until its rows show; `in`, when given, the rows' coming in.
  double search(const std::string& query, RowsIn* in = nullptr) {
    return timed_ms([&] {
      (void)view->update(t.app(), [&](vc::ChecksPane& p, Cx& cx) { p.set_search_query(query, cx); });
      window->draw();
      // The matches come from another thread, then the rows they open.
      (void)t.run_until([&] { return !pane().search_pending(); }, std::chrono::seconds(30));
      window->draw();
      const RowsIn r = rows_in();
      if (in) *in = r;
    });
  }
};

void first_frame_of(benchmark::State& state, bool grouped) {
  BigLog b(grouped);
  if (!b.open()) {
    state.SkipWithError("the checks did not load");
    return;
  }
  double ms = 0;
  BigLog::RowsIn in;
  for (auto _ : state) {
    ms = b.first_frame();
    state.SetIterationTime(ms / 1000.0);
    in = b.rows_in();
  }
  // The floor beside it: the same rows made in one step, as the UI thread made them before.
  const double at_once = timed_ms([&] {
    auto rows = vc::build_log_rows(*b.pane().state().selected(), b.pane().state(), vc::RunMatches{});
    benchmark::DoNotOptimize(rows.data());
  });
  b.window->draw();
  state.counters["first_frame_ms"] = ms;
  state.counters["rows_in_ms"] = in.in_ms;
  state.counters["rows_step_ms"] = in.step_ms;
  state.counters["rows_frame_ms"] = in.frame_ms;
  state.counters["made_at_once_ms"] = at_once;
  state.counters["rows"] = static_cast<double>(b.pane().log_rows()->size());
  state.counters["log_json_MB"] = b.log_json_mb;
  state.counters["pane_MB_over_baseline"] = heap_mb() - b.heap_before;
  state.counters["vs_log_size"] = (heap_mb() - b.heap_before) / b.log_json_mb;
}
void BM_ChecksLogFirstFrame(benchmark::State& state) { first_frame_of(state, false); }
BENCHMARK(BM_ChecksLogFirstFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
// The same log opening on a group: its step shows the lines each group leaves open.
void BM_ChecksLogWithGroupsFirstFrame(benchmark::State& state) { first_frame_of(state, true); }
BENCHMARK(BM_ChecksLogWithGroupsFirstFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void search_of(benchmark::State& state, bool grouped) {
  BigLog b(grouped);
  if (!b.open()) {
    state.SkipWithError("the checks did not load");
    return;
  }
  (void)b.first_frame();
  (void)b.rows_in();
  // Each query differs from the one before, as typing makes them.
  static const char* kQueries[] = {"case_42 ", "panicked", "suite_777::", "zzz-no-match"};
  double total = 0, steps = 0;
  std::size_t i = 0;
  for (auto _ : state) {
    BigLog::RowsIn in;
    const double ms = b.search(kQueries[i++ % 4], &in);
    state.SetIterationTime(ms / 1000.0);
    total += ms;
    steps += in.step_ms;
  }
  state.counters["search_ms"] = total / static_cast<double>(state.iterations());
  // The UI thread's step that takes each query's new rows in place of the million before.
  state.counters["rows_step_ms"] = steps / static_cast<double>(state.iterations());
  // With the search's lowered copy of the log kept.
  state.counters["vs_log_size_after_search"] = (heap_mb() - b.heap_before) / b.log_json_mb;
}
void BM_ChecksLogSearch(benchmark::State& state) { search_of(state, false); }
BENCHMARK(BM_ChecksLogSearch)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);
// The log opening on a group: each query makes the step's rows again, a million in place of a million.
void BM_ChecksLogWithGroupsSearch(benchmark::State& state) { search_of(state, true); }
BENCHMARK(BM_ChecksLogWithGroupsSearch)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

void BM_ChecksLogScrollFrame(benchmark::State& state) {
  BigLog b;
  if (!b.open()) {
    state.SkipWithError("the checks did not load");
    return;
  }
  (void)b.first_frame();
  (void)b.rows_in();
  double scroll = 0, unchanged = 0;
  bool down = true;
  for (auto _ : state) {
    scroll += timed_ms([&] { b.window->scroll_pixels({900, 500}, {0, down ? -400.0f : 200.0f}); });
    down = !down;
    unchanged += timed_ms([&] {
      b.window->window().refresh();
      b.window->draw();
    });
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["scroll_ms"] = scroll / n;
  state.counters["unchanged_ms"] = unchanged / n;
  state.counters["vs_unchanged"] = scroll / unchanged;
}
BENCHMARK(BM_ChecksLogScrollFrame)->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace
