// The sidebar view over the stress host (3 workspaces, 300 spaces, 2,000 tabs, 1,000
// conversations) in a 320 × 900 window, shown as a cached view as the main window shows it: the
// frame with nothing changed beside the same rectangles, icons and texts painted straight with
// QPainter (labels shaped once), the full rebuild after a change (also at 10 and 20 times the
// host), a fold and a hover change each painted, and the memory the sidebar takes over the
// process baseline. Goals: within 1.5× of the direct paint; rebuild under 16 ms, growing no faster
// than the host; fold and hover under 4 ms; under 40 MB. At 50 times the host (50,000 agents), a
// click on "By space" lands that order in the frame it draws, under 16 ms, and a frame of the tab
// after another change costs what it does at the host's size.
// The tab opened for the first time at that size, as the list comes (the click waits for the
// pool's order) and a while after it (the pool has ordered it): beside each, a sort of the agents
// by rank and activity.
#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "remote/connection.hpp"
#include "support/fake_host.hpp"
#include "support/fake_host_stress.hpp"
#include "theme/theme.hpp"
#include "direct_paint.hpp"
#include "ui/platform/qt_paint.hpp"
#include "ui/platform/qt_text.hpp"
#include "ui/testing.hpp"
#include "views/blocks/assets.hpp"
#include "views/host_session.hpp"
#include "views/model/agent_status/agent_status.hpp"
#include "views/sidebar/sidebar.hpp"

namespace {

using views::sidebar::Sidebar;
using Clock = std::chrono::steady_clock;

double heap_mb() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// The window's root shows the sidebar as a cached child, as the main window does.
struct SidebarShell {
  ui::View<Sidebar> sidebar;
  ui::AnyElement render(ui::Window&, ui::Context<SidebarShell>&) {
    return ui::div().size_full().flex_col().child(ui::cached(sidebar));
  }
};

struct SidebarFrame {
  test_support::FakeHost host;
  ui::harness::TestApp t;
  std::optional<ui::harness::TestWindow> window;
  std::optional<ui::View<Sidebar>> view;
  QImage image{320, 900, QImage::Format_ARGB32_Premultiplied};
  double heap_before = 0, heap_after = 0;
  bool loaded = false;

