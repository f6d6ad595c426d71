// The sidebar over the stress host (3 workspaces, 300 spaces, 2,000 tabs, 1,000 conversations):
// one host change applied to its list and the next frame painted, beside a frame painted with
// nothing changed; and the requests its loops make while idle for 30 s.
#include <benchmark/benchmark.h>

#include <map>

#include "remote/connection.hpp"
#include "state/changes/changes.hpp"
#include "support/fake_host.hpp"
#include "support/fake_host_stress.hpp"
#include "ui/testing.hpp"
#include "views/host_session.hpp"
#include "views/sidebar/sidebar.hpp"

namespace {

using views::sidebar::Sidebar;

struct StressSidebar {
  test_support::FakeHost host;
  ui::harness::TestApp t;
  std::optional<ui::harness::TestWindow> window;
  std::optional<ui::View<Sidebar>> view;

  StressSidebar() {
    host.seed(test_support::make_stress_seed());
    records::Host h;
    // The host record names the server it expects: another id and the client refuses the
    // address as another host, so nothing would load.
    h.id = host.options().id;
    h.name = host.options().name;
    h.urls = {host.url()};
    views::set_host_session(t.app(), views::HostSession{h, remote::connection::build_api_client({}, h)});
    auto [w, v] = t.open<Sidebar>({320, 900}, [&](ui::Context<Sidebar>& cx) {
      return Sidebar(views::host_api(t.app()), std::string("w0"), false, cx);
    });
    window.emplace(w);
    view.emplace(v);
    const auto deadline = core::now() + std::chrono::seconds(30);
    while (core::now() < deadline && !(sidebar().has_space_listing() && !sidebar().conversations().empty()))
      t.run_for(std::chrono::milliseconds(10));
    t.run_for(std::chrono::milliseconds(500));
    window->draw();
  }
  const Sidebar& sidebar() { return view->read(t.app()); }
};

// The baseline: the sidebar rendered, laid out and painted again with nothing changed.
void BM_SidebarFrameUnchanged(benchmark::State& state) {
  StressSidebar s;
  for (auto _ : state) {
    s.window->window().refresh();
    s.window->draw();
  }
}
BENCHMARK(BM_SidebarFrameUnchanged)->Unit(benchmark::kMicrosecond);

// A "changed" event of the spaces: the counter moves, the workspace loop's answer (fetched
// beforehand: the host's answer time is not counted) replaces the listing and the conversations,
// and the next frame is painted.
void BM_SidebarChangedListReplacedAndPainted(benchmark::State& state) {
  StressSidebar s;
  views::sidebar::WorkspaceFetchInput input;
  input.current = std::string("w0");
  input.api = views::host_api(s.t.app());
  const auto fetched = views::sidebar::Sidebar::fetch_workspace_state(input, true);
  for (auto _ : state) {
    state.PauseTiming();
    auto answer = fetched;
    state.ResumeTiming();
    state::changes::bump(state::changes::ChangeTopic::spaces);
    (void)s.view->update(s.t.app(), [&](Sidebar& sb, ui::Context<Sidebar>& cx) {
      sb.apply_workspace_state(std::move(answer), cx);
    });
    s.window->draw();
  }
}
BENCHMARK(BM_SidebarChangedListReplacedAndPainted)->Unit(benchmark::kMicrosecond);

// The loops left alone for 30 s after the first fetches: every request the host receives. The
// periods allow the running listing's every 5 s (6) and nothing else (the others' are 60 s).
void BM_SidebarIdleRequestsIn30s(benchmark::State& state) {
  for (auto _ : state) {
    StressSidebar s;
    s.t.run_for(std::chrono::seconds(2));
    s.host.clear_requests();
    s.t.run_for(std::chrono::seconds(30));
    std::map<std::string, int> by_path;
    for (const auto& r : s.host.requests()) by_path[r.substr(0, r.find('?'))]++;
    state.counters["requests_in_30s"] = static_cast<double>(s.host.requests().size());
    state.counters["allowed_by_periods"] = 6;
    for (const auto& [path, n] : by_path) state.counters[path] = n;
  }
}
BENCHMARK(BM_SidebarIdleRequestsIn30s)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
