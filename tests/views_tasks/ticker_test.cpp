#include <gtest/gtest.h>

#include <chrono>

#include "views/view_harness.hpp"
#include "views/tasks/ticker.hpp"

namespace {

struct QueueDialog {
  ui::Task<> ticker;
  int renders = 0;
  ui::AnyElement render(ui::Window&, ui::Context<QueueDialog>&) {
    ++renders;
    return ui::div().size_full();
  }
};

// The heavy queue dialog's times move without any host event, and stop moving once it closes.
TEST(RenderTicker, RendersOncePerTickWhileTheDialogLives) {
  views_test::ViewHarness h;
  auto [window, view] = h.open<QueueDialog>([](auto& cx) {
    QueueDialog d;
    d.ticker = views::tasks::start_render_ticker(cx, std::chrono::milliseconds(40));
    return d;
  });
  const int first = view.read(h.app()).renders;
  ASSERT_TRUE(h.run_until([&] {
    window.draw_if_dirty();
    return view.read(h.app()).renders >= first + 3;
  }));
  EXPECT_EQ(h.requests_to(""), 0u);
  view.update(h.app(), [](QueueDialog& d, auto&) { d.ticker = {}; });
  h.run_until_idle();
  window.draw_if_dirty();
  const int stopped = view.read(h.app()).renders;
  h.t.run_for(std::chrono::milliseconds(200));
  window.draw_if_dirty();
  EXPECT_EQ(view.read(h.app()).renders, stopped);
}

}  // namespace
