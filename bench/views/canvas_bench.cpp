// The agent canvas's layout solver over 1,500 cards: 25 spaces, each a group card over 39 tab
// cards (every fourth a tab of two pane cards, every fifth opened from the tab before it), laid out
// in each arrangement: the grid of blocks, the provenance tree, the status columns, and the free
// arrangement (the grid with every card moved to a position placed by hand). Goal: under 10 ms
// in any arrangement.
// Then the canvas itself in expert mode with 200 agent cards, each showing its agent's live
// terminal while in sight (the fake host runs a shell per terminal that prints a screen of work and
// waits), in a 1600 × 900 window at zoom 0.6: a frame that changes nothing, a frame panned by a
// pixel and a frame zoomed by 1 %, each drawn and painted. Goal: pan and zoom frames within 1.5×
// of the unchanged frame.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <unistd.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include "remote/connection.hpp"
#include "support/fake_host.hpp"
#include "ui/platform/qt_paint.hpp"
#include "ui/testing.hpp"
#include "views/blocks/assets.hpp"
#include "views/canvas/agent_canvas.hpp"
#include "views/canvas/detail/canvas_layout.hpp"
#include "views/host_session.hpp"

namespace {

namespace sc = state::canvas;

std::vector<sc::CanvasCard> cards_1500() {
  std::vector<sc::CanvasCard> roots;
  std::size_t n = 0;
  for (int s = 0; s < 25; ++s) {
    sc::CanvasCard group;
    group.id = fmt::format("space:s{}", s);
    group.kind = sc::kGroupCard;
    group.name = fmt::format("service-{}", s);
    group.space_id = fmt::format("s{}", s);
    ++n;
    for (int t = 0; t < 39; ++t) {
      sc::CanvasCard tab;
      tab.id = fmt::format("tab:s{}-t{}", s, t);
      tab.kind = sc::kAgentCard;
      tab.name = fmt::format("Tab {}", t + 1);
      tab.space_id = group.space_id;
      tab.tab_id = fmt::format("s{}-t{}", s, t);
      tab.status = static_cast<sc::CardStatus>(t % 5);
      ++n;
      if (t % 4 == 0) {
        for (int p = 0; p < 2; ++p) {
          sc::CanvasCard pane = tab;
          pane.id = fmt::format("pane:s{}-t{}-p{}", s, t, p);
          pane.kind = sc::kPaneCard;
          pane.children.clear();
          tab.children.push_back(std::move(pane));
        }
      }
      // Every fifth tab hangs under the tab before it, as an agent started from it.
      if (t % 5 == 4 && !group.children.empty()) group.children.back().children.push_back(std::move(tab));
      else group.children.push_back(std::move(tab));
    }
    roots.push_back(std::move(group));
  }
  benchmark::DoNotOptimize(n);
  return roots;
}

std::size_t count_cards(const std::vector<sc::CanvasCard>& cards) {
  std::size_t n = 0;
  for (const auto& c : cards) n += 1 + count_cards(c.children);
  return n;
}

void BM_CanvasLayoutGrid1500(benchmark::State& state) {
  const auto cards = cards_1500();
  for (auto _ : state) benchmark::DoNotOptimize(sc::layout_grid(cards, {}, 16.f / 9.f));
  state.counters["cards"] = static_cast<double>(count_cards(cards));
}
BENCHMARK(BM_CanvasLayoutGrid1500)->Unit(benchmark::kMillisecond);

void BM_CanvasLayoutTree1500(benchmark::State& state) {
  const auto cards = cards_1500();
  for (auto _ : state) benchmark::DoNotOptimize(sc::layout_tree(cards, {}, {}, 16.f / 9.f));
}
BENCHMARK(BM_CanvasLayoutTree1500)->Unit(benchmark::kMillisecond);

void BM_CanvasLayoutColumns1500(benchmark::State& state) {
  const auto cards = cards_1500();
  for (auto _ : state) benchmark::DoNotOptimize(sc::layout_status_columns(cards));
}
BENCHMARK(BM_CanvasLayoutColumns1500)->Unit(benchmark::kMillisecond);

void BM_CanvasLayoutFree1500(benchmark::State& state) {
  const auto cards = cards_1500();
  const auto base = sc::layout_grid(cards, {}, 16.f / 9.f);
  std::map<std::string, sc::CanvasPoint> positions;
  for (std::size_t i = 0; i < base.cards.size(); ++i)
    positions.emplace(base.cards[i].card.id, sc::CanvasPoint{static_cast<float>(i % 40) * 300.f, static_cast<float>(i / 40) * 140.f});
  for (auto _ : state)
    benchmark::DoNotOptimize(sc::apply_free_positions(sc::layout_grid(cards, {}, 16.f / 9.f), {}, positions));
}
BENCHMARK(BM_CanvasLayoutFree1500)->Unit(benchmark::kMillisecond);

// A shell that shows a screen of an agent's work and then waits, so that every card has text.
test_support::FakeHostOptions busy_shell() {
  const auto dir = std::filesystem::temp_directory_path() / fmt::format("vasdel-canvas-bench-{}", ::getpid());
  std::filesystem::create_directories(dir);
  const auto script = dir / "agent.sh";
  std::ofstream(script) << "#!/bin/sh\n"
                           "i=1; while [ $i -le 40 ]; do echo \"step $i: edited src/retry.ts, 12 tests pass, 0 fail\"; "
                           "i=$((i+1)); done\nexec sleep 3600\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  test_support::FakeHostOptions o;
  o.shell = script.string();
  return o;
}

struct LiveCanvas {
  test_support::FakeHost host{busy_shell()};
  ui::harness::TestApp t;
  std::optional<ui::harness::TestWindow> window;
  std::optional<ui::View<views::canvas::AgentCanvas>> canvas;
  QImage image{1600, 900, QImage::Format_ARGB32_Premultiplied};

