#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/geometry.hpp"
#include "ui/services.hpp"
#include "ui/style.hpp"

namespace ui {

class Window;

struct WindowHandle {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  auto operator<=>(const WindowHandle&) const = default;
};

enum class WindowAppearance : std::uint8_t { Light, VibrantLight, Dark, VibrantDark };

struct WindowOptions {
  // Content size in logical px, centred on the primary display and clamped to it.
  std::optional<Size> size;
  std::string title;
  std::string app_id;  // the platform's application id for grouping and notifications
};

// What the framework needs of a platform window. The window calls back into `ui::Window`
// (draw, dispatch_input, set_active ...) from the UI thread.
class PlatformWindow {
 public:
  virtual ~PlatformWindow() = default;
  virtual Size content_size() const = 0;
  virtual float scale_factor() const = 0;
  virtual bool is_active() const = 0;
  virtual WindowAppearance appearance() const = 0;
  virtual Point mouse_position() const = 0;
  // Asks for a frame soon; several requests before it is drawn make one frame.
  virtual void request_frame() = 0;
  // Asks for the pixels of `area` (logical px) to be painted again soon from the last frame's
  // display list, without a new frame; requests before it is painted add up.
  virtual void request_area(Bounds area) = 0;
  virtual void set_cursor(Cursor cursor) = 0;
  virtual void resize(Size content) = 0;
  virtual void set_title(const std::string& title) = 0;
  virtual void activate() = 0;
  virtual void minimize() = 0;
  virtual void zoom() = 0;
  virtual void toggle_fullscreen() = 0;
  virtual void close() = 0;
  // The focused text input changed or moved: the input method should ask again.
  virtual void input_state_changed() {}
};

// The event loop, windows and system queries. One implementation runs on Qt with real windows;
// a headless one draws into images for tests.
class Platform {
 public:
  virtual ~Platform() = default;
  // Runs the event loop until `quit`; `on_launch` runs once the loop is up.
  virtual int run(std::function<void()> on_launch) = 0;
  virtual void quit() = 0;
  // Thread-safe: runs `fn` on the UI thread on a later loop turn.
  virtual void post(std::function<void()> fn) = 0;
  virtual void post_after(std::chrono::milliseconds delay, std::function<void()> fn) = 0;
  virtual std::unique_ptr<PlatformWindow> open_window(Window& window, const WindowOptions& options) = 0;
  virtual std::optional<Size> primary_display_size() const = 0;
  virtual WindowAppearance appearance() const = 0;
  virtual bool reduced_motion() const = 0;
  // Handles what is queued, waiting at most `max_wait` for something to arrive (tests).
  virtual void run_pending(std::chrono::milliseconds max_wait) = 0;
  virtual bool is_headless() const = 0;
  // The system services; in-memory ones unless the platform has real ones.
  virtual PlatformServices make_services() { return PlatformServices::fakes(); }
  // Hands the heap's free pages back to the system once the app has been quiet for a moment
  // (no frame, no list replaced): each call moves that moment later.
  virtual void trim_heap_when_quiet() {}
  // Called when the desktop asks a running application that shows no window to show itself
  // again (a click on its dock entry, say); a platform without such a request never calls it.
  virtual void set_reopen_callback(std::function<void()> callback) { (void)callback; }
};

enum class PlatformKind : std::uint8_t { Windowed, Headless };
// Creates the Qt platform (the process's single Qt application object).
std::unique_ptr<Platform> make_platform(PlatformKind kind);

struct PlatformLayer;
namespace draw {
struct Svg;
}

}  // namespace ui

// What a window asks of the painter while it draws a frame (the painter is the platform's).
namespace ui::platform {

std::shared_ptr<PlatformLayer> new_layer();
// Has an icon the scene will paint rendered ahead, off the UI thread, unless it is kept already.
void prepare_svg(const draw::Svg& svg, float scale);

}  // namespace ui::platform

template <>
struct std::hash<ui::WindowHandle> {
  std::size_t operator()(const ui::WindowHandle& h) const noexcept {
    return std::hash<std::uint64_t>()((std::uint64_t(h.index) << 32) | h.generation);
  }
};
