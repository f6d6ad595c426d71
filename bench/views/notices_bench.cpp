// The notification pass: 1,000 agents, 500 requests and 100 pipeline batches compared with the
// previous pass (a tenth of the agents changed state, some requests turned ready or failed), at
// scale 1, 10 and 20; the scales show whether the pass grows faster than the lists. And the notice
// stack while 100 cards arrive, one each frame: the frame's time and how many cards it draws.
#include <benchmark/benchmark.h>

#include <fmt/format.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "remote/connection.hpp"
#include "spread.hpp"
#include "support/fake_host.hpp"
#include "ui/testing.hpp"
#include "views/root/vasdel_app.hpp"
#include "views/host_session.hpp"
#include "views/notices/detail/rules.hpp"
#include "views/common/sounds/sounds.hpp"

namespace {

using namespace views::notifications;

struct Pass {
  std::vector<AgentWatch> agents;
  std::vector<PullWatch> pulls;
  std::vector<PipelineWatch> batches;
};

Pass make_pass(std::size_t scale, bool later) {
  Pass p;
  const std::size_t n_agents = 1000 * scale, n_pulls = 500 * scale, n_batches = 100 * scale;
  for (std::size_t i = 0; i < n_agents; ++i) {
    AgentWatch a;
    a.has_seq = i % 3 != 0;
    a.seq = 100 + (later && i % 10 == 0 ? 1 : 0);
    a.agent_id = "agent-" + std::to_string(i);
    a.name = "Task " + std::to_string(i);
    a.detail = "Bash: make test";
    const std::size_t phase = (i + (later && i % 10 == 0 ? 1 : 0)) % 3;
    a.activity = phase == 0 ? records::AgentActivity::Working
                 : phase == 1 ? records::AgentActivity::Blocked
                              : records::AgentActivity::Idle;
    if (a.activity == records::AgentActivity::Blocked) {
      a.request_id = "req-" + std::to_string(i);
      a.request_summary = "Run the suite";
      a.is_permission = i % 2 == 0;
    }
    p.agents.push_back(std::move(a));
  }
  for (std::size_t i = 0; i < n_pulls; ++i) {
    PullWatch r;
    r.url = (i % 4 == 0 ? "https://gitlab.com/acme/web/-/merge_requests/" : "https://github.com/acme/web/pull/") +
            std::to_string(i);
    r.title = "Change " + std::to_string(i);
    r.conversation_id = "agent-" + std::to_string(i);
    r.number = static_cast<std::uint32_t>(i);
    const std::size_t phase = (i + (later && i % 7 == 0 ? 1 : 0)) % 3;
    r.state = phase == 0 ? PullState::Ready : phase == 1 ? PullState::Failed : PullState::Other;
    p.pulls.push_back(std::move(r));
  }
  for (std::size_t i = 0; i < n_batches; ++i) {
    PipelineWatch g;
    g.key = "batch-" + std::to_string(i);
    g.name = "v1." + std::to_string(i);
    g.stage_text = (later && i % 5 == 0) ? "on_main" : "awaiting_test";
    g.conversation_id = "agent-" + std::to_string(i);
    p.batches.push_back(std::move(g));
  }
  return p;
}

// As the client runs it: each pass takes the previous pass's memory and leaves its own for the
// next; the lists swing between the two states, so every pass sees a tenth of the records changed.
struct PassRun {
  Pass before, after;
  std::optional<WatchMemory> memory;
  NotifyPrefs prefs;
  RouteContext context;
  std::size_t events = 0, passes = 0;
};
PassRun make_pass_run(std::size_t scale) {
  PassRun r{make_pass(scale, false), make_pass(scale, true), std::nullopt, {}, {}};
  r.memory = detect_events(std::nullopt, r.before.agents, r.before.pulls, r.before.batches).memory;
  return r;
}
[[gnu::noinline]] void notification_pass(PassRun& r) {
  const Pass& next = r.passes % 2 == 0 ? r.after : r.before;
  auto result = detect_events(std::move(r.memory), next.agents, next.pulls, next.batches);
  auto routed = route_events(result.events, r.prefs, r.context);
  r.memory = std::move(result.memory);
  r.events += result.events.size();
  ++r.passes;
  benchmark::DoNotOptimize(routed);
}
void BM_NotificationPass(benchmark::State& state) {
  auto run = make_pass_run(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) notification_pass(run);
  state.counters["events"] = static_cast<double>(run.events) / static_cast<double>(run.passes);
}
BENCHMARK(BM_NotificationPass)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

// The scale-1 pass over 10 (and 20) distinct scale-1 lists in turn, each with its own memory
// (bench_views::run_spread).
void BM_NotificationPassSpread(benchmark::State& state) {
  bench_views::run_spread(state, [] { return make_pass_run(1); }, notification_pass);
}
BENCHMARK(BM_NotificationPassSpread)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

// The same later lists compared again and again with one kept memory, which each pass copies from.
struct KeptMemoryRun {
  Pass after;
  WatchMemory memory;
  NotifyPrefs prefs;
  RouteContext context;
  std::size_t events = 0;
};
KeptMemoryRun make_kept_memory_run(std::size_t scale) {
  const Pass before = make_pass(scale, false);
  KeptMemoryRun r{make_pass(scale, true), detect_events(std::nullopt, before.agents, before.pulls, before.batches).memory,
                  {}, {}};
  return r;
}
[[gnu::noinline]] void notification_pass_keeping_memory(KeptMemoryRun& r) {
  auto result = detect_events(r.memory, r.after.agents, r.after.pulls, r.after.batches);
  auto routed = route_events(result.events, r.prefs, r.context);
  r.events = result.events.size();
  benchmark::DoNotOptimize(routed);
}
void BM_NotificationPassKeepingMemory(benchmark::State& state) {
  auto run = make_kept_memory_run(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) notification_pass_keeping_memory(run);
  state.counters["events"] = static_cast<double>(run.events);
}
BENCHMARK(BM_NotificationPassKeepingMemory)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_NotificationPassKeepingMemorySpread(benchmark::State& state) {
  bench_views::run_spread(state, [] { return make_kept_memory_run(1); }, notification_pass_keeping_memory);
}
BENCHMARK(BM_NotificationPassKeepingMemorySpread)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

// A host of 100,000 conversations (a tenth of them changing state each pass) and three terminal
// agents, as the root view's pass reads them. The time is the UI thread's share now that the pass
// runs on the background pool: its inputs copied as it starts (the terminal agents, the watched
// requests) and the agent keys the cards are kept by when it is applied. Beside it in the same
// run: `whole_pass_ms`, the watches made and compared on the UI thread as the pass ran before, and
// `keys_walk_ms`, one walk reading each agent's key and activity, the least a pass asks of the UI
// thread to keep the cards of the agents still listed.
void BM_NotificationPassUiShareAt100000(benchmark::State& state) {
  std::vector<records::ConversationSummary> listed[2];
  for (int turn = 0; turn < 2; ++turn)
    for (int i = 0; i < 100'000; ++i) {
      records::ConversationSummary c;
      c.id = "conversation-" + std::to_string(i);
      c.space_id = "space-" + std::to_string(i % 300);
      c.title = "Task " + std::to_string(i);
      c.activity = (i + (turn == 1 && i % 10 == 0 ? 1 : 0)) % 3 == 0 ? records::AgentActivity::Working
                                                                      : records::AgentActivity::Idle;
      c.terminal_open = true;
      listed[turn].push_back(std::move(c));
    }
  std::vector<records::ShellAgent> shell(3);
  for (std::size_t i = 0; i < shell.size(); ++i) shell[i].pane_id = "pane-" + std::to_string(i);
  const std::vector<PullWatch> pulls = make_pass(1, false).pulls;
  std::optional<WatchMemory> memory = detect_events(std::nullopt, build_candidates(listed[0], shell), pulls, {}).memory;
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); };
  double whole = 0, walk = 0;
  std::size_t turn = 0;
  for (auto _ : state) {
    const auto& now = listed[++turn % 2];
    // The UI thread's share: the copies the job takes, then the keys at its applying.
    auto copied_shell = shell;
    auto copied_pulls = pulls;
    benchmark::DoNotOptimize(copied_shell.data());
    benchmark::DoNotOptimize(copied_pulls.data());
    auto keys = build_activity_pairs(now, shell);
    benchmark::DoNotOptimize(keys.data());
    state.PauseTiming();
    auto t0 = Clock::now();
    auto result = detect_events(std::move(memory), build_candidates(now, shell), pulls, {});
    whole += ms(t0);
    memory = std::move(result.memory);
    t0 = Clock::now();
    std::size_t working = 0;
    for (const auto& c : now) working += c.id.size() + (c.activity == records::AgentActivity::Working);
    benchmark::DoNotOptimize(working);
    walk += ms(t0);
    state.ResumeTiming();
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["whole_pass_ms"] = whole / n;
  state.counters["keys_walk_ms"] = walk / n;
}
BENCHMARK(BM_NotificationPassUiShareAt100000)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

