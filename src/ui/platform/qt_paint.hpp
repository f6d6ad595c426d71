#pragma once

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <memory>

#include "ui/scene.hpp"

namespace ui {

// A layer's raster: its ops painted once at `scale` and drawn at `origin` (logical px, on the
// device's pixel grid) while they stay the same. Only ops that begin with an opaque box holding
// all the others' ink are kept so: text blends with what lies under it, and over an opaque box
// that is the same in the raster as on the screen. Other layers are painted op by op.
struct PlatformLayer {
  QImage image;
  QPointF origin;
  float scale = 0;      // 0 until first painted
  bool kept = false;    // drawn from `image`; otherwise op by op
};

}  // namespace ui

namespace ui::platform {

std::shared_ptr<PlatformLayer> new_layer();

// Paints a display list with QPainter in logical coordinates.
void paint_scene(QPainter& painter, const Scene& scene, float scale);
// Paints a display list into a new image of `size` logical px at `scale`.
QImage render_scene(const Scene& scene, Size size, float scale, QColor clear = Qt::transparent);

}  // namespace ui::platform
