// The codebase graph over a space of 10,000 files and 50,000 import links (20 packages of 5 folders
// of 100 files; most links stay inside a package): the model built from the host's answer, the
// treemap of the whole space in a 1600 × 900 canvas, the dependency graph (units, links and the
// 400 force steps), the layered architecture diagram, and a pan and a zoom frame of the dependency
// graph drawn and painted, beside the frame that strokes the links anew once a gesture ends, and a
// frame at rest that changes nothing (beside the same frame for 500 files). The
// treemap and the force steps run beside a plain reference implementation of the same method in
// the same run (`vs_reference`); the treemap's fills laid into one picture beside the same boxes
// painted one by one by the platform's painter (`vs_painter`). Goals: treemap under 30 ms, the force layout
// under 1 s, the layered diagram under 200 ms, pan and zoom frames under 16 ms, the frame at rest
// under 4 ms.
//
// The graph page over a workspace graph of 5,000 nodes and 20,000 links, settled once: a pan frame
// and a zoom frame, drawn and painted, beside a frame drawn at rest. Goal: under 16 ms each.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPen>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>

#include "json/json.hpp"
#include "remote/connection.hpp"
#include "support/fake_host.hpp"
#include "ui/platform/qt_paint.hpp"
#include "ui/raster.hpp"
#include "ui/testing.hpp"
#include "views/blocks/assets.hpp"
#include "views/codebase_graph/codebase_layout/codebase_model.hpp"
#include "views/codebase_graph/graph_view.hpp"
#include "views/host_session.hpp"
#include "views/pages/graph/graph_page.hpp"
#include "views/tasks/task_frame.hpp"
#include "fake_host_session.hpp"

namespace {

namespace cl = state::codebase_layout;
using Clock = std::chrono::steady_clock;

std::uint32_t mix(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352d;
  x ^= x >> 15;
  x *= 0x846ca68b;
  return x ^ (x >> 16);
}

// `packages` packages of 500 files, with 2,500 import links a package.
records::CodebaseFiles space_of(int packages) {
  records::CodebaseFiles f;
  {
    f.folder = "/work/monorepo";
    for (int p = 0; p < packages; ++p)
      for (int d = 0; d < 5; ++d)
        for (int i = 0; i < 100; ++i) {
          records::CodebaseMapFile file;
          file.path = fmt::format("packages/pkg{}/src/area{}/module{}.ts", p, d, i);
          file.lines = 20 + mix(static_cast<std::uint32_t>(p * 1000 + d * 100 + i)) % 600;
          file.changed = i % 17 == 0;
          file.written = i % 41 == 0;
          f.files.push_back(std::move(file));
        }
    const std::uint32_t n = static_cast<std::uint32_t>(f.files.size());
    for (std::uint32_t k = 0; k < static_cast<std::uint32_t>(packages) * 2'500; ++k) {
      const std::uint32_t a = mix(k) % n;
      const std::uint32_t package = a / 500, area = a % 500 / 100, roll = mix(k * 7 + 3) % 20;
      // As a monorepo's imports go: most within the module's own folder, some to the package's
      // other folders, a few down to the packages it builds on.
      std::uint32_t b;
      if (roll < 12) b = package * 500 + area * 100 + mix(k * 7 + 1) % 100;
      else if (roll < 17) b = package * 500 + mix(k * 7 + 1) % 500;
      else b = (package == 0 ? 0 : mix(k * 5 + 9) % package) * 500 + mix(k * 7 + 1) % 500;
      f.links.emplace_back(a, b);
    }
    for (const auto& [a, b] : f.links) ++f.files[b].importers;
  }
  return f;
}

const records::CodebaseFiles& big_space() {
  static const records::CodebaseFiles files = space_of(20);
  return files;
}

const cl::CodebaseModel& big_model() {
  static const cl::CodebaseModel model = cl::build_model(big_space());
  return model;
}

// ---- Plain references: the same methods written directly, without the care the real ones take.

std::vector<cl::Rect> reference_squarify(const std::vector<double>& areas, cl::Rect free) {
  std::vector<cl::Rect> out;
  std::size_t i = 0;
  auto worst = [](const std::vector<double>& row, double side) {
    double sum = 0, largest = 0, smallest = INFINITY;
    for (double a : row) sum += a, largest = std::max(largest, a), smallest = std::min(smallest, a);
    return std::max(largest * side * side / (sum * sum), sum * sum / (side * side * smallest));
  };
  while (i < areas.size()) {
    std::vector<double> row{areas[i++]};
    const double side = std::min(free.width, free.height);
    while (i < areas.size()) {
      auto with = row;
      with.push_back(areas[i]);
      if (worst(with, side) > worst(row, side)) break;
      row = std::move(with);
      ++i;
    }
    double sum = 0;
    for (double a : row) sum += a;
    if (free.width >= free.height) {
      const double w = sum / free.height;
      double y = free.y;
      for (double a : row) out.push_back({free.x, y, w, a / w}), y += a / w;
      free.x += w, free.width -= w;
    } else {
      const double h = sum / free.width;
      double x = free.x;
      for (double a : row) out.push_back({x, free.y, a / h, h}), x += a / h;
      free.y += h, free.height -= h;
    }
  }
  return out;
}

void reference_treemap(const cl::FolderNode& node, cl::Rect r, std::uint32_t depth, const std::vector<cl::FileFacts>& files,
                       std::vector<cl::TreemapTile>& tiles) {
  const bool titled = r.height > 30 && r.width > 40 && depth != 0;
  tiles.push_back({std::nullopt, std::nullopt, node.path, node.label, r.x, r.y, r.width, r.height, depth, titled});
  if (r.width * r.height < 24) return;
  cl::Rect inner = depth == 0 ? r : titled ? cl::Rect{r.x + 2, r.y + 18, r.width - 4, r.height - 20}
                                           : cl::Rect{r.x + 1, r.y + 1, r.width - 2, r.height - 2};
  if (inner.width <= 1 || inner.height <= 1) return;
  std::vector<std::tuple<double, std::string, const cl::FolderNode*, std::size_t>> items;
  for (const auto& c : node.children) items.emplace_back(static_cast<double>(c.lines), c.label, &c, 0);
  for (std::size_t f : node.files)
    items.emplace_back(static_cast<double>(cl::file_weight(files[f])), files[f].path.substr(files[f].path.rfind('/') + 1), nullptr, f);
  std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
    return std::get<0>(a) != std::get<0>(b) ? std::get<0>(a) > std::get<0>(b) : std::get<1>(a) < std::get<1>(b);
  });
  double total = 0;
  for (const auto& it : items) total += std::get<0>(it);
  std::vector<double> areas;
  for (const auto& it : items) areas.push_back(std::get<0>(it) * inner.width * inner.height / total);
  const auto rects = reference_squarify(areas, inner);
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (std::get<2>(items[k])) reference_treemap(*std::get<2>(items[k]), rects[k], depth + 1, files, tiles);
    else tiles.push_back({std::get<3>(items[k]), std::nullopt, "", std::get<1>(items[k]), rects[k].x, rects[k].y,
                          rects[k].width, rects[k].height, depth + 1, false});
  }
}

