#pragma once

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QGlyphRun>
#include <QtCore/QRectF>
#include <optional>
#include <vector>

#include "ui/geometry.hpp"
#include "ui/style.hpp"
#include "ui/text.hpp"

namespace ui {

// Glyphs of a laid-out text, ready for QPainter, positions relative to the text's origin.
struct PlatformTextData {
  struct Run {
    QGlyphRun glyphs;
    QPointF origin;  // added to glyph positions
    QColor color;
  };
  struct Rect {
    QRectF rect;
    QColor color;
  };
  std::vector<Rect> backgrounds;
  std::vector<Run> runs;
  std::vector<Rect> decorations;  // underlines and strikethroughs
  // How many of each list the lines up to and with each line drew, line by line: a layout made
  // of the lines of others takes the glyphs of only those it keeps.
  struct LineEnd {
    std::size_t backgrounds = 0, runs = 0, decorations = 0;
  };
  std::vector<LineEnd> line_ends;
};

namespace platform {
// Text is measured against a 72-dpi device, so a point is a pixel whatever the screen says.
QPaintDevice* measure_device();
QColor to_qcolor(Hsla c);
QFont make_qfont(const Font& font, float size);
}  // namespace platform

}  // namespace ui
