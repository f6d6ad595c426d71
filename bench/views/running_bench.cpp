// The sidebar's Run tab and the heavy queue dialog over the stress host (3 workspaces, 300
// spaces, all shown): the running section rebuilt from 2,000 running things (processes with
// ports and workers, compose containers, builds) beside the same section with nothing running,
// and one tick of the heavy queue dialog (its render, layout and paint) with 60 commands beside
// the dialog's empty state. Goals: the section's rebuild under 8 ms; the tick under 1 ms.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <chrono>

#include "remote/connection.hpp"
#include "support/fake_host.hpp"
#include "support/fake_host_stress.hpp"
#include "theme/theme.hpp"
#include "ui/testing.hpp"
#include "views/blocks/assets.hpp"
#include "views/host_session.hpp"
#include "views/sidebar/detail/heavy_dialog.hpp"
#include "views/sidebar/detail/run_pulls_parts.hpp"
#include "views/sidebar/sidebar.hpp"
#include "fake_host_session.hpp"

namespace {

using views::sidebar::Sidebar;
using Clock = std::chrono::steady_clock;

// About 2,000 things over 300 spaces: per space two processes (one a server with a worker), two
// containers of one compose project and two builds, one of them waiting in the heavy queue.
records::RunningListing make_listing(std::size_t spaces) {
  records::RunningListing listing;
  std::uint32_t pid = 1000;
  for (std::size_t s = 0; s < spaces; ++s) {
    records::SpaceRunning entry;
    entry.space_id = fmt::format("space-{}", s);
    for (int k = 0; k < 2; ++k) {
      records::RunningProcess p;
      p.pid = pid++;
      p.name = "node";
      p.command = fmt::format("/usr/bin/node server-{}.js --port {}", k, 3000 + k);
      p.cwd = fmt::format("/home/dana/src/project-{}", s);
      if (k == 0) p.ports = {static_cast<std::uint16_t>(3000 + s % 1000)};
      p.can_stop = true;
      p.cpu_percent = 2.5 + k;
      p.memory_bytes = 180'000'000;
      if (k == 0) p.children.push_back(records::RunningWorker{pid++, "node", "node worker.js", "worker", 0, 1.0, 64'000'000});
      entry.processes.push_back(std::move(p));
    }
    for (int k = 0; k < 2; ++k) {
      records::RunningContainer c;
      c.id = fmt::format("c-{}-{}", s, k);
      c.name = fmt::format("project-{}-{}-1", s, k == 0 ? "db" : "cache");
      c.image = k == 0 ? "postgres:16" : "redis:7";
      c.state = k == 0 ? "running" : "exited";
      c.health = k == 0 ? std::optional<std::string>("healthy") : std::nullopt;
      c.compose_project = fmt::format("project-{}", s);
      c.compose_service = k == 0 ? "db" : "cache";
      c.ports = {{5432, 5432, "tcp"}};
      entry.containers.push_back(std::move(c));
    }
    for (int k = 0; k < 2; ++k) {
      records::RunningBuild b;
      b.id = k == 0 ? fmt::format("b-{}", s) : fmt::format("queue:q-{}", s);
      b.pid = pid++;
      b.command = k == 0 ? "cargo build --release" : "npm run test:e2e";
      b.cwd = fmt::format("/home/dana/src/project-{}", s);
      b.state = k == 0 ? "running" : "queued";
      b.position = k == 0 ? std::nullopt : std::optional<std::uint32_t>(1);
      b.processes = 4;
      b.can_stop = true;
      entry.builds.push_back(std::move(b));
    }
    listing.spaces.push_back(std::move(entry));
  }
  return listing;
}

records::HeavyQueue make_queue(std::size_t n) {
  records::HeavyQueue q;
  q.slots = 2;
  for (std::size_t i = 0; i < n; ++i) {
    records::HeavyCommand c;
    c.id = fmt::format("h-{}", i);
    c.pid = static_cast<std::uint32_t>(5000 + i);
    c.command = fmt::format("sh -c 'cd crates/c{} && cargo test --workspace 2>&1 | tail -40'", i);
    c.cwd = fmt::format("/home/dana/src/project-{}/crates/c{}", i % 300, i);
    c.conversation_id = fmt::format("conv-{}", i % 1000);
    c.queued_at = 1'760'000'000'000 + static_cast<std::int64_t>(i) * 1000;
    c.state = i < 2 ? "running" : "queued";
    if (i < 2) c.started_at = c.queued_at + 500;
    q.commands.push_back(std::move(c));
  }
  return q;
}

struct RunFrame {
  test_support::FakeHost host;
  ui::harness::TestApp t;
  std::optional<ui::harness::TestWindow> window;
  ui::View<Sidebar> view;
  bool loaded = false;

