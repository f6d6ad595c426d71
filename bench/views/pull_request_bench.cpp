// The pull request page on the sample host's large request (500 files, 20,000 changed lines):
// the changes view's first frame once the file list arrives (also with 10,000 files, whose tree
// and rows are made on another thread: the time until they are in, the UI thread's steps that take
// them, the frame that shows them and the longest frame as the diffs near sight land), a frame of
// scrolling its diff list beside a frame of the same view unchanged (at both sizes), switching
// between split and unified, and the memory the page takes over the process baseline. Goals: first frame under 150 ms, scrolling within 1.5×
// of the unchanged frame, a switch under 50 ms, under 150 MB.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "remote/connection.hpp"
#include "support/fake_host.hpp"
#include "support/fake_host_api.hpp"
#include "ui/testing.hpp"
#include "views/blocks/assets.hpp"
#include "views/host_session.hpp"
#include "views/model/pull_request/pull_request.hpp"
#include "views/pages/pull_request/pull_request_page.hpp"
#include "views/tasks/task_frame.hpp"

namespace {

namespace fs = std::filesystem;
namespace pr = views::pages::pull_request;
using Clock = std::chrono::steady_clock;
using Cx = ui::Context<pr::PullRequestPage>;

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

// The page of the large request in a 1440 × 900 window, its file list held back by the host until
// the benchmark hands it over.
struct LargeRequest {
  test_support::FakeHost host;
  ui::harness::TestApp t;
  fs::path dir = fs::temp_directory_path() / ("vasdel-pr-bench-" + std::to_string(::getpid()));
  std::optional<ui::harness::TestWindow> window;
  std::optional<ui::View<pr::PullRequestPage>> view;
  records::PullRequestFileList files;
  double heap_before = 0;

  LargeRequest() {
    fs::create_directories(dir);
    ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
    ::setenv("KT_APP_ID", "vasdel-pr-bench", 1);
    views::ui::install_assets(t.app());
    if (!test_support::seed_sample_host(host)) return;
    const auto stored = host.records_text("pull-request-files");
    if (!stored) return;
    auto all = json::parse(*stored);
    if (!all || !all->is_object()) return;
    const json::Value* list = all->as_object().find("w-acme-api/77");
    if (!list) return;
    auto read = json::read<records::PullRequestFileList>(json::write_compact(*list));
    if (!read) return;
    files = std::move(*read);
    // The host holds the list back until the benchmark has handed its own over (a loaded machine
    // may take longer than any fixed delay to open the page), then lets the request go.
    host.route("GET", "/api/spaces/{space}/pull-requests/{number}/files",
               [](const test_support::Request&) { return test_support::Response::hang(); });
    records::Host h;
    h.id = host.options().id;
    h.urls = {host.url()};
    views::set_host_session(t.app(), views::HostSession{h, remote::connection::build_api_client({}, h)});
  }
  ~LargeRequest() {
    host.stop_holding();
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }

  const pr::PullRequestPage& page() { return view->read(t.app()); }

  // Opens the page and waits for the request itself; the file list is still held back.
  bool open() {
    heap_before = heap_mb();
    auto [w, v] = t.open<pr::PullRequestPage>({1440, 900}, [&](Cx& cx) {
      return pr::PullRequestPage(views::host_api(t.app()), "w-acme-api", 77, cx);
    });
    window.emplace(w);
    view.emplace(v);
    return t.run_until([&] { return page().loaded_request() && page().loaded_threads(); }, std::chrono::seconds(30));
  }

  // The file list arrives: the page takes it in and draws its first frame.
  double first_frame() {
    const double ms = timed_ms([&] {
      (void)view->update(t.app(), [&](pr::PullRequestPage& p, Cx& cx) {
        p.apply_all_files_result(files, cx);
      });
      window->draw();
    });
    host.stop_holding();
    return ms;
  }

  // The request's files `times` over, each copy under a folder of its own.
  void multiply_files(std::int64_t times) {
    const std::size_t originals = files.files.size();
    for (std::int64_t k = 1; k < times; ++k)
      for (std::size_t i = 0; i < originals; ++i) {
        auto copy = files.files[i];
        copy.path = "copy-" + std::to_string(k) + "/" + copy.path;
        files.files.push_back(std::move(copy));
      }
  }

  bool building_done() { return !page().files_pending() && !page().rows_pending(); }

  // The tree and the rows made on another thread come in: the time until then, the UI thread's step that takes
  // them and the frame that shows them.
  struct RowsIn {
    double in_ms = 0, step_ms = 0, frame_ms = 0;
  };
  RowsIn rows_in() {
    RowsIn r;
    const auto steps = views::tasks::measure().ui_time;
    r.in_ms = timed_ms([&] { (void)t.run_until([&] { return building_done(); }, std::chrono::seconds(30)); });
    r.step_ms = std::chrono::duration<double, std::milli>(views::tasks::measure().ui_time - steps).count();
    r.frame_ms = timed_ms([&] { window->draw(); });
    return r;
  }

