// The root view against a fake host: navigating between two pages (event to painted frame) beside
// repainting the page shown unchanged, the cost of a host "changed" event up to the moment a
// watching refresh loop sees it, and how many frames an idle window paints, with a quiet host and
// with a busy one on three of its pages; and a frame of the home, issues and shipping pages after
// the sidebar changed, beside the same window rendered whole.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "json/json.hpp"
#include "remote/connection.hpp"
#include "state/changes/changes.hpp"
#include "support/fake_host.hpp"
#include "ui/testing.hpp"
#include "views/root/vasdel_app.hpp"
#include "views/sidebar/sidebar.hpp"
#include "views/host_session.hpp"

namespace {

namespace fs = std::filesystem;
using views::VasdelApp;

constexpr const char* kHost = R"({
  "workspaces": [{"id": "w1", "name": "Acme", "spaceCount": 1}],
  "spaces": {"w1": {"groups": [], "ungrouped": [{"id": "web", "kind": "folder", "name": "web", "path": "/src/web",
    "tabCount": 1, "customIcon": false, "children": [], "agents": {"working": 1, "idle": 0, "blocked": 0}}],
    "order": []}}
})";

struct Root {
  test_support::FakeHost host;
  ui::harness::TestApp t;
  fs::path dir = fs::temp_directory_path() / ("vasdel-root-bench-" + std::to_string(::getpid()));
  std::optional<ui::harness::TestWindow> window;
  ui::View<VasdelApp> view;

  explicit Root(const std::string& seed = kHost) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    host.seed(seed);
    records::Host h;
    h.id = host.options().id;
    h.urls = {host.url()};
    views::set_host_session(t.app(), views::HostSession{h, remote::connection::build_api_client({}, h)});
    window = t.open_any({1440, 900}, [&](ui::Window& w, ui::App& app) {
      view = app.new_view<VasdelApp>([&](ui::Context<VasdelApp>& cx) {
        return VasdelApp(views::host_api(app), {}, {dir / "s.json", dir / "s.layout.json", dir / "s0.json"}, w, cx);
      });
      return ui::AnyView(view);
    });
    t.run_for(std::chrono::milliseconds(300));
  }
  // Session files are written in the background: a write still running would refill the folder
  // while it is being removed.
  ~Root() {
    VasdelApp::wait_for_session_writes();
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }

  void open(views::PageLocation location) {
    (void)t.app().update_window(window->handle(), [&](ui::Window& w, ui::App& app) {
      (void)view.update(app, [&](VasdelApp& a, ui::Context<VasdelApp>& cx) { a.open_page_location(location, w, cx); });
    });
    window->draw();
  }
};

void BM_NavigateBetweenTwoPages(benchmark::State& state) {
  Root r;
  bool graph = false;
  for (auto _ : state) {
    graph = !graph;
    if (graph) r.open(views::page_location::Graph{});
    else r.open(views::page_location::Pipeline{});
  }
}
BENCHMARK(BM_NavigateBetweenTwoPages)->Unit(benchmark::kMicrosecond);

// The baseline: the same window rendered and painted again with nothing changed.
void BM_RepaintPageUnchanged(benchmark::State& state) {
  Root r;
  for (auto _ : state) {
    r.window->window().refresh();
    r.window->draw();
  }
}
BENCHMARK(BM_RepaintPageUnchanged)->Unit(benchmark::kMicrosecond);

// A "changed" line decoded and through the root view's handler (the event thread's part) and the
// check a refresh loop makes on the UI thread when its timer fires.
void BM_ChangedEventToLoopWake(benchmark::State& state) {
  auto [a_tx, a_rx] = core::channel<std::monostate>();
  auto [b_tx, b_rx] = core::channel<views::CanvasLinkRequest>();
  auto [c_tx, c_rx] = core::channel<std::monostate>();
  auto [d_tx, d_rx] = core::channel<std::vector<std::string>>();
  const views::HostEventSenders senders{a_tx, b_tx, c_tx, d_tx};
  std::uint64_t seen = state::changes::sum({state::changes::ChangeTopic::spaces});
  for (auto _ : state) {
    views::app::handle_host_event(R"({"type":"changed","topic":"spaces"})", senders);
    const std::uint64_t now = state::changes::sum({state::changes::ChangeTopic::spaces});
    benchmark::DoNotOptimize(now != seen);
    seen = now;
    while (a_rx.try_recv()) {
    }
  }
}
BENCHMARK(BM_ChangedEventToLoopWake)->Unit(benchmark::kMicrosecond);

