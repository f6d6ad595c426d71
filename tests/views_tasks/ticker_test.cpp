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

constexpr std::chrono::milliseconds kTick(40);

// The heavy queue dialog's times move without any host event, and stop moving once it closes.
TEST(RenderTicker, RendersOncePerTickWhileTheDialogLives) {
  views_test::ViewHarness h;
  auto [window, view] = h.open<QueueDialog>([](auto& cx) {
    QueueDialog d;
    d.ticker = views::tasks::start_render_ticker(cx, kTick);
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
  // A timer set now, a tick long, goes off after the next tick would have.
  bool later = false;
  auto wait_a_tick = [&]() -> ui::Task<> {
    co_await ui::timer(kTick);
    later = true;
  };
  auto probe = wait_a_tick();
  probe.schedule_start();
  ASSERT_TRUE(h.run_until([&] {
    window.draw_if_dirty();
    return later;
  }));
  window.draw_if_dirty();
  EXPECT_EQ(view.read(h.app()).renders, stopped);
}

}  // namespace
