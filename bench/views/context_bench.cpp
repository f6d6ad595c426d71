// The context panel's agent details for an agent that wrote 500 files (in 25 folders of its
// worktree and 5 outside it) and whose last action is a 2,000-line shell command: the panel built
// and its first frame painted; an unchanged frame; and a frame scrolled by the wheel.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include "remote/connection.hpp"
#include "support/fake_host.hpp"
#include "ui/testing.hpp"
#include "views/blocks/assets.hpp"
#include "views/context/panel.hpp"
#include "views/host_session.hpp"

namespace {

using views::context::ContextPanel;
using views::context::ContextView;
using views::context::FocusedSubject;

FocusedSubject heavy_subject() {
  FocusedSubject s;
  s.space_id = "s1";
  s.icon_key = "s1";
  s.space_label = "login-fix";
  s.space_kind = views::context::kWorktree;
  s.conversation_id = "c1";
  s.pane_state = 1;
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

struct Bench {
  test_support::FakeHost host;
  ui::harness::TestApp t;
  std::optional<ui::harness::TestWindow> window;
  std::optional<ui::View<ContextPanel>> panel;
  FocusedSubject subject = heavy_subject();
  std::filesystem::path prefs = std::filesystem::temp_directory_path() / "vasdel-bench-details.json";

  Bench() {
    views::blocks::install_assets(t.app());
    records::Host h;
    h.id = "bench";
    h.urls = {host.url()};
    views::set_host_session(t.app(), views::HostSession{h, remote::connection::build_api_client(std::nullopt, h)});
  }
  void build() {
    panel.reset();
    window.reset();
    auto [w, v] = t.open<ContextPanel>({360, 900}, [&](ui::Context<ContextPanel>& cx) {
      ContextPanel p({true, ContextView::Library, 0, prefs}, cx);
      p.set_subject(subject, cx);
      return p;
    });
    window.emplace(w);
    panel = v;
    window->draw();
  }
};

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
  float dy = 0;
  for (auto _ : state) {
    dy = dy < 0 ? 40 : -40;
    b.window->scroll_pixels(at, {0, dy});
    b.window->window().refresh();
    b.window->draw();
  }
}
BENCHMARK(BM_ContextPanelScrollFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
