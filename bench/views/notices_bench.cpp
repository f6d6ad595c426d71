// The notification pass: 1,000 agents, 500 requests and 100 pipeline batches compared with the
// previous pass (a tenth of the agents changed state, some requests turned ready or failed), at
// scale 1 and 10; the two scales show whether the pass grows faster than the lists.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "views/notices/rules.hpp"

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

void BM_NotificationPass(benchmark::State& state) {
  const auto scale = static_cast<std::size_t>(state.range(0));
  const Pass before = make_pass(scale, false), after = make_pass(scale, true);
  const auto memory = detect_events(std::nullopt, before.agents, before.pulls, before.batches).memory;
  NotifyPrefs prefs;
  RouteContext context;
  std::size_t events = 0;
  for (auto _ : state) {
    auto result = detect_events(memory, after.agents, after.pulls, after.batches);
    auto routed = route_events(result.events, prefs, context);
    events = result.events.size();
    benchmark::DoNotOptimize(routed);
  }
  state.counters["events"] = static_cast<double>(events);
}
BENCHMARK(BM_NotificationPass)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
