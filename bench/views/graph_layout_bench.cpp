// The workspace graph's force layout settled from the start (300 ticks), inside a running
// application whose background pool shares its push, at 5,000, 20,000 and 100,000 nodes with two
// links a node (most to a near neighbour in the list, as folders and their documents are), beside
// two baselines in the same run: the same ticks with every pair of nodes pushing one by one (the
// step the quadtree stands in for, at 5,000 nodes only: it is quadratic), and the same ticks
// without any push between nodes (the links, the pull to the centre and the moves: a plain pass
// over the nodes and links, the floor of any step). The quadtree's settled layout at 2,000 nodes is
// set beside the all-pairs one's (below a thousand nodes every pair pushes). Goal: 100,000 nodes in
// under 10 s.
//
// The graph page opened on a workspace graph of 100,000 nodes and 200,000 links from the host:
// the time to the first frame that draws the nodes (the simulation still running), to the
// settled layout drawn, the frames drawn meanwhile, their median, 90th percentile and longest (the page draws
// and the window paints every frame due while the layout settles on the background executor).
//
// One frame of the settled graph drawn and painted again (1600 × 900), at 100,000 nodes fitted,
// zoomed in (only what is in sight is drawn) and zoomed out (the nodes dots, without labels),
// beside the same frame at 5,000 nodes: the first frame after the camera came to rest (its
// labels shaped; past 20,000 nodes the graph is drawn on another thread, and that frame shows the
// last drawing until the new one is in) and the mean and longest of the frames after it. Goal: no
// frame over 16 ms.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <map>

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include "records/graph.hpp"
#include "remote/connection.hpp"
#include "support/fake_host.hpp"
#include "ui/platform/qt_paint.hpp"
#include "ui/testing.hpp"
#include "views/blocks/assets.hpp"
#include "views/host_session.hpp"
#include "views/pages/graph/graph_layout/graph_layout.hpp"
#include "views/pages/graph/graph_page.hpp"
#include "views/tasks/task_frame.hpp"
#include "fake_host_session.hpp"

namespace graph_layout_bench {

namespace gl = state::graph_layout;

std::uint32_t mix(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352d;
  x ^= x >> 15;
  x *= 0x846ca68b;
  return x ^ (x >> 16);
}

struct Input {
  std::vector<std::string> ids;
  std::vector<gl::EdgeEnds> edges;
};

Input make_graph(std::uint32_t n) {
  Input in;
  for (std::uint32_t i = 0; i < n; ++i) in.ids.push_back(fmt::format("n{}", i));
  for (std::uint32_t k = 0; k < 2 * n; ++k) {
    const std::uint32_t a = mix(k * 3 + 5) % n;
    // Nine links in ten to one of the next 60 nodes, the rest anywhere.
    const std::uint32_t b = k % 10 == 9 ? mix(k * 7 + 1) % n : (a + 1 + mix(k * 11 + 2) % 60) % n;
    in.edges.emplace_back(in.ids[a], in.ids[b]);
  }
  return in;
}

const Input& graph_of(std::uint32_t n) {
  static std::map<std::uint32_t, Input> made;
  auto it = made.find(n);
  if (it == made.end()) it = made.emplace(n, make_graph(n)).first;
  return it->second;
}

template <typename Tick>
void settle_with(benchmark::State& state, Tick&& tick) {
  const auto& in = graph_of(static_cast<std::uint32_t>(state.range(0)));
  int ticks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto layout = gl::GraphLayout::make(in.ids, in.edges, nullptr);
    state.ResumeTiming();
    ticks = 0;
    while (!layout.at_rest()) {
      tick(layout);
      ++ticks;
    }
    benchmark::DoNotOptimize(layout.nodes.data());
  }
  state.counters["nodes"] = static_cast<double>(in.ids.size());
  state.counters["ticks"] = ticks;
}