  explicit SidebarFrame(std::size_t scale = 1) {
    host.seed(test_support::make_stress_seed(scale));
    views::ui::install_assets(t.app());
    (void)theme::get_or_build_current(t.app());
    records::Host h;
    // The host record names the server it expects: another id and the client refuses the
    // address as another host, so nothing would load.
    h.id = host.options().id;
    h.name = host.options().name;
    h.urls = {host.url()};
    views::set_host_session(t.app(), views::HostSession{h, remote::connection::build_api_client({}, h)});
    heap_before = heap_mb();
    auto [w, shell] = t.open<SidebarShell>({320, 900}, [&](ui::Context<SidebarShell>& cx) {
      return SidebarShell{cx.app().new_view<Sidebar>([&](ui::Context<Sidebar>& scx) {
        return Sidebar(views::host_api(t.app()), std::string("w0"), false, scx);
      })};
    });
    window.emplace(w);
    view.emplace(shell.read(t.app()).sidebar);
    const auto deadline = core::now() + std::chrono::seconds(30);
    while (core::now() < deadline && !loaded) {
      t.run_for(std::chrono::milliseconds(10));
      loaded = sidebar().has_space_listing() && !sidebar().conversations().empty();
    }
    t.run_for(std::chrono::milliseconds(500));
    window->draw();
    paint();
    heap_after = heap_mb();
  }
  const Sidebar& sidebar() { return view->read(t.app()); }
  void paint() {
    image.fill(Qt::black);
    QPainter p(&image);
    ui::platform::paint_scene(p, window->window().scene(), 1.0f);
  }
  template <typename F>
  static double timed(F&& f) {
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  }
  void report(benchmark::State& state) {
    state.counters["loaded"] = loaded ? 1 : 0;
    state.counters["sidebar_MB_over_baseline"] = heap_after - heap_before;
  }
};

using DirectPaint = bench_views::DirectPaint;

// The frame with nothing changed (drawn again and painted) and the direct paint in turn, under
// the same load: `vs_direct` is the frame's time over the baseline's.
void BM_SidebarViewUnchangedVsDirect(benchmark::State& state) {
  SidebarFrame f;
  auto& window = f.window->window();
  const DirectPaint direct(window.scene());
  double frame = 0, baseline = 0;
  for (auto _ : state) {
    const double ms = SidebarFrame::timed([&] {
      window.repaint();
      window.draw();
      f.paint();
    });
    frame += ms;
    baseline += SidebarFrame::timed([&] { direct.paint(f.image); });
    state.SetIterationTime(ms / 1000);
    benchmark::DoNotOptimize(f.image.constBits());
  }
  state.counters["vs_direct"] = frame / baseline;
  state.counters["direct_ms"] = baseline / static_cast<double>(state.iterations());
  f.report(state);
}
BENCHMARK(BM_SidebarViewUnchangedVsDirect)->UseManualTime()->Unit(benchmark::kMillisecond);

// A change: the sidebar renders, lays out and paints everything again.
void rebuild_each_iteration(benchmark::State& state, SidebarFrame& f) {
  for (auto _ : state) {
    (void)f.view->update(f.t.app(), [](Sidebar&, ui::Context<Sidebar>& cx) { cx.notify(); });
    f.window->draw();
    f.paint();
    benchmark::DoNotOptimize(f.image.constBits());
  }
  f.report(state);
}
void BM_SidebarViewRebuild(benchmark::State& state) {
  SidebarFrame f;
  rebuild_each_iteration(state, f);
}
BENCHMARK(BM_SidebarViewRebuild)->Unit(benchmark::kMillisecond);

// The same rebuild over the stress host at 1, 10 and 20 times its size: the rows in sight stay
// as many, so what grows is what one render walks over the whole host.
void BM_SidebarViewRebuildGrowth(benchmark::State& state) {
  SidebarFrame f(static_cast<std::size_t>(state.range(0)));
  rebuild_each_iteration(state, f);
}
BENCHMARK(BM_SidebarViewRebuildGrowth)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

// The first group folded and opened again in turn, each change painted.
void BM_SidebarViewFold(benchmark::State& state) {
  SidebarFrame f;
  for (auto _ : state) {
    (void)f.view->update(f.t.app(), [](Sidebar& s, ui::Context<Sidebar>& cx) {
      s.toggle_collapse_key("group.group-0-0", cx);
    });
    f.window->draw();
    f.paint();
    benchmark::DoNotOptimize(f.image.constBits());
  }
  f.report(state);
}
BENCHMARK(BM_SidebarViewFold)->Unit(benchmark::kMillisecond);

// The pointer moved from one row to the one below and back, each move painted.
void BM_SidebarViewHover(benchmark::State& state) {
  SidebarFrame f;
  const auto header = f.window->bounds("group-header:group-0-0");
  const ui::Point a = header ? header->center() : ui::Point{120, 200};
  const ui::Point b{a.x, a.y + 29};
  bool down = false;
  for (auto _ : state) {
    f.window->mouse_move(down ? a : b);
    down = !down;
    f.window->draw();
    f.paint();
    benchmark::DoNotOptimize(f.image.constBits());
  }
  f.report(state);
}
BENCHMARK(BM_SidebarViewHover)->Unit(benchmark::kMillisecond);

// The agents tab at 50 times the host (50,000 agents): a click on "By space" with the frame it
// draws (the click back to "By state" untimed). Beside it, the same click followed by what each
// space's agents once cost on top: a walk over the listed spaces to find the space, for each
// top-level space (each family the order deals agents to).
void run_by_space_clicks(benchmark::State& state, bool with_walks) {
  SidebarFrame f(50);
  if (const auto tab = f.window->bounds("tab-Agents")) f.window->click(tab->center());
  f.window->draw();
  std::vector<std::string> tops;
  if (const auto& listing = f.sidebar().space_listing()) {
    for (const auto& group : listing->groups)
      for (const auto& space : group.spaces) tops.push_back(space.id);
    for (const auto& space : listing->ungrouped) tops.push_back(space.id);
  }
  const auto choose = [&](std::size_t grouping) {
    (void)f.view->update(f.t.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) { s.choose_agent_grouping(grouping, cx); });
    f.window->draw();
    f.paint();
  };
  for (auto _ : state) {
    state.PauseTiming();
    choose(0);
    state.ResumeTiming();
    choose(1);
    if (with_walks)
      for (const auto& id : tops) benchmark::DoNotOptimize(f.sidebar().find_space(id));
    benchmark::DoNotOptimize(f.image.constBits());
  }
  state.counters["agents"] = static_cast<double>(f.sidebar().conversations().size());
  state.counters["families"] = static_cast<double>(tops.size());
  f.report(state);
}
void BM_SidebarAgentsBySpaceClick(benchmark::State& state) { run_by_space_clicks(state, false); }
BENCHMARK(BM_SidebarAgentsBySpaceClick)->Unit(benchmark::kMillisecond)->Iterations(4);
void BM_SidebarAgentsBySpaceClickWithSpaceWalks(benchmark::State& state) { run_by_space_clicks(state, true); }
BENCHMARK(BM_SidebarAgentsBySpaceClickWithSpaceWalks)->Unit(benchmark::kMillisecond)->Iterations(4);

