// The context panel's agent details for an agent that wrote 500 files (in 25 folders of its
// worktree and 5 outside it) and whose last action is a 2,000-line shell command: the panel built
// and its first frame painted; an unchanged frame; and a frame scrolled by the wheel. The panel is a
// cached child of the window's view, as in the main window. The "VsDirect"
// pair paints each frame into an image beside a baseline that paints the same scene straight with
// QPainter: `vs_direct` is the frame's time over the baseline's, and `vs_unchanged` (on the scroll)
// the scrolled frame's time over the unchanged one's.
#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <fmt/format.h>

#include "remote/connection.hpp"
#include "support/fake_host.hpp"
#include "direct_paint.hpp"
#include "ui/platform/qt_paint.hpp"
#include "ui/testing.hpp"
#include "views/blocks/assets.hpp"
#include "views/context/detail/panel.hpp"
#include "views/host_session.hpp"

namespace {

using views::context::ContextPanel;
using views::context::ContextView;
using views::context::FocusedAgentContext;

FocusedAgentContext heavy_subject() {
  FocusedAgentContext s;
  s.space_id = "s1";
  s.icon_key = "s1";
  s.space_label = "login-fix";
  s.space_kind = records::SpaceKind::Worktree;
  s.conversation_id = "c1";
  s.pane_state = records::AgentActivity::Working;
  s.branch = "fix/login-timeout";
  s.written_root = "/src/api";
  s.place_name = "login-fix";
  for (int i = 0; i < 500; ++i) {
    if (i % 100 == 99)
      s.files_written.push_back(fmt::format("/etc/tool{}/file{}.conf", i / 100, i));
    else
      s.files_written.push_back(fmt::format("/src/api/src/module{}/file{}.ts", i % 25, i));
  }
  std::string command;
  for (int i = 0; i < 2000; ++i) command += fmt::format("echo line {} of the build script output\n", i);
  s.last_action = "Bash: " + command;
  s.command = command;
  for (int i = 0; i < 12; ++i) s.steps.push_back({fmt::format("Step {}", i), i < 5, i == 5});
  s.summary = {"The agent works on the login timeout.", "It retries with back-off on slow networks."};
  s.seat = "claude:work";
  return s;
}

// The window's main view, holding the panel as the main window does: a cached child, rendered
// again only when it changes.
struct Shell {
  ui::View<ContextPanel> panel;
  ui::AnyElement render(ui::Window&, ui::Context<Shell>&) {
    return ui::div().size_full().flex_col().child(ui::cached(panel));
  }
};

struct Bench {
  test_support::FakeHost host;
  ui::harness::TestApp t;
  std::optional<ui::harness::TestWindow> window;
  std::optional<ui::View<Shell>> shell;
  FocusedAgentContext subject = heavy_subject();
  std::filesystem::path prefs = std::filesystem::temp_directory_path() / "vasdel-bench-details.json";

  Bench() {
    views::ui::install_assets(t.app());
    records::Host h;
    h.id = "bench";
    h.urls = {host.url()};
    views::set_host_session(t.app(), views::HostSession{h, remote::connection::build_api_client({}, h)});
  }
  void build() {
    shell.reset();
    window.reset();
    auto [w, v] = t.open<Shell>({360, 900}, [&](ui::Context<Shell>& cx) {
      auto panel = cx.app().new_view<ContextPanel>([&](ui::Context<ContextPanel>& pcx) {
        ContextPanel p({true, ContextView::Library, 0, prefs}, pcx);
        p.set_subject(subject, pcx);
        return p;
      });
      return Shell{panel};
    });
    window.emplace(w);
    shell = v;
    window->draw();
  }
  // The highlight answer and the block's measure are in (both come after the first frame).
  void settle() {
    for (int i = 0; i < 20; ++i) {
      t.run_for(std::chrono::milliseconds(10));
      window->draw();
    }
  }
  // One wheel step over the list and the one frame it asks for (the pointer stays where it is, so
  // no move draws a frame of its own).
  void wheel(ui::Point at, float dy) {
    window->window().dispatch_input(
        ui::ScrollWheelEvent{at, {ui::ScrollDelta::Unit::Pixels, {0, dy}}, {}, ui::TouchPhase::Moved});
    window->draw();
  }
  QImage image{360, 900, QImage::Format_ARGB32_Premultiplied};
  void paint() {
    image.fill(Qt::black);
    QPainter p(&image);
    ui::platform::paint_scene(p, window->window().scene(), 1.0f);
  }
};

double timed(const std::function<void()>& fn) {
  const auto t0 = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_ContextPanelBuild(benchmark::State& state) {
  Bench b;
  for (auto _ : state) b.build();
}
BENCHMARK(BM_ContextPanelBuild)->Unit(benchmark::kMillisecond);

void BM_ContextPanelUnchangedFrame(benchmark::State& state) {
  Bench b;
  b.build();
  for (auto _ : state) {
    b.window->window().refresh();
    b.window->draw();
  }
}
BENCHMARK(BM_ContextPanelUnchangedFrame)->Unit(benchmark::kMicrosecond);

void BM_ContextPanelScrollFrame(benchmark::State& state) {
  Bench b;
  b.build();
  const auto area = b.window->bounds("details-scroll").value();
  const ui::Point at{area.left() + 100, area.top() + 200};
  b.window->mouse_move(at);
  float dy = 0;
  for (auto _ : state) {
    dy = dy < 0 ? 40 : -40;
    b.wheel(at, dy);
  }
}
BENCHMARK(BM_ContextPanelScrollFrame)->Unit(benchmark::kMicrosecond);

// The unchanged frame, painted, beside the baseline.
void BM_ContextPanelUnchangedVsDirect(benchmark::State& state) {
  Bench b;
  b.build();
  b.settle();
  b.paint();
  const bench_views::DirectPaint direct(b.window->window().scene());
  double frame = 0, baseline = 0;
  for (auto _ : state) {
    const double t = timed([&] {
      b.window->window().repaint();
      b.window->draw();
      b.paint();
    });
    frame += t;
    baseline += timed([&] { direct.paint(b.image); });
    state.SetIterationTime(t);
    benchmark::DoNotOptimize(b.image.constBits());
  }
  state.counters["vs_direct"] = frame / baseline;
}
BENCHMARK(BM_ContextPanelUnchangedVsDirect)->UseManualTime()->Unit(benchmark::kMillisecond);

// A wheel step and its frame, painted, beside the unchanged frame and the baseline.
void BM_ContextPanelScrollVsDirect(benchmark::State& state) {
  Bench b;
  b.build();
  b.settle();
  b.paint();
  const bench_views::DirectPaint direct(b.window->window().scene());
  const auto area = b.window->bounds("details-scroll").value();
  const ui::Point at{area.left() + 100, area.top() + 200};
  b.window->mouse_move(at);
  double scrolled = 0, unchanged = 0, baseline = 0;
  float dy = 0;
  for (auto _ : state) {
    dy = dy < 0 ? 40 : -40;
    const double t = timed([&] {
      b.wheel(at, dy);
      b.paint();
    });
    scrolled += t;
    unchanged += timed([&] {
      b.window->window().repaint();
      b.window->draw();
      b.paint();
    });
    baseline += timed([&] { direct.paint(b.image); });
    state.SetIterationTime(t);
    benchmark::DoNotOptimize(b.image.constBits());
  }
  state.counters["vs_direct"] = scrolled / baseline;
  state.counters["vs_unchanged"] = scrolled / unchanged;
}
BENCHMARK(BM_ContextPanelScrollVsDirect)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
