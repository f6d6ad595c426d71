// The home page with a large host: 200 terminal agents, 500 conversations, 300 review requests
// and 1,000 documents in 20 spaces. "first_frame" hands the lists over and draws the first frame
// (render, layout, paint into a 1440 × 900 image); "unchanged" redraws with the page cached; and
// FrameVsDirect gives the unchanged frame's time over a baseline that paints the same
// rectangles, icons and texts straight with QPainter (labels shaped once), taken in turn.
// RepaintManyRequestsVsFew repaints the page, its lists unchanged, holding 50,000 open requests,
// beside a baseline that holds only the 6 it shows. OpenedManyVsFew opens a fresh page (as the
// sidebar's Home does) on the lists and draws its first frame, beside a baseline whose lists hold
// only the agents a screen shows.
#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <chrono>
#include <string>

#include "remote/connection.hpp"
#include "support/fake_host.hpp"
#include "theme/theme.hpp"
#include "direct_paint.hpp"
#include "ui/platform/qt_paint.hpp"
#include "ui/platform/qt_text.hpp"
#include "ui/testing.hpp"
#include "ui/ui.hpp"
#include "views/blocks/assets.hpp"
#include "views/host_session.hpp"
#include "views/pages/home/home_page.hpp"

namespace {

using namespace ui;
namespace home = views::pages::home;

constexpr Size kWindow{1440, 900};
constexpr std::int64_t kNow = 1765929600000;

home::HomeLists big_lists() {
  home::HomeLists lists;
  home::SpacePickerGroup group{"Product", {}};
  for (int s = 0; s < 20; ++s) {
    records::SpaceSummary space;
    space.id = "space-" + std::to_string(s);
    space.name = "service-" + std::to_string(s);
    space.path = "/src/" + space.name;
    lists.spaces.push_back(space);
    group.rows.push_back({space.id, space.name, 0, records::SpaceKind::Folder});
  }
  lists.space_groups.push_back(group);
  const records::AgentActivity activities[] = {records::AgentActivity::Working, records::AgentActivity::Idle,
                                               records::AgentActivity::Blocked};
  for (int i = 0; i < 200; ++i) {
    records::ShellAgent a;
    a.pane_id = "pane-" + std::to_string(i);
    a.tab_id = "tab-" + std::to_string(i);
    a.space_id = "space-" + std::to_string(i % 20);
    a.location = std::to_string(i % 9 + 1);
    a.activity = activities[i % 3];
    a.tool = "claude";
    lists.shell_agents.push_back(a);
  }
  for (int i = 0; i < 500; ++i) {
    records::ConversationSummary c;
    c.id = "conv-" + std::to_string(i);
    c.space_id = "space-" + std::to_string(i % 20);
    c.title = "Fix the flaky checkout test number " + std::to_string(i);
    c.activity = activities[i % 3];
    c.terminal_open = i % 2 == 0;
    c.last_activity_at = kNow - i * 60'000LL;
    c.summary = "Working on the checkout flow";
    lists.conversations.edit().push_back(c);
  }
  for (int g = 0; g < 20; ++g) {
    records::PullRequestGroup group_prs;
    group_prs.space_id = "space-" + std::to_string(g);
    for (int i = 0; i < 15; ++i) {
      records::PullRequestSummary pr;
      pr.number = static_cast<std::uint32_t>(g * 100 + i);
      pr.title = "Split the billing module, part " + std::to_string(i);
      pr.status = i % 3 == 0 ? records::PullRequestStatus::Merged : records::PullRequestStatus::Open;
      pr.updated_at = kNow - (g * 15 + i) * 90'000LL;
      group_prs.pull_requests.push_back(pr);
    }
    lists.pull_request_groups.edit().push_back(group_prs);
  }
  for (int i = 0; i < 1000; ++i) {
    records::DocumentEntry d;
    d.id = "doc-" + std::to_string(i);
    d.title = "Meeting notes " + std::to_string(i);
    d.kind = i % 10 == 0 ? records::DocumentKind::Folder : records::DocumentKind::Document;
    d.updated_at = kNow - i * 3'600'000LL;
    lists.documents.push_back(d);
  }
  return lists;
}

struct Shell {
  View<home::HomePage> page;
  AnyElement render(Window&, Context<Shell>&) { return div().size_full().flex_row().child(cached(page)); }
};

struct Fixture {
  test_support::FakeHost host;
  harness::TestApp t;
  std::optional<harness::TestWindow> w;
  View<home::HomePage> page;
  home::HomeLists lists = big_lists();
  QImage image{1440, 900, QImage::Format_ARGB32_Premultiplied};

