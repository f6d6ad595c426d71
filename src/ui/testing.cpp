// Tests and benchmarks.
//
// `ui/testing.hpp` is the headless harness (`QT_QPA_PLATFORM=offscreen`): open a window around a
// view, run frames, find elements by id or text, send input through the real dispatch, run tasks and
// timers, save a PNG. `bench/ui` times a 5,000-row frame against direct QPainter paint of the same
// boxes and pre-shaped texts (the ratio taken in turn, in one run), the layout of the 5,000 rows
// from scratch, nested layouts, key dispatch, and reports the heap the rows take.

#include "ui/testing.hpp"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "core/clock.hpp"
#include "core/unicode_case.hpp"

namespace ui::harness {

// Coordinates outside the image give a default Rgba instead of reading past the buffer. Pixels are
// four bytes each, row after row with no padding: with a width of 100, pixel (3, 2) starts at byte
// (2 × 100 + 3) × 4 = 812. Each byte is scaled from 0–255 to 0–1.
Rgba Pixels::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {};
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, rgba[i + 3] / 255.0f};
}

namespace {

// A test never reads or writes the user's own files, nor another test's: a process that was not
// given a data folder gets a fresh one of its own, removed when it ends.
void keep_data_to_the_process() {
  // A variable that is set but empty counts as not given.
  if (const char* v = std::getenv("XDG_DATA_HOME"); v && *v) return;
  struct Folder {
    std::string path;
    ~Folder() {
      std::error_code ec;
      if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
  };
  // Made once per process, on the first call that finds no folder given, and removed when statics
  // are destroyed at exit. mkdtemp rewrites the X's of `t` in place, so `t` then names the folder
  // it created. On failure the path stays empty, which skips both the setenv below and the
  // removal.
  static Folder folder = [] {
    std::error_code ec;
    std::string t = (std::filesystem::temp_directory_path(ec) / "vasdel-test-XXXXXX").string();
    return Folder{::mkdtemp(t.data()) ? t : std::string()};
  }();
  if (!folder.path.empty()) ::setenv("XDG_DATA_HOME", folder.path.c_str(), 1);
}

}  // namespace

TestApp::TestApp() {
  // Comes before the App is made, so that a data path looked up during its construction already
  // sees the folder.
  keep_data_to_the_process();
  app_ = std::make_unique<App>(make_platform(PlatformKind::Headless));
  app_->set_quit_on_last_window_closed(false);
  if (auto r = app_->text_system().add_builtin_fonts(); !r) core::fatal(r.error().message());
}

TestApp::~TestApp() { app_.reset(); }

TestWindow TestApp::open_any(Size size, std::function<AnyView(Window&, App&)> build) {
  auto handle = app_->open_window(WindowOptions{size, "test", {}}, std::move(build));
  if (!handle) core::fatal("could not open a test window: " + handle.error().message());
  TestWindow w(*this, *handle);
  // Drawn once before it is returned, so that a find or a click straight after opening has a
  // laid-out frame to work on.
  w.draw();
  return w;
}

// One pass: a window made dirty again by a later one's draw waits for the next call. Each handle
// is looked up afresh and skipped if its window is gone.
void TestApp::draw_dirty_windows() {
  for (auto h : app_->windows()) {
    Window* w = app_->window(h);
    if (w && w->is_dirty()) {
      w->draw();
      w->frame_presented();
    }
  }
}

// Idle means no dirty window and nothing pending on either executor. The deadline is looked at
// only after a full pass, so even a zero limit runs pending work and draws once. Running out of
// time returns just as idleness does; a caller that must know the difference has to check for
// itself.
void TestApp::run_until_idle(std::chrono::milliseconds limit) {
  const auto deadline = core::now() + limit;
  auto& platform = app_->platform();
  for (;;) {
    platform.run_pending(std::chrono::milliseconds(0));
    draw_dirty_windows();
    bool dirty = false;
    for (auto h : app_->windows())
      if (Window* w = app_->window(h); w && w->is_dirty()) dirty = true;
    if (!dirty && app_->foreground_executor().pending() == 0 && app_->background_executor().pending() == 0)
      break;
    if (core::now() >= deadline) break;
    platform.run_pending(std::chrono::milliseconds(2));
  }
}

bool TestApp::run_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < deadline) run_for(std::chrono::milliseconds(5));
  // Asked once more, so a condition met during the last slice still counts. `done` is therefore
  // called again after it has returned true, and must not change its answer by being asked.
  return done();
}

// Runs for the whole of `d`, even when there is nothing to do.
void TestApp::run_for(std::chrono::milliseconds d) {
  const auto until = core::now() + d;
  while (core::now() < until) {
    app_->platform().run_pending(std::chrono::milliseconds(1));
    draw_dirty_windows();
  }
}

// Looked up by handle on each call, so using a window that has closed ends in a clear fatal
// message rather than a stale pointer.
Window& TestWindow::window() const {
  Window* w = app_->app().window(handle_);
  if (!w) core::fatal("test window is closed");
  return *w;
}

// A headless frame is presented as soon as it is drawn.
void TestWindow::draw() {
  window().draw();
  window().frame_presented();
}

bool TestWindow::draw_if_dirty() {
  if (!window().is_dirty()) return false;
  draw();
  return true;
}

