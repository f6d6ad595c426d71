// A sidebar of 5,000 rows made of the shared building blocks (a file-type icon, an agent status
// mark, the label and a detail, a pull request chip), one frame rendered, laid out and painted
// into a 1440 × 900 image, beside a baseline that paints the same rectangles, icons and texts
// straight with QPainter (as bench/ui does for plain rows, its labels shaped once). "rows" frames are redraws in which the
// cached sidebar did not change; "notified" frames render and lay it out again. The sidebar holds
// every row as elements ("rows_5000") or builds only the rows in sight in the framework's
// virtual list ("uniform_list_5000_rows"). The memory the rows take is reported over the process
// baseline; FrameVsDirect gives the unchanged frame's time over the baseline's, taken in turn.
#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <malloc.h>

#include <chrono>
#include <string>

#include "theme/theme.hpp"
#include "direct_paint.hpp"
#include "ui/platform/qt_paint.hpp"
#include "ui/platform/qt_text.hpp"
#include "ui/testing.hpp"
#include "ui/ui.hpp"
#include "views/blocks/assets.hpp"
#include "views/blocks/ui/logos.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/status.hpp"
#include "views/blocks/code_view.hpp"
#include "views/sidebar/sidebar.hpp"
#include "views/sidebar/tree_row.hpp"

namespace {

using namespace ui;

constexpr std::size_t kRows = 5000;
constexpr Size kWindow{1440, 900};

const char* const kFiles[] = {"src/main.rs", "README.md", "app.ts", "server.go", "run.sh", "styles.css", "db.sqlite"};
const char* const kStates[] = {"OPEN", "MERGED", "CLOSED", "OPEN"};

struct Sidebar {
  bool virtual_list = false;
  int selected = 3;
  UniformListScrollHandle handle;

  AnyElement row(App& app, std::size_t i) const {
    const views::ui::Look look(app);
    views::sidebar::TreeRow r;
    r.id = element_id("row-", i);
    r.label = "Conversation " + std::to_string(i) + " \u2014 refactor the sidebar rows";
    r.icon = views::code_view::make_file_type_icon(app, kFiles[i % 7], look.zoomed(14));
    r.detail = std::to_string(i % 60) + "m";
    r.selected = static_cast<int>(i) == selected;
    r.trailing.push_back(views::ui::make_agent_status_icon(app, static_cast<records::AgentActivity>(i % 3), look.zoomed(12)));
    r.trailing.push_back(views::ui::render_pull_request_number_chip(
        app, views::ui::PullRequestChipData{"", kStates[i % 4], static_cast<std::uint32_t>(100 + i % 900), i % 11 == 0, ""}));
    return views::sidebar::Sidebar::render_tree_row(app, std::move(r));
  }

  AnyElement render(Window&, Context<Sidebar>& cx) {
    const views::ui::Look look(cx.app());
    auto root = div().size_full().flex_row().bg(views::ui::hsla(look.c().app())).text_size(px(13));
    auto column = div().id("sidebar").w(px(300)).h_full().flex_col().pt(rems(0.75f)).bg(views::ui::hsla(look.c().panel()));
    if (virtual_list) {
      column = std::move(column).child(uniform_list("sidebar-scroll", kRows, [this](ItemRange r, Window&, App& app) {
                                         std::vector<AnyElement> out;
                                         out.reserve(r.end - r.start);
                                         for (std::size_t i = r.start; i < r.end; ++i) out.push_back(row(app, i));
                                         return out;
                                       }).track_scroll(handle).flex_1().px(px(8)));
    } else {
      auto scroll = div().id("sidebar-scroll").flex_1().min_h(px(0)).flex_col().overflow_y_scroll().px(px(8));
      scroll.child_elements().reserve(kRows);
      for (std::size_t i = 0; i < kRows; ++i) scroll = std::move(scroll).child(row(cx.app(), i));
      column = std::move(column).child(std::move(scroll));
    }
    return std::move(root).child(std::move(column)).child(div().flex_1());
  }
};

double heap_mb() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

struct Shell {
  View<Sidebar> sidebar;
  AnyElement render(Window&, Context<Shell>&) { return div().size_full().flex_row().child(cached(sidebar)); }
};

struct Fixture {
  harness::TestApp t;
  std::optional<harness::TestWindow> w;
  View<Sidebar> view;
  QImage image{1440, 900, QImage::Format_ARGB32_Premultiplied};
  double heap_before = 0, heap_after = 0;

