#pragma once

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include "ui/scene.hpp"

namespace ui::platform {

// Paints a display list with QPainter in logical coordinates.
void paint_scene(QPainter& painter, const Scene& scene, float scale);
// Paints a display list into a new image of `size` logical px at `scale`.
QImage render_scene(const Scene& scene, Size size, float scale, QColor clear = Qt::transparent);

}  // namespace ui::platform
