#pragma once

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string_view>

#include <time.h>

#include "core/clock.hpp"

// The frame switch (KT_FRAMES exactly "1", read once): while it is on, the main window's render
// writes one "FRAME" line per painted frame, from the render's start to the paint of its last
// element, with the time page renders spent building inside it.
namespace views {

inline bool frame_timing_on() {
  static const bool on = [] {
    const char* v = std::getenv("KT_FRAMES");
    return v && std::string_view(v) == "1";
  }();
  return on;
}

// The benchmarks' switch beside it (KT_FRAMES_PRESENTED exactly "1", read once): each timed frame
// then also writes "PRESENTED <ms>" once it is on the screen, from the render's start to the
// moment the frame was handed to the display, so a key's latency counts the rasterising and the
// hand-over the paint step cannot see. Only the benchmarks set it.
inline bool presented_timing_on() {
  static const bool on = [] {
    const char* v = std::getenv("KT_FRAMES_PRESENTED");
    return v && std::string_view(v) == "1";
  }();
  return on;
}

// When the current frame's render began, and the time pages spent building in it; per UI thread.
struct FrameTiming {
  std::optional<core::Instant> frame_started_at;
  std::chrono::nanoseconds page_build_time{0};
};

inline FrameTiming& frame_timing() {
  static thread_local FrameTiming t;
  return t;
}

// Adds the time from its making to its end to the frame's page build time, while the switch is on.
class PageBuildTimer {
 public:
  PageBuildTimer() {
    if (frame_timing_on()) start_ = core::now();
  }
  ~PageBuildTimer() {
    if (start_) frame_timing().page_build_time += core::now() - *start_;
  }
  PageBuildTimer(const PageBuildTimer&) = delete;
  PageBuildTimer& operator=(const PageBuildTimer&) = delete;

 private:
  std::optional<core::Instant> start_;
};

}  // namespace views

namespace ui {
class Window;
}

namespace views::app {

// The paint step of the main window's last, invisible element while the switch is on: takes the
// mark and writes "FRAME <ms> page=<ms>", the time from the mark to this paint and the pages'
// building time of the frame (no mark: nothing); with the benchmarks' switch on, its presentation too.
void print_frame_timing(ui::Window& window);

}  // namespace views::app