  LiveCanvas() {
    views::ui::install_assets(t.app());
    records::Host h;
    h.id = host.options().id;
    h.urls = {host.url()};
    views::set_host_session(t.app(), views::HostSession{h, remote::connection::build_api_client({}, h)});
    std::vector<sc::CanvasCard> cards;
    std::vector<records::ConversationSummary> agents;
    for (int s = 0; s < 20; ++s) {
      records::SpaceSummary space;
      space.id = fmt::format("s{}", s);
      space.name = fmt::format("service-{}", s);
      for (int k = 0; k < 10; ++k) {
        records::ConversationSummary c;
        c.id = fmt::format("c{}-{}", s, k);
        c.space_id = space.id;
        c.seat = "claude:work";
        c.title = fmt::format("Retry the {} handler on timeouts", k);
        c.terminal_open = true;
        c.activity = static_cast<records::AgentActivity>(k % 3);
        agents.push_back(c);
        records::TabSummary tab;
        tab.id = fmt::format("t{}-{}", s, k);
        tab.space_id = space.id;
        tab.number = static_cast<std::uint32_t>(k + 1);
        records::PaneSummary pane;
        pane.id = fmt::format("p{}-{}", s, k);
        pane.number = 1;
        pane.conversation_id = c.id;
        tab.panes = {pane};
        space.tabs.push_back(tab);
      }
      auto built = views::canvas::build_overview_cards(space, agents);
      cards.insert(cards.end(), built.begin(), built.end());
    }
    auto [w, v] = t.open<views::canvas::AgentCanvas>({1600, 900}, [&](ui::Context<views::canvas::AgentCanvas>& cx) {
      return views::canvas::AgentCanvas("all", "Running agents", std::filesystem::path(), cx);
    });
    window.emplace(w);
    canvas = v;
    canvas->update(t.app(), [&](views::canvas::AgentCanvas& c, ui::Context<views::canvas::AgentCanvas>& cx) {
      c.on_detail_option(views::ui::CanvasMode::Expert, cx);
      c.set_conversations(agents, cx);
      c.set_cards(std::move(cards), cx);
    });
    // Zoomed out to 0.6 (cards keep their terminals down to 0.3), the content's corner under the
    // top bar.
    window->draw();
    canvas->update(t.app(), [&](views::canvas::AgentCanvas& c, ui::Context<views::canvas::AgentCanvas>& cx) {
      c.zoom_at(0.6f / c.zoom(), {0, 0}, cx);
      const auto& layout = c.layout();
      c.pan_by({8 - (c.pan().x + layout.origin.x * c.zoom()), 52 - (c.pan().y + layout.origin.y * c.zoom())}, cx);
    });
    window->draw();
    // Every card in sight with its terminal attached and showing its shell's screen.
    const bool ready = t.run_until(
        [&] {
          window->draw_if_dirty();
          const auto& terminals = canvas->read(t.app()).card_terminals();
          if (terminals.empty()) return false;
          for (const auto& [key, view] : terminals) {
            const auto term = view.read(t.app()).term();
            bool shown = false;
            for (int line = 0; line < 4 && !shown; ++line) shown = term->line_text(line).find("step") != std::string::npos;
            if (!shown) return false;
          }
          return true;
        },
        std::chrono::seconds(60));
    if (!ready) {
      std::size_t attached = 0, sockets = 0;
      for (const auto& [key, view] : canvas->read(t.app()).card_terminals()) attached += view.read(t.app()).attached();
      for (const auto& r : host.requests()) sockets += r.starts_with("WS ");
      std::fprintf(stderr, "not every card terminal showed its shell: %zu terminals, %zu attached, %zu sockets\n",
                   canvas->read(t.app()).card_terminals().size(), attached, sockets);
    }
    window->draw();
  }
  void paint() {
    image.fill(Qt::black);
    QPainter p(&image);
    ui::platform::paint_scene(p, window->window().scene(), 1.0f);
  }
};

// One canvas for the three: its 200 shells start once.
LiveCanvas& live_canvas() {
  static LiveCanvas canvas;
  return canvas;
}

void BM_CanvasLiveUnchangedFrame(benchmark::State& state) {
  LiveCanvas& b = live_canvas();
  for (auto _ : state) {
    b.window->window().repaint();
    b.window->draw();
    b.paint();
  }
  state.counters["terminals"] = static_cast<double>(b.canvas->read(b.t.app()).card_terminals().size());
  state.counters["zoom"] = b.canvas->read(b.t.app()).zoom();
}
BENCHMARK(BM_CanvasLiveUnchangedFrame)->Unit(benchmark::kMillisecond);

void BM_CanvasLivePanFrame(benchmark::State& state) {
  LiveCanvas& b = live_canvas();
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    b.canvas->update(b.t.app(), [&](views::canvas::AgentCanvas& c, ui::Context<views::canvas::AgentCanvas>& cx) {
      c.pan_by({flip ? 1.f : -1.f, 0}, cx);
    });
    b.window->draw();
    b.paint();
  }
}
BENCHMARK(BM_CanvasLivePanFrame)->Unit(benchmark::kMillisecond);

void BM_CanvasLiveZoomFrame(benchmark::State& state) {
  LiveCanvas& b = live_canvas();
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    b.canvas->update(b.t.app(), [&](views::canvas::AgentCanvas& c, ui::Context<views::canvas::AgentCanvas>& cx) {
      c.zoom_at(flip ? 1.01f : 1 / 1.01f, {800, 450}, cx);
    });
    b.window->draw();
    b.paint();
  }
}
BENCHMARK(BM_CanvasLiveZoomFrame)->Unit(benchmark::kMillisecond);

}  // namespace