  // Lets the diffs of the visible files arrive, drawing each frame the page asks for: gives the
  // longest of those frames.
  double settle() {
    (void)rows_in();
    double longest = 0;
    const auto until = Clock::now() + std::chrono::seconds(30);
    const auto settled = [&] {
      return page().diff_loads_running() == 0 && !page().file_diffs().empty() && building_done();
    };
    while (!settled() && Clock::now() < until) {
      t.app().platform().run_pending(std::chrono::milliseconds(1));
      if (window->window().is_dirty()) longest = std::max(longest, timed_ms([&] { window->draw(); }));
    }
    t.run_for(std::chrono::milliseconds(200));
    window->draw();
    return longest;
  }
};

// One page per process: the first frame happens once. Run with --benchmark_repetitions for more.
// The argument multiplies the request's files (500 × 20: 10,000 changed files), each copy under
// a folder of its own; the sample's 500 is the baseline beside it in the same run.
void BM_PullRequestChangesFirstFrame(benchmark::State& state) {
  LargeRequest b;
  if (!b.open()) {
    state.SkipWithError("the sample host's large request did not load");
    return;
  }
  b.multiply_files(state.range(0));
  const double json_mb = static_cast<double>(json::write_compact(b.files).size()) / (1024.0 * 1024.0);
  double ms = 0;
  LargeRequest::RowsIn in;
  for (auto _ : state) {
    ms = b.first_frame();
    state.SetIterationTime(ms / 1000.0);
    in = b.rows_in();
  }
  state.counters["longest_frame_as_diffs_land_ms"] = b.settle();
  state.counters["first_frame_ms"] = ms;
  state.counters["rows_in_ms"] = in.in_ms;
  state.counters["rows_step_ms"] = in.step_ms;
  state.counters["rows_frame_ms"] = in.frame_ms;
  state.counters["page_MB_over_baseline"] = heap_mb() - b.heap_before;
  state.counters["rows"] = static_cast<double>(b.page().list_rows()->size());
  state.counters["files"] = static_cast<double>(b.files.files.size());
  state.counters["json_mb"] = json_mb;
}
BENCHMARK(BM_PullRequestChangesFirstFrame)->Arg(1)->Arg(20)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PullRequestScrollFrame(benchmark::State& state) {
  LargeRequest b;
  if (!b.open()) {
    state.SkipWithError("the sample host's large request did not load");
    return;
  }
  b.multiply_files(state.range(0));
  (void)b.first_frame();
  b.settle();
  double scroll = 0, unchanged = 0;
  bool down = true;
  for (auto _ : state) {
    // The wheel goes through the window's dispatch, which draws the frame it asks for.
    scroll += timed_ms([&] { b.window->scroll_pixels({900, 500}, {0, down ? -120.0f : 120.0f}); });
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
BENCHMARK(BM_PullRequestScrollFrame)->Arg(1)->Arg(20)->Iterations(60)->Unit(benchmark::kMillisecond);

void BM_PullRequestLayoutSwitch(benchmark::State& state) {
  LargeRequest b;
  if (!b.open()) {
    state.SkipWithError("the sample host's large request did not load");
    return;
  }
  (void)b.first_frame();
  b.settle();
  bool unified = false;
  double total = 0;
  for (auto _ : state) {
    unified = !unified;
    const double ms = timed_ms([&] {
      (void)b.view->update(b.t.app(), [&](pr::PullRequestPage& p, Cx& cx) {
        p.set_layout(unified ? pr::DiffLayout::Unified : pr::DiffLayout::Split, cx);
      });
      b.window->draw();
    });
    state.SetIterationTime(ms / 1000.0);
    total += ms;
  }
  state.counters["switch_ms"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PullRequestLayoutSwitch)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The sorted tree of 10,000 changed files (mixed-case names, 1 to 4 folders deep), beside the
// baseline of the same run: the files' paths sorted by their bytes once, the least a sorted
// tree of them can cost. The tree sorts each level by its names ignoring case.
std::vector<records::PullRequestFileEntry> tree_bench_files() {
  std::mt19937 rng(11);
  const char* parts[] = {"src", "Src", "views", "Model", "tests", "README", "main", "Util", "app", "core", "docs", "Build"};
  std::vector<records::PullRequestFileEntry> files(10'000);
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (std::size_t d = 0, depth = 1 + rng() % 4; d < depth; ++d) files[i].path += std::string(parts[rng() % 12]) + "/";
    files[i].path += std::string(parts[rng() % 12]) + "_" + std::to_string(i) + ".cpp";
  }
  return files;
}

void BM_ChangedFilesTree(benchmark::State& state) {
  const auto files = tree_bench_files();
  for (auto _ : state) benchmark::DoNotOptimize(state::pull_request::build_file_tree(files));
}
BENCHMARK(BM_ChangedFilesTree)->Unit(benchmark::kMillisecond);

void BM_ChangedFilesTreeBaselineByteSort(benchmark::State& state) {
  const auto files = tree_bench_files();
  for (auto _ : state) {
    std::vector<std::string> paths;
    paths.reserve(files.size());
    for (const auto& f : files) paths.push_back(f.path);
    std::ranges::stable_sort(paths);
    benchmark::DoNotOptimize(paths);
  }
}
BENCHMARK(BM_ChangedFilesTreeBaselineByteSort)->Unit(benchmark::kMillisecond);

}  // namespace
