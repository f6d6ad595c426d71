#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ui/platform.hpp"

namespace ui::platform {

// A window without a screen: it holds a size, a scale and an active flag, and frames are drawn
// when the test harness asks. Input comes from `Window::dispatch_input`.
class HeadlessWindow final : public PlatformWindow {
 public:
  explicit HeadlessWindow(Size size) : size_(size) {}
  Size content_size() const override { return size_; }
  float scale_factor() const override { return scale_; }
  bool is_active() const override { return active_; }
  WindowAppearance appearance() const override { return appearance_; }
  Point mouse_position() const override { return mouse_; }
  void request_frame() override { frame_requested_ = true; }
  // Nothing is painted without a frame here; the areas asked for are kept for tests to read.
  void request_area(Bounds area) override { areas_.push_back(area); }
  void set_cursor(Cursor cursor) override { cursor_ = cursor; }
  void resize(Size content) override { size_ = content; frame_requested_ = true; }
  void set_title(const std::string& title) override { title_ = title; }
  void activate() override { active_ = true; }
  void minimize() override { minimized_ = true; }
  void zoom() override { zoomed_ = !zoomed_; }
  void toggle_fullscreen() override { fullscreen_ = !fullscreen_; }
  void close() override {}

  void set_scale(float s) { scale_ = s; }
  void set_active(bool a) { active_ = a; }
  void set_appearance(WindowAppearance a) { appearance_ = a; }
  bool take_frame_request() { return std::exchange(frame_requested_, false); }
  bool frame_requested() const { return frame_requested_; }
  std::vector<Bounds> take_area_requests() { return std::exchange(areas_, {}); }
  Cursor cursor() const { return cursor_; }
  const std::string& title() const { return title_; }
  bool minimized() const { return minimized_; }
  bool zoomed() const { return zoomed_; }
  bool fullscreen() const { return fullscreen_; }

 private:
  Size size_;
  float scale_ = 1;
  bool active_ = true;
  WindowAppearance appearance_ = WindowAppearance::Dark;
  Point mouse_;
  bool frame_requested_ = true;
  std::vector<Bounds> areas_;
  Cursor cursor_ = Cursor::Arrow;
  std::string title_;
  bool minimized_ = false, zoomed_ = false, fullscreen_ = false;
};

}  // namespace ui::platform
