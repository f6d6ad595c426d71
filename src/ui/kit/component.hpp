#pragma once

#include <algorithm>

#include "ui/app.hpp"

namespace ui::kit {

// The box a wrapper puts around one element (a right-click menu, a tooltip, a tree's connector)
// so that the element is laid out as it would be on its own: the box asks for the element's width
// and height with their bounds, its grow, shrink and basis and its own alignment in the row or
// column around it, and the element fills the box. A row meant to span its list spans it inside
// the wrapper too, and a chip stays as wide as its content. The element is told to fill the box
// here, so call this before it is laid out.
inline Div wrap_sized_as(AnyElement& child) {
  Div box = div();
  if (!child) return box;
  // An element's own style is its own to change until it is laid out: the box takes it over.
  auto* asked = const_cast<Style*>(child.get()->own_style());
  if (!asked) return box;
  Style& s = box.style();
  s.width = asked->width;
  s.height = asked->height;
  s.min_width = asked->min_width;
  s.min_height = asked->min_height;
  if (asked->rare) {
    s.rare.edit().max_width = asked->rare->max_width;
    s.rare->max_height = asked->rare->max_height;
  }
  s.flex_grow = asked->flex_grow;
  s.flex_shrink = asked->flex_shrink;
  s.flex_basis = asked->flex_basis;
  s.align_self = asked->align_self;
  // The box lays the element out in a row: across it the row stretches the element; along it
  // the element grows into the box, which is no wider than the element asked for.
  asked->flex_grow = std::max(asked->flex_grow, 1.0f);
  return box;
}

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
