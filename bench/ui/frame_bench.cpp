// One frame of a sidebar-like tree of 5,000 rows (icon + text), rendered, laid out and painted
// into a 1440 × 900 image, beside a baseline that paints the same rectangles and texts straight
// with QPainter. The sidebar is a cached view inside the window's root view: "tree" frames are
// redraws in which the sidebar did not change (hover, another view's change), "tree_notified"
// frames render and lay it out again after a notify (its rows take the layout of the rows
// before), "tree_one_row_changed" frames after a notify that changed one row's text,
// "tree_one_row_added" after a notify that added a row at the end. Counters report the frame's
// phases, the memory the 5,000 rows of elements take over the process baseline, and
// (FrameVsDirect) the unchanged frame's time over the baselines' taken in turn with it,
// (FrameVsKeptPicture) over clearing and copying a kept picture of the window's size;
// LayoutFromScratch times the layout of all 5,000 rows after a notify that changed every leaf's
// style but not what it shows (no row equal to one before); NotifiedFrameUntilPresented times a
// notified frame until it is on the screen beside the same frame with the freeing that follows;
// FrameAfterAPageCameUntilPresented the frame after a new page view came beside the unchanged
// frame after it.
#include <benchmark/benchmark.h>

#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGlyphRun>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QStaticText>
#include <QtGui/QTextLayout>
#include <malloc.h>

#include <chrono>
#include <string>

#include "present.hpp"
#include "ui/platform/qt_paint.hpp"
#include "ui/platform/qt_text.hpp"
#include "ui/testing.hpp"
#include "ui/element_memory.hpp"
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
  // Changed by a frame: the least width of every leaf (below what it takes: nothing shown moves,
  // but no row is equal to one before), or the text of one row.
  float nudge = 0;
  std::size_t changed_row = kRows;
  int changes = 0;
  std::size_t rows = kRows;
  UniformListScrollHandle handle;

  AnyElement row(std::size_t i) const {
    const int depth = static_cast<int>(i % 4);
    std::string label = "Conversation " + std::to_string(i) + " — refactor the sidebar rows";
    if (i == changed_row) label += std::string(static_cast<std::size_t>(changes % 2), '!');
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
        .child(svg().path("icons/folder.svg").size(px(16)).min_w(px(nudge)).flex_none().text_color(rgb(0x959597)))
        .child(text(std::move(label)).truncate().flex_1().min_w(px(nudge)));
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
      for (std::size_t i = 0; i < rows; ++i) scroll.child(div().flex_none().child(row(i)));
      column.child(std::move(scroll));
    }
    return std::move(root).child(std::move(column)).child(div().flex_1().bg(rgb(0x121213)));
  }
};

// Heap in use and the elements' own memory, in MB: unlike the resident size it does not depend
// on what earlier runs in this process left behind for reuse.
double heap_mb() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd + element_memory_in_use()) / (1024.0 * 1024.0);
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
  // Asks for the next frame: a repaint, or a change of the sidebar (`change`, when given, makes
  // it change what it shows).
  void next(bool notify, void (*change)(Sidebar&) = nullptr) {
    if (notify)
      t.app().update(view, [change](Sidebar& s, Context<Sidebar>& cx) {
        if (change) change(s);
        cx.notify();
      });
    else
      w->window().repaint();
  }
};

// The text of a row in the middle, with a "!" on every other frame.
void change_one_row(Sidebar& s) {
  s.changed_row = kRows / 2;
  ++s.changes;
}
// One more row at the end, every frame (a list that fills as it streams in).
void add_one_row(Sidebar& s) { ++s.rows; }
// Every leaf's least width by a quarter pixel, on every other frame.
void nudge_every_leaf(Sidebar& s) { s.nudge = s.nudge == 0 ? 0.25f : 0; }

