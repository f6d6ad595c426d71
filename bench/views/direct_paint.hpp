/*
 * Copies a drawn scene's quads, icons and texts into three lists of Qt values, then replays them
 * into an image as often as asked. The constructor does the conversion and text shaping; painting
 * only reads the lists, so the scene may change afterwards. Rectangles go first, then icons, then
 * labels, each list in scene order. Other kinds of draw operation are left out.
 */
#pragma once

// The baseline the view benchmarks set a frame beside: the same rectangles, icons and texts of a
// drawn scene, painted straight with QPainter. Labels are shaped once into glyph runs (what the
// framework keeps between frames), so a frame of the baseline only paints.

#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGlyphRun>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

#include <vector>

#include "ui/platform/qt_text.hpp"
#include "ui/ui.hpp"

namespace bench_views {

class DirectPaint {
 public:
  explicit DirectPaint(const ui::Scene& scene) {
    for (const ui::DrawOp& op : scene.ops()) {
      if (auto* q = std::get_if<ui::draw::Quad>(&op)) {
        // One corner and one side stand for all: the top-left radius rounds every corner, and a
        // top border wider than 0 outlines the whole rectangle.
        rects_.push_back({QRectF(q->bounds.origin.x, q->bounds.origin.y, q->bounds.size.width, q->bounds.size.height),
                          ui::platform::to_qcolor(q->background.color), q->radii.top_left,
                          ui::platform::to_qcolor(q->border_color), q->border_widths.top > 0});
      } else if (auto* s = std::get_if<ui::draw::Svg>(&op)) {
        icons_.push_back(QRectF(s->bounds.origin.x, s->bounds.origin.y, s->bounds.size.width, s->bounds.size.height));
      } else if (auto* t = std::get_if<ui::draw::Text>(&op)) {
        // The first run sets weight and colour for the whole text, so the layout must have at
        // least one run. The cast drops fractions: 13.5 becomes 13 pixels.
        QFont font("Inter");
        font.setPixelSize(static_cast<int>(t->layout->font_size));
        font.setWeight(static_cast<QFont::Weight>(t->layout->runs.front().font.weight.value));
        font.setHintingPreference(QFont::PreferNoHinting);
        const QFontMetricsF metrics(font);
        QTextLayout layout(QString::fromStdString(t->layout->text), font);
        layout.beginLayout();
        // No width is set, so the text stays on one unwrapped line.
        QTextLine line = layout.createLine();
        // Centres the text in its line height: 20 with a font height of 16 moves it down 2.
        line.setPosition(QPointF(0, (t->layout->line_height - metrics.height()) / 2));
        layout.endLayout();
        labels_.push_back({QPointF(t->origin.x, t->origin.y), ui::platform::to_qcolor(t->layout->runs.front().color),
                           layout.glyphRuns()});
      }
    }
    icon_.fill(QColor(0x95, 0x95, 0x97));
  }

  void paint(QImage& image) const {
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    for (const auto& r : rects_) {
      // The pen carries over between shapes, so borderless rectangles must clear it or they would
      // be outlined.
      p.setPen(r.bordered ? QPen(r.border) : QPen(Qt::NoPen));
      p.setBrush(r.c);
      if (r.radius > 0) p.drawRoundedRect(r.r, r.radius, r.radius);
      else p.drawRect(r.r);
    }
    // One grey square, scaled to each icon's bounds, stands in for every icon.
    for (const auto& r : icons_) p.drawImage(r, icon_);
    for (const auto& l : labels_) {
      p.setPen(l.c);
      for (const QGlyphRun& run : l.runs) p.drawGlyphRun(l.at, run);
    }
  }
  std::size_t rects() const { return rects_.size(); }
  std::size_t icons() const { return icons_.size(); }
  std::size_t texts() const { return labels_.size(); }

 private:
  struct Rect {
    QRectF r;
    QColor c;
    qreal radius;
    QColor border;
    bool bordered;
  };
  struct Label {
    QPointF at;
    QColor c;
    QList<QGlyphRun> runs;
  };
  std::vector<Rect> rects_;
  std::vector<QRectF> icons_;
  std::vector<Label> labels_;
  QImage icon_{14, 14, QImage::Format_ARGB32_Premultiplied};
};

}  // namespace bench_views