namespace {
thread_local bool walk_culled = false;  // inside a culled element
// Visits a parent before its children. The flag is set before `fn` runs, so `describe` can read
// it, and put back afterwards, so siblings are unaffected: a label in a culled row is reported
// culled, while the next row starts from the outer value again.
void walk(AnyElement& e, const std::function<void(AnyElement&)>& fn) {
  if (!e) return;
  const bool outer = walk_culled;
  walk_culled = outer || e.culled();
  fn(e);
  e.get()->for_each_child([&](AnyElement& c) { walk(c, fn); });
  walk_culled = outer;
}
// Call it only from within `walk`, which keeps the culled flag up to date.
FoundElement describe(AnyElement& e) {
  FoundElement f;
  f.element = e.get();
  f.bounds = e.bounds();
  f.culled = walk_culled;
  f.style = e.get()->own_style();
  if (auto* id = e.get()->element_id()) f.id = *id;
  if (auto* t = e.get()->shown_text()) f.text = *t;
  return f;
}
}  // namespace

std::vector<FoundElement> TestWindow::all() const {
  std::vector<FoundElement> out;
  walk(window().root_element(), [&](AnyElement& e) { out.push_back(describe(e)); });
  return out;
}

// With duplicate ids the first in tree order wins. The walk can't be stopped early, so the rest is
// visited and ignored. Culled elements are found too.
std::optional<FoundElement> TestWindow::find(const std::string& id) const {
  std::optional<FoundElement> out;
  walk(window().root_element(), [&](AnyElement& e) {
    if (out) return;
    if (auto* eid = e.get()->element_id(); eid && *eid == id) out = describe(e);
  });
  return out;
}

std::optional<FoundElement> TestWindow::find_text(const std::string& text) const {
  auto all = find_all_text(text);
  if (all.empty()) return std::nullopt;
  return all.front();
}

// Matches the whole shown text exactly, not a part of it.
std::vector<FoundElement> TestWindow::find_all_text(const std::string& text) const {
  std::vector<FoundElement> out;
  walk(window().root_element(), [&](AnyElement& e) {
    if (auto* t = e.get()->shown_text(); t && *t == text) out.push_back(describe(e));
  });
  return out;
}

std::optional<Bounds> TestWindow::bounds(const std::string& id) const {
  auto f = find(id);
  if (!f) return std::nullopt;
  return f->bounds;
}

// Like the other input helpers, redraws what the event made dirty, so the next event meets the
// updated layout.
void TestWindow::mouse_move(Point p, std::optional<MouseButton> held) {
  window().dispatch_input(MouseMoveEvent{p, held, {}});
  app_->draw_dirty_windows();
}
void TestWindow::mouse_down(Point p, MouseButton b, int click_count, core::Modifiers m) {
  window().dispatch_input(MouseDownEvent{b, p, m, click_count, false});
  app_->draw_dirty_windows();
}
void TestWindow::mouse_up(Point p, MouseButton b, int click_count, core::Modifiers m) {
  window().dispatch_input(MouseUpEvent{b, p, m, click_count});
  app_->draw_dirty_windows();
}
// The move comes first, so that hover changes are drawn before the press.
void TestWindow::click(Point p, MouseButton b, core::Modifiers m) {
  mouse_move(p);
  mouse_down(p, b, 1, m);
  mouse_up(p, b, 1, m);
}
// Sends a complete single click first, then a second press and release with a click count of 2.
void TestWindow::double_click(Point p) {
  click(p);
  mouse_move(p);
  mouse_down(p, MouseButton::Left, 2);
  mouse_up(p, MouseButton::Left, 2);
}
// True says only that the id was found, not that anything handled the click.
bool TestWindow::click(const std::string& id) {
  auto b = bounds(id);
  if (!b) return false;
  click(b->center());
  return true;
}
// The last move lands on `to` before the release: from (0, 0) to (100, 40) in 4 steps moves to
// (25, 10), (50, 20), (75, 30) and (100, 40). With zero steps there are no moves in between, only
// the release at `to`.
void TestWindow::drag(Point from, Point to, int steps) {
  mouse_move(from);
  mouse_down(from);
  for (int i = 1; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    mouse_move({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}, MouseButton::Left);
  }
  mouse_up(to);
}
void TestWindow::scroll_pixels(Point p, Point delta, core::Modifiers m) {
  mouse_move(p);
  window().dispatch_input(ScrollWheelEvent{p, {ScrollDelta::Unit::Pixels, delta}, m, TouchPhase::Moved});
  app_->draw_dirty_windows();
}
void TestWindow::scroll_lines(Point p, Point lines, core::Modifiers m) {
  mouse_move(p);
  window().dispatch_input(ScrollWheelEvent{p, {ScrollDelta::Unit::Lines, lines}, m, TouchPhase::Moved});
  app_->draw_dirty_windows();
}
// False means either that the keystroke could not be parsed or that nothing handled it. No key-up
// follows.
bool TestWindow::key(const std::string& keystroke) {
  auto k = core::Keystroke::parse(keystroke);
  if (!k) return false;
  const bool handled = window().dispatch_input(KeyDownEvent{*k, false, false});
  app_->draw_dirty_windows();
  return handled;
}
// One key press per code point, not per byte: "é" as a single code point takes two bytes but sends
// one event.
void TestWindow::type(std::string_view text) {
  for (char32_t c : core::utf8_to_u32(text)) {
    window().dispatch_input(KeyDownEvent{keystroke_for_char(c), false, false});
    app_->draw_dirty_windows();
  }
}
void TestWindow::drop_files(Point p, std::vector<std::string> paths) {
  window().dispatch_input(FileDropEvent{p, std::move(paths)});
  app_->draw_dirty_windows();
}
void TestWindow::resize(Size size) {
  window().resize(size);
  app_->draw_dirty_windows();
}

}  // namespace ui::harness
