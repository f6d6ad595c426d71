#pragma once

#include <memory>
#include <vector>

#include "ui/scene.hpp"

namespace ui {

// Paints `ops` (in window px, as a view paints them) once into a transparent picture of `area`
// at `scale` device pixels a px; what falls outside the area is cut off. A view that moves or
// scales a costly part of its drawing while a gesture lasts draws this picture (paint_image)
// instead of repainting the ops each frame. None when the area holds no pixel.
std::shared_ptr<const RenderImage> rasterize_ops(const std::vector<DrawOp>& ops, Bounds area, float scale);

}  // namespace ui