  explicit Fixture(bool virtual_list) {
    views::ui::install_assets(t.app());
    (void)theme::get_or_build_current(t.app());
    {
      auto empty = t.open_any(kWindow, [](Window&, App& app) {
        struct Empty {
          AnyElement render(Window&, Context<Empty>&) { return div().size_full(); }
        };
        return AnyView(app.new_view<Empty>([](Context<Empty>&) { return Empty{}; }));
      });
      paint(empty.window());
      heap_before = heap_mb();
      t.app().close_window(empty.handle());
    }
    auto [win, shell] = t.open<Shell>(kWindow, [virtual_list](Context<Shell>& cx) {
      return Shell{cx.new_view<Sidebar>([virtual_list](Context<Sidebar>&) {
        Sidebar s;
        s.virtual_list = virtual_list;
        return s;
      })};
    });
    w.emplace(win);
    view = t.app().read(shell).sidebar;
    paint(w->window());
    heap_after = heap_mb();
  }
  void paint(Window& window) {
    image.fill(Qt::black);
    QPainter p(&image);
    platform::paint_scene(p, window.scene(), 1.0f);
  }
  void next(bool notify) {
    if (notify) t.app().update(view, [](Sidebar&, Context<Sidebar>& cx) { cx.notify(); });
    else w->window().repaint();
  }
};

void BM_Frame(benchmark::State& state, bool virtual_list, bool notify) {
  Fixture f(virtual_list);
  Window& window = f.w->window();
  double render = 0, layout = 0, prepaint = 0, paint = 0;
  for (auto _ : state) {
    f.next(notify);
    window.draw();
    f.paint(window);
    const auto& ft = window.frame_times();
    render += ft.render;
    layout += ft.layout;
    prepaint += ft.prepaint;
    paint += ft.paint;
    benchmark::DoNotOptimize(f.image.constBits());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["render_ms"] = render / n;
  state.counters["layout_ms"] = layout / n;
  state.counters["prepaint_ms"] = prepaint / n;
  state.counters["scene_ms"] = paint / n;
  state.counters["ops"] = static_cast<double>(window.scene().size());
  state.counters["rows_MB_over_baseline"] = f.heap_after - f.heap_before;
}

using DirectPaint = bench_views::DirectPaint;

void BM_DirectQPainter(benchmark::State& state) {
  Fixture f(false);
  const DirectPaint direct(f.w->window().scene());
  for (auto _ : state) {
    direct.paint(f.image);
    benchmark::DoNotOptimize(f.image.constBits());
  }
  state.counters["rects"] = static_cast<double>(direct.rects());
  state.counters["icons"] = static_cast<double>(direct.icons());
  state.counters["texts"] = static_cast<double>(direct.texts());
}

// The unchanged frame and the baseline in turn, so the ratio is taken under the same load:
// `vs_direct` divides the frame's time by the baseline's.
void BM_FrameVsDirect(benchmark::State& state, bool virtual_list) {
  Fixture f(virtual_list);
  Window& window = f.w->window();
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
      f.next(false);
      window.draw();
      f.paint(window);
    });
    frame += t;
    baseline += timed([&] { direct.paint(f.image); });
    state.SetIterationTime(t);
    benchmark::DoNotOptimize(f.image.constBits());
  }
  state.counters["vs_direct"] = frame / baseline;
  state.counters["rows_MB_over_baseline"] = f.heap_after - f.heap_before;
}

BENCHMARK_CAPTURE(BM_Frame, rows_5000, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Frame, rows_5000_notified, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Frame, uniform_list_5000_rows, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Frame, uniform_list_5000_rows_notified, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectQPainter)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FrameVsDirect, rows_5000, false)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FrameVsDirect, uniform_list_5000_rows, true)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
