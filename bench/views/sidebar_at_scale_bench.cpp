// The sidebar's pull requests and Run tabs as a long host's lists arrive, over the stress host (3
// workspaces, 300 spaces, all shown): 50,000 pull requests (500 in each of 100 spaces), then
// 50,001 processes, each list fetched from the host, applied and shown as the client does it. One
// iteration is one arrival of a list whose records changed (their update times move on), from the
// fetch's answer to the frame that shows it and every frame the window paints until it is idle:
// `worst_frame_ms` is the longest of them (the UI thread's time for the pending steps and the
// draw), `frames` how many there were. Beside each, in the same run, the least the step must do:
// the requests' references sorted alone (`sort_alone_ms`), the processes' records walked alone
// (`walk_alone_ms`). Goal: every frame under 8 ms.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <chrono>
#include <string>
#include <vector>

#include "records/pulls.hpp"
#include "records/running.hpp"
#include "remote/connection.hpp"
#include "support/fake_host.hpp"
#include "support/fake_host_stress.hpp"
#include "theme/theme.hpp"
#include "ui/testing.hpp"
#include "views/blocks/assets.hpp"
#include "views/host_session.hpp"
#include "views/sidebar/sidebar.hpp"
#include "fake_host_session.hpp"

// Named, as the benchmarks' units are compiled together.
namespace sidebar_at_scale {
namespace {

using views::sidebar::Sidebar;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

constexpr std::size_t kPullSpaces = 100, kPullsPerSpace = 500;
constexpr std::size_t kProcesses = 50'001;

struct Frames {
  double worst_ms = 0;
  std::size_t count = 0;
};

struct ScaleFrame {
  test_support::FakeHost host;
  ui::harness::TestApp t;
  std::optional<ui::harness::TestWindow> window;
  ui::View<Sidebar> view;
  bool loaded = false;
  // The shown spaces by workspace, in the sidebar's order.
  std::vector<std::pair<std::string, std::string>> spaces;  // (workspace, space)

  ScaleFrame() {
    host.seed(test_support::make_stress_seed());
    views::ui::install_assets(t.app());
    (void)theme::get_or_build_current(t.app());
    bench_views::connect_to_host(t.app(), host);
    auto [w, v] = t.open<Sidebar>({320, 900}, [&](ui::Context<Sidebar>& cx) {
      return Sidebar(views::host_api(t.app()), std::nullopt, true, cx);
    });
    window.emplace(w);
    view = v;
    loaded = t.run_until([&] {
      const auto& s = view.read(t.app());
      return s.workspace_listings().size() == 3 && s.pull_request_groups.loaded() &&
             s.running.loaded();
    }, std::chrono::seconds(30));
    t.run_for(std::chrono::milliseconds(300));
    const auto& s = view.read(t.app());
    for (const auto& [workspace, listing] : s.workspace_listings()) {
      auto add = [&](const records::SpaceSummary& space) { spaces.emplace_back(workspace, space.id); };
      for (const auto& g : listing.groups)
        for (const auto& space : g.spaces) add(space);
      for (const auto& space : listing.ungrouped) add(space);
    }
  }

  // The host's pull requests: 500 in each of the first 100 spaces, a third of them sharing a
  // branch, some the user's, some asking for the user's review, some merged this week; their
  // update times `shift` ms on.
  std::string pulls_json(std::int64_t shift) const {
    const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    std::map<std::string, std::string> by_workspace;
    static constexpr const char* kStatus[] = {"open", "open", "draft", "merged", "open", "closed"};
    static constexpr const char* kChecks[] = {"passing", "failing", "pending", "passing"};
    static constexpr const char* kDecision[] = {"approved", "review-required", "changes-requested", "approved"};
    std::uint32_t number = 1;
    for (std::size_t k = 0; k < std::min(kPullSpaces, spaces.size()); ++k) {
      const auto& [workspace, space] = spaces[k];
      std::string group = fmt::format(R"({{"spaceId": "{}", "pullRequests": [)", space);
      for (std::size_t i = 0; i < kPullsPerSpace; ++i, ++number) {
        if (i > 0) group += ',';
        group += fmt::format(
            R"({{"number": {}, "title": "Make the thing {} faster", "url": "https://github.com/acme/{}/pull/{}", )"
            R"("status": "{}", "branch": "feat/part-{}", "baseBranch": "main", "author": "{}", "updatedAt": {}, )"
            R"("reviewDecision": "{}", "checks": "{}", "mine": {}, "reviewRequested": {}, )"
            R"("checkCounts": {{"passed": 3, "failed": 0, "pending": 1}}, "failingChecks": [], "reviews": []}})",
            number, number, space, number, kStatus[i % 6], i / 3, i % 4 == 0 ? "dana" : "sam",
            now - static_cast<std::int64_t>(i) * 600'000 + shift, kDecision[i % 4], kChecks[i % 4],
            i % 4 == 0 ? "true" : "false", i % 7 == 0 ? "true" : "false");
      }
      group += "]}";
      auto& list = by_workspace[workspace];
      list += list.empty() ? "[" : ",";
      list += group;
    }
    std::string out = "{";
    for (auto& [workspace, list] : by_workspace) {
      if (out.size() > 1) out += ',';
      out += fmt::format(R"("{}": {}])", workspace, list);
    }
    return out + "}";
  }

