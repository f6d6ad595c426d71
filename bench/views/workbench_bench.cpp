// The workbench against a fake host: a tab of 16 panes (4 × 4 splits, each a header and a body
// of the same size that shows nothing: file panes, whose viewer is not part of this) repainted
// unchanged beside a frame of a divider drag; switching between two such tabs that
// were both shown before; and the first frame of a space with 50 tabs, given its tabs as the
// sidebar hands them over (the host's answer is not waited for).
#include <benchmark/benchmark.h>

#include <chrono>

#include <fmt/format.h>

#include "json/json.hpp"
#include "remote/connection.hpp"
#include "support/fake_host.hpp"
#include "ui/testing.hpp"
#include "views/blocks/assets.hpp"
#include "views/host_session.hpp"
#include "views/workbench/workbench.hpp"

namespace {

using views::workbench::Workbench;
using views::workbench::WorkbenchContext;

// Four columns of four panes: a right split of columns, each column a down split of rows.
std::string grid_tab(const std::string& space, const std::string& id, unsigned number) {
  std::string panes;
  for (unsigned i = 0; i < 16; ++i)
    panes += fmt::format(R"({}{{"id":"{}-p{}","number":{},"label":"{}","file":{{"path":"/src/f{}.ts","name":"f{}.ts"}}}})",
                         i ? "," : "", id, i, i + 1, i + 1, i, i);
  auto chain = [&](auto&& self, const std::vector<std::string>& nodes, std::size_t from, const char* direction,
                   const std::string& prefix) -> std::string {
    if (from + 1 == nodes.size()) return nodes[from];
    const double ratio = 1.0 / static_cast<double>(nodes.size() - from);
    return fmt::format(R"({{"kind":"split","id":"{}-{}","direction":"{}","ratio":{},"first":{},"second":{}}})", prefix,
                       from, direction, ratio, nodes[from], self(self, nodes, from + 1, direction, prefix));
  };
  std::vector<std::string> columns;
  for (unsigned c = 0; c < 4; ++c) {
    std::vector<std::string> cells;
    for (unsigned r = 0; r < 4; ++r) cells.push_back(fmt::format(R"({{"kind":"pane","paneId":"{}-p{}"}})", id, c * 4 + r));
    columns.push_back(chain(chain, cells, 0, "down", fmt::format("{}-c{}", id, c)));
  }
  return fmt::format(R"({{"id":"{}","spaceId":"{}","number":{},"label":"{}","labelSource":"number","panes":[{}],"layout":{}}})",
                     id, space, number, number, panes, chain(chain, columns, 0, "right", id + "-cols"));
}

std::string one_pane_tab(const std::string& space, unsigned n) {
  return fmt::format(
      R"({{"id":"{0}-t{1}","spaceId":"{0}","number":{1},"label":"{1}","labelSource":"number","panes":[{{"id":"{0}-t{1}-p","number":1,"label":"1"}}],"layout":{{"kind":"pane","paneId":"{0}-t{1}-p"}}}})",
      space, n);
}

std::vector<records::TabSummary> tabs_of(const std::string& json_array) {
  return json::read<std::vector<records::TabSummary>>(json_array).value();
}

// Shows one workbench at a time, swapped by the benchmark.
class Holder {
 public:
  static constexpr std::string_view kTypeName = "BenchHolder";
  std::optional<ui::AnyView> shown;
  ui::AnyElement render(ui::Window&, ui::Context<Holder>&) {
    return ui::div().size_full().flex().child(shown ? ui::AnyElement(*shown) : ui::AnyElement(ui::div()));
  }
};

struct Bench {
  test_support::FakeHost host;
  ui::harness::TestApp t;
  std::optional<ui::harness::TestWindow> window;
  ui::View<Holder> holder;
  std::optional<ui::View<Workbench>> bench;
  std::vector<records::TabSummary> grid_tabs;
  std::vector<records::TabSummary> many_tabs;

  Bench() {
    grid_tabs = tabs_of("[" + grid_tab("grid", "ga", 1) + "," + grid_tab("grid", "gb", 2) + "]");
    std::string many = "[";
    for (unsigned n = 1; n <= 50; ++n) many += (n > 1 ? "," : "") + one_pane_tab("many", n);
    many_tabs = tabs_of(many + "]");
    host.seed(fmt::format(R"({{"tabs":{{"grid":{},"many":{}}}}})", json::write_compact(grid_tabs),
                          json::write_compact(many_tabs)));
    views::ui::install_assets(t.app());
    records::Host h;
    h.id = host.options().id;
    h.urls = {host.url()};
    views::set_host_session(t.app(), views::HostSession{h, remote::connection::build_api_client({}, h)});
    auto [w, v] = t.open<Holder>({1440, 900}, [](auto&) { return Holder(); });
    window.emplace(w);
    holder = v;
  }