// ---- The stack: 100 cards pushed within a second, one frame of the pile as it moves ----

namespace {

namespace fs = std::filesystem;

std::string hundred_agents() {
  std::string conversations;
  for (int i = 0; i < 100; ++i)
    conversations += fmt::format(
        R"({}{{"id":"c{}","seat":"claude:default","agentSessionId":"s{}","mode":"terminal","spaceId":"web",
        "title":"Task {}","activity":"idle","steps":[],"terminalOpen":true,"summary":"Ran the suite","lastActivityAt":1}})",
        i ? "," : "", i, i, i);
  return fmt::format(R"({{
  "workspaces": [{{"id": "w1", "name": "Acme", "spaceCount": 1}}],
  "spaces": {{"w1": {{"groups": [], "ungrouped": [{{"id": "web", "kind": "folder", "name": "web", "path": "/src/web",
    "tabCount": 0, "customIcon": false, "children": [], "agents": {{"working": 0, "idle": 100, "blocked": 0}}}}],
    "order": []}}}},
  "conversations": [{}]}})",
                     conversations);
}

void BM_NoticeStackFrameWhile100CardsArrive(benchmark::State& state) {
  test_support::FakeHost host;
  ui::harness::TestApp t;
  const fs::path dir = fs::temp_directory_path() / ("vasdel-notices-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  host.seed(hundred_agents());
  records::Host h;
  h.id = "bench";
  h.urls = {host.url()};
  views::set_host_session(t.app(), views::HostSession{h, remote::connection::build_api_client({}, h)});
  views::sounds::Sounds::ensure_global(t.app()).prefs.muted = true;
  ui::View<views::VasdelApp> view;
  auto window = t.open_any({1440, 900}, [&](ui::Window& w, ui::App& app) {
    view = app.new_view<views::VasdelApp>([&](ui::Context<views::VasdelApp>& cx) {
      return views::VasdelApp(views::host_api(app), {}, {dir / "s.json", dir / "s.layout.json", dir / "s0.json"}, w, cx);
    });
    return ui::AnyView(view);
  });
  for (int i = 0; i < 100 && view.read(t.app()).sidebar().read(t.app()).conversations().size() < 100; ++i)
    t.run_for(std::chrono::milliseconds(50));
  const auto stack = view.read(t.app()).notices();
  int pushed = 0;
  for (auto _ : state) {
    // A card every 10 ms of the pile's time: 100 in a second of frames.
    if (pushed < 100) {
      (void)t.app().update_window(window.handle(), [&](ui::Window& w, ui::App& app) {
        (void)stack.update(app, [&](views::notices::NoticeStack& s, ui::Context<views::notices::NoticeStack>& cx) {
          s.apply_notice_update({}, {{"c" + std::to_string(pushed), 1, false}}, w, cx);
        });
      });
      ++pushed;
    }
    window.window().refresh();
    window.draw();
  }
  std::size_t drawn = 0;
  for (const auto& e : stack.read(t.app()).entries())
    if (e.laid_out && e.opacity.to > 0.5f) ++drawn;
  state.counters["cards"] = static_cast<double>(stack.read(t.app()).entries().size());
  state.counters["drawn"] = static_cast<double>(drawn);
  fs::remove_all(dir);
}
BENCHMARK(BM_NoticeStackFrameWhile100CardsArrive)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