  // 50,001 processes dealt round the shown spaces, every other one with a port and a worker.
  std::string running_json(std::int64_t shift) const {
    std::map<std::string, std::vector<std::string>> per_space;
    for (std::size_t i = 0; i < kProcesses; ++i) {
      const auto& [workspace, space] = spaces[i % spaces.size()];
      const auto pid = 100'000 + i * 2;
      std::string p = fmt::format(
          R"({{"pid": {}, "name": "node", "command": "node server-{}.js", "cwd": "/src/{}", "ports": [{}], )"
          R"("startedAt": {}, "canStop": true, "cpuPercent": 2.5, "memoryBytes": 180000000, "children": [{}]}})",
          pid, i, space, i % 2 == 0 ? std::to_string(3000 + i % 1000) : "", 1'765'900'000'000 + shift,
          i % 2 == 0 ? fmt::format(R"({{"pid": {}, "name": "node", "command": "node worker.js"}})", pid + 1) : "");
      per_space[workspace + "\n" + space].push_back(std::move(p));
    }
    std::map<std::string, std::string> by_workspace;
    for (auto& [key, processes] : per_space) {
      const auto cut = key.find('\n');
      auto& list = by_workspace[key.substr(0, cut)];
      list += list.empty() ? "" : ",";
      list += fmt::format(R"({{"spaceId": "{}", "processes": [{}], "containers": [], "builds": []}})", key.substr(cut + 1),
                          fmt::join(processes, ","));
    }
    std::string out = "{";
    for (auto& [workspace, list] : by_workspace) {
      if (out.size() > 1) out += ',';
      out += fmt::format(R"("{}": {{"spaces": [{}]}})", workspace, list);
    }
    return out + "}";
  }

