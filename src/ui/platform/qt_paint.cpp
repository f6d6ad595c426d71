#include "ui/platform/qt_paint.hpp"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainterPath>
#include <QtSvg/QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <list>
#include <unordered_map>

#include "ui/platform/qt_image.hpp"
#include "ui/platform/qt_text.hpp"

namespace ui::platform {

namespace {

QRectF qrect(const Bounds& b) { return QRectF(b.origin.x, b.origin.y, b.size.width, b.size.height); }

QPainterPath rounded_path(const QRectF& r, Corners<float> c) {
  QPainterPath path;
  if (c.top_left <= 0 && c.top_right <= 0 && c.bottom_right <= 0 && c.bottom_left <= 0) {
    path.addRect(r);
    return path;
  }
  const qreal l = r.left(), t = r.top(), rr = r.right(), b = r.bottom();
  const qreal tl = c.top_left, tr = c.top_right, br = c.bottom_right, bl = c.bottom_left;
  path.moveTo(l + tl, t);
  path.lineTo(rr - tr, t);
  if (tr > 0) path.arcTo(QRectF(rr - 2 * tr, t, 2 * tr, 2 * tr), 90, -90);
  path.lineTo(rr, b - br);
  if (br > 0) path.arcTo(QRectF(rr - 2 * br, b - 2 * br, 2 * br, 2 * br), 0, -90);
  path.lineTo(l + bl, b);
  if (bl > 0) path.arcTo(QRectF(l, b - 2 * bl, 2 * bl, 2 * bl), 270, -90);
  path.lineTo(l, t + tl);
  if (tl > 0) path.arcTo(QRectF(l, t, 2 * tl, 2 * tl), 180, -90);
  path.closeSubpath();
  return path;
}

QBrush make_brush(const Fill& fill, const QRectF& r) {
  if (!fill.gradient) return QBrush(to_qcolor(fill.color));
  const LinearGradient& g = *fill.gradient;
  const double a = g.angle_degrees * M_PI / 180.0;
  const QPointF dir(std::sin(a), -std::cos(a));
  const double len = std::abs(r.width() * std::sin(a)) + std::abs(r.height() * std::cos(a));
  const QPointF c = r.center();
  QLinearGradient lg(c - dir * (len / 2), c + dir * (len / 2));
  lg.setColorAt(std::clamp(g.from_position, 0.0f, 1.0f), to_qcolor(g.from));
  lg.setColorAt(std::clamp(g.to_position, 0.0f, 1.0f), to_qcolor(g.to));
  return QBrush(lg);
}

// Three box blurs of the alpha channel approximate a Gaussian of sigma = blur / 2.
void blur_alpha(QImage& img, float sigma) {
  if (sigma <= 0) return;
  const int w = img.width(), h = img.height();
  const int box = std::max(1, static_cast<int>(std::lround(std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0))));
  const int r = box / 2;
  std::vector<int> buf(static_cast<std::size_t>(std::max(w, h)));
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < h; ++y) {
      uchar* line = img.scanLine(y);
      for (int x = 0; x < w; ++x) buf[x] = line[x];
      int sum = 0;
      for (int x = -r; x <= r; ++x) sum += (x >= 0 && x < w) ? buf[x] : 0;
      for (int x = 0; x < w; ++x) {
        line[x] = static_cast<uchar>(sum / (2 * r + 1));
        const int add = x + r + 1, sub = x - r;
        sum += (add < w ? buf[add] : 0) - (sub >= 0 ? buf[sub] : 0);
      }
    }
    for (int x = 0; x < w; ++x) {
      for (int y = 0; y < h; ++y) buf[y] = img.scanLine(y)[x];
      int sum = 0;
      for (int y = -r; y <= r; ++y) sum += (y >= 0 && y < h) ? buf[y] : 0;
      for (int y = 0; y < h; ++y) {
        img.scanLine(y)[x] = static_cast<uchar>(sum / (2 * r + 1));
        const int add = y + r + 1, sub = y - r;
        sum += (add < h ? buf[add] : 0) - (sub >= 0 ? buf[sub] : 0);
      }
    }
  }
}