// A log's text so far.
std::string read_log(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Whether `done` comes true before `limit` has passed.
template <typename Done>
bool wait_until(Done done, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// Whether the log holds `text` before `limit` has passed.
bool wait_for_log(const std::string& path, std::string_view text, std::chrono::seconds limit) {
  return wait_until([&] { return read_log(path).find(text) != std::string::npos; }, limit);
}

// Clicks the element `id` through the window's driver once the window draws it (a page's rows
// wait for the host): the driver says when it finds nothing to click, and the click is tried
// again a moment later. Each try ends with a mark of its own (`marks` counts them), so the log
// shows when the driver has taken it.
bool click_when_drawn(std::ostream& driver, const std::string& log, const std::string& id, int& marks) {
  const std::string missing = "DRIVER no element " + id + "\n";
  const auto misses = [&] {
    const std::string text = read_log(log);
    int n = 0;
    for (auto at = text.find(missing); at != std::string::npos; at = text.find(missing, at + 1)) ++n;
    return n;
  };
  for (int attempt = 0; attempt < 200; ++attempt) {
    const int before = misses();
    const std::string mark = "try-" + std::to_string(++marks);
    driver << "clickid " << id << "\nmark " << mark << "\n" << std::flush;
    if (!wait_for_log(log, "MARK " + mark + "\n", std::chrono::seconds(30))) return false;
    if (misses() == before) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// The client itself, idle on a page: frames painted (its "FRAME" lines) and the CPU time the
// process spends over `seconds`, after three to settle. A page other than the one it opens on is
// reached the way a user would, with the clicks in `clicks` (element ids, through the window's
// driver) once the frame with the host's data is on the screen.
void run_idle_client(benchmark::State& state, const std::string& seed, int seconds,
                     const std::vector<std::string>& clicks = {}) {
  test_support::FakeHost host;
  host.seed(seed);
  const fs::path dir = fs::temp_directory_path() / ("vasdel-idle-bench-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string log = (dir / "client.log").string();
  const std::string driver = (dir / "driver").string();
  if (!clicks.empty() && ::mkfifo(driver.c_str(), 0600) != 0) {
    state.SkipWithError("no pipe for the driver");
    return;
  }
  // Measured on the window's pages: this app id has finished the first-start onboarding.
  fs::create_directories(dir / "vasdel");
  std::ofstream(dir / "vasdel" / "vasdel-bench.onboarded") << "1\n";
  for (auto _ : state) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
      ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
      ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
      ::setenv("KT_APP_ID", "vasdel-bench", 1);
      ::setenv("KT_FRAMES", "1", 1);
      ::setenv("VASDEL_URL", host.url().c_str(), 1);
      if (!clicks.empty()) {
        ::setenv("KT_DRIVER", driver.c_str(), 1);
        ::setenv("KT_TIMING", "1", 1);
      }
      std::freopen(log.c_str(), "w", stderr);
      // Another build of the client (the one before a change) is measured the same way.
      const char* other = std::getenv("VASDEL_BENCH_CLIENT");
      const char* client = other && *other ? other : VASDEL_CLIENT;
      ::execl(client, client, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    auto stop = [pid] {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    };
    if (!clicks.empty()) {
      // Opened for writing once the client has opened it for reading.
      std::ofstream to_driver(driver);
      if (!wait_for_log(log, "TIMING data_frame_ms=", std::chrono::seconds(60))) {
        stop();
        state.SkipWithError("the client never showed the host's data");
        break;
      }
      bool reached = true;
      int marks = 0;
      for (const auto& id : clicks) reached = reached && click_when_drawn(to_driver, log, id, marks);
      // The page opened paints at least one frame.
      const auto clicked_at = read_log(log).rfind("MARK try-");
      const auto painted_after = [&] { return read_log(log).find("\nFRAME ", clicked_at) != std::string::npos; };
      if (!reached || !wait_until(painted_after, std::chrono::seconds(30))) {
        stop();
        state.SkipWithError("the page was not reached");
        break;
      }
    }
    auto cpu_ms = [pid] {
      std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
      std::string field;
      for (int i = 1; i <= 13 && stat >> field; ++i) {
      }
      long utime = 0, stime = 0;
      stat >> utime >> stime;
      return 1000.0 * static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    };
    auto frames = [&log] {
      std::ifstream in(log);
      std::string line;
      int n = 0;
      while (std::getline(in, line)) n += line.starts_with("FRAME ") ? 1 : 0;
      return n;
    };
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double cpu0 = cpu_ms();
    const int frames0 = frames();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    state.counters["frames"] = frames() - frames0;
    state.counters["cpu_ms"] = cpu_ms() - cpu0;
    // Of one core, over the time measured.
    state.counters["cpu_percent"] = (cpu_ms() - cpu0) / (10.0 * seconds);
    stop();
  }
  fs::remove_all(dir);
}

// Against a host that changes nothing and runs nothing, over five seconds.
void BM_IdleClient(benchmark::State& state) { run_idle_client(state, kHost, 5); }
BENCHMARK(BM_IdleClient)->Iterations(1)->Unit(benchmark::kMillisecond);

// Against the sample host, whose heavy queue holds commands and whose agents are at work: the
// footer's arc turns all the time, and nothing else changes. Over thirty seconds on each page:
// the home page the window opens on, a tab of terminal panes, and the pull requests' listing.
std::string sample_host() {
  std::ifstream in(VASDEL_FIXTURES_DIR "/remote/sample-host.json");
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
void BM_IdleClientBusyHost(benchmark::State& state) { run_idle_client(state, sample_host(), 30); }
BENCHMARK(BM_IdleClientBusyHost)->Iterations(1)->Unit(benchmark::kMillisecond);
void BM_IdleClientBusyHostPanes(benchmark::State& state) {
  run_idle_client(state, sample_host(), 30, {"tab.w-acme-web-t1"});
}
BENCHMARK(BM_IdleClientBusyHostPanes)->Iterations(1)->Unit(benchmark::kMillisecond);
void BM_IdleClientBusyHostListing(benchmark::State& state) {
  run_idle_client(state, sample_host(), 30, {"home-all-Open pull requests"});
}
BENCHMARK(BM_IdleClientBusyHostListing)->Iterations(1)->Unit(benchmark::kMillisecond);

// The home page the window opens on, with the sample host's lists: a frame after the sidebar
// changed (a tab chosen in it) beside the same window rendered and painted again whole.
void BM_HomeFrameSidebarChanged(benchmark::State& state) {
  Root r(sample_host());
  r.t.run_for(std::chrono::milliseconds(1500));
  const auto sidebar = r.view.read(r.t.app()).sidebar();
  for (auto _ : state) {
    (void)sidebar.update(r.t.app(), [](views::sidebar::Sidebar&, ui::Context<views::sidebar::Sidebar>& cx) { cx.notify(); });
    r.window->draw();
  }
}
BENCHMARK(BM_HomeFrameSidebarChanged)->Unit(benchmark::kMicrosecond);
void BM_HomeFrameRefreshed(benchmark::State& state) {
  Root r(sample_host());
  r.t.run_for(std::chrono::milliseconds(1500));
  for (auto _ : state) {
    r.window->window().refresh();
    r.window->draw();
  }
}
BENCHMARK(BM_HomeFrameRefreshed)->Unit(benchmark::kMicrosecond);

// The issues page and the shipping page with the sample host's lists: a frame after the sidebar
// changed, beside the same window rendered and painted again whole in the same run
// (`refreshed_us`). A page kept between frames costs the first what the sidebar does alone.
void run_page_frame_sidebar_changed(benchmark::State& state, const views::PageLocation& location) {
  Root r(sample_host());
  r.t.run_for(std::chrono::milliseconds(1500));
  r.open(location);
  r.t.run_for(std::chrono::milliseconds(1500));
  r.window->draw();
  const auto sidebar = r.view.read(r.t.app()).sidebar();
  double refreshed = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    (void)sidebar.update(r.t.app(), [](views::sidebar::Sidebar&, ui::Context<views::sidebar::Sidebar>& cx) { cx.notify(); });
    r.window->draw();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    const auto t1 = std::chrono::steady_clock::now();
    r.window->window().refresh();
    r.window->draw();
    refreshed += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t1).count();
  }
  state.counters["refreshed_us"] = refreshed / static_cast<double>(state.iterations());
}
void BM_IssuesFrameSidebarChanged(benchmark::State& state) {
  run_page_frame_sidebar_changed(state, views::page_location::Issues{"active"});
}
BENCHMARK(BM_IssuesFrameSidebarChanged)->UseManualTime()->Unit(benchmark::kMicrosecond);
void BM_ShippingFrameSidebarChanged(benchmark::State& state) {
  run_page_frame_sidebar_changed(state, views::page_location::Pipeline{});
}
BENCHMARK(BM_ShippingFrameSidebarChanged)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