// The agents tab rendered, laid out and painted again after a change that leaves the lists as
// they are (a hover, a fold), "By space" and "By state", at the host's size and at 50 times it:
// the groups are those made at the click, and only the headers and rows near sight are built, so
// the frame stays as it is at the host's size.
void run_agents_rebuild(benchmark::State& state, std::size_t grouping) {
  SidebarFrame f(static_cast<std::size_t>(state.range(0)));
  if (const auto tab = f.window->bounds("tab-Agents")) f.window->click(tab->center());
  (void)f.view->update(f.t.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) { s.choose_agent_grouping(grouping, cx); });
  f.window->draw();
  state.counters["agents"] = static_cast<double>(f.sidebar().conversations().size());
  rebuild_each_iteration(state, f);
}
void BM_SidebarAgentsBySpaceRebuild(benchmark::State& state) { run_agents_rebuild(state, 1); }
BENCHMARK(BM_SidebarAgentsBySpaceRebuild)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond);
void BM_SidebarAgentsByStateRebuild(benchmark::State& state) { run_agents_rebuild(state, 0); }
BENCHMARK(BM_SidebarAgentsByStateRebuild)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond);

// The least an order of the listed agents costs: each conversation's rank and last activity read
// into a list and sorted, the baseline the agents tab's first open is set beside.
template <typename Listed>
void sort_by_rank_and_activity(const Listed& listed) {
  struct Key {
    state::agent_status::StatusRank rank;
    std::int64_t time;
    std::size_t index;
  };
  std::vector<Key> keys;
  keys.reserve(listed.size());
  for (std::size_t i = 0; i < listed.size(); ++i)
    keys.push_back({state::agent_status::live_rank(listed[i].activity), listed[i].last_activity_at, i});
  std::ranges::stable_sort(keys, [](const Key& a, const Key& b) {
    return a.rank != b.rank ? a.rank < b.rank : a.time > b.time;
  });
  benchmark::DoNotOptimize(keys.data());
}