template <typename V>
class LruCache {
 public:
  explicit LruCache(std::size_t cap) : cap_(cap) {}
  V* get(const std::string& k) {
    auto it = map_.find(k);
    if (it == map_.end()) return nullptr;
    order_.splice(order_.begin(), order_, it->second.second);
    return &it->second.first;
  }
  V& put(const std::string& k, V v) {
    if (map_.size() >= cap_) {
      map_.erase(order_.back());
      order_.pop_back();
    }
    order_.push_front(k);
    return map_.emplace(k, std::make_pair(std::move(v), order_.begin())).first->second.first;
  }

 private:
  std::size_t cap_;
  std::list<std::string> order_;
  std::unordered_map<std::string, std::pair<V, std::list<std::string>::iterator>> map_;
};

LruCache<QImage>& shadow_cache() {
  static LruCache<QImage> cache(256);
  return cache;
}
LruCache<QImage>& svg_cache() {
  static LruCache<QImage> cache(512);
  return cache;
}

void paint_shadow(QPainter& p, const draw::Shadow& s, float scale) {
  const BoxShadow& sh = s.shadow;
  const QColor color = to_qcolor(sh.color);
  if (color.alpha() == 0) return;
  QRectF box = qrect(s.bounds).adjusted(-sh.spread, -sh.spread, sh.spread, sh.spread);
  if (box.width() <= 0 || box.height() <= 0) return;
  box.translate(sh.offset.x, sh.offset.y);
  Corners<float> radii = s.radii;
  auto grow = [&](float r) { return r > 0 ? std::max(0.0f, r + sh.spread) : 0.0f; };
  radii = {grow(radii.top_left), grow(radii.top_right), grow(radii.bottom_right), grow(radii.bottom_left)};
  if (sh.blur <= 0) {
    p.fillPath(rounded_path(box, radii), color);
    return;
  }
  const float margin = sh.blur * 1.5f + 1;
  char key[200];
  std::snprintf(key, sizeof key, "%.2f,%.2f|%.2f,%.2f,%.2f,%.2f|%.2f|%.2f|%08x", box.width(), box.height(),
                radii.top_left, radii.top_right, radii.bottom_right, radii.bottom_left, sh.blur, scale,
                color.rgba());
  QImage* cached = shadow_cache().get(key);
  if (!cached) {
    const int w = static_cast<int>(std::ceil((box.width() + 2 * margin) * scale));
    const int h = static_cast<int>(std::ceil((box.height() + 2 * margin) * scale));
    QImage mask(w, h, QImage::Format_Alpha8);
    mask.fill(0);
    {
      QPainter mp(&mask);
      mp.setRenderHint(QPainter::Antialiasing);
      mp.scale(scale, scale);
      mp.fillPath(rounded_path(QRectF(margin, margin, box.width(), box.height()), radii), Qt::black);
    }
    blur_alpha(mask, sh.blur / 2 * scale);
    QImage colored(w, h, QImage::Format_ARGB32_Premultiplied);
    colored.fill(Qt::transparent);
    {
      QPainter cp(&colored);
      cp.drawImage(0, 0, mask);
      cp.setCompositionMode(QPainter::CompositionMode_SourceIn);
      cp.fillRect(colored.rect(), color);
    }
    colored.setDevicePixelRatio(scale);
    cached = &shadow_cache().put(key, std::move(colored));
  }
  p.drawImage(QPointF(box.left() - margin, box.top() - margin), *cached);
}