  void show(const std::string& space_id, std::vector<records::TabSummary> tabs) {
    records::SpaceSummary space;
    space.id = space_id;
    space.name = space_id;
    space.tabs = std::move(tabs);
    auto view = t.app().new_view<Workbench>([&](WorkbenchContext& cx) {
      return Workbench(views::host_api(t.app()), Workbench::Start{std::move(space), {}, {}, {}, {}}, cx);
    });
    bench = view;
    holder.update(t.app(), [&](Holder& hd, ui::Context<Holder>& cx) {
      hd.shown = ui::AnyView(view);
      cx.notify();
    });
    window->draw();
  }
  void open_tab(const std::string& id) {
    bench->update(t.app(), [&](Workbench& wb, WorkbenchContext& cx) { wb.open_tab(id, std::nullopt, cx); });
    window->draw();
  }
};

void BM_WorkbenchGridUnchanged(benchmark::State& state) {
  Bench b;
  b.show("grid", b.grid_tabs);
  b.t.run_for(std::chrono::milliseconds(100));
  for (auto _ : state) {
    b.window->window().refresh();
    b.window->draw();
  }
}
BENCHMARK(BM_WorkbenchGridUnchanged)->Unit(benchmark::kMicrosecond);

// One pointer move of a divider drag: the panes follow, laid out anew from the live ratio.
void BM_WorkbenchDividerDragFrame(benchmark::State& state) {
  Bench b;
  b.show("grid", b.grid_tabs);
  b.t.run_for(std::chrono::milliseconds(100));
  b.window->draw();
  const auto divider = b.window->bounds("divider.ga-cols-1").value();
  const ui::Point from{divider.left() + divider.size.width / 2, divider.top() + divider.size.height / 2};
  b.window->mouse_down(from);
  // Each drag frame beside its baseline, an unchanged frame of the same grid, timed in turn:
  // `vs_unchanged` is the drag frame's time over the baseline's (the goal: at most 1.5 with the
  // grid's layout counted in the baseline).
  using Clock = std::chrono::steady_clock;
  double drag = 0, unchanged = 0;
  float dx = 0;
  for (auto _ : state) {
    dx = dx > 0 ? -30 : 30;
    auto t0 = Clock::now();
    b.window->mouse_move({from.x + dx, from.y}, ui::MouseButton::Left);
    b.window->draw();
    auto t1 = Clock::now();
    state.PauseTiming();
    auto t2 = Clock::now();
    b.window->window().refresh();
    b.window->draw();
    auto t3 = Clock::now();
    state.ResumeTiming();
    drag += std::chrono::duration<double>(t1 - t0).count();
    unchanged += std::chrono::duration<double>(t3 - t2).count();
  }
  state.counters["dragging"] = b.bench->read(b.t.app()).split_drag().has_value() ? 1 : 0;
  state.counters["unchanged_us"] = unchanged / static_cast<double>(state.iterations()) * 1e6;
  state.counters["vs_unchanged"] = unchanged > 0 ? drag / unchanged : 0;
}
BENCHMARK(BM_WorkbenchDividerDragFrame)->Unit(benchmark::kMicrosecond);

// Switching between two tabs of 16 panes, both shown before: the event to the painted frame
// (the goal: under 16 ms).
void BM_WorkbenchTabSwitch(benchmark::State& state) {
  Bench b;
  b.show("grid", b.grid_tabs);
  b.open_tab("gb");
  b.open_tab("ga");
  bool second = false;
  for (auto _ : state) {
    second = !second;
    b.open_tab(second ? "gb" : "ga");
  }
}
BENCHMARK(BM_WorkbenchTabSwitch)->Unit(benchmark::kMicrosecond);

// A space of 50 tabs opened: the view built and its first frame painted (the goal: under 50 ms).
void BM_WorkbenchOpenSpace50Tabs(benchmark::State& state) {
  Bench b;
  for (auto _ : state) b.show("many", b.many_tabs);
}
BENCHMARK(BM_WorkbenchOpenSpace50Tabs)->Unit(benchmark::kMicrosecond);

}  // namespace