// The agents tab opened for the first time at 50 times the host (50,000 agents), "By state": the
// click with the frame it draws, which orders and groups every agent the lists hold. Each
// iteration starts from a sidebar that has not shown the tab. Beside it, the least an order of
// those agents costs: each conversation's rank and last activity read into a list and sorted.
void BM_SidebarAgentsTabFirstOpen(benchmark::State& state) {
  double baseline_ms = 0, agents = 0;
  for (auto _ : state) {
    SidebarFrame f(50);
    const auto& listed = f.sidebar().conversations();
    agents = static_cast<double>(listed.size());
    baseline_ms += SidebarFrame::timed([&] { sort_by_rank_and_activity(listed); });
    const double ms = SidebarFrame::timed([&] {
      if (const auto tab = f.window->bounds("tab-Agents")) f.window->click(tab->center());
      f.window->draw();
      f.paint();
      benchmark::DoNotOptimize(f.image.constBits());
    });
    state.SetIterationTime(ms / 1000.0);
    f.report(state);
  }
  state.counters["agents"] = agents;
  state.counters["baseline_ms"] = baseline_ms / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SidebarAgentsTabFirstOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The same first click as a user makes it, a while after the list came: the background pool has
// ordered the agents since the list was first drawn, and the click draws the tab with that order.
// Beside it, the same sort of the agents by rank and activity as above.
void BM_SidebarAgentsTabOpenAfterTheListCame(benchmark::State& state) {
  double baseline_ms = 0, agents = 0;
  for (auto _ : state) {
    SidebarFrame f(50);
    const auto& listed = f.sidebar().conversations();
    agents = static_cast<double>(listed.size());
    // What a user's look at the window before the click gives the pool.
    f.t.run_for(std::chrono::seconds(3));
    f.window->draw();
    baseline_ms += SidebarFrame::timed([&] { sort_by_rank_and_activity(listed); });
    const double ms = SidebarFrame::timed([&] {
      if (const auto tab = f.window->bounds("tab-Agents")) f.window->click(tab->center());
      f.window->draw();
      f.paint();
      benchmark::DoNotOptimize(f.image.constBits());
    });
    state.SetIterationTime(ms / 1000.0);
    state.counters["rows_shown"] = f.window->find("agents.state.Working") || f.window->find("agents.state.Idle") ? 1 : 0;
    f.report(state);
  }
  state.counters["agents"] = agents;
  state.counters["baseline_ms"] = baseline_ms / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SidebarAgentsTabOpenAfterTheListCame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A list of conversations made ready on the background pool, as the sidebar's call makes it: its
// records then come from the pool's memory, not the UI thread's.
views::sidebar::PreparedConversations prepare_in_background(const std::vector<records::ConversationSummary>& listed,
                                                            views::sidebar::ConversationsBase base) {
  auto job = ui::background([&listed, base = std::move(base)] { return views::sidebar::prepare_conversations(listed, base); });
  (void)job.wait_for(std::chrono::minutes(1));
  return job.take();
}

// The host's conversations listed anew at 50 times the host, the agents tab "By space": one
// agent's state changed, with the frame that draws it; beside it the same list again, which
// changes nothing and keeps what the tab made of the one before. The answer is made ready untimed,
// as the call does it on the background pool (shared, indexed, marked, compared with the list
// held): what is timed is what the UI thread does with it.
void run_new_conversations(benchmark::State& state, bool changed) {
  SidebarFrame f(50);
  if (const auto tab = f.window->bounds("tab-Agents")) f.window->click(tab->center());
  (void)f.view->update(f.t.app(), [](Sidebar& s, ui::Context<Sidebar>& cx) { s.choose_agent_grouping(1, cx); });
  f.window->draw();
  auto listed = f.sidebar().conversations();
  const auto shown = std::ranges::find_if(listed, [](const records::ConversationSummary& c) { return c.terminal_open; });
  // Without an agent to change, the changed run would time its baseline's work under its name.
  if (changed && shown == listed.end()) {
    state.SkipWithError("no agent with a terminal to change");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    if (changed)
      shown->activity = shown->activity == records::AgentActivity::Working ? records::AgentActivity::Idle
                                                                            : records::AgentActivity::Working;
    auto prepared = prepare_in_background(listed, f.sidebar().conversations_base());
    state.ResumeTiming();
    (void)f.view->update(f.t.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) { s.apply_conversations(std::move(prepared), cx); });
    f.window->draw();
    f.paint();
    benchmark::DoNotOptimize(f.image.constBits());
  }
  f.report(state);
}
void BM_SidebarAgentsChangedConversations(benchmark::State& state) { run_new_conversations(state, true); }
BENCHMARK(BM_SidebarAgentsChangedConversations)->Unit(benchmark::kMillisecond)->Iterations(8);
void BM_SidebarAgentsSameConversations(benchmark::State& state) { run_new_conversations(state, false); }
BENCHMARK(BM_SidebarAgentsSameConversations)->Unit(benchmark::kMillisecond)->Iterations(8);

// The same poll at 50 times the host "By space" when an agent came (at the head of the list, so
// every agent after it stands one place on) or one went (from the middle). Beside each, the same
// list taken while the tab has its order "By state" and the click on "By space" in the same frame,
// so that the agents are ordered and grouped whole: what the poll cost before it moved only the
// rows of the agents that came or went.
enum class AgentsPoll { added, removed };
void run_agents_come_or_go(benchmark::State& state, AgentsPoll poll, bool whole) {
  SidebarFrame f(50);
  if (const auto tab = f.window->bounds("tab-Agents")) f.window->click(tab->center());
  (void)f.view->update(f.t.app(), [](Sidebar& s, ui::Context<Sidebar>& cx) { s.choose_agent_grouping(1, cx); });
  f.window->draw();
  auto listed = f.sidebar().conversations();
  const auto shown = [](const records::ConversationSummary& c) { return c.terminal_open; };
  const auto first_shown = std::ranges::find_if(listed, shown);
  if (first_shown == listed.end()) {
    state.SkipWithError("no agent with a terminal to copy or take away");
    return;
  }
  const records::ConversationSummary model = *first_shown;
  std::size_t made = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (poll == AgentsPoll::added) {
      auto added = model;
      added.id = "conv-came-" + std::to_string(made++);
      added.tab.reset();
      listed.insert(listed.begin(), std::move(added));
    } else {
      auto middle = std::find_if(listed.begin() + static_cast<std::ptrdiff_t>(listed.size() / 2), listed.end(), shown);
      if (middle == listed.end()) middle = std::ranges::find_if(listed, shown);
      listed.erase(middle);
    }
    auto prepared = prepare_in_background(listed, f.sidebar().conversations_base());
    if (whole) {
      (void)f.view->update(f.t.app(), [](Sidebar& s, ui::Context<Sidebar>& cx) { s.choose_agent_grouping(0, cx); });
      f.window->draw();
    }
    state.ResumeTiming();
    (void)f.view->update(f.t.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) {
      s.apply_conversations(std::move(prepared), cx);
      if (whole) s.choose_agent_grouping(1, cx);
    });
    f.window->draw();
    f.paint();
    benchmark::DoNotOptimize(f.image.constBits());
  }
  state.counters["agents"] = static_cast<double>(f.sidebar().conversations().size());
  f.report(state);
}
void BM_SidebarAgentsAddedAgent(benchmark::State& state) { run_agents_come_or_go(state, AgentsPoll::added, false); }
BENCHMARK(BM_SidebarAgentsAddedAgent)->Unit(benchmark::kMillisecond)->Iterations(8);
void BM_SidebarAgentsAddedAgentOrderedWhole(benchmark::State& state) {
  run_agents_come_or_go(state, AgentsPoll::added, true);
}
BENCHMARK(BM_SidebarAgentsAddedAgentOrderedWhole)->Unit(benchmark::kMillisecond)->Iterations(8);
void BM_SidebarAgentsRemovedAgent(benchmark::State& state) { run_agents_come_or_go(state, AgentsPoll::removed, false); }
BENCHMARK(BM_SidebarAgentsRemovedAgent)->Unit(benchmark::kMillisecond)->Iterations(8);
void BM_SidebarAgentsRemovedAgentOrderedWhole(benchmark::State& state) {
  run_agents_come_or_go(state, AgentsPoll::removed, true);
}
BENCHMARK(BM_SidebarAgentsRemovedAgentOrderedWhole)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace
