#include <gtest/gtest.h>

#include "ui/ui.hpp"

namespace {

using namespace ui;
using namespace std::chrono_literals;

struct Hello {
  int clicks = 0;
  AnyElement render(Window&, Context<Hello>&) {
    return div().size_full().bg(rgb(0x121213)).text_color(white()).child(text("Hello"));
  }
};

// The windowed platform (real Qt windows; under the offscreen plugin in CI) runs the event loop,
// draws frames when asked, tells when one is on the screen, and quits.
TEST(Platform, WindowedLoopDrawsAndQuits) {
  App app(make_platform(PlatformKind::Windowed));
  ASSERT_TRUE(app.text_system().add_builtin_fonts());
  std::optional<WindowHandle> handle;
  std::uint64_t frames = 0;
  std::optional<std::uint64_t> presented;  // frames drawn when the first was on the screen
  const int code = app.run([&](App& a) {
    auto h = a.open_window(WindowOptions{Size{400, 300}, "vasdel", {}}, [](Window&, App& app) {
      return AnyView(app.new_view<Hello>([](Context<Hello>&) { return Hello{}; }));
    });
    ASSERT_TRUE(h);
    handle = *h;
    (void)a.update_window(*handle, [&](Window& w, App&) {
      w.on_frame_presented([&](Window& win, App&) { presented = win.frame_count(); });
    });
    a.spawn([&](AsyncApp cx) -> Task<> {
       co_await cx.timer(300ms);
       (void)cx.app().update_window(*handle, [&](Window& w, App&) { frames = w.frame_count(); });
       cx.app().quit();
     }).detach();
  });
  EXPECT_EQ(code, 0);
  EXPECT_GE(frames, 1u);
  EXPECT_EQ(presented, 1u);
}

}  // namespace