// The force steps as written first: one record per unit, groups looked up by name, the group
// centres summed for every unit, every pair pushed whatever its distance.
std::vector<cl::UnitDisc> reference_force(const std::vector<std::string>& keys, const std::vector<std::uint64_t>& counts,
                                          const std::vector<cl::UnitEdge>& edges, std::size_t iterations) {
  struct Body {
    double x, y, fx, fy, r;
    std::string group;
  };
  std::map<std::string, std::size_t> groups;
  for (const auto& k : keys) groups.emplace(k, groups.size());
  std::vector<Body> bodies;
  cl::Mulberry32 rng{7};
  const auto cols = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(groups.size()))));
  const std::size_t rows = (groups.size() + cols - 1) / cols;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::size_t g = groups[keys[i]];
    const double r1 = rng.next(), r2 = rng.next();
    bodies.push_back({(static_cast<double>(g % cols) - static_cast<double>(cols - 1) * 0.5) * 160 + (r1 - 0.5) * 40,
                      (static_cast<double>(g / cols) - static_cast<double>(rows - 1) * 0.5) * 160 + (r2 - 0.5) * 40, 0, 0,
                      std::sqrt(static_cast<double>(counts[i])) * 2.4 + 5, keys[i]});
  }
  for (std::size_t m = 0; m < iterations; ++m) {
    for (auto& b : bodies) b.fx = b.fy = 0;
    for (std::size_t i = 0; i < bodies.size(); ++i)
      for (std::size_t j = i + 1; j < bodies.size(); ++j) {
        const double dx = bodies[i].x - bodies[j].x, dy = bodies[i].y - bodies[j].y;
        const double d2 = std::max(dx * dx + dy * dy, 0.01);
        const double k = (bodies[i].group == bodies[j].group ? 1481.2 : 2539.2) / d2;
        bodies[i].fx += dx * k, bodies[i].fy += dy * k, bodies[j].fx -= dx * k, bodies[j].fy -= dy * k;
      }
    for (const auto& e : edges) {
      auto &a = bodies[e.from], &b = bodies[e.to];
      const double dx = b.x - a.x, dy = b.y - a.y, d = std::max(std::hypot(dx, dy), 1e-9);
      const double s = (0.012 * std::sqrt(static_cast<double>(e.count)) + 0.02) * (a.group == b.group ? 1 : 0.25);
      const double k = (d - 46) * s / d;
      a.fx += dx * k, a.fy += dy * k, b.fx -= dx * k, b.fy -= dy * k;
    }
    std::vector<Body> before = bodies;
    for (auto& b : bodies) {
      double cx = 0, cy = 0, n = 0;
      for (const auto& o : before)
        if (o.group == b.group) cx += o.x, cy += o.y, n += 1;
      const double ux = b.fx + 0.1 * (cx / n - b.x) - 0.03 * b.x, uy = b.fy + 0.1 * (cy / n - b.y) - 0.03 * b.y;
      const double len = std::max(std::hypot(ux, uy), 1e-9);
      const double step = std::min(len, (1 - static_cast<double>(m) / static_cast<double>(iterations)) * 18 + 0.5);
      b.x += ux / len * step, b.y += uy / len * step;
    }
  }
  std::vector<cl::UnitDisc> out;
  for (const auto& b : bodies) out.push_back({b.x, b.y, b.r});
  return out;
}