  RunFrame() {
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
      return s.workspace_listings().size() == 3 && !s.conversations().empty() &&
             s.running.loaded() && s.heavy_queue.has_value();
    }, std::chrono::seconds(30));
    t.run_for(std::chrono::milliseconds(300));
    // The Run tab shown, as the user sees it.
    (void)window->click("tab-Run");
    window->draw();
  }
  void set_lists(records::RunningListing listing, records::HeavyQueue queue) {
    (void)view.update(t.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) {
      s.running.state = views::sidebar::LoadState<records::RunningListing>::Loaded{
          std::make_shared<const records::RunningListing>(std::move(listing))};
      s.heavy_queue = std::move(queue);
      cx.notify();
    });
  }
  // One build of the running section's elements, as the sidebar's render makes them.
  double section_ms() {
    double ms = 0;
    (void)view.update(t.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) {
      const auto t0 = Clock::now();
      auto parts = views::sidebar::RunPullsParts::render_running_section(s, cx);
      benchmark::DoNotOptimize(parts.data());
      ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    });
    return ms;
  }
};

std::size_t count_items(const records::RunningListing& l) {
  std::size_t n = 0;
  for (const auto& s : l.spaces) {
    n += s.processes.size() + s.containers.size() + s.builds.size();
    for (const auto& p : s.processes) n += p.children.size();
  }
  return n;
}

// The section rebuilt from 2,000 things (laid out once before, as the listing's arrival is), then
// (baseline) from an empty listing, in turn.
void BM_RunningSectionRebuild(benchmark::State& state) {
  RunFrame f;
  const auto full = make_listing(300);
  double full_ms = 0, empty_ms = 0;
  for (auto _ : state) {
    f.set_lists(full, make_queue(0));
    // Laid out once, as after the listing arrived: the section then builds what is near sight.
    f.window->draw();
    const double ms = f.section_ms();
    full_ms += ms;
    state.SetIterationTime(ms / 1000);
    f.set_lists(records::RunningListing{}, make_queue(0));
    empty_ms += f.section_ms();
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["items"] = static_cast<double>(count_items(full));
  state.counters["empty_ms"] = empty_ms / n;
  state.counters["loaded"] = f.loaded ? 1 : 0;
  (void)full_ms;
}
BENCHMARK(BM_RunningSectionRebuild)->UseManualTime()->Unit(benchmark::kMillisecond);

// One second's tick of the heavy queue dialog: notified, rendered, laid out and painted in its
// window; then the same for the empty queue's dialog (baseline).
void BM_HeavyQueueDialogTick(benchmark::State& state) {
  RunFrame f;
  f.set_lists(records::RunningListing{}, make_queue(60));
  auto weak = f.view.downgrade();
  auto [dw, dialog] = f.t.open<views::sidebar::HeavyQueueDialog>(
      {640, 720}, [&](ui::Context<views::sidebar::HeavyQueueDialog>& cx) { return views::sidebar::HeavyQueueDialog(weak, cx); });
  auto tick = [&] {
    const auto t0 = Clock::now();
    (void)dialog.update(f.t.app(), [](views::sidebar::HeavyQueueDialog&, ui::Context<views::sidebar::HeavyQueueDialog>& cx) { cx.notify(); });
    dw.draw();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  };
  // The empty queue's dialog, for the baseline.
  RunFrame g;
  g.set_lists(records::RunningListing{}, make_queue(0));
  auto gweak = g.view.downgrade();
  auto [ew, empty] = g.t.open<views::sidebar::HeavyQueueDialog>(
      {640, 720}, [&](ui::Context<views::sidebar::HeavyQueueDialog>& cx) { return views::sidebar::HeavyQueueDialog(gweak, cx); });
  double empty_ms = 0;
  for (auto _ : state) {
    state.SetIterationTime(tick() / 1000);
    const auto t0 = Clock::now();
    (void)empty.update(g.t.app(), [](views::sidebar::HeavyQueueDialog&, ui::Context<views::sidebar::HeavyQueueDialog>& cx) { cx.notify(); });
    ew.draw();
    empty_ms += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  }
  state.counters["commands"] = 60;
  state.counters["empty_ms"] = empty_ms / static_cast<double>(state.iterations());
  state.counters["loaded"] = f.loaded && g.loaded ? 1 : 0;
}
BENCHMARK(BM_HeavyQueueDialogTick)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