void BM_GraphLayoutSettle(benchmark::State& state) {
  const auto& in = graph_of(static_cast<std::uint32_t>(state.range(0)));
  // Inside a running application, as the graph page settles it: a large graph's push is shared
  // with the application's background pool.
  ui::harness::TestApp app;
  for (auto _ : state) {
    state.PauseTiming();
    auto layout = gl::GraphLayout::make(in.ids, in.edges, nullptr);
    state.ResumeTiming();
    layout.settle();
    benchmark::DoNotOptimize(layout.nodes.data());
  }
  state.counters["nodes"] = static_cast<double>(in.ids.size());
}
BENCHMARK(BM_GraphLayoutSettle)->Arg(5'000)->Arg(20'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GraphLayoutSettleAllPairs(benchmark::State& state) {
  settle_with(state, [](gl::GraphLayout& l) { l.tick_exact(); });
}
BENCHMARK(BM_GraphLayoutSettleAllPairs)->Arg(5'000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The ticks with no push between nodes: alpha, links, the pull to the centre and the moves.
void BM_GraphLayoutSettleNoPush(benchmark::State& state) {
  settle_with(state, [](gl::GraphLayout& l) {
    l.alpha += (0 - l.alpha) * 0.0228f;
    std::vector<float> count(l.nodes.size(), 0);
    for (const auto& [s, t] : l.links) {
      count[s] += 1;
      count[t] += 1;
    }
    for (const auto& [s, t] : l.links) {
      auto& a = l.nodes[s];
      auto& b = l.nodes[t];
      const float dx = (b.x + b.vx) - (a.x + a.vx), dy = (b.y + b.vy) - (a.y + a.vy);
      const float dist = std::max(std::sqrt(dx * dx + dy * dy), 0.001f);
      const float k = (dist - 60) / dist * l.alpha / std::max(std::min(count[s], count[t]), 1.0f);
      const float bias = count[s] / std::max(count[s] + count[t], 1.0f);
      b.vx -= dx * k * bias;
      b.vy -= dy * k * bias;
      a.vx += dx * k * (1 - bias);
      a.vy += dy * k * (1 - bias);
    }
    float mx = 0, my = 0;
    for (auto& s : l.nodes) {
      s.vx = (s.vx + s.x * -0.08f * l.alpha) * 0.6f;
      s.vy = (s.vy + s.y * -0.08f * l.alpha) * 0.6f;
      s.x += s.vx;
      s.y += s.vy;
      mx += s.x;
      my += s.y;
    }
    mx /= static_cast<float>(l.nodes.size());
    my /= static_cast<float>(l.nodes.size());
    for (auto& s : l.nodes) {
      s.x -= mx;
      s.y -= my;
    }
  });
}
BENCHMARK(BM_GraphLayoutSettleNoPush)->Arg(5'000)->Arg(20'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);

// How far the quadtree's settled layout ends from the all-pairs one: the mean distance between
// where a node ends in the two over the mean distance of a node from the centre (`moved`), and the
// two layouts' mean link lengths and spreads (root mean square distance from the centre) one over
// the other.
void BM_GraphLayoutAgainstAllPairs(benchmark::State& state) {
  const auto& in = graph_of(static_cast<std::uint32_t>(state.range(0)));
  const auto shape = [](const gl::GraphLayout& l) {
    double link = 0, radius = 0;
    for (const auto& [s, t] : l.links) link += std::hypot(l.nodes[s].x - l.nodes[t].x, l.nodes[s].y - l.nodes[t].y);
    for (const auto& n : l.nodes) radius += n.x * n.x + n.y * n.y;
    return std::pair{link / static_cast<double>(l.links.size()), std::sqrt(radius / static_cast<double>(l.nodes.size()))};
  };
  for (auto _ : state) {
    auto quad = gl::GraphLayout::make(in.ids, in.edges, nullptr);
    auto exact = quad;
    quad.settle();
    while (!exact.at_rest()) exact.tick_exact();
    double apart = 0, spread = 0;
    for (std::size_t i = 0; i < quad.nodes.size(); ++i) {
      apart += std::hypot(quad.nodes[i].x - exact.nodes[i].x, quad.nodes[i].y - exact.nodes[i].y);
      spread += std::hypot(exact.nodes[i].x, exact.nodes[i].y);
    }
    const auto [quad_link, quad_radius] = shape(quad);
    const auto [exact_link, exact_radius] = shape(exact);
    state.counters["moved"] = apart / std::max(spread, 1e-9);
    state.counters["link_ratio"] = quad_link / exact_link;
    state.counters["spread_ratio"] = quad_radius / exact_radius;
  }
}
BENCHMARK(BM_GraphLayoutAgainstAllPairs)->Arg(2'000)->Unit(benchmark::kMillisecond)->Iterations(1);


std::string graph_answer(const Input& in) {
  std::string body = R"({"nodes": [)";
  constexpr const char* kKinds[] = {"document", "document", "document", "folder", "group", "space", "issue"};
  for (std::size_t i = 0; i < in.ids.size(); ++i)
    body += fmt::format(R"({}{{"id": "{}", "kind": "{}", "label": "Document {}", "workspaceId": "w1", "degree": 4}})", i ? "," : "",
                        in.ids[i], kKinds[i % 7], i);
  body += R"(], "edges": [)";
  for (std::size_t k = 0; k < in.edges.size(); ++k)
    body += fmt::format(R"({}{{"source": "{}", "target": "{}", "kind": "link"}})", k ? "," : "", in.edges[k].first, in.edges[k].second);
  return body + "]}";
}

void BM_GraphPageSettles100000(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const std::string body = graph_answer(graph_of(100'000));
  for (auto _ : state) {
    test_support::FakeHost host;
    host.route("GET", "/api/graph", [&body](const test_support::Request&) { return test_support::Response::json(body); });
    ui::harness::TestApp t;
    views::ui::install_assets(t.app());
    bench_views::connect_to_host(t.app(), host);
    auto [window, page] = t.open<views::pages::graph::GraphPage>(
        {1600, 900}, [&](auto& cx) { return views::pages::graph::GraphPage(views::host_api(t.app()), {}, cx); });
    QImage image(1600, 900, QImage::Format_ARGB32_Premultiplied);
    const auto start = Clock::now();
    page.update(t.app(), [](auto& p, auto& cx) { p.set_scope(std::string("w1"), std::nullopt, cx); });
    double first_ms = 0, longest_ms = 0, longest_step_ms = 0;
    int frames = 0;
    std::vector<double> frame_ms;
    bool settled = false;
    // The window's loop by hand: every frame due is drawn and painted, and timed, and so is each
    // of the UI thread's steps (the graph's landing among them).
    const auto deadline = start + std::chrono::minutes(5);
    while (!settled && Clock::now() < deadline) {
      const auto steps = views::tasks::measure().ui_time;
      t.app().platform().run_pending(std::chrono::milliseconds(1));
      longest_step_ms = std::max(
          longest_step_ms, std::chrono::duration<double, std::milli>(views::tasks::measure().ui_time - steps).count());
      const auto frame_start = Clock::now();
      if (!window.draw_if_dirty()) continue;
      image.fill(Qt::black);
      QPainter painter(&image);
      ui::platform::paint_scene(painter, window.window().scene(), 1.0f);
      ++frames;
      frame_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - frame_start).count());
      longest_ms = std::max(longest_ms, frame_ms.back());
      const auto& p = page.read(t.app());
      if (first_ms == 0 && p.layout() && p.settling())
        first_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      settled = p.layout() && !p.settling();
    }
    if (!settled) state.SkipWithError("the graph did not settle");
    state.counters["first_frame_ms"] = first_ms;
    state.counters["settled_ms"] = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    state.counters["frames"] = frames;
    state.counters["longest_frame_ms"] = longest_ms;
    std::ranges::sort(frame_ms);
    const auto share = [&](double q) {
      return frame_ms.empty()
                 ? 0.0
                 : frame_ms[static_cast<std::size_t>(q * static_cast<double>(frame_ms.size() - 1))];
    };
    state.counters["median_frame_ms"] = share(0.5);
    state.counters["p90_frame_ms"] = share(0.9);
    state.counters["longest_step_ms"] = longest_step_ms;
  }
}
BENCHMARK(BM_GraphPageSettles100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A kind hidden on the graph page of 100,000 nodes once its first layout is in (the simulation
// still running), then shown again: the longest of the frames drawn and painted and of the UI
// thread's steps from the click until the new shown part is drawn (`longest_frame_ms`,
// `longest_step_ms`), and that time (`shown_ms`), each way. The floor beside it is the frame of
// the same graph drawn at rest (BM_GraphPageFrame/100000/0 in the same run). Goal: no frame over
// 16 ms.
void BM_GraphPageKindToggle100000(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const std::string body = graph_answer(graph_of(100'000));
  test_support::FakeHost host;
  host.route("GET", "/api/graph", [&body](const test_support::Request&) { return test_support::Response::json(body); });
  ui::harness::TestApp t;
  views::ui::install_assets(t.app());
  bench_views::connect_to_host(t.app(), host);
  auto [window, page] = t.open<views::pages::graph::GraphPage>(
      {1600, 900}, [&](auto& cx) { return views::pages::graph::GraphPage(views::host_api(t.app()), {}, cx); });
  QImage image(1600, 900, QImage::Format_ARGB32_Premultiplied);
  page.update(t.app(), [](auto& p, auto& cx) { p.set_scope(std::string("w1"), std::nullopt, cx); });
  const auto deadline = Clock::now() + std::chrono::minutes(5);
  const auto in = [&] { return page.read(t.app()).layout() && !page.read(t.app()).placing(); };
  while (!in() && Clock::now() < deadline) {
    t.app().platform().run_pending(std::chrono::milliseconds(1));
    window.draw_if_dirty();
  }
  if (!in()) {
    state.SkipWithError("the graph did not come");
    return;
  }
  double longest = 0, longest_step = 0, shown = 0;
  for (auto _ : state) {
    const std::size_t before = page.read(t.app()).visible()->nodes.size();
    const auto start = Clock::now();
    page.update(t.app(), [](auto& p, auto& cx) { p.toggle_hidden_kind(records::GraphNodeKind::Document, cx); });
    bool drawn = false;
    while (!drawn && Clock::now() < deadline) {
      const auto steps = views::tasks::measure().ui_time;
      t.app().platform().run_pending(std::chrono::milliseconds(1));
      longest_step = std::max(longest_step, std::chrono::duration<double, std::milli>(views::tasks::measure().ui_time - steps).count());
      const auto frame_start = Clock::now();
      if (!window.draw_if_dirty()) continue;
      QPainter painter(&image);
      ui::platform::paint_scene(painter, window.window().scene(), 1.0f);
      longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - frame_start).count());
      drawn = in() && page.read(t.app()).visible()->nodes.size() != before;
    }
    shown = std::max(shown, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  state.counters["longest_frame_ms"] = longest;
  state.counters["longest_step_ms"] = longest_step;
  state.counters["shown_ms"] = shown;
}
BENCHMARK(BM_GraphPageKindToggle100000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_GraphPageFrame(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const auto n = static_cast<std::uint32_t>(state.range(0));
  const std::string body = graph_answer(graph_of(n));
  test_support::FakeHost host;
  host.route("GET", "/api/graph", [&body](const test_support::Request&) { return test_support::Response::json(body); });
  ui::harness::TestApp t;
  views::ui::install_assets(t.app());
  bench_views::connect_to_host(t.app(), host);
  auto [window, page] = t.open<views::pages::graph::GraphPage>(
      {1600, 900}, [&](auto& cx) { return views::pages::graph::GraphPage(views::host_api(t.app()), {}, cx); });
  QImage image(1600, 900, QImage::Format_ARGB32_Premultiplied);
  const auto frame = [&] {
    const auto start = Clock::now();
    window.draw();
    QPainter painter(&image);
    ui::platform::paint_scene(painter, window.window().scene(), 1.0f);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  };
  page.update(t.app(), [](auto& p, auto& cx) { p.set_scope(std::string("w1"), std::nullopt, cx); });
  const auto settled = [&] { return page.read(t.app()).layout() && !page.read(t.app()).settling(); };
  const auto deadline = Clock::now() + std::chrono::minutes(5);
  while (!settled() && Clock::now() < deadline) {
    t.app().platform().run_pending(std::chrono::milliseconds(1));
    window.draw_if_dirty();
  }
  if (!settled()) {
    state.SkipWithError("the graph did not settle");
    return;
  }
  frame();
  // The wheel turned over the canvas's centre, then the camera left to rest.
  if (state.range(1) != 0) {
    const auto canvas = window.bounds("graph");
    if (!canvas) {
      state.SkipWithError("no canvas");
      return;
    }
    window.scroll_lines(canvas->center(), {0, static_cast<float>(state.range(1))});
    while (page.read(t.app()).moving() && Clock::now() < deadline) t.app().platform().run_pending(std::chrono::milliseconds(1));
  }
  // The first frame under this camera shapes the labels it shows for the first time.
  const double first = frame();
  double total = 0, longest = 0;
  int frames = 0;
  for (auto _ : state) {
    page.update(t.app(), [](auto&, auto& cx) { cx.notify(); });
    const double ms = frame();
    total += ms;
    longest = std::max(longest, ms);
    ++frames;
  }
  state.counters["nodes"] = n;
  state.counters["zoom"] = page.read(t.app()).canvas().applied->has_value() ? (*page.read(t.app()).canvas().applied)->scale : 0;
  state.counters["first_frame_ms"] = first;
  state.counters["mean_frame_ms"] = total / std::max(frames, 1);
  state.counters["longest_frame_ms"] = longest;
}
BENCHMARK(BM_GraphPageFrame)
    ->Args({5'000, 0})
    ->Args({100'000, 0})
    ->Args({100'000, 10})
    ->Args({100'000, -10})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace graph_layout_bench