void BM_Frame(benchmark::State& state, bool virtual_list, bool notify, void (*change)(Sidebar&) = nullptr) {
  Fixture f(virtual_list);
  Window& window = f.w->window();
  double render = 0, layout = 0, prepaint = 0, paint = 0;
  for (auto _ : state) {
    f.next(notify, change);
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

// The same rectangles, icons and texts, painted straight with QPainter. Like the framework,
// which shapes a label once and paints its glyph runs for as long as it stays the same, the
// baseline shapes its labels before it paints: a frame only paints. Labels are shaped either
// into glyph runs (what the framework keeps) or into QStaticText.
class Direct {
 public:
  Direct(const Scene& scene, bool static_text) : static_text_(static_text) {
    // The framework's font for 13 px text: points are pixels on its 72-dpi measuring device.
    font_.setPixelSize(13);
    font_.setHintingPreference(QFont::PreferNoHinting);
    const QFontMetricsF metrics(font_);
    for (const DrawOp& op : scene.ops()) {
      if (auto* q = std::get_if<draw::Quad>(&op)) {
        rects_.push_back({QRectF(q->bounds.origin.x, q->bounds.origin.y, q->bounds.size.width, q->bounds.size.height),
                          platform::to_qcolor(q->background.color), q->radii.top_left});
      } else if (auto* s = std::get_if<draw::Svg>(&op)) {
        icons_.push_back(QRectF(s->bounds.origin.x, s->bounds.origin.y, s->bounds.size.width, s->bounds.size.height));
      } else if (auto* t = std::get_if<draw::Text>(&op)) {
        // The part of the label that fits, as the framework truncates it.
        const QString shown = metrics.elidedText(QString::fromStdString(t->layout->text), Qt::ElideRight,
                                                 t->layout->width + 0.5);
        Label l{QPointF(t->origin.x, t->origin.y), platform::to_qcolor(t->layout->runs.front().color), {}, {}};
        if (static_text) {
          l.text = QStaticText(shown);
          l.text.setTextFormat(Qt::PlainText);
          l.text.setPerformanceHint(QStaticText::AggressiveCaching);
          l.text.prepare(QTransform(), font_);
        } else {
          QTextLayout layout(shown, font_);
          layout.beginLayout();
          QTextLine line = layout.createLine();
          line.setPosition(QPointF(0, (t->layout->line_height - metrics.height()) / 2));
          layout.endLayout();
          l.runs = layout.glyphRuns();
        }
        labels_.push_back(std::move(l));
      }
    }
    icon_.fill(QColor(0x95, 0x95, 0x97));
  }

  void paint(QImage& image) const {
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Qt::NoPen);
    for (const auto& r : rects_) {
      p.setBrush(r.c);
      if (r.radius > 0) p.drawRoundedRect(r.r, r.radius, r.radius);
      else p.drawRect(r.r);
    }
    for (const auto& r : icons_) p.drawImage(r, icon_);
    p.setFont(font_);
    for (const auto& l : labels_) {
      p.setPen(l.c);
      if (static_text_) p.drawStaticText(l.at, l.text);
      else
        for (const QGlyphRun& run : l.runs) p.drawGlyphRun(l.at, run);
    }
  }
  std::size_t rects() const { return rects_.size(); }
  std::size_t texts() const { return labels_.size(); }

 private:
  struct Rect {
    QRectF r;
    QColor c;
    qreal radius;
  };
  struct Label {
    QPointF at;
    QColor c;
    QStaticText text;
    QList<QGlyphRun> runs;
  };
  bool static_text_;
  QFont font_{"Inter"};
  std::vector<Rect> rects_;
  std::vector<QRectF> icons_;
  std::vector<Label> labels_;
  QImage icon_{16, 16, QImage::Format_ARGB32_Premultiplied};
};

void BM_DirectQPainter(benchmark::State& state, bool static_text) {
  Fixture f(false);
  const Direct direct(f.w->window().scene(), static_text);
  for (auto _ : state) {
    direct.paint(f.image);
    benchmark::DoNotOptimize(f.image.constBits());
  }
  state.counters["rects"] = static_cast<double>(direct.rects());
  state.counters["texts"] = static_cast<double>(direct.texts());
}

// Seconds `fn` takes.
template <typename Fn>
double timed(Fn&& fn) {
  const auto t0 = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The unchanged frame and both baselines in turn, so each ratio is taken under the same load:
// `vs_glyph_runs` and `vs_static_text` divide the frame's time by each baseline's.
void BM_FrameVsDirect(benchmark::State& state) {
  Fixture f(false);
  Window& window = f.w->window();
  const Direct runs(window.scene(), false), statics(window.scene(), true);
  double frame = 0, by_runs = 0, by_statics = 0, drawn = 0;
  for (auto _ : state) {
    double d = 0;
    const double t = timed([&] {
      f.next(false);
      d = timed([&] { window.draw(); });
      f.paint(window);
    });
    drawn += d;
    frame += t;
    by_runs += timed([&] { runs.paint(f.image); });
    by_statics += timed([&] { statics.paint(f.image); });
    state.SetIterationTime(t);
    benchmark::DoNotOptimize(f.image.constBits());
  }
  state.counters["vs_glyph_runs"] = frame / by_runs;
  state.counters["vs_static_text"] = frame / by_statics;
  state.counters["draw_ms"] = drawn * 1000 / state.iterations();
}

// The unchanged frame beside the floor of any frame that shows what the window shows already:
// clearing the window's picture and copying a kept picture of its size into it. Taken in turn,
// so the ratio `vs_kept_picture` (the frame's time over the floor's) is taken under one load.
void BM_FrameVsKeptPicture(benchmark::State& state) {
  Fixture f(false);
  Window& window = f.w->window();
  const QImage kept = f.image.copy();
  double frame = 0, floor = 0;
  for (auto _ : state) {
    const double t = timed([&] {
      f.next(false);
      window.draw();
      f.paint(window);
    });
    frame += t;
    floor += timed([&] {
      f.image.fill(Qt::black);
      QPainter p(&f.image);
      p.drawImage(0, 0, kept);
    });
    state.SetIterationTime(t);
    benchmark::DoNotOptimize(f.image.constBits());
  }
  state.counters["vs_kept_picture"] = frame / floor;
  state.counters["floor_ms"] = floor * 1000 / static_cast<double>(state.iterations());
}

// Layout alone of all 5,000 rows after a change of the sidebar: every node is laid out afresh.
void BM_LayoutFromScratch(benchmark::State& state) {
  Fixture f(false);
  Window& window = f.w->window();
  for (auto _ : state) {
    f.next(true, nudge_every_leaf);
    window.draw();
    state.SetIterationTime(window.frame_times().layout / 1000.0);
  }
}

// A notified frame of the 5,000 rows until it is on the screen (rendered, laid out and painted),
// beside the whole turn in the same run: that frame with its presenting, where the rows it
// replaced are freed (`with_free_ms`).
void BM_NotifiedFrameUntilPresented(benchmark::State& state) {
  Fixture f(false);
  Window& window = f.w->window();
  double whole = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    f.next(true);
    window.draw();
    f.paint(window);
    const auto t1 = std::chrono::steady_clock::now();
    window.frame_presented();
    whole += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    benchmark::DoNotOptimize(f.image.constBits());
  }
  state.counters["with_free_ms"] = whole / static_cast<double>(state.iterations());
}

// The window's root showing one page, a cached view, that the next turn replaces by a new one.
struct PageSwitcher {
  View<Sidebar> page;
  AnyElement render(Window&, Context<PageSwitcher>&) { return div().size_full().flex_row().child(cached(page)); }
};

// The frame after a page came (a new cached view: its ops held still, so this frame makes their
// raster) until presented, beside the baseline taken in turn with it: the frame after that, which
// draws what the window shows already. Neither shows anything new, so neither should be painted:
// `vs_unchanged` is the first one's time over the baseline's.
void BM_FrameAfterAPageCameUntilPresented(benchmark::State& state) {
  harness::TestApp t;
  t.app().set_asset_source(std::make_shared<Icons>());
  const auto new_page = [](App& app) {
    return app.new_view<Sidebar>([](Context<Sidebar>&) {
      Sidebar s;
      s.virtual_list = true;
      return s;
    });
  };
  auto [win, shell] = t.open<PageSwitcher>(kWindow, [&](Context<PageSwitcher>& cx) { return PageSwitcher{new_page(cx.app())}; });
  Window& window = win.window();
  bench_support::Presenter presenter;
  const auto frame = [&] {
    window.draw();
    presenter.present(window);
    window.frame_presented();
  };
  frame();
  double after = 0, unchanged = 0;
  for (auto _ : state) {
    t.app().update(shell, [&](PageSwitcher& s, Context<PageSwitcher>& cx) {
      s.page = new_page(cx.app());
      cx.notify();
    });
    frame();
    const double first = timed([&] {
      window.repaint();
      frame();
    });
    after += first;
    unchanged += timed([&] {
      window.repaint();
      frame();
    });
    state.SetIterationTime(first);
    benchmark::DoNotOptimize(presenter.image().constBits());
  }
  state.counters["vs_unchanged"] = after / unchanged;
  state.counters["unchanged_ms"] = unchanged * 1000 / static_cast<double>(state.iterations());
}

BENCHMARK_CAPTURE(BM_Frame, tree_5000_rows, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Frame, tree_5000_rows_notified, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Frame, tree_5000_rows_one_row_changed, false, true, change_one_row)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Frame, tree_5000_rows_one_row_added, false, true, add_one_row)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Frame, uniform_list_5000_rows, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Frame, uniform_list_5000_rows_notified, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DirectQPainter, glyph_runs, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DirectQPainter, static_text, true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameVsDirect)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameVsKeptPicture)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutFromScratch)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NotifiedFrameUntilPresented)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameAfterAPageCameUntilPresented)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
