#pragma once

// A listing's rows made on another thread arrive through one step of the UI thread's loop, and the
// frame after it is the first to draw them. The loop is turned here by hand, so that this frame is
// timed alone rather than drawn unseen inside the harness's own waiting.

#include <chrono>
#include <functional>

#include "ui/testing.hpp"
#include "views/tasks/task_frame.hpp"

namespace bench_views {

struct RowsArrival {
  double step_ms = 0;   // the UI thread's steps until the rows were taken
  double frame_ms = 0;  // the frame that first draws them (for rows made at once, an unchanged frame)
};

inline RowsArrival wait_for_rows(ui::harness::TestApp& t, ui::harness::TestWindow& win, const std::function<bool()>& pending) {
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  RowsArrival out;
  const auto steps_before = views::tasks::measure().ui_time;
  const auto until = Clock::now() + std::chrono::seconds(120);
  bool drawn = false;
  while (Clock::now() < until) {
    if (!pending() && !win.window().is_dirty()) break;
    t.app().platform().run_pending(std::chrono::milliseconds(1));
    if (!win.window().is_dirty()) continue;
    const bool arrived = !pending();
    const auto t0 = Clock::now();
    win.draw();
    if (arrived) {
      out.frame_ms = ms(Clock::now() - t0);
      drawn = true;
      break;
    }
  }
  out.step_ms = ms(views::tasks::measure().ui_time - steps_before);
  if (!drawn) {
    const auto t0 = Clock::now();
    win.window().repaint();
    win.draw();
    out.frame_ms = ms(Clock::now() - t0);
  }
  return out;
}

}  // namespace bench_views