void paint_quad(QPainter& p, const draw::Quad& q) {
  const QRectF r = qrect(q.bounds);
  const QPainterPath outer = rounded_path(r, q.radii);
  if (!q.background.is_transparent()) p.fillPath(outer, make_brush(q.background, r));
  const Edges<float>& bw = q.border_widths;
  if ((bw.top > 0 || bw.right > 0 || bw.bottom > 0 || bw.left > 0) && !q.border_color.is_transparent()) {
    const QColor c = to_qcolor(q.border_color);
    if (q.border_style == BorderStyle::Dashed) {
      const float w = std::max({bw.top, bw.right, bw.bottom, bw.left});
      QPen pen(c, w);
      pen.setDashPattern({4.0 / w, 3.0 / w});
      pen.setCapStyle(Qt::FlatCap);
      p.setPen(pen);
      p.setBrush(Qt::NoBrush);
      auto line = [&](QPointF a, QPointF b) { p.drawLine(a, b); };
      if (bw.top > 0) line({r.left(), r.top() + bw.top / 2}, {r.right(), r.top() + bw.top / 2});
      if (bw.bottom > 0) line({r.left(), r.bottom() - bw.bottom / 2}, {r.right(), r.bottom() - bw.bottom / 2});
      if (bw.left > 0) line({r.left() + bw.left / 2, r.top()}, {r.left() + bw.left / 2, r.bottom()});
      if (bw.right > 0) line({r.right() - bw.right / 2, r.top()}, {r.right() - bw.right / 2, r.bottom()});
      p.setPen(Qt::NoPen);
      return;
    }
    const QRectF inner = r.adjusted(bw.left, bw.top, -bw.right, -bw.bottom);
    const Corners<float> ir{std::max(0.0f, q.radii.top_left - std::max(bw.left, bw.top)),
                            std::max(0.0f, q.radii.top_right - std::max(bw.right, bw.top)),
                            std::max(0.0f, q.radii.bottom_right - std::max(bw.right, bw.bottom)),
                            std::max(0.0f, q.radii.bottom_left - std::max(bw.left, bw.bottom))};
    QPainterPath ring = outer;
    if (inner.width() > 0 && inner.height() > 0) ring = outer.subtracted(rounded_path(inner, ir));
    p.fillPath(ring, c);
  }
}

QPainterPath to_qpath(const Path& path) {
  QPainterPath out;
  for (const auto& v : path.verbs()) {
    switch (v.kind) {
      case Path::Verb::Kind::Move: out.moveTo(v.p[0].x, v.p[0].y); break;
      case Path::Verb::Kind::Line: out.lineTo(v.p[0].x, v.p[0].y); break;
      case Path::Verb::Kind::Quad: out.quadTo(v.p[0].x, v.p[0].y, v.p[1].x, v.p[1].y); break;
      case Path::Verb::Kind::Cubic:
        out.cubicTo(v.p[0].x, v.p[0].y, v.p[1].x, v.p[1].y, v.p[2].x, v.p[2].y);
        break;
      case Path::Verb::Kind::Close: out.closeSubpath(); break;
    }
  }
  return out;
}

void paint_svg(QPainter& p, const draw::Svg& s, float scale) {
  if (!s.data) return;
  const int w = std::max(1, static_cast<int>(std::lround(s.bounds.size.width * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(s.bounds.size.height * scale)));
  char key[160];
  const QRgb tint = s.tint ? to_qcolor(*s.tint).rgba() : 0;
  std::snprintf(key, sizeof key, "%llx|%d|%d|%d|%08x", static_cast<unsigned long long>(s.data_id), w, h,
                s.tint ? 1 : 0, tint);
  QImage* img = svg_cache().get(key);
  if (!img) {
    QImage raster(w, h, QImage::Format_ARGB32_Premultiplied);
    raster.fill(Qt::transparent);
    QSvgRenderer renderer(QByteArray::fromRawData(s.data->data(), static_cast<qsizetype>(s.data->size())));
    if (renderer.isValid()) {
      QPainter rp(&raster);
      rp.setRenderHint(QPainter::Antialiasing);
      renderer.render(&rp, QRectF(0, 0, w, h));
      if (s.tint) {
        rp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        rp.fillRect(raster.rect(), QColor::fromRgba(tint));
      }
    }
    raster.setDevicePixelRatio(scale);
    img = &svg_cache().put(key, std::move(raster));
  }
  if (s.rotation != 0) {
    p.save();
    const QPointF c = qrect(s.bounds).center();
    p.translate(c);
    p.rotate(s.rotation * 180.0 / M_PI);
    p.drawImage(QRectF(-s.bounds.size.width / 2, -s.bounds.size.height / 2, s.bounds.size.width,
                       s.bounds.size.height),
                *img);
    p.restore();
  } else {
    p.drawImage(qrect(s.bounds), *img);
  }
}

void paint_image(QPainter& p, const draw::Image& im) {
  if (!im.image || !im.image->platform) return;
  const QImage& src = im.image->platform->image;
  if (src.isNull()) return;
  const QRectF target = qrect(im.bounds);
  QRectF dst = target, source(0, 0, src.width(), src.height());
  const double iw = src.width(), ih = src.height();
  if (im.fit == ObjectFit::Contain) {
    const double s = std::min(target.width() / iw, target.height() / ih);
    dst = QRectF(0, 0, iw * s, ih * s);
    dst.moveCenter(target.center());
  } else if (im.fit == ObjectFit::Cover) {
    const double s = std::max(target.width() / iw, target.height() / ih);
    const double sw = target.width() / s, sh = target.height() / s;
    source = QRectF((iw - sw) / 2, (ih - sh) / 2, sw, sh);
  }
  p.save();
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  if (im.radii.top_left > 0 || im.radii.top_right > 0 || im.radii.bottom_right > 0 || im.radii.bottom_left > 0)
    p.setClipPath(rounded_path(target, im.radii), Qt::IntersectClip);
  if (im.grayscale) p.drawImage(dst, src.convertToFormat(QImage::Format_Grayscale8), source);
  else p.drawImage(dst, src, source);
  p.restore();
}

void paint_text(QPainter& p, const draw::Text& t) {
  if (!t.layout || !t.layout->platform) return;
  const PlatformTextData& d = *t.layout->platform;
  const QPointF o(t.origin.x, t.origin.y);
  for (const auto& bg : d.backgrounds) p.fillRect(bg.rect.translated(o), bg.color);
  for (const auto& run : d.runs) {
    p.setPen(run.color);
    p.drawGlyphRun(o + run.origin, run.glyphs);
  }
  for (const auto& dec : d.decorations) p.fillRect(dec.rect.translated(o), dec.color);
}

}  // namespace

