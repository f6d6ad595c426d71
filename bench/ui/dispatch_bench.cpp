// From a key-down to the frame that shows its effect, on a 5,000-row tree in a virtual list:
// the key goes through the window's dispatch (capture listeners, the key map in the focused
// context, the action handler) and the next frame is drawn and painted. Beside it, the same
// change made directly followed by the same frame: the difference is what dispatch costs.
#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include "ui/actions.hpp"
#include "ui/keymap.hpp"
#include "ui/platform/qt_paint.hpp"
#include "ui/testing.hpp"
#include "ui/ui.hpp"

namespace {

using namespace ui;

// Three benchmarks share one fixture that opens a window on a tree, binds a key to an action,
// focuses the tree and draws a first frame. A key press resolves to the action, whose handler
// moves the selection, scrolls to it and notifies; the next draw then builds the rows in range and
// the scene is painted into an image. The second benchmark calls the same selection method
// directly, and the third dispatches keys without drawing.
constexpr std::size_t kRows = 5000;
constexpr Size kWindow{1440, 900};

struct SelectNext {
  static constexpr std::string_view kName = "tree::SelectNext";
};

struct Tree {
  std::size_t selected = 0;
  FocusHandle focus;
  UniformListScrollHandle scroll;

  void select_next(Context<Tree>& cx) {
    // Wraps at the end: from row 4999, (4999 + 1) % 5000 gives 0, so the index stays valid however
    // many iterations run.
    selected = (selected + 1) % kRows;
    scroll.scroll_to_item(selected);
    cx.notify();
  }

  // The indent cycles through four depths: row 6 has 6 % 4 = 2, so its left padding is 8 + 12 * 2
  // = 32 px.
  AnyElement row(std::size_t i) const {
    return div()
        .id(element_id("row.", i))
        .flex_row()
        .items_center()
        .h(px(28))
        .pl(px(8.0f + 12.0f * static_cast<float>(i % 4)))
        .rounded(px(6))
        .when(i == selected, [](Div d) { return std::move(d).bg(rgb(0x29292b)); })
        .hover(HoverStyle().bg(rgb(0x1c1c1e)))
        .child(text("Row " + std::to_string(i) + " of the tree").truncate().flex_1().min_w(px(0)));
  }

  AnyElement render(Window&, Context<Tree>& cx) {
    return div()
        .id("tree")
        .key_context("Tree")
        .track_focus(focus)
        .size_full()
        .bg(rgb(0x09090a))
        .text_color(rgb(0xe3e4e6))
        .text_size(px(13))
        .on_action<SelectNext>(cx.listener([](Tree& t, const SelectNext&, Window&, Context<Tree>& cx) { t.select_next(cx); }))
        .child(uniform_list("rows", kRows, [this](ItemRange r, Window&, App&) {
                 std::vector<AnyElement> out;
                 // The range is half-open, so r.end itself is not built.
                 for (std::size_t i = r.start; i < r.end; ++i) out.push_back(row(i));
                 return out;
               })
                   .track_scroll(scroll)
                   .size_full());
  }
};

struct Fixture {
  harness::TestApp t;
  std::optional<harness::TestWindow> w;
  View<Tree> view;
  QImage image{1440, 900, QImage::Format_ARGB32_Premultiplied};

  Fixture() {
    auto& keymap = t.app().global<Keymap>();
    // None of these bindings uses "down" or the tree's context, so they only add entries to the
    // key map.
    for (const char* other : {"up", "k", "ctrl-shift-p", "g s", "escape", "enter"})
      keymap.add(*KeyBinding::load(other, AnyAction::of(NoAction{}), "Dialog"));
    // The predicate relies on the "Tree" key context set in render.
    keymap.add(*KeyBinding::load("down", AnyAction::of(SelectNext{}), "Tree && !Input"));
    auto [win, v] = t.open<Tree>(kWindow, [](Context<Tree>&) { return Tree{}; });
    w.emplace(win);
    view = v;
    // The binding is matched in the focused context, so the tree needs focus before a key is
    // dispatched.
    t.app().read(view).focus.focus(w->window());
    // Keeps the window's first frame out of the timed loops.
    frame();
  }
  void frame() {
    w->window().draw();
    // The image is reused, so the previous frame's pixels are cleared first.
    image.fill(Qt::black);
    QPainter p(&image);
    platform::paint_scene(p, w->window().scene(), 1.0f);
  }
};

void BM_KeyDownToFrame(benchmark::State& state) {
  Fixture f;
  Window& window = f.w->window();
  // Parsed once, outside the timed loop.
  const KeyDownEvent down{*core::Keystroke::parse("down"), false, false};
  for (auto _ : state) {
    window.dispatch_input(down);
    f.frame();
    benchmark::DoNotOptimize(f.image.constBits());
  }
  // Shows that the keys took effect: with one step per iteration, 12,000 iterations end at row
  // 2000.
  state.counters["selected"] = static_cast<double>(f.t.app().read(f.view).selected);
}

void BM_SameChangeFrameAlone(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    f.view.update(f.t.app(), [](Tree& t, Context<Tree>& cx) { t.select_next(cx); });
    f.frame();
    benchmark::DoNotOptimize(f.image.constBits());
  }
}

void BM_KeyDownDispatchAlone(benchmark::State& state) {
  Fixture f;
  Window& window = f.w->window();
  const KeyDownEvent down{*core::Keystroke::parse("down"), false, false};
  // Every press still runs the handler, but its notify is never followed by a draw here.
  for (auto _ : state) benchmark::DoNotOptimize(window.dispatch_input(down));
}

}  // namespace

BENCHMARK(BM_KeyDownToFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameChangeFrameAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyDownDispatchAlone)->Unit(benchmark::kMicrosecond);
