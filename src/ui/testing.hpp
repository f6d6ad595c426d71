#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "ui/app.hpp"

// A headless harness for the framework's tests and every view's: windows of a given size drawn
// into images, element lookups by id or text, input sent through the real dispatch.
namespace ui::harness {

struct FoundElement {
  Element* element = nullptr;
  Bounds bounds;
  // Out of sight in the last frame, so skipped while painting: the bounds of what lies inside a
  // skipped element are not kept up to date.
  bool culled = false;
  const Style* style = nullptr;
  std::string id;
  std::string text;
};

struct Pixels {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;  // straight (not premultiplied) RGBA
  Rgba at(int x, int y) const;
};

class TestApp;

class TestWindow {
 public:
  TestWindow(TestApp& app, WindowHandle handle) : app_(&app), handle_(handle) {}
  Window& window() const;
  WindowHandle handle() const { return handle_; }

  // Draws a frame now (render, layout, prepaint, paint).
  void draw();
  // Draws when something asked for a frame.
  bool draw_if_dirty();

  std::optional<FoundElement> find(const std::string& id) const;
  std::optional<FoundElement> find_text(const std::string& text) const;
  std::vector<FoundElement> find_all_text(const std::string& text) const;
  std::vector<FoundElement> all() const;
  // Bounds of the element with this id (fails the lookup with nothing).
  std::optional<Bounds> bounds(const std::string& id) const;

  // Input through the window's dispatch; each step draws the next frame when one is due.
  void mouse_move(Point p, std::optional<MouseButton> held = std::nullopt);
  void mouse_down(Point p, MouseButton b = MouseButton::Left, int click_count = 1, core::Modifiers m = {});
  void mouse_up(Point p, MouseButton b = MouseButton::Left, int click_count = 1, core::Modifiers m = {});
  void click(Point p, MouseButton b = MouseButton::Left, core::Modifiers m = {});
  void double_click(Point p);
  // Clicks the centre of the element with this id; false when there is none.
  bool click(const std::string& id);
  void drag(Point from, Point to, int steps = 12);
  void scroll_pixels(Point p, Point delta, core::Modifiers m = {});
  void scroll_lines(Point p, Point lines, core::Modifiers m = {});
  // A keystroke in binding notation ("ctrl-s", "escape").
  bool key(const std::string& keystroke);
  // Types each character as its own keystroke carrying the character (as automation does).
  void type(std::string_view text);
  // Files from another program dropped at `p`.
  void drop_files(Point p, std::vector<std::string> paths);
  void resize(Size size);
  void set_scale(float scale);
  void set_active(bool active);

  Pixels pixels() const;
  core::Result<void> save_png(const std::filesystem::path& path) const;

 private:
  TestApp* app_;
  WindowHandle handle_;
};

class TestApp {
 public:
  TestApp();
  ~TestApp();
  App& app() { return *app_; }

  // Opens a window of `size` whose root is the view `build` makes, and draws its first frame.
  // `build` takes the view's context, or the window and the context for a view made for its window.
  template <typename T, typename F>
  std::pair<TestWindow, View<T>> open(Size size, F&& build) {
    View<T> view;
    auto handle = app_->open_window(WindowOptions{size, "test", {}}, [&](Window& window, App& app) {
      view = app.new_view<T>(in_window<T>(window, build));
      return AnyView(view);
    });
    if (!handle) core::fatal("could not open a test window: " + handle.error().message());
    TestWindow w(*this, *handle);
    w.draw();
    return {w, view};
  }
  TestWindow open_any(Size size, std::function<AnyView(Window&, App&)> build);
  // `build` as `new_view` takes it: a builder of the window and the context gets `window` bound.
  template <typename T, typename F>
  static auto in_window(Window& window, F& build) {
    return [&window, &build](Context<T>& cx) {
      if constexpr (std::is_invocable_v<F&, Window&, Context<T>&>) return build(window, cx);
      else return build(cx);
    };
  }

  // Runs posted work, tasks, background jobs and frames until nothing is left (or `limit`).
  void run_until_idle(std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
  // Keeps the loop running for `d` (timers, animations).
  void run_for(std::chrono::milliseconds d);
  // Keeps the loop running until `done` holds or `limit` passes; gives `done()`.
  bool run_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20));
  void draw_dirty_windows();

 private:
  std::unique_ptr<App> app_;
};

}  // namespace ui::harness
