// One frame of a sidebar-like tree of 5,000 rows (icon + text), rendered, laid out and painted
// into a 1440 × 900 image, beside a baseline that paints the same rectangles and texts straight
// with QPainter. The sidebar is a cached view inside the window's root view: "tree" frames are
// redraws in which the sidebar did not change (hover, another view's change), "tree_notified"
// frames render and lay it out again after a notify. Counters report the frame's phases, the
// layout of a frame where nothing changed, and the memory the 5,000 rows of elements take over
// the process baseline.
#include <benchmark/benchmark.h>

#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <malloc.h>
#include <string>

#include "ui/platform/qt_paint.hpp"
#include "ui/platform/qt_text.hpp"
#include "ui/testing.hpp"
#include "ui/ui.hpp"

namespace {

using namespace ui;

constexpr std::size_t kRows = 5000;
constexpr Size kWindow{1440, 900};

class Icons final : public AssetSource {
 public:
  core::Result<std::optional<std::string>> load(const std::string&) override {
    return std::optional<std::string>(
        "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16'><path d='M2 3h5l2 2h5v8H2z' "
        "fill='black'/></svg>");
  }
  core::Result<std::vector<std::string>> list(const std::string&) override { return std::vector<std::string>{}; }
};

struct Sidebar {
  bool virtual_list = false;
  int selected = 3;
  UniformListScrollHandle handle;

  AnyElement row(std::size_t i) const {
    const int depth = static_cast<int>(i % 4);
    return div()
        .id(element_id("tree-row.", i))
        .flex_row()
        .items_center()
        .gap(px(6))
        .h(px(28))
        .pl(px(8.0f + 12.0f * static_cast<float>(depth)))
        .pr(px(8))
        .rounded(px(6))
        .when(static_cast<int>(i) == selected, [](Div d) { return std::move(d).bg(rgb(0x29292b)); })
        .hover(HoverStyle().bg(rgb(0x1c1c1e)))
        .child(svg().path("icons/folder.svg").size(px(16)).flex_none().text_color(rgb(0x959597)))
        .child(text("Conversation " + std::to_string(i) + " — refactor the sidebar rows").truncate().flex_1().min_w(px(0)));
  }

  AnyElement render(Window&, Context<Sidebar>&) {
    auto root = div().size_full().flex_row().bg(rgb(0x09090a)).text_color(rgb(0xe3e4e6)).text_size(px(13));
    auto column = div().id("sidebar").w(px(280)).h_full().flex_col().pt(rems(0.75f)).bg(rgb(0x121213));
    if (virtual_list) {
      column.child(uniform_list("sidebar-scroll", kRows, [this](ItemRange r, Window&, App&) {
                     std::vector<AnyElement> out;
                     for (std::size_t i = r.start; i < r.end; ++i) out.push_back(row(i));
                     return out;
                   }).track_scroll(handle).flex_1().px(px(8)));
    } else {
      auto scroll = div().id("sidebar-scroll").flex_1().min_h(px(0)).flex_col().overflow_y_scroll().px(px(8));
      for (std::size_t i = 0; i < kRows; ++i) scroll.child(div().flex_none().child(row(i)));
      column.child(std::move(scroll));
    }
    return std::move(root).child(std::move(column)).child(div().flex_1().bg(rgb(0x121213)));
  }
};

// Heap in use, in MB: unlike the resident size it does not depend on what earlier runs in this
// process left behind for reuse.
double heap_mb() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// The window's root: the sidebar as a cached child view beside an empty pane.
struct Shell {
  View<Sidebar> sidebar;
  AnyElement render(Window&, Context<Shell>&) {
    return div().size_full().flex_row().child(cached(sidebar));
  }
};

struct Fixture {
  harness::TestApp t;
  std::optional<harness::TestWindow> w;
  View<Sidebar> view;
  QImage image{1440, 900, QImage::Format_ARGB32_Premultiplied};
  double heap_before = 0, heap_after = 0;

  explicit Fixture(bool virtual_list) {
    t.app().set_asset_source(std::make_shared<Icons>());
    // Baseline: the same window with an empty view, drawn and painted once.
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
  // Asks for the next frame: a repaint, or a change of the sidebar.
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

// Layout alone, for a frame in which nothing changed.
void BM_UnchangedLayout(benchmark::State& state, bool virtual_list) {
  Fixture f(virtual_list);
  Window& window = f.w->window();
  double layout = 0;
  for (auto _ : state) {
    f.next(false);
    window.draw();
    layout += window.frame_times().layout;
  }
  state.counters["layout_ms"] = layout / static_cast<double>(state.iterations());
}

// The same rectangles, icons and texts, painted straight with QPainter.
void BM_DirectQPainter(benchmark::State& state) {
  Fixture f(false);
  struct Rect {
    QRectF r;
    QColor c;
    qreal radius;
  };
  struct Label {
    QPointF at;
    QString text;
    QColor c;
  };
  std::vector<Rect> rects;
  std::vector<QRectF> icons;
  std::vector<Label> labels;
  for (const DrawOp& op : f.w->window().scene().ops()) {
    if (auto* q = std::get_if<draw::Quad>(&op))
      rects.push_back({QRectF(q->bounds.origin.x, q->bounds.origin.y, q->bounds.size.width, q->bounds.size.height),
                       platform::to_qcolor(q->background.color), q->radii.top_left});
    else if (auto* s = std::get_if<draw::Svg>(&op))
      icons.push_back(QRectF(s->bounds.origin.x, s->bounds.origin.y, s->bounds.size.width, s->bounds.size.height));
    else if (auto* t = std::get_if<draw::Text>(&op))
      labels.push_back({QPointF(t->origin.x, t->origin.y + 13), QString::fromStdString(t->layout->text),
                        platform::to_qcolor(t->layout->runs.front().color)});
  }
  QImage icon(16, 16, QImage::Format_ARGB32_Premultiplied);
  icon.fill(QColor(0x95, 0x95, 0x97));
  QFont font("Inter");
  font.setPixelSize(13);
  for (auto _ : state) {
    f.image.fill(Qt::black);
    QPainter p(&f.image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (const auto& r : rects) {
      p.setBrush(r.c);
      if (r.radius > 0) p.drawRoundedRect(r.r, r.radius, r.radius);
      else p.drawRect(r.r);
    }
    for (const auto& r : icons) p.drawImage(r, icon);
    p.setFont(font);
    for (const auto& l : labels) {
      p.setPen(l.c);
      p.drawText(l.at, l.text);
    }
    p.end();
    benchmark::DoNotOptimize(f.image.constBits());
  }
  state.counters["rects"] = static_cast<double>(rects.size());
  state.counters["texts"] = static_cast<double>(labels.size());
}

BENCHMARK_CAPTURE(BM_Frame, tree_5000_rows, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Frame, tree_5000_rows_notified, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Frame, uniform_list_5000_rows, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Frame, uniform_list_5000_rows_notified, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectQPainter)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_UnchangedLayout, tree_5000_rows, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_UnchangedLayout, uniform_list_5000_rows, true)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