// The force layout's input for the whole space: its units, their module keys and their links.
struct ForceInput {
  std::vector<std::string> keys;
  std::vector<std::uint64_t> counts;
  std::vector<cl::UnitEdge> edges;
};
const ForceInput& force_input() {
  static const ForceInput in = [] {
    const auto& m = big_model();
    ForceInput f;
    const auto units = cl::choose_units(m.root, m.files, 72, 6);
    std::vector<std::vector<std::size_t>> files;
    for (const auto& u : units) {
      f.keys.push_back(cl::module_key(m.files[u.files.front()].path).key);
      f.counts.push_back(u.files.size());
      files.push_back(u.files);
    }
    f.edges = cl::unit_edges(files, m.links);
    return f;
  }();
  return in;
}

void BM_CodebaseModel10k(benchmark::State& state) {
  const auto& answer = big_space();
  for (auto _ : state) benchmark::DoNotOptimize(cl::build_model(answer));
}
BENCHMARK(BM_CodebaseModel10k)->Unit(benchmark::kMillisecond);

void BM_CodebaseTreemap10kVsReference(benchmark::State& state) {
  const auto& m = big_model();
  double ours = 0, plain = 0;
  std::size_t tiles = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    std::vector<cl::TreemapTile> out;
    m.root.layout_treemap(0, 0, 1600, 900, 0, std::nullopt, m.files, out);
    const double a = std::chrono::duration<double>(Clock::now() - t0).count();
    tiles = out.size();
    t0 = Clock::now();
    std::vector<cl::TreemapTile> ref;
    reference_treemap(m.root, {0, 0, 1600, 900}, 0, m.files, ref);
    plain += std::chrono::duration<double>(Clock::now() - t0).count();
    ours += a;
    state.SetIterationTime(a);
    benchmark::DoNotOptimize(ref.data());
  }
  state.counters["tiles"] = static_cast<double>(tiles);
  state.counters["reference_ms"] = plain * 1e3 / static_cast<double>(state.iterations());
  state.counters["vs_reference"] = ours / plain;
}
BENCHMARK(BM_CodebaseTreemap10kVsReference)->UseManualTime()->Unit(benchmark::kMillisecond);

// The fills and frames of the treemap of the whole space (1600 × 900) laid into one picture a
// pixel at a time (`paint_tile_fills`), beside the same boxes painted one by one by the platform's
// painter into a picture of the same size in the same run (`painter_ms`), and beside the same
// picture laid in one pass rather than in bands of rows at once (`one_pass_ms`).
void BM_CodebaseTreemapFills10kVsPainter(benchmark::State& state) {
  const auto& m = big_model();
  std::vector<cl::TreemapTile> tiles;
  m.root.layout_treemap(0, 0, 1600, 900, 0, std::nullopt, m.files, tiles);
  const ui::Hsla grey{0.6f, 0.05f, 0.6f, 1}, amber{0.1f, 0.8f, 0.55f, 1};
  std::vector<views::codebase_graph::TileFill> fills;
  std::vector<ui::DrawOp> ops;
  for (const auto& t : tiles) {
    if (t.width < 1 || t.height < 1 || t.depth == 0) continue;
    const ui::Bounds b{{static_cast<float>(t.x), static_cast<float>(t.y)},
                       {static_cast<float>(t.width), static_cast<float>(t.height)}};
    ui::draw::Quad q;
    if (!t.file) {
      fills.push_back({b, 0, 0, grey.scale_alpha(0.05f)});
      fills.push_back({b, 0, 1, grey});
      q.bounds = b;
      q.background = grey.scale_alpha(0.05f);
      q.border_widths = {1, 1, 1, 1};
      q.border_color = grey;
      ops.push_back(q);
      continue;
    }
    const float w = b.size.width, h = b.size.height, r = std::min({w / 4, h / 4, 2.f});
    const ui::Bounds inner{{b.left() + 0.5f, b.top() + 0.5f}, {std::max(w - 1, 0.f), std::max(h - 1, 0.f)}};
    const ui::Hsla colour = (*t.file % 3 ? grey : amber).scale_alpha(*t.file % 3 ? 0.12f : 0.6f);
    fills.push_back({inner, r, 0, colour});
    q.bounds = inner;
    q.radii = {r, r, r, r};
    q.background = colour;
    ops.push_back(q);
  }
  const ui::Bounds area{{0, 0}, {1600, 900}};
  double ours = 0, painter = 0, one_pass = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(views::codebase_graph::paint_tile_fills(fills, area, 1));
    const double a = std::chrono::duration<double>(Clock::now() - t0).count();
    t0 = Clock::now();
    benchmark::DoNotOptimize(ui::rasterize_ops(ops, area, 1));
    painter += std::chrono::duration<double>(Clock::now() - t0).count();
    t0 = Clock::now();
    benchmark::DoNotOptimize(views::codebase_graph::paint_tile_fills(fills, area, 1, 1));
    one_pass += std::chrono::duration<double>(Clock::now() - t0).count();
    ours += a;
    state.SetIterationTime(a);
  }
  state.counters["boxes"] = static_cast<double>(fills.size());
  double covered = 0;
  for (const auto& f : fills)
    covered += f.frame > 0 ? 0 : static_cast<double>(f.box.size.width) * f.box.size.height;
  state.counters["box_pixels"] = covered;
  state.counters["painter_ms"] = painter * 1e3 / static_cast<double>(state.iterations());
  state.counters["vs_painter"] = ours / painter;
  state.counters["one_pass_ms"] = one_pass * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CodebaseTreemapFills10kVsPainter)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CodebaseForceSteps10kVsReference(benchmark::State& state) {
  const auto& in = force_input();
  double ours = 0, plain = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(cl::force_layout(in.keys, in.counts, in.edges, cl::kForceIterations));
    const double a = std::chrono::duration<double>(Clock::now() - t0).count();
    t0 = Clock::now();
    benchmark::DoNotOptimize(reference_force(in.keys, in.counts, in.edges, cl::kForceIterations));
    plain += std::chrono::duration<double>(Clock::now() - t0).count();
    ours += a;
    state.SetIterationTime(a);
  }
  state.counters["units"] = static_cast<double>(in.keys.size());
  state.counters["unit_links"] = static_cast<double>(in.edges.size());
  state.counters["reference_ms"] = plain * 1e3 / static_cast<double>(state.iterations());
  state.counters["vs_reference"] = ours / plain;
}
BENCHMARK(BM_CodebaseForceSteps10kVsReference)->UseManualTime()->Unit(benchmark::kMillisecond);

// The whole of what the background executor does for the dependencies mode: units, unit links,
// the force steps, labels, module circles and the view box.
void BM_CodebaseDependencyLayout10k(benchmark::State& state) {
  const auto& m = big_model();
  for (auto _ : state) benchmark::DoNotOptimize(cl::build_dependency_layout(m, "", {}));
}
BENCHMARK(BM_CodebaseDependencyLayout10k)->Unit(benchmark::kMillisecond);

void BM_CodebaseArchitecture10k(benchmark::State& state) {
  const auto& m = big_model();
  for (auto _ : state) benchmark::DoNotOptimize(cl::build_architecture_layout(m, "", {}));
  state.counters["units"] = static_cast<double>(cl::module_units(m.files).size());
}
BENCHMARK(BM_CodebaseArchitecture10k)->Unit(benchmark::kMillisecond);

// ---- Frames.

struct Window {
  test_support::FakeHost host;
  ui::harness::TestApp t;
  std::optional<ui::harness::TestWindow> window;
  QImage image{1600, 900, QImage::Format_ARGB32_Premultiplied};

  Window() {
    views::ui::install_assets(t.app());
    bench_views::connect_to_host(t.app(), host);
  }
  void paint() {
    image.fill(Qt::black);
    QPainter p(&image);
    ui::platform::paint_scene(p, window->window().scene(), 1.0f);
  }
  void wheel(ui::Point at, float dy) {
    window->window().dispatch_input(ui::ScrollWheelEvent{at, {ui::ScrollDelta::Unit::Pixels, {0, dy}}, {}, ui::TouchPhase::Moved});
    window->draw();
  }
};

struct CodebaseBench : Window {
  std::optional<ui::View<views::codebase_graph::CodebaseGraphView>> view;
  // The space above (`packages` 20), or one of as many packages, shown in a graph mode.
  explicit CodebaseBench(int packages = 20, records::CodebaseGraphMode mode = records::CodebaseGraphMode::Dependencies) {
    const std::string body = json::write_compact(packages == 20 ? big_space() : space_of(packages));
    host.route("GET", "/api/spaces/{id}/codebase-graph/files", [body](const test_support::Request&) {
      return test_support::Response::json(body);
    });
    auto [w, v] = t.open<views::codebase_graph::CodebaseGraphView>({1600, 900}, [&](auto& cx) {
      return views::codebase_graph::CodebaseGraphView(views::host_api(t.app()), "big", {}, cx);
    });
    window.emplace(w);
    view = v;
    if (!t.run_until([&] { return view->read(t.app()).model() != nullptr; }))
      fmt::print(stderr, "the space did not load: {}\n", view->read(t.app()).error().value_or("no answer"));
    view->update(t.app(), [mode](auto& g, auto& cx) { g.set_mode(mode, cx); });
    settle();
  }
  bool shown() {
    const auto& g = view->read(t.app());
    if (g.mode() == records::CodebaseGraphMode::Treemap) return g.tiles().valid && !window->window().is_dirty();
    const bool laid = g.mode() == records::CodebaseGraphMode::Dependencies ? g.dependency_layout() != nullptr
                                                                            : g.architecture_layout() != nullptr;
    return laid && g.transform() && !window->window().is_dirty();
  }
  // Until the mode shows all of its graph: its layout in and no frame asking for more.
  void settle() {
    t.run_until([&] {
      window->draw();
      return shown();
    });
    window->draw();
  }
  // Where unit `i` of the layout shown lies in the window.
  ui::Point unit_point(std::size_t i) {
    const auto& g = view->read(t.app());
    const auto origin = g.canvas_bounds().value_or(ui::Bounds{}).origin;
    const auto t = *g.transform();
    double x = 0, y = 0;
    if (g.mode() == records::CodebaseGraphMode::Dependencies) {
      x = g.dependency_layout()->discs[i].x, y = g.dependency_layout()->discs[i].y;
    } else {
      const auto& box = g.architecture_layout()->layout.boxes[i];
      x = box.x + box.width / 2, y = box.y + box.height / 2;
    }
    return {origin.x + static_cast<float>(t.pan_x + t.zoom * x), origin.y + static_cast<float>(t.pan_y + t.zoom * y)};
  }
  // The longest of the UI thread's steps and the frames drawn and painted until `done`.
  double longest_frame_until(const std::function<bool()>& done) {
    double longest = 0;
    const auto until = Clock::now() + std::chrono::seconds(60);
    while (!done() && Clock::now() < until) {
      const auto before = views::tasks::measure().ui_time;
      t.app().platform().run_pending(std::chrono::milliseconds(1));
      double frame = std::chrono::duration<double, std::milli>(views::tasks::measure().ui_time - before).count();
      if (window->window().is_dirty()) {
        const auto t0 = Clock::now();
        window->draw();
        paint();
        frame += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      }
      longest = std::max(longest, frame);
    }
    return longest;
  }
};