  Fixture() {
    host.seed(R"({"agent-options": {"providers": [], "seats": []}})");
    views::ui::install_assets(t.app());
    (void)theme::get_or_build_current(t.app());
    records::Host h;
    h.id = host.options().id;
    h.urls = {host.url()};
    views::set_host_session(t.app(), views::HostSession{h, remote::connection::build_api_client({}, h)});
    auto [win, shell] = t.open<Shell>(kWindow, [](Context<Shell>& cx) {
      return Shell{cx.new_view<home::HomePage>([](auto& pcx) { return home::HomePage(views::host_api(pcx.app()), {}, pcx); })};
    });
    w.emplace(win);
    page = t.app().read(shell).page;
    shell_ = shell;
  }
  // A page made afresh takes the place of the one shown, its lists handed over before it draws.
  void open_fresh() {
    auto fresh = t.app().new_view<home::HomePage>([](auto& pcx) { return home::HomePage(views::host_api(pcx.app()), {}, pcx); });
    fresh.update(t.app(), [&](home::HomePage& p, auto& cx) { p.apply_home_data(lists, true, cx); });
    shell_.update(t.app(), [&](Shell& s, auto& cx) {
      s.page = fresh;
      cx.notify();
    });
    page = fresh;
  }
  View<Shell> shell_;
  void hand_over() {
    page.update(t.app(), [&](home::HomePage& p, auto& cx) { p.apply_home_data(lists, true, cx); });
  }
  void paint(Window& window) {
    image.fill(Qt::black);
    QPainter p(&image);
    platform::paint_scene(p, window.scene(), 1.0f);
  }
};

// The lists arrive and the first frame with them is drawn and painted.
void BM_HomeFirstFrame(benchmark::State& state) {
  Fixture f;
  Window& window = f.w->window();
  for (auto _ : state) {
    state.PauseTiming();
    f.page.update(f.t.app(), [&](home::HomePage& p, auto& cx) { p.apply_home_data({}, false, cx); });
    window.draw();
    state.ResumeTiming();
    f.hand_over();
    window.draw();
    f.paint(window);
    benchmark::DoNotOptimize(f.image.constBits());
  }
  state.counters["ops"] = static_cast<double>(window.scene().size());
}

using DirectPaint = bench_views::DirectPaint;

// The unchanged frame and the baseline in turn: `vs_direct` is the frame's time over the baseline's.
void BM_HomeUnchangedVsDirect(benchmark::State& state) {
  Fixture f;
  Window& window = f.w->window();
  f.hand_over();
  f.t.run_for(std::chrono::milliseconds(50));
  window.draw();
  f.paint(window);
  const DirectPaint direct(window.scene());
  using Clock = std::chrono::steady_clock;
  double frame = 0, baseline = 0;
  auto timed = [](auto&& fn) {
    const auto t0 = Clock::now();
    fn();
    return std::chrono::duration<double>(Clock::now() - t0).count();
  };
  for (auto _ : state) {
    const double t = timed([&] {
      window.repaint();
      window.draw();
      f.paint(window);
    });
    frame += t;
    baseline += timed([&] { direct.paint(f.image); });
    state.SetIterationTime(t);
    benchmark::DoNotOptimize(f.image.constBits());
  }
  state.counters["vs_direct"] = frame / baseline;
}

// `count` open requests over the 20 spaces, newest last.
core::SharedVector<records::PullRequestGroup> open_requests(int count) {
  core::SharedVector<records::PullRequestGroup> groups;
  for (int g = 0; g < 20; ++g) {
    records::PullRequestGroup group;
    group.space_id = "space-" + std::to_string(g);
    groups.edit().push_back(group);
  }
  for (int i = 0; i < count; ++i) {
    records::PullRequestSummary pr;
    pr.number = static_cast<std::uint32_t>(i);
    pr.title = "Split the billing module, part " + std::to_string(i);
    pr.status = records::PullRequestStatus::Open;
    pr.updated_at = kNow - (count - i) * 1'000LL;
    groups.edit()[static_cast<std::size_t>(i % 20)].pull_requests.push_back(pr);
  }
  return groups;
}

// The page repainted with its lists unchanged (a composer keystroke, a popup, a tick), with many
// requests and, in turn, the baseline with the few it shows: `vs_few` is the first over the second.
void BM_HomeRepaintManyRequestsVsFew(benchmark::State& state) {
  Fixture many, few;
  many.lists.pull_request_groups = open_requests(50'000);
  few.lists.pull_request_groups = open_requests(6);
  for (Fixture* f : {&many, &few}) {
    f->hand_over();
    f->t.run_for(std::chrono::milliseconds(50));
    f->w->window().draw();
  }
  using Clock = std::chrono::steady_clock;
  auto repaint = [](Fixture& f) {
    const auto t0 = Clock::now();
    f.page.update(f.t.app(), [](home::HomePage&, auto& cx) { cx.notify(); });
    f.w->window().draw();
    return std::chrono::duration<double>(Clock::now() - t0).count();
  };
  double with_many = 0, with_few = 0;
  for (auto _ : state) {
    const double t = repaint(many);
    with_many += t;
    with_few += repaint(few);
    state.SetIterationTime(t);
  }
  state.counters["vs_few"] = with_many / with_few;
}

// A fresh page opened on a busy host's lists, its first frame drawn and painted, and in turn the
// same with lists that hold only a screenful of agents: `vs_few` is the first over the second.
void BM_HomeOpenedManyVsFew(benchmark::State& state) {
  Fixture many, few;
  few.lists.shell_agents.resize(6);
  few.lists.conversations.edit().resize(30);
  for (Fixture* f : {&many, &few}) {
    f->hand_over();
    f->t.run_for(std::chrono::milliseconds(50));
    f->w->window().draw();
  }
  using Clock = std::chrono::steady_clock;
  auto open = [](Fixture& f) {
    const auto t0 = Clock::now();
    f.open_fresh();
    f.w->window().draw();
    f.paint(f.w->window());
    benchmark::DoNotOptimize(f.image.constBits());
    return std::chrono::duration<double>(Clock::now() - t0).count();
  };
  double with_many = 0, with_few = 0;
  for (auto _ : state) {
    const double t = open(many);
    with_many += t;
    with_few += open(few);
    state.SetIterationTime(t);
    // The frame after, which builds what the first left beyond sight, is not timed.
    state.PauseTiming();
    many.w->window().draw();
    few.w->window().draw();
    state.ResumeTiming();
  }
  state.counters["vs_few"] = with_many / with_few;
  state.counters["few_ms"] = with_few * 1000 / static_cast<double>(state.iterations());
}

// A page built after the first (the window goes Home again), and in turn one run of the date
// command its greeting reads: `vs_date_command` is the first over the second, above 1 while the
// page runs the command on the UI thread as it is built. A fixed count: each round runs the
// command, which the page may take no time beside.
void BM_HomeBuiltVsDateCommand(benchmark::State& state) {
  Fixture f;
  (void)home::read_date_greeting();
  using Clock = std::chrono::steady_clock;
  double built = 0, command = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    auto fresh = f.t.app().new_view<home::HomePage>([](auto& pcx) { return home::HomePage(views::host_api(pcx.app()), {}, pcx); });
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(home::read_date_greeting());
    const auto t2 = Clock::now();
    built += std::chrono::duration<double>(t1 - t0).count();
    command += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    benchmark::DoNotOptimize(fresh);
    f.t.run_for(std::chrono::milliseconds(1));
  }
  state.counters["vs_date_command"] = built / command;
  state.counters["command_ms"] = command * 1000 / static_cast<double>(state.iterations());
}

BENCHMARK(BM_HomeFirstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HomeBuiltVsDateCommand)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HomeUnchangedVsDirect)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HomeRepaintManyRequestsVsFew)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HomeOpenedManyVsFew)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
