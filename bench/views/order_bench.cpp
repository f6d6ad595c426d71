// The agent order and agent tree of 5,000 agents nested 6 deep, and the run tree of 2,000 processes,
// containers and builds, at 1x, 10x and 20x; each beside a plain sort of the same records, the
// floor that an ordering of n records cannot go under.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "spread.hpp"
#include "views/model/agent_order/agent_order.hpp"
#include "views/model/agent_tree/agent_tree.hpp"
#include "views/model/run_tree/run_tree.hpp"

namespace {

// 300 top-level spaces (at 1x) with two child spaces each, one family per top-level space.
std::vector<state::agent_tree::SpaceFamily> make_families(std::size_t scale) {
  std::vector<state::agent_tree::SpaceFamily> families;
  for (std::size_t s = 0; s < 300 * scale; ++s) {
    const std::string id = "space-" + std::to_string(s);
    families.push_back({id, {{id, "project-" + std::to_string(s)}, {id + "-a", "feat-a"}, {id + "-b", "feat-b"}}});
  }
  return families;
}

struct Agents {
  std::vector<state::agent_order::AgentOrderEntry> entries;
  std::deque<records::ConversationSummary> conversations;
  std::vector<state::agent_tree::AgentRef> refs;
  std::vector<state::agent_tree::SpaceFamily> families;
};

// Each agent at a random depth 0 to 5 under the latest agent one level up: trees 6 deep.
Agents make_agents(std::size_t scale) {
  Agents a;
  a.families = make_families(scale);
  std::mt19937 rng(7);
  std::vector<std::string> latest(6);
  const std::size_t n = 5000 * scale;
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t depth = rng() % 6;
    while (depth > 0 && latest[depth - 1].empty()) --depth;
    state::agent_order::AgentOrderEntry e;
    e.name = "agent-" + std::to_string(i);
    if (depth > 0) e.parent = latest[depth - 1];
    e.time = static_cast<std::int64_t>(rng() % 100000);
    e.rank = static_cast<state::agent_status::StatusRank>(rng() % 4);
    latest[depth] = e.name;
    for (std::size_t d = depth + 1; d < 6; ++d) latest[d].clear();
    records::ConversationSummary c;
    c.id = e.name;
    const auto& family = a.families[rng() % a.families.size()];
    c.space_id = family.members[rng() % family.members.size()].first;
    a.conversations.push_back(std::move(c));
    a.refs.emplace_back(&a.conversations.back());
    a.entries.push_back(std::move(e));
  }
  return a;
}

// The sidebar orders its agents "By space" with parents of another status allowed, as it asks.
constexpr bool kBySpace = true;

// What a rebuild of the agents is handed: the agents and the order saved by the previous build.
struct SavedOrder {
  Agents a;
  std::vector<state::agent_order::AgentOrderSlot> saved;
};
SavedOrder make_saved_order(std::size_t scale, bool by_space) {
  SavedOrder o{make_agents(scale), {}};
  state::agent_order::collect_remembered_order(state::agent_order::build_parent_order(o.a.entries, {}, by_space), o.a.entries,
                                               o.saved);
  return o;
}

// One rebuild of the sidebar's agents in "By space": the order against the previous build's saved
// order, then the tree (nested inside group_by_space) placed under the spaces.
[[gnu::noinline]] void agent_order_and_tree(const SavedOrder& o) {
  const auto rows = state::agent_order::build_parent_order(o.a.entries, o.saved, kBySpace);
  benchmark::DoNotOptimize(state::agent_tree::group_by_space(rows, o.a.families, o.a.refs));
}
void BM_AgentOrderAndTree(benchmark::State& st) {
  const auto o = make_saved_order(static_cast<std::size_t>(st.range(0)), kBySpace);
  for (auto _ : st) agent_order_and_tree(o);
  st.counters["agents"] = static_cast<double>(o.a.entries.size());
}
BENCHMARK(BM_AgentOrderAndTree)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

// The scale-1 step over 10 (and 20) distinct scale-1 sets of agents in turn
// (bench_views::run_spread); every spread below is built the same way.
void BM_AgentOrderAndTreeSpread(benchmark::State& st) {
  bench_views::run_spread(st, [] { return make_saved_order(1, kBySpace); }, agent_order_and_tree);
}
BENCHMARK(BM_AgentOrderAndTreeSpread)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

// The two halves apart: the order alone (parents of another status apart, as the listing page, the
// board and the sidebar "By state" ask), and the tree and its placement from a finished order.
[[gnu::noinline]] void agent_order_only(const SavedOrder& o) {
  benchmark::DoNotOptimize(state::agent_order::build_parent_order(o.a.entries, o.saved, false));
}
void BM_AgentOrderOnly(benchmark::State& st) {
  const auto o = make_saved_order(static_cast<std::size_t>(st.range(0)), false);
  for (auto _ : st) agent_order_only(o);
}
BENCHMARK(BM_AgentOrderOnly)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_AgentOrderOnlySpread(benchmark::State& st) {
  bench_views::run_spread(st, [] { return make_saved_order(1, false); }, agent_order_only);
}
BENCHMARK(BM_AgentOrderOnlySpread)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

// A finished order and the agents it orders.
struct FinishedOrder {
  Agents a;
  std::vector<state::agent_order::OrderedAgent> rows;
};
FinishedOrder make_finished_order(std::size_t scale) {
  FinishedOrder o{make_agents(scale), {}};
  o.rows = state::agent_order::build_parent_order(o.a.entries, {}, kBySpace);
  return o;
}
[[gnu::noinline]] void agent_tree_only(const FinishedOrder& o) {
  benchmark::DoNotOptimize(state::agent_tree::group_by_space(o.rows, o.a.families, o.a.refs));
}
void BM_AgentTreeOnly(benchmark::State& st) {
  const auto o = make_finished_order(static_cast<std::size_t>(st.range(0)));
  for (auto _ : st) agent_tree_only(o);
}
BENCHMARK(BM_AgentTreeOnly)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_AgentTreeOnlySpread(benchmark::State& st) {
  bench_views::run_spread(st, [] { return make_finished_order(1); }, agent_tree_only);
}
BENCHMARK(BM_AgentTreeOnlySpread)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

[[gnu::noinline]] void agent_plain_sort(const Agents& a) {
  std::vector<std::size_t> order(a.entries.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    const auto& l = a.entries[x];
    const auto& r = a.entries[y];
    return l.rank != r.rank ? l.rank < r.rank : l.time > r.time;
  });
  benchmark::DoNotOptimize(order);
}
void BM_AgentPlainSortBaseline(benchmark::State& st) {
  const auto a = make_agents(static_cast<std::size_t>(st.range(0)));
  for (auto _ : st) agent_plain_sort(a);
}
BENCHMARK(BM_AgentPlainSortBaseline)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_AgentPlainSortBaselineSpread(benchmark::State& st) {
  bench_views::run_spread(st, [] { return make_agents(1); }, agent_plain_sort);
}
BENCHMARK(BM_AgentPlainSortBaselineSpread)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

struct Running {
  std::vector<state::run_tree::RunItem> items;
  std::vector<state::agent_tree::SpaceFamily> families;
};

// Half processes (a third of them with ports), a third containers in compose projects, the rest builds.
Running make_running(std::size_t scale) {
  Running r;
  r.families = make_families(scale);
  std::mt19937 rng(11);
  for (std::size_t i = 0; i < 2000 * scale; ++i) {
    const auto& family = r.families[rng() % r.families.size()];
    state::run_tree::RunItem item;
    item.space_id = family.members[rng() % family.members.size()].first;
    const auto roll = rng() % 6;
    if (roll < 3) {
      item.kind = state::run_tree::RunItemKind::Process;
      item.has_ports = roll == 0;
    } else if (roll < 5) {
      item.kind = state::run_tree::RunItemKind::Container;
      item.compose_project = "project-" + std::to_string(rng() % 3);
    } else {
      item.kind = state::run_tree::RunItemKind::Build;
    }
    r.items.push_back(std::move(item));
  }
  return r;
}

// The running section's items and the labels "By kind" shows for them, as it makes them: a
// family's own space by its top-level space's name.
struct RunSection {
  Running r;
  std::vector<records::SpaceSummary> top_spaces;
  std::vector<const records::SpaceSummary*> tops;
};
RunSection make_run_section(std::size_t scale) {
  RunSection s{make_running(scale), {}, {}};
  s.top_spaces.resize(s.r.families.size());
  for (std::size_t f = 0; f < s.r.families.size(); ++f) {
    s.top_spaces[f].id = s.r.families[f].id;
    s.top_spaces[f].name = "Project " + std::to_string(f);
    s.tops.push_back(&s.top_spaces[f]);
  }
  return s;
}

// Both modes of the running section and its leaf counts, as one render asks.
[[gnu::noinline]] void run_tree_render(const RunSection& s) {
  // The running section makes the labels anew at every render.
  const auto label = [&](const std::string& id) {
    return state::agent_tree::SpaceLabelList::find_label(s.tops, s.r.families, id);
  };
  const auto groups = state::run_tree::build_group_rows(s.r.items, s.r.families);
  for (const auto& g : groups) benchmark::DoNotOptimize(state::process_rows::collect_leaf_rows(g.rows));
  benchmark::DoNotOptimize(state::run_tree::build_kind_rows(s.r.items, label));
}
void BM_RunTree(benchmark::State& st) {
  const auto s = make_run_section(static_cast<std::size_t>(st.range(0)));
  for (auto _ : st) run_tree_render(s);
  st.counters["items"] = static_cast<double>(s.r.items.size());
}
BENCHMARK(BM_RunTree)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_RunTreeSpread(benchmark::State& st) {
  bench_views::run_spread(st, [] { return make_run_section(1); }, run_tree_render);
}
BENCHMARK(BM_RunTreeSpread)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

[[gnu::noinline]] void run_plain_sort(const Running& r) {
  std::vector<std::size_t> order(r.items.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    const auto& a = r.items[x];
    const auto& b = r.items[y];
    return a.space_id != b.space_id ? a.space_id < b.space_id : a.kind < b.kind;
  });
  benchmark::DoNotOptimize(order);
}
void BM_RunPlainSortBaseline(benchmark::State& st) {
  const auto r = make_running(static_cast<std::size_t>(st.range(0)));
  for (auto _ : st) run_plain_sort(r);
}
BENCHMARK(BM_RunPlainSortBaseline)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_RunPlainSortBaselineSpread(benchmark::State& st) {
  bench_views::run_spread(st, [] { return make_running(1); }, run_plain_sort);
}
BENCHMARK(BM_RunPlainSortBaselineSpread)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