// The agents of a space as the space overview hands them to its graph: each names the files it
// wrote by their paths in the space, a dozen agents of 40 files each, spread over its packages.
std::vector<views::codebase_graph::GraphAgent> writers_of(int packages) {
  std::vector<views::codebase_graph::GraphAgent> agents;
  for (std::uint32_t k = 0; k < 12; ++k) {
    auto& a = agents.emplace_back();
    a.label = fmt::format("Agent {}", k);
    for (std::uint32_t i = 0; i < 40; ++i) {
      const std::uint32_t f = mix(k * 131 + i) % (static_cast<std::uint32_t>(packages) * 500);
      a.touched.push_back(fmt::format("packages/pkg{}/src/area{}/module{}.ts", f / 500, f % 500 / 100, f % 100));
    }
  }
  return agents;
}

// The host's answer landing in each mode (the argument: 0 the treemap, 1 the dependencies, 2 the
// architecture), for the space above (`packages` 20) and one of 100,000 files (200) beside one
// package of 500 files in the same run: the longest of the UI thread's steps and the frames it draws from the answer's arrival until
// the mode shows it (`longest_frame_ms`), and that time (`shown_ms`), beside the same view drawn
// anew once shown (`drawn_again_ms`, the fastest of three). With the third argument 1 the view is
// handed the space's agents while the answer is on its way, as the space overview hands them, so
// that the answer lands for other agents than it was read for. Goal: no frame over 16 ms.
void BM_CodebaseGraphLanding(benchmark::State& state) {
  const auto mode = static_cast<records::CodebaseGraphMode>(state.range(0));
  const int packages = static_cast<int>(state.range(1));
  const bool with_agents = state.range(2) != 0;
  const std::string body = json::write_compact(packages == 20 ? big_space() : space_of(packages));
  double longest = 0, shown = 0, again = 0;
  std::size_t links = 0;
  for (auto _ : state) {
    Window b;
    b.host.route("GET", "/api/spaces/{id}/codebase-graph/files", [body](const test_support::Request&) {
      return test_support::Response::json(body);
    });
    auto [w, v] = b.t.open<views::codebase_graph::CodebaseGraphView>({1600, 900}, [&](auto& cx) {
      return views::codebase_graph::CodebaseGraphView(views::host_api(b.t.app()), "big", {}, cx);
    });
    b.window.emplace(w);
    v.update(b.t.app(), [&](auto& g, auto& cx) {
      g.set_mode(mode, cx);
      if (with_agents) g.set_agents(writers_of(packages), cx);
    });
    b.window->draw();
    const auto done = [&] {
      const auto& g = v.read(b.t.app());
      if (!g.model()) return false;
      // The graph modes lay their graph out and a large graph's links into their picture on
      // other threads: shown once drawn with all of it, when the frames stop asking for more.
      if (mode == records::CodebaseGraphMode::Dependencies && !(g.dependency_layout() && g.transform())) return false;
      if (mode == records::CodebaseGraphMode::Architecture && !(g.architecture_layout() && g.transform())) return false;
      if (with_agents && g.file_agents().empty()) return false;
      return !b.window->window().is_dirty();
    };
    std::optional<Clock::time_point> landed;
    const auto until = Clock::now() + std::chrono::seconds(60);
    while (!done() && Clock::now() < until) {
      const auto before = views::tasks::measure().ui_time;
      b.t.app().platform().run_pending(std::chrono::milliseconds(1));
      double frame = std::chrono::duration<double, std::milli>(views::tasks::measure().ui_time - before).count();
      if (!landed && v.read(b.t.app()).model()) landed = Clock::now();
      if (b.window->window().is_dirty()) {
        const auto t0 = Clock::now();
        b.window->draw();
        b.paint();
        frame += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      }
      if (landed) longest = std::max(longest, frame);
    }
    if (landed) shown = std::chrono::duration<double, std::milli>(Clock::now() - *landed).count();
    const auto& g = v.read(b.t.app());
    links = g.dependency_layout() ? g.dependency_layout()->edges.size() : g.architecture_layout() ? g.architecture_layout()->edges.size() : 0;
    // A frame of the same view drawn anew once shown, as the floor beside the landing.
    for (int k = 0; k < 3; ++k) {
      const auto t0 = Clock::now();
      b.window->window().refresh();
      b.window->draw();
      b.paint();
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      again = k == 0 ? ms : std::min(again, ms);
    }
  }
  state.counters["drawn_again_ms"] = again;
  state.counters["longest_frame_ms"] = longest;
  state.counters["shown_ms"] = shown;
  state.counters["files"] = packages * 500.0;
  state.counters["unit_links"] = static_cast<double>(links);
}
BENCHMARK(BM_CodebaseGraphLanding)
    ->ArgsProduct({{0, 1, 2}, {1, 20, 200}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_CodebaseGraphPanFrame(benchmark::State& state) {
  CodebaseBench b;
  const ui::Point from{800, 500};
  b.window->mouse_down(from);
  float dx = 0;
  for (auto _ : state) {
    dx = dx > 100 ? 6 : dx + 6;
    b.window->mouse_move({from.x + dx, from.y}, ui::MouseButton::Left);
    b.window->draw();
    b.paint();
  }
  b.window->mouse_up(from);
  state.counters["units"] = static_cast<double>(b.view->read(b.t.app()).dependency_layout()->units.size());
  state.counters["unit_links"] = static_cast<double>(b.view->read(b.t.app()).dependency_layout()->edges.size());
}
BENCHMARK(BM_CodebaseGraphPanFrame)->Unit(benchmark::kMillisecond);

void BM_CodebaseGraphZoomFrame(benchmark::State& state) {
  CodebaseBench b;
  const ui::Point at{800, 500};
  b.window->mouse_move(at);
  float dy = 0;
  for (auto _ : state) {
    dy = dy < 0 ? 120 : -120;
    b.wheel(at, dy);
    b.paint();
  }
}
BENCHMARK(BM_CodebaseGraphZoomFrame)->Unit(benchmark::kMillisecond);

// The same-run baseline of the two frames above: a frame after the camera moved with no gesture
// under way, whose links are stroked anew (each iteration presses, moves 6 px and lets go, and
// only then draws and paints). That was the cost of every pan and zoom frame before the links
// moved as one picture, and is still the cost of the frame that ends a gesture.
void BM_CodebaseGraphSettledFrame(benchmark::State& state) {
  CodebaseBench b;
  ui::Point at{800, 500};
  float step = 6;
  for (auto _ : state) {
    if (at.x > 900 || at.x < 700) step = -step;
    b.window->mouse_down(at);
    at.x += step;
    b.window->mouse_move(at, ui::MouseButton::Left);
    b.window->mouse_up(at);
    b.window->draw();
    b.paint();
  }
}
BENCHMARK(BM_CodebaseGraphSettledFrame)->Unit(benchmark::kMillisecond);

// A frame at rest that changes nothing: the window drawn again (as for a change elsewhere in it)
// and painted whole, in the treemap with a file selected (first argument 0), the dependencies (1)
// or the architecture (2), for the space above and one of 100,000 files beside one package of 500
// files in the same run; the drawing (`draw_ms`) and the painting (`paint_ms`) apart. Goal: under
// 4 ms at 10,000 files.
void BM_CodebaseGraphRedrawAtRest(benchmark::State& state) {
  CodebaseBench b(static_cast<int>(state.range(1)), static_cast<records::CodebaseGraphMode>(state.range(0)));
  if (state.range(0) == 0) {
    b.view->update(b.t.app(), [](auto& g, auto& cx) { g.select_file(g.model()->files.back().path, cx); });
    b.settle();
  }
  double drawing = 0, painting = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    b.window->window().refresh();
    b.window->draw();
    const auto t1 = Clock::now();
    b.paint();
    drawing += std::chrono::duration<double, std::milli>(t1 - t0).count();
    painting += std::chrono::duration<double, std::milli>(Clock::now() - t1).count();
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["draw_ms"] = drawing / n;
  state.counters["paint_ms"] = painting / n;
  state.counters["files"] = static_cast<double>(state.range(1)) * 500;
}
BENCHMARK(BM_CodebaseGraphRedrawAtRest)->ArgsProduct({{0, 1, 2}, {1, 20, 200}})->Unit(benchmark::kMillisecond);

// The pointer going from one unit to another of a graph shown at rest, each move drawn and
// painted until the graph shows all of it lit for the unit under the pointer: the longest of
// those frames and steps (`longest_frame_ms`) and the first frame after the move (the time
// reported), in the dependencies (1) or the architecture (2), at 100,000 files beside 500 in the
// same run. Goal: no frame over 16 ms.
void BM_CodebaseGraphHover(benchmark::State& state) {
  CodebaseBench b(static_cast<int>(state.range(1)), static_cast<records::CodebaseGraphMode>(state.range(0)));
  const auto& shown = b.view->read(b.t.app());
  const std::size_t units = shown.dependency_layout() ? shown.dependency_layout()->units.size() : shown.architecture_layout()->units.size();
  const ui::Point points[] = {b.unit_point(0), b.unit_point(std::min<std::size_t>(1, units - 1))};
  double longest = 0, drawing = 0, painting = 0;
  std::size_t k = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    b.window->mouse_move(points[k++ % 2]);
    b.window->draw();
    const auto t1 = Clock::now();
    b.paint();
    const double first = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    drawing += std::chrono::duration<double, std::milli>(t1 - t0).count();
    painting += std::chrono::duration<double, std::milli>(Clock::now() - t1).count();
    state.SetIterationTime(first / 1000);
    longest = std::max({longest, first, b.longest_frame_until([&] { return b.shown(); })});
  }
  state.counters["units"] = static_cast<double>(units);
  state.counters["draw_ms"] = drawing / static_cast<double>(state.iterations());
  state.counters["paint_ms"] = painting / static_cast<double>(state.iterations());
  state.counters["longest_frame_ms"] = longest;
  state.counters["files"] = static_cast<double>(state.range(1)) * 500;
}
BENCHMARK(BM_CodebaseGraphHover)->ArgsProduct({{1, 2}, {1, 200}})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

// An agent of the space writing files while its graph is shown: the view handed the space's agents
// anew, with one more file each, and its frames until the graph shows them (the time reported):
// the longest of the UI thread's steps and frames on the way (`longest_frame_ms`), in each mode
// (0 treemap, 1 dependencies, 2 architecture), at 100,000 files beside 500 in the same run.
// Goal: no frame over 16 ms.
void BM_CodebaseGraphAgentsWrite(benchmark::State& state) {
  const int packages = static_cast<int>(state.range(1));
  const auto mode = static_cast<records::CodebaseGraphMode>(state.range(0));
  CodebaseBench b(packages, mode == records::CodebaseGraphMode::Treemap ? records::CodebaseGraphMode::Dependencies : mode);
  if (mode == records::CodebaseGraphMode::Treemap) {
    b.view->update(b.t.app(), [](auto& g, auto& cx) { g.set_mode(records::CodebaseGraphMode::Treemap, cx); });
    b.t.run_until([&] {
      b.window->draw();
      return !b.window->window().is_dirty();
    });
  }
  auto agents = writers_of(packages);
  double longest = 0;
  std::uint32_t round = 0;
  for (auto _ : state) {
    ++round;
    for (auto& a : agents) a.touched.push_back(fmt::format("packages/pkg0/src/area0/module{}.ts", round % 100));
    const auto* before = &b.view->read(b.t.app()).file_agents();
    const void* laid_before = b.view->read(b.t.app()).dependency_layout().get();
    if (!laid_before) laid_before = b.view->read(b.t.app()).architecture_layout().get();
    const auto t0 = Clock::now();
    b.view->update(b.t.app(), [&](auto& g, auto& cx) { g.set_agents(agents, cx); });
    const double step = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    const auto in = [&] {
      const auto& g = b.view->read(b.t.app());
      const void* laid = g.dependency_layout() ? static_cast<const void*>(g.dependency_layout().get()) : g.architecture_layout().get();
      const bool graph = mode == records::CodebaseGraphMode::Treemap || (b.shown() && laid != laid_before);
      return graph && &g.file_agents() != before && !b.window->window().is_dirty();
    };
    longest = std::max({longest, step, b.longest_frame_until(in)});
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
  }
  state.counters["longest_frame_ms"] = longest;
  state.counters["files"] = packages * 500.0;
}
BENCHMARK(BM_CodebaseGraphAgentsWrite)->ArgsProduct({{0, 1, 2}, {1, 200}})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The baseline of the two frames above: the links of the same drawing stroked as the platform's
// wide lines, one path per link weight (how the graph drew them before), painted straight with
// QPainter over the same picture. The frames above stroke hairlines instead.
void BM_CodebaseGraphLinksAsWideStrokes(benchmark::State& state) {
  CodebaseBench b;
  const auto& l = *b.view->read(b.t.app()).dependency_layout();
  const auto t = *b.view->read(b.t.app()).transform();
  const auto canvas = b.view->read(b.t.app()).canvas_bounds().value_or(ui::Bounds{});
  auto at = [&](double x, double y) {
    return QPointF(canvas.origin.x + t.pan_x + t.zoom * x, canvas.origin.y + t.pan_y + t.zoom * y);
  };
  std::uint64_t heaviest = 1;
  for (const auto& e : l.edges) heaviest = std::max(heaviest, e.count);
  std::map<std::uint64_t, QPainterPath> by_count;
  for (const auto& e : l.edges) {
    const auto& A = l.discs[e.from];
    const auto& B = l.discs[e.to];
    const double cx = (A.x + B.x) / 2 * 0.82, cy = (A.y + B.y) / 2 * 0.82;
    const double dx = B.x - cx, dy = B.y - cy, len = std::max(std::hypot(dx, dy), 1.0);
    auto& path = by_count[e.count];
    path.moveTo(at(A.x, A.y));
    path.quadTo(at(cx, cy), at(B.x - (B.radius + 2) * dx / len, B.y - (B.radius + 2) * dy / len));
  }
  b.paint();
  const QImage picture = b.image;
  for (auto _ : state) {
    b.image = picture;
    QPainter p(&b.image);
    p.setRenderHint(QPainter::Antialiasing);
    for (const auto& [count, path] : by_count) {
      QPen pen(QColor(94, 94, 96, static_cast<int>(255 * (0.18 + 0.4 * static_cast<double>(count) / static_cast<double>(heaviest)))),
               0.8 + 0.35 * std::sqrt(static_cast<double>(count)));
      pen.setCapStyle(Qt::FlatCap);
      p.strokePath(path, pen);
    }
  }
  state.counters["unit_links"] = static_cast<double>(l.edges.size());
}
BENCHMARK(BM_CodebaseGraphLinksAsWideStrokes)->Unit(benchmark::kMillisecond)->Iterations(3);

std::string big_workspace_graph() {
  json::Array nodes, edges;
  constexpr const char* kKinds[] = {"document", "document", "document", "folder", "group", "space", "issue"};
  std::vector<std::uint32_t> degree(5000, 0);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
  for (std::uint32_t k = 0; k < 20'000; ++k) {
    const std::uint32_t a = mix(k * 3 + 5) % 5000, b = (a + 1 + mix(k * 11 + 2) % 60) % 5000;
    pairs.emplace_back(a, b);
    ++degree[a];
    ++degree[b];
  }
  for (std::uint32_t i = 0; i < 5000; ++i) {
    json::Object n;
    n.insert("id", fmt::format("n{}", i));
    n.insert("kind", kKinds[i % 7]);
    n.insert("label", fmt::format("Document {}", i));
    n.insert("workspaceId", "w1");
    n.insert("degree", degree[i]);
    nodes.push_back(json::Value(std::move(n)));
  }
  constexpr const char* kEdges[] = {"link", "wiki", "contains"};
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    json::Object e;
    e.insert("source", fmt::format("n{}", pairs[k].first));
    e.insert("target", fmt::format("n{}", pairs[k].second));
    e.insert("kind", kEdges[k % 3]);
    edges.push_back(json::Value(std::move(e)));
  }
  json::Object g;
  g.insert("nodes", std::move(nodes));
  g.insert("edges", std::move(edges));
  return json::write_compact(json::Value(std::move(g)));
}

