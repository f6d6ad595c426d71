#pragma once

#include "ui/app.hpp"

namespace ui::kit {

// A kit element that builds its element tree when the frame lays it out, with the theme at hand.
class Component : public Element {
 public:
  LayoutId request_layout(Window& window) override {
    child_ = build(window);
    return child_.request_layout(window);
  }
  void prepaint(Bounds bounds, Window& window) override { child_.prepaint_as(bounds, window); }
  void paint(Bounds, Window& window) override { child_.paint(window); }
  void for_each_child(const std::function<void(AnyElement&)>& fn) override { fn(child_); }

 protected:
  virtual AnyElement build(Window& window) = 0;
  AnyElement child_;
};

}  // namespace ui::kit