  // From `start` (the refetch asked for) until `arrived` holds and the window has painted
  // everything that followed: each frame's UI-thread time, the pending steps run before it with it.
  template <typename Start, typename Arrived>
  Frames frames_until(Start start, Arrived arrived) {
    (void)view.update(t.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) { start(s, cx); });
    auto& platform = t.app().platform();
    Frames f;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    auto quiet_since = Clock::now();
    bool seen = false;
    while (Clock::now() < deadline) {
      const auto t0 = Clock::now();
      platform.run_pending(std::chrono::milliseconds(0));
      const bool drew = window->draw_if_dirty();
      const double ms = ms_since(t0);
      if (drew) {
        f.worst_ms = std::max(f.worst_ms, ms);
        ++f.count;
        quiet_since = Clock::now();
      }
      if (!seen) seen = arrived(view.read(t.app()));
      const bool idle = t.app().background_executor().pending() == 0 && t.app().foreground_executor().pending() == 0;
      if (seen && idle && Clock::now() - quiet_since > std::chrono::milliseconds(100)) break;
      platform.run_pending(std::chrono::milliseconds(1));
    }
    return f;
  }
};

std::int64_t first_update(const Sidebar& s) {
  const auto* groups = s.pull_request_groups.value();
  if (!groups || groups->empty() || (*groups)[0].pull_requests.empty()) return 0;
  return (*groups)[0].pull_requests[0].updated_at;
}

// The pull requests tab as 50,000 requests arrive, beside their references sorted alone.
void BM_SidebarPullsArrive(benchmark::State& state) {
  ScaleFrame f;
  (void)f.window->click("tab-PRs");
  f.window->draw();
  double worst = 0, sort_ms = 0;
  std::size_t frames = 0, pulls = 0;
  std::int64_t shift = 0;
  for (auto _ : state) {
    shift += 1000;
    f.host.set_records("pull-requests", f.pulls_json(shift));
    std::int64_t before = first_update(f.view.read(f.t.app()));
    const auto frames_of = f.frames_until([](Sidebar& s, ui::Context<Sidebar>& cx) { s.refresh_pull_requests(cx); },
                                          [&](const Sidebar& s) { return first_update(s) != before; });
    worst = std::max(worst, frames_of.worst_ms);
    frames += frames_of.count;
    state.SetIterationTime(frames_of.worst_ms / 1000);

    // The baseline: the references of the same requests, ranked as they stand, sorted alone.
    const auto* groups = f.view.read(f.t.app()).pull_request_groups.value();
    struct Ref {
      std::uint32_t group, index;
      std::uint8_t rank;
      std::int64_t updated;
    };
    std::vector<Ref> refs;
    for (std::uint32_t g = 0; g < groups->size(); ++g)
      for (std::uint32_t i = 0; i < (*groups)[g].pull_requests.size(); ++i)
        refs.push_back({g, i, static_cast<std::uint8_t>((*groups)[g].pull_requests[i].status), (*groups)[g].pull_requests[i].updated_at});
    pulls = refs.size();
    const auto t0 = Clock::now();
    std::stable_sort(refs.begin(), refs.end(), [](const Ref& a, const Ref& b) {
      if (a.rank != b.rank) return a.rank < b.rank;
      return a.updated > b.updated;
    });
    benchmark::DoNotOptimize(refs.data());
    sort_ms += ms_since(t0);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["worst_frame_ms"] = worst;
  state.counters["frames"] = static_cast<double>(frames) / n;
  state.counters["sort_alone_ms"] = sort_ms / n;
  state.counters["pulls"] = static_cast<double>(pulls);
  state.counters["loaded"] = f.loaded ? 1 : 0;
}
BENCHMARK(BM_SidebarPullsArrive)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

// The pull requests tab drawn again after a change that leaves the lists as they are (a hover, a
// fold), with 50,000 requests held: the sidebar renders, lays out and draws the tab. Beside it,
// in the same run, the same frame followed by the six further picks of the shown spaces' groups
// (`select_shown_pull_groups`) the tab bar, the order and the section each made before a render
// picked them once: `with_six_picks_ms`.
void BM_SidebarPullsTabFrame(benchmark::State& state) {
  ScaleFrame f;
  f.host.set_records("pull-requests", f.pulls_json(0));
  (void)f.view.update(f.t.app(), [](Sidebar& s, ui::Context<Sidebar>& cx) { s.refresh_pull_requests(cx); });
  (void)f.t.run_until([&] { return first_update(f.view.read(f.t.app())) != 0; }, std::chrono::seconds(30));
  (void)f.window->click("tab-PRs");
  f.t.run_for(std::chrono::milliseconds(300));
  f.window->draw();
  const auto frame = [&] {
    (void)f.view.update(f.t.app(), [](Sidebar&, ui::Context<Sidebar>& cx) { cx.notify(); });
    f.window->draw();
  };
  double with_picks = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    frame();
    state.SetIterationTime(ms_since(t0) / 1000);
    const auto t1 = Clock::now();
    frame();
    const auto& s = f.view.read(f.t.app());
    if (const auto* groups = s.pull_request_groups.value())
      for (int i = 0; i < 6; ++i) benchmark::DoNotOptimize(s.select_shown_pull_groups(*groups));
    with_picks += ms_since(t1);
  }
  const auto* groups = f.view.read(f.t.app()).pull_request_groups.value();
  state.counters["with_six_picks_ms"] = with_picks / static_cast<double>(state.iterations());
  state.counters["groups"] = groups ? static_cast<double>(groups->size()) : 0;
  state.counters["loaded"] = f.loaded ? 1 : 0;
}
BENCHMARK(BM_SidebarPullsTabFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

std::size_t count_processes(const Sidebar& s) {
  const auto* listing = s.running.value();
  std::size_t n = 0;
  if (listing)
    for (const auto& space : listing->spaces) n += space.processes.size();
  return n;
}

std::int64_t first_start(const Sidebar& s) {
  const auto* listing = s.running.value();
  if (!listing) return 0;
  for (const auto& space : listing->spaces)
    if (!space.processes.empty()) return space.processes[0].started_at.value_or(0);
  return 0;
}

// The Run tab as 50,001 processes arrive, beside one walk over their records alone.
void BM_SidebarRunningArrive(benchmark::State& state) {
  ScaleFrame f;
  (void)f.window->click("tab-Run");
  f.window->draw();
  double worst = 0, walk_ms = 0;
  std::size_t frames = 0, processes = 0;
  std::int64_t shift = 0;
  for (auto _ : state) {
    shift += 1000;
    f.host.set_records("running", f.running_json(shift));
    const std::int64_t before = first_start(f.view.read(f.t.app()));
    const auto frames_of = f.frames_until([](Sidebar& s, ui::Context<Sidebar>& cx) { s.reload_running(cx); },
                                          [&](const Sidebar& s) { return first_start(s) != before; });
    worst = std::max(worst, frames_of.worst_ms);
    frames += frames_of.count;
    state.SetIterationTime(frames_of.worst_ms / 1000);

    // The baseline: each process's record and space reached once, as any listing of them must.
    const auto& s = f.view.read(f.t.app());
    processes = count_processes(s);
    const auto t0 = Clock::now();
    std::vector<std::pair<const records::RunningProcess*, const std::string*>> walked;
    walked.reserve(processes);
    if (const auto* listing = s.running.value())
      for (const auto& space : listing->spaces)
        for (const auto& p : space.processes) walked.emplace_back(&p, &space.space_id);
    benchmark::DoNotOptimize(walked.data());
    walk_ms += ms_since(t0);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["worst_frame_ms"] = worst;
  state.counters["frames"] = static_cast<double>(frames) / n;
  state.counters["walk_alone_ms"] = walk_ms / n;
  state.counters["processes"] = static_cast<double>(processes);
  state.counters["loaded"] = f.loaded ? 1 : 0;
}
BENCHMARK(BM_SidebarRunningArrive)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace
}  // namespace sidebar_at_scale