// One page for both frames: settling 5,000 nodes takes a while.
struct GraphPageBench : Window {
  std::optional<ui::View<views::pages::graph::GraphPage>> page;
  double settle_ms = 0;
  GraphPageBench() {
    const std::string body = big_workspace_graph();
    host.route("GET", "/api/graph", [body](const test_support::Request&) { return test_support::Response::json(body); });
    auto [w, v] = t.open<views::pages::graph::GraphPage>({1600, 900}, [&](auto& cx) {
      return views::pages::graph::GraphPage(views::host_api(t.app()), {}, cx);
    });
    window.emplace(w);
    page = v;
    const auto t0 = Clock::now();
    page->update(t.app(), [](auto& p, auto& cx) { p.set_scope(std::string("w1"), std::nullopt, cx); });
    t.run_until(
        [&] {
          window->draw();
          return page->read(t.app()).layout() && !page->read(t.app()).settling();
        },
        std::chrono::minutes(5));
    settle_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    window->draw();
  }
  static GraphPageBench& get() {
    static GraphPageBench b;
    return b;
  }
};

void BM_GraphPagePanFrame5000(benchmark::State& state) {
  auto& b = GraphPageBench::get();
  const ui::Point from{800, 500};
  b.window->mouse_down(from);
  float dx = 0;
  for (auto _ : state) {
    dx = dx > 100 ? 6 : dx + 6;
    b.window->mouse_move({from.x + dx, from.y}, ui::MouseButton::Left);
    b.window->draw();
    b.paint();
  }
  b.window->mouse_up(from);
  state.counters["nodes"] = static_cast<double>(b.page->read(b.t.app()).visible()->nodes.size());
  state.counters["settle_ms"] = b.settle_ms;
}
BENCHMARK(BM_GraphPagePanFrame5000)->Unit(benchmark::kMillisecond);