void paint_scene(QPainter& p, const Scene& scene, float scale) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setPen(Qt::NoPen);
  for (const DrawOp& op : scene.ops()) {
    std::visit(
        [&](const auto& o) {
          using T = std::decay_t<decltype(o)>;
          if constexpr (std::is_same_v<T, draw::Quad>) {
            paint_quad(p, o);
          } else if constexpr (std::is_same_v<T, draw::Shadow>) {
            paint_shadow(p, o, scale);
          } else if constexpr (std::is_same_v<T, draw::Text>) {
            paint_text(p, o);
            p.setPen(Qt::NoPen);
          } else if constexpr (std::is_same_v<T, draw::PathFill>) {
            const QPainterPath path = to_qpath(o.path);
            p.fillPath(path, make_brush(o.fill, path.boundingRect()));
          } else if constexpr (std::is_same_v<T, draw::PathLine>) {
            QPen pen(to_qcolor(o.color), o.stroke.width);
            pen.setCapStyle(Qt::FlatCap);
            pen.setJoinStyle(Qt::RoundJoin);
            if (!o.stroke.dash.empty() && o.stroke.width > 0) {
              QList<qreal> dashes;
              for (float d : o.stroke.dash) dashes.push_back(d / o.stroke.width);
              if (dashes.size() % 2) dashes.push_back(dashes.back());
              pen.setDashPattern(dashes);
            }
            p.strokePath(to_qpath(o.path), pen);
          } else if constexpr (std::is_same_v<T, draw::Image>) {
            paint_image(p, o);
          } else if constexpr (std::is_same_v<T, draw::Svg>) {
            paint_svg(p, o, scale);
          } else if constexpr (std::is_same_v<T, draw::PushClip>) {
            p.save();
            if (o.radii.top_left > 0 || o.radii.top_right > 0 || o.radii.bottom_right > 0 || o.radii.bottom_left > 0)
              p.setClipPath(rounded_path(qrect(o.bounds), o.radii), Qt::IntersectClip);
            else
              p.setClipRect(qrect(o.bounds), Qt::IntersectClip);
          } else if constexpr (std::is_same_v<T, draw::PopClip>) {
            p.restore();
          } else if constexpr (std::is_same_v<T, draw::PushOpacity>) {
            p.save();
            p.setOpacity(p.opacity() * o.opacity);
          } else if constexpr (std::is_same_v<T, draw::PopOpacity>) {
            p.restore();
          }
        },
        op);
  }
}

QImage render_scene(const Scene& scene, Size size, float scale, QColor clear) {
  const int w = std::max(1, static_cast<int>(std::lround(size.width * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(size.height * scale)));
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale);
  image.fill(clear);
  QPainter p(&image);
  paint_scene(p, scene, scale);
  p.end();
  return image;
}

}  // namespace ui::platform
