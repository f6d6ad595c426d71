#pragma once

// What the main window does with a frame once it is drawn, for the frame benchmarks, so that a
// frame's time runs to the pixels: a frame that draws what the screen shows already is not
// painted; otherwise only the squares that look different from the last one painted are painted
// into the window's kept picture. When those cover most of the window (a scroll, the first
// frame) the whole window is painted straight instead, from the first op that shows (a box over
// all of it hides what comes before it, and leaves nothing to clear), as the window does.

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QRegion>

#include <cmath>

#include "ui/platform/qt_paint.hpp"
#include "ui/window.hpp"

namespace bench_support {

class Presenter {
 public:
  // Paints `window`'s last drawn frame; gives the number of pixels painted.
  long present(ui::Window& window) {
    const ui::Size size = window.viewport_size();
    const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
    if (image_.width() != w || image_.height() != h) {
      image_ = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
      shown_ = {};
    }
    if (!shown_.hashes.empty() && window.same_as_last_frame()) return 0;
    const QSize device(w, h);
    const std::size_t from = ui::platform::first_shown_op(window.scene(), device, 1.0f);
    ui::platform::SceneTiles now = ui::platform::hash_scene_tiles(window.scene(), size, 32, from);
    QRegion changed = shown_.hashes.empty() ? QRegion(0, 0, w, h) : ui::platform::changed_tiles(shown_, now);
    qint64 area = 0;
    for (const QRect& r : changed) area += qint64{r.width()} * r.height();
    if (area * 2 > qint64{w} * h) changed = QRegion(0, 0, w, h);
    QPainter p(&image_);
    long painted = 0;
    if (QRegion(0, 0, w, h).subtracted(changed).isEmpty()) {
      if (from == 0 && !ui::platform::fills_every_pixel(window.scene(), device, 1.0f))
        p.fillRect(QRect(0, 0, w, h), Qt::black);
      ui::platform::paint_scene(p, window.scene(), 1.0f, nullptr, from);
      painted = static_cast<long>(w) * h;
    } else {
      if (!changed.isEmpty()) ui::platform::paint_scene_region(p, window.scene(), 1.0f, changed, size);
      for (const QRect& r : changed) painted += static_cast<long>(r.width()) * r.height();
    }
    shown_ = std::move(now);
    return painted;
  }
  const QImage& image() const { return image_; }

 private:
  QImage image_;
  ui::platform::SceneTiles shown_;
};

}  // namespace bench_support