// The same-run baseline of the graph page's two frames: the frame that ends a pan, where
// everything is drawn anew (untimed, each iteration presses and moves 6 px; timed, it lets go,
// which draws, and paints). Every pan and zoom frame cost this before the graph moved as one
// picture.
void BM_GraphPageSettledFrame5000(benchmark::State& state) {
  auto& b = GraphPageBench::get();
  ui::Point at{800, 500};
  float step = 6;
  for (auto _ : state) {
    state.PauseTiming();
    if (at.x > 900 || at.x < 700) step = -step;
    b.window->mouse_down(at);
    at.x += step;
    b.window->mouse_move(at, ui::MouseButton::Left);
    state.ResumeTiming();
    b.window->mouse_up(at);
    b.window->draw();
    b.paint();
  }
}
BENCHMARK(BM_GraphPageSettledFrame5000)->Unit(benchmark::kMillisecond);

void BM_GraphPageZoomFrame5000(benchmark::State& state) {
  auto& b = GraphPageBench::get();
  const ui::Point at{800, 500};
  b.window->mouse_move(at);
  float dy = 0;
  for (auto _ : state) {
    dy = dy < 0 ? 120 : -120;
    b.wheel(at, dy);
    b.paint();
  }
}
BENCHMARK(BM_GraphPageZoomFrame5000)->Unit(benchmark::kMillisecond);

}  // namespace
