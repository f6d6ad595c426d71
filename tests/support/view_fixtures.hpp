#pragma once

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/kit/root.hpp"
#include "ui/testing.hpp"
#include "ui/ui.hpp"

// The shapes a view test starts from, so that a new test copies none of them:
//
//   // Hear what a page emits, while the recorder lives:
//   std::vector<views::PageEvent> events;
//   test_support::EventRecorder<views::PageEvent> heard(h.app(), view, events);
//   // or pick what a test looks at:
//   test_support::EventRecorder<views::PageEvent> heard(h.app(), view, [&](const views::PageEvent& e) { ...
//   });
//
//   // Open a view inside the window's root, which draws the dialogs, menus and notices:
//   auto opened = test_support::open_in_root<Page>(h.t, {1000, 700}, [&](auto& cx) { return Page(..., cx);
//   }); opened.window.draw();  opened.view.read(h.app());  opened.root.read(h.app());
//   // a view made beforehand, or none (for what opens over the window):
//   auto around = test_support::open_in_root(h.t, {800, 600}, sidebar);
//   auto empty = test_support::open_blank_root(h.t, {800, 600});
namespace test_support {

// Hands each event of type `E` that `view` emits to `on_event`, in order, while it lives: a test
// keeps one (in an optional it resets to stop listening) beside what it looks at.
template <typename E>
class EventRecorder {
 public:
  template <typename V>
  EventRecorder(ui::App& app, const ui::View<V>& view, std::function<void(const E&)> on_event)
      : listener_(app.new_view<int>([](auto&) { return 0; })),
        subscription_(listener_.update(app, [&](int&, ui::Context<int>& cx) {
          return cx.template subscribe<E>(view, [f = std::move(on_event)](int&, auto&, const E& e, auto&) { f(e); });
        })) {}
  // The same for a view held as any view.
  EventRecorder(ui::App& app, const ui::AnyView& view, std::function<void(const E&)> on_event)
      : listener_(app.new_view<int>([](auto&) { return 0; })),
        subscription_(listener_.update(app, [&](int&, ui::Context<int>& cx) {
          return cx.template subscribe_any<E>(view, [f = std::move(on_event)](int&, const E& e, auto&) { f(e); });
        })) {}
  // Gathers the events into `into`.
  template <typename View>
  EventRecorder(ui::App& app, const View& view, std::vector<E>& into)
      : EventRecorder(app, view, std::function<void(const E&)>([&into](const E& e) { into.push_back(e); })) {}
  EventRecorder(const EventRecorder&) = delete;
  EventRecorder& operator=(const EventRecorder&) = delete;

 private:
  ui::View<int> listener_;
  ui::Subscription subscription_;
};

// A view opened inside the window's root: the window, the view and the root around it.
template <typename V>
struct RootedView {
  ui::harness::TestWindow window;
  ui::View<V> view;
  ui::View<ui::kit::Root> root;
};

// Opens the view `build` makes (given the view's context, or the window and the context) in a
// window of `size`, wrapped in the kit's root as the app's windows are, so that what the view
// opens over itself is drawn.
template <typename V, typename F>
RootedView<V> open_in_root(ui::harness::TestApp& t, ui::Size size, F&& build) {
  ui::View<V> view;
  ui::View<ui::kit::Root> root;
  auto window = t.open_any(size, [&](ui::Window& w, ui::App& app) {
    view = app.new_view<V>(ui::harness::TestApp::in_window<V>(w, build));
    root = ui::kit::make_root(w, app, ui::AnyView(view));
    return ui::AnyView(root);
  });
  return RootedView<V>{std::move(window), std::move(view), std::move(root)};
}

// Wraps `view`, made beforehand, in the kit's root in a window of `size`.
template <typename V>
RootedView<V> open_in_root(ui::harness::TestApp& t, ui::Size size, const ui::View<V>& view) {
  ui::View<ui::kit::Root> root;
  auto window = t.open_any(size, [&](ui::Window& w, ui::App& app) {
    root = ui::kit::make_root(w, app, ui::AnyView(view));
    return ui::AnyView(root);
  });
  return RootedView<V>{std::move(window), view, std::move(root)};
}

// An empty view under the root, for a test of what opens over a window (a dialog, a menu, a
// notice) and not of any page.
struct Blank {
  static constexpr std::string_view kTypeName = "Blank";
  ui::AnyElement render(ui::Window&, ui::Context<Blank>&) { return ui::div().size_full(); }
};

inline RootedView<Blank> open_blank_root(ui::harness::TestApp& t, ui::Size size) {
  return open_in_root<Blank>(t, size, [](ui::Context<Blank>&) { return Blank{}; });
}

}  // namespace test_support
