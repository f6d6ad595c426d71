#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/scene.hpp"
#include "ui/window.hpp"

namespace ui {

// Paints `ops` (in window px, as a view paints them) once into a transparent picture of `area`
// at `scale` device pixels a px; what falls outside the area is cut off. A view that moves or
// scales a costly part of its drawing while a gesture lasts draws this picture (paint_image)
// instead of repainting the ops each frame. None when the area holds no pixel.
std::shared_ptr<const RenderImage> rasterize_ops(const std::vector<DrawOp>& ops, Bounds area, float scale);

// Wraps pixels a view drew itself (premultiplied 0xAARRGGBB, row-major, `width` a row) as an
// image, without copying them; none when the size is empty or does not match.
std::shared_ptr<const RenderImage> image_from_pixels(std::vector<std::uint32_t> pixels, int width, int height);
// `count` clear pixels to draw into, in a buffer that an image made by image_from_pixels gave
// back once let go where there is one: a view that draws a picture every frame does not map and
// fault in fresh memory for each.
std::vector<std::uint32_t> clear_pixels(std::size_t count);

// Where such a drawing goes: straight to the window while painting, or into a list of ops to
// rasterise; the same drawing code serves both.
struct OpSink {
  Window* window = nullptr;
  std::vector<DrawOp>* ops = nullptr;
  void stroke(Path path, PathStroke stroke, Hsla colour) const {
    if (ops) ops->push_back(draw::PathLine{std::move(path), std::move(stroke), colour});
    else window->paint_stroke(std::move(path), std::move(stroke), colour);
  }
  void fill(Path path, Hsla colour) const {
    if (ops) ops->push_back(draw::PathFill{std::move(path), Fill(colour)});
    else window->paint_path(std::move(path), Fill(colour));
  }
  void quad(const draw::Quad& q) const {
    if (ops) ops->push_back(q);
    else window->paint_quad(q);
  }
  void image(Bounds b, std::shared_ptr<const RenderImage> image) const {
    if (ops) ops->push_back(draw::Image{b, std::move(image), ObjectFit::Fill, {}, false});
    else window->paint_image(b, std::move(image), ObjectFit::Fill, {}, false);
  }
  void text(Point origin, std::shared_ptr<const TextLayout> layout) const {
    if (ops) ops->push_back(draw::Text{origin, std::move(layout)});
    else window->paint_text(origin, std::move(layout));
  }
};

}  // namespace ui
