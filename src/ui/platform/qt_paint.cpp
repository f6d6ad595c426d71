#include "ui/platform/qt_paint.hpp"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainterPath>
#include <QtSvg/QSvgRenderer>
#include <algorithm>
#include <array>
#include <tuple>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <deque>
#include <list>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "ui/live_turn.hpp"
#include "ui/platform/qt_image.hpp"
#include "ui/platform/qt_text.hpp"
#include "ui/raster.hpp"

namespace ui::platform {

namespace {

QRectF qrect(const Bounds& b) { return QRectF(b.origin.x, b.origin.y, b.size.width, b.size.height); }

bool has_radii(const Corners<float>& c) {
  return c.top_left > 0 || c.top_right > 0 || c.bottom_right > 0 || c.bottom_left > 0;
}

// Radii that fit the box: where the two radii along one side add up to more than the side, all
// shrink by the same factor, so arcs never cross.
Corners<float> fit_radii(const QRectF& r, Corners<float> c) {
  auto room = [](qreal side, float a, float b) { return a + b > side ? side / (a + b) : 1.0; };
  const qreal f = std::min({room(r.width(), c.top_left, c.top_right), room(r.width(), c.bottom_left, c.bottom_right),
                            room(r.height(), c.top_left, c.bottom_left), room(r.height(), c.top_right, c.bottom_right)});
  if (f >= 1) return c;
  const auto k = static_cast<float>(std::max<qreal>(0, f));
  return {c.top_left * k, c.top_right * k, c.bottom_right * k, c.bottom_left * k};
}

QPainterPath rounded_path(const QRectF& r, Corners<float> c) {
  QPainterPath path;
  if (!has_radii(c)) {
    path.addRect(r);
    return path;
  }
  c = fit_radii(r, c);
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

// The inside edge of a border on a rounded box: the box less the border widths, each corner an
// ellipse whose radii are the outer radius less the widths of the two sides that meet there.
// Sides without a border are pushed `out` past the box, so that no edge of it lies on an edge of
// the box: two edges on one line leave an antialiased hairline when one shape is cut from the other.
QPainterPath border_inner_path(const QRectF& r, Corners<float> radii, const Edges<float>& bw, qreal out) {
  const qreal L = r.left() + bw.left, T = r.top() + bw.top, R = r.right() - bw.right, B = r.bottom() - bw.bottom;
  const qreal Le = bw.left > 0 ? L : r.left() - out, Te = bw.top > 0 ? T : r.top() - out;
  const qreal Re = bw.right > 0 ? R : r.right() + out, Be = bw.bottom > 0 ? B : r.bottom() + out;
  auto inner = [](float radius, float w) { return std::max<qreal>(0, radius - w); };
  struct Ell {
    qreal x, y;
  };
  Ell tl{inner(radii.top_left, bw.left), inner(radii.top_left, bw.top)};
  Ell tr{inner(radii.top_right, bw.right), inner(radii.top_right, bw.top)};
  Ell br{inner(radii.bottom_right, bw.right), inner(radii.bottom_right, bw.bottom)};
  Ell bl{inner(radii.bottom_left, bw.left), inner(radii.bottom_left, bw.bottom)};
  const qreal W = R - L, H = B - T;
  auto room = [](qreal side, qreal a, qreal b) { return a + b > side ? side / (a + b) : 1.0; };
  const qreal f = std::min({room(W, tl.x, tr.x), room(W, bl.x, br.x), room(H, tl.y, bl.y), room(H, tr.y, br.y)});
  for (Ell* e : {&tl, &tr, &br, &bl}) {
    e->x *= f;
    e->y *= f;
  }
  auto round = [](const Ell& e) { return e.x > 0 && e.y > 0; };
  QPainterPath p;
  if (round(tl)) {
    p.moveTo(Le, T + tl.y);
    p.lineTo(L, T + tl.y);
    p.arcTo(QRectF(L, T, 2 * tl.x, 2 * tl.y), 180, -90);
    p.lineTo(L + tl.x, Te);
  } else {
    p.moveTo(Le, Te);
  }
  if (round(tr)) {
    p.lineTo(R - tr.x, Te);
    p.lineTo(R - tr.x, T);
    p.arcTo(QRectF(R - 2 * tr.x, T, 2 * tr.x, 2 * tr.y), 90, -90);
    p.lineTo(Re, T + tr.y);
  } else {
    p.lineTo(Re, Te);
  }
  if (round(br)) {
    p.lineTo(Re, B - br.y);
    p.lineTo(R, B - br.y);
    p.arcTo(QRectF(R - 2 * br.x, B - 2 * br.y, 2 * br.x, 2 * br.y), 0, -90);
    p.lineTo(R - br.x, Be);
  } else {
    p.lineTo(Re, Be);
  }
  if (round(bl)) {
    p.lineTo(L + bl.x, Be);
    p.lineTo(L + bl.x, B);
    p.arcTo(QRectF(L, B - 2 * bl.y, 2 * bl.x, 2 * bl.y), 270, -90);
    p.lineTo(Le, B - bl.y);
  } else {
    p.lineTo(Le, Be);
  }
  p.closeSubpath();
  return p;
}

// The area a solid border covers. Only sides with a width paint; corners between a side with a
// border and one without taper to nothing along the curve.
QPainterPath border_path(const QRectF& r, Corners<float> radii, Edges<float> bw) {
  bw = {std::min<float>(bw.top, r.height()), std::min<float>(bw.right, r.width()),
        std::min<float>(bw.bottom, r.height()), std::min<float>(bw.left, r.width())};
  QPainterPath p;
  if (bw.left + bw.right >= r.width() || bw.top + bw.bottom >= r.height()) {
    p = rounded_path(r, radii);  // nothing left inside
    return p;
  }
  if (!has_radii(radii)) {
    // Strips that share edges: under the winding rule a shared edge cancels exactly.
    p.setFillRule(Qt::WindingFill);
    const qreal mid = r.height() - bw.top - bw.bottom;
    if (bw.top > 0) p.addRect(QRectF(r.left(), r.top(), r.width(), bw.top));
    if (bw.bottom > 0) p.addRect(QRectF(r.left(), r.bottom() - bw.bottom, r.width(), bw.bottom));
    if (bw.left > 0) p.addRect(QRectF(r.left(), r.top() + bw.top, bw.left, mid));
    if (bw.right > 0) p.addRect(QRectF(r.right() - bw.right, r.top() + bw.top, bw.right, mid));
    return p;
  }
  radii = fit_radii(r, radii);
  const QPainterPath outer = rounded_path(r, radii);
  if (bw.top > 0 && bw.right > 0 && bw.bottom > 0 && bw.left > 0) {
    // The inside lies wholly within the outside: a hole under the odd-even rule, no path clipping.
    p = outer;
    p.addPath(border_inner_path(r, radii, bw, 0));
    p.setFillRule(Qt::OddEvenFill);
    return p;
  }
  return outer.subtracted(border_inner_path(r, radii, bw, 1));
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

// Three box blurs of the alpha channel approximate a Gaussian of sigma = blur / 2. Both passes go
// row by row over the pixels themselves (the vertical one keeps a running sum per column): every
// shadow of the first frame is blurred here, and a pass down each column through the image's
// row accessor cost most of the frame.
void blur_alpha(QImage& img, float sigma) {
  if (sigma <= 0) return;
  const int w = img.width(), h = img.height();
  if (w <= 0 || h <= 0) return;
  const int box = std::max(1, static_cast<int>(std::lround(std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0))));
  const int r = box / 2;
  const int span = 2 * r + 1;
  uchar* const bits = img.bits();
  const qsizetype stride = img.bytesPerLine();
  const auto row = [&](int y) { return bits + stride * y; };
  std::vector<int> buf(static_cast<std::size_t>(w));
  std::vector<uchar> before(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  std::vector<int> sums(static_cast<std::size_t>(w));
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < h; ++y) {
      uchar* line = row(y);
      for (int x = 0; x < w; ++x) buf[x] = line[x];
      int sum = 0;
      for (int x = -r; x <= r; ++x) sum += (x >= 0 && x < w) ? buf[x] : 0;
      for (int x = 0; x < w; ++x) {
        line[x] = static_cast<uchar>(sum / span);
        const int add = x + r + 1, sub = x - r;
        sum += (add < w ? buf[add] : 0) - (sub >= 0 ? buf[sub] : 0);
      }
    }
    // The columns as the horizontal pass left them, each summed over its first window.
    for (int y = 0; y < h; ++y) std::memcpy(&before[static_cast<std::size_t>(y) * w], row(y), static_cast<std::size_t>(w));
    const auto at = [&](int y) { return &before[static_cast<std::size_t>(y) * w]; };
    std::fill(sums.begin(), sums.end(), 0);
    for (int y = 0; y <= std::min(r, h - 1); ++y) {
      const uchar* in = at(y);
      for (int x = 0; x < w; ++x) sums[x] += in[x];
    }
    for (int y = 0; y < h; ++y) {
      uchar* line = row(y);
      for (int x = 0; x < w; ++x) line[x] = static_cast<uchar>(sums[x] / span);
      const int add = y + r + 1, sub = y - r;
      if (add < h) {
        const uchar* in = at(add);
        for (int x = 0; x < w; ++x) sums[x] += in[x];
      }
      if (sub >= 0) {
        const uchar* out = at(sub);
        for (int x = 0; x < w; ++x) sums[x] -= out[x];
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

// A picture painted once and kept (an icon, a shadow): painted through a second image over the
// same pixels, so that the painter's engine goes as the painting ends. An image keeps the engine
// it was first painted with, its buffers and all, for as long as it lives: some kilobytes for
// each of the hundreds of pictures a window keeps.
template <typename Paint>
QImage kept_picture(int w, int h, Paint&& paint) {
  QImage picture(w, h, QImage::Format_ARGB32_Premultiplied);
  if (picture.isNull()) return picture;
  picture.fill(Qt::transparent);
  {
    QImage canvas(picture.bits(), w, h, picture.bytesPerLine(), picture.format());
    paint(canvas);
  }
  return picture;
}

LruCache<ShadowPicture>& shadow_cache() {
  static LruCache<ShadowPicture> cache(256);
  return cache;
}
LruCache<QImage>& svg_cache() {
  static LruCache<QImage> cache(512);
  return cache;
}
// Border shapes of rounded boxes at the origin, by size, corners and side widths.
LruCache<QPainterPath>& border_cache() {
  static LruCache<QPainterPath> cache(256);
  return cache;
}

}  // namespace

namespace {

std::pair<int, int> shadow_cuts(QSizeF size, const Corners<float>& radii, float margin, float scale) {
  // Away from its corners a blurred box looks the same all along each side: a large box's
  // picture is a smaller one's with its middle column and row repeated. Blurring is what costs,
  // and a page-sized shadow would blur a window-sized mask; the smaller box is the larger less
  // whole device pixels, so its edges fall on the same fractions of a pixel.
  const float corner_w = std::max(radii.top_left, radii.bottom_left) + std::max(radii.top_right, radii.bottom_right);
  const float corner_h = std::max(radii.top_left, radii.top_right) + std::max(radii.bottom_left, radii.bottom_right);
  const float keep_w = corner_w + 6 * margin + 2 / scale, keep_h = corner_h + 6 * margin + 2 / scale;
  return {size.width() > keep_w ? static_cast<int>(std::floor((size.width() - keep_w) * scale)) : 0,
          size.height() > keep_h ? static_cast<int>(std::floor((size.height() - keep_h) * scale)) : 0};
}

}  // namespace

ShadowPicture blurred_box_picture(QSizeF size, const Corners<float>& radii, float blur, float margin, float scale,
                                  QColor color, bool repeat_middle) {
  ShadowPicture out;
  if (repeat_middle) std::tie(out.cut_x, out.cut_y) = shadow_cuts(size, radii, margin, scale);
  const QSizeF drawn(size.width() - out.cut_x / scale, size.height() - out.cut_y / scale);
  const int w = static_cast<int>(std::ceil((drawn.width() + 2 * margin) * scale));
  const int h = static_cast<int>(std::ceil((drawn.height() + 2 * margin) * scale));
  QImage mask(w, h, QImage::Format_Alpha8);
  mask.fill(0);
  {
    QPainter mp(&mask);
    mp.setRenderHint(QPainter::Antialiasing);
    mp.scale(scale, scale);
    mp.fillPath(rounded_path(QRectF(margin, margin, drawn.width(), drawn.height()), radii), Qt::black);
  }
  blur_alpha(mask, blur / 2 * scale);
  out.image = kept_picture(w, h, [&](QImage& canvas) {
    QPainter cp(&canvas);
    cp.drawImage(0, 0, mask);
    cp.setCompositionMode(QPainter::CompositionMode_SourceIn);
    cp.fillRect(canvas.rect(), color);
  });
  out.image.setDevicePixelRatio(scale);
  // The middle pixel of each side lies past the corner before it and the blur's reach, where
  // every pixel along the side is alike.
  out.mid_x = static_cast<int>(std::floor((2 * margin + std::max(radii.top_left, radii.bottom_left)) * scale)) + 1;
  out.mid_y = static_cast<int>(std::floor((2 * margin + std::max(radii.top_left, radii.top_right)) * scale)) + 1;
  return out;
}

namespace {

// The three bands of one axis of a shadow's full picture: before the middle pixel, the middle
// pixel repeated over the cut, after it. Each is {full start, full length, picture start, picture
// length}; an uncut axis is one band.
struct Band {
  int at, length, from, from_length;
};
std::array<Band, 3> bands(int size, int mid, int cut, int& count) {
  if (cut <= 0) {
    count = 1;
    return {Band{0, size, 0, size}, Band{}, Band{}};
  }
  count = 3;
  return {Band{0, mid, 0, mid}, Band{mid, cut + 1, mid, 1}, Band{mid + cut + 1, size - mid - 1, mid + 1, size - mid - 1}};
}

}  // namespace

QImage blurred_box(QSizeF size, const Corners<float>& radii, float blur, float margin, float scale, QColor color,
                   bool repeat_middle) {
  const ShadowPicture s = blurred_box_picture(size, radii, blur, margin, scale, color, repeat_middle);
  QImage full = kept_picture(s.image.width() + s.cut_x, s.image.height() + s.cut_y, [&](QImage& canvas) {
    QPainter fp(&canvas);
    fp.setCompositionMode(QPainter::CompositionMode_Source);
    draw_shadow_picture(fp, s, QPoint(0, 0));
  });
  full.setDevicePixelRatio(scale);
  return full;
}

void draw_shadow_picture(QPainter& p, const ShadowPicture& s, QPoint origin, const QRect* part, const QRect* hidden) {
  // The pieces are placed in device pixels: with the painter's own transform dropped, what is
  // left is the device's pixel ratio, which each target is mapped back through.
  p.save();
  p.resetTransform();
  const QTransform to_logical = p.deviceTransform().inverted();
  int nx = 0, ny = 0;
  const auto xs = bands(s.image.width(), s.mid_x, s.cut_x, nx);
  const auto ys = bands(s.image.height(), s.mid_y, s.cut_y, ny);
  // A piece cut to the part: a band copied pixel for pixel moves its source with the cut; the
  // repeated middle band's one pixel stays what it is.
  struct Span {
    int at, length;
    double from, from_length;
  };
  const auto cut = [](const Band& b, int at, int lo, int hi) -> std::optional<Span> {
    const int a = std::max(at + b.at, lo), e = std::min(at + b.at + b.length, hi);
    if (e <= a) return std::nullopt;
    if (b.from_length != b.length) return Span{a, e - a, double(b.from), double(b.from_length)};
    return Span{a, e - a, double(b.from + (a - at - b.at)), double(e - a)};
  };
  const int lo_x = part ? part->left() : INT_MIN, hi_x = part ? part->left() + part->width() : INT_MAX;
  const int lo_y = part ? part->top() : INT_MIN, hi_y = part ? part->top() + part->height() : INT_MAX;
  const auto draw = [&](const Band& x, const Band& y, int x0, int x1, int y0, int y1) {
    const auto cx = cut(x, origin.x(), x0, x1);
    const auto cy = cut(y, origin.y(), y0, y1);
    if (!cx || !cy) return;
    p.drawImage(to_logical.mapRect(QRectF(cx->at, cy->at, cx->length, cy->length)), s.image,
                QRectF(cx->from, cy->from, cx->from_length, cy->from_length));
  };
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const Band& x = xs[static_cast<std::size_t>(i)];
      const Band& y = ys[static_cast<std::size_t>(j)];
      if (x.length <= 0 || y.length <= 0) continue;
      const QRect piece(origin.x() + x.at, origin.y() + y.at, x.length, y.length);
      if (!hidden || !hidden->intersects(piece)) {
        draw(x, y, lo_x, hi_x, lo_y, hi_y);
        continue;
      }
      // A page's shadow lies mostly under the page: only what is left of the piece around the
      // hidden pixels is drawn, each rectangle cut from the piece as a part would be.
      for (const QRect& r : QRegion(piece).subtracted(QRegion(*hidden)))
        draw(x, y, std::max(lo_x, r.left()), std::min(hi_x, r.left() + r.width()), std::max(lo_y, r.top()),
             std::min(hi_y, r.top() + r.height()));
    }
  p.restore();
}

namespace {

// `part`: where the picture will be read, in logical px (the pieces outside it are not drawn).
// `hidden`: device pixels painted over opaquely next, which need not be drawn.
void paint_shadow(QPainter& p, const draw::Shadow& s, float scale, const QRect* part, const QRect* hidden) {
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
  // Boxes that differ only in their repeated middle share one picture.
  const auto [cut_x, cut_y] = shadow_cuts(box.size(), radii, margin, scale);
  const QSizeF drawn(box.width() - cut_x / scale, box.height() - cut_y / scale);
  char key[200];
  std::snprintf(key, sizeof key, "%.3f,%.3f|%.2f,%.2f,%.2f,%.2f|%.2f|%.2f|%08x", drawn.width(), drawn.height(),
                radii.top_left, radii.top_right, radii.bottom_right, radii.bottom_left, sh.blur, scale,
                color.rgba());
  // Only the small picture is kept: a page-sized shadow would keep a window-sized image for as
  // long as it stays in the cache.
  ShadowPicture* cached = shadow_cache().get(key);
  if (!cached) cached = &shadow_cache().put(key, blurred_box_picture(drawn, radii, sh.blur, margin, scale, color, false));
  // Its pieces go on whole device pixels, so they meet without a seam at any scale.
  const QPointF corner(box.left() - margin, box.top() - margin);
  if (cut_x == 0 && cut_y == 0) {
    p.drawImage(corner, cached->image);
    return;
  }
  ShadowPicture picture = *cached;
  picture.cut_x = cut_x;
  picture.cut_y = cut_y;
  const QPointF at = p.deviceTransform().map(corner);
  const QRect device_part = part ? p.deviceTransform().mapRect(QRectF(*part)).toAlignedRect() : QRect();
  draw_shadow_picture(p, picture, QPoint(qRound(at.x()), qRound(at.y())), part ? &device_part : nullptr, hidden);
}

// Where a box is its fill alone: inside its border and rounded corners, on the whole pixels it
// covers (a pixel its edge cuts through is blended with what is beneath).
QRectF flat_inside(const draw::Quad& q) {
  const Corners<float>& c = q.radii;
  const Edges<float>& b = q.border_widths;
  const float inset =
      std::max({c.top_left, c.top_right, c.bottom_right, c.bottom_left, b.top, b.right, b.bottom, b.left, 0.0f});
  const QRectF r = qrect(q.bounds).adjusted(inset, inset, -inset, -inset);
  const QRectF whole(QPointF(std::ceil(r.left()), std::ceil(r.top())), QPointF(std::floor(r.right()), std::floor(r.bottom())));
  return whole.isValid() ? whole : QRectF();
}

// Where a part of the window (logical px, on whole device pixels) crosses a rounded box that lies
// on whole device pixels away from the box's corners (its straight edges, its middle), the box's
// path fill covers every pixel it reaches there whole, and so does a solid border whose sides are
// whole device pixels wide: there the box is its fill with its border's strips over it, painted
// the same by rectangles, with no pass of the rasteriser over the box's whole outline (a spinner's
// square at the edge of a long rounded bar, a row of cards cut by the squares that changed).
// False, painting nothing, where the part reaches a corner or the box is not of that kind.
bool paint_box_part_away_from_corners(QPainter& p, const draw::Quad& q, const QRectF& part, float scale) {
  const Edges<float>& bw = q.border_widths;
  const bool bordered = !q.border_color.is_transparent() && (bw.top > 0 || bw.right > 0 || bw.bottom > 0 || bw.left > 0);
  if (bordered && q.border_style == BorderStyle::Dashed) return false;
  const auto whole = [scale](qreal v) { return v * scale == std::floor(v * scale); };
  const QRectF box = qrect(q.bounds);
  if (!whole(box.left()) || !whole(box.top()) || !whole(box.width()) || !whole(box.height())) return false;
  if (bordered && !(whole(bw.top) && whole(bw.right) && whole(bw.bottom) && whole(bw.left) &&
                    bw.left + bw.right < box.width() && bw.top + bw.bottom < box.height()))
    return false;
  const Corners<float> c = fit_radii(box, q.radii);
  const float radius = std::max({c.top_left, c.top_right, c.bottom_right, c.bottom_left});
  // The corners' squares hold every pixel the curves reach, the border's inside curves too.
  const qreal corner = std::max<qreal>(std::ceil(radius * scale) / scale,
                                       bordered ? std::max({bw.top, bw.right, bw.bottom, bw.left}) : 0.0f);
  const QSizeF square(corner, corner);
  for (const QPointF& at : {box.topLeft(), QPointF(box.right() - corner, box.top()),
                            QPointF(box.left(), box.bottom() - corner), QPointF(box.right() - corner, box.bottom() - corner)}) {
    const QRectF reach = QRectF(at, square).intersected(part);
    if (reach.width() > 0 && reach.height() > 0) return false;
  }
  const QRectF cut = box.intersected(part);
  if (cut.isEmpty()) return true;
  if (!q.background.is_transparent()) p.fillRect(cut, make_brush(q.background, box));
  if (!bordered) return true;
  const QColor color = to_qcolor(q.border_color);
  const qreal mid = box.height() - bw.top - bw.bottom;
  for (const QRectF& strip : {QRectF(box.left(), box.top(), box.width(), bw.top),
                              QRectF(box.left(), box.bottom() - bw.bottom, box.width(), bw.bottom),
                              QRectF(box.left(), box.top() + bw.top, bw.left, mid),
                              QRectF(box.right() - bw.right, box.top() + bw.top, bw.right, mid)}) {
    const QRectF on = strip.intersected(part);
    if (on.width() > 0 && on.height() > 0) p.fillRect(on, color);
  }
  return true;
}

void paint_quad(QPainter& p, const draw::Quad& q) {
  const QRectF r = qrect(q.bounds);
  if (!q.background.is_transparent()) {
    // Plain boxes take the painter's rectangle paths rather than a general path fill.
    if (!q.background.gradient && !has_radii(q.radii)) p.fillRect(r, to_qcolor(q.background.color));
    else if (!q.background.gradient && q.radii.top_left == q.radii.top_right &&
             q.radii.top_left == q.radii.bottom_right && q.radii.top_left == q.radii.bottom_left) {
      const Corners<float> c = fit_radii(r, q.radii);
      p.setBrush(to_qcolor(q.background.color));
      p.drawRoundedRect(r, c.top_left, c.top_left);
      p.setBrush(Qt::NoBrush);
    } else p.fillPath(rounded_path(r, q.radii), make_brush(q.background, r));
  }
  const Edges<float>& bw = q.border_widths;
  if (!(bw.top > 0 || bw.right > 0 || bw.bottom > 0 || bw.left > 0) || q.border_color.is_transparent()) return;
  const QColor c = to_qcolor(q.border_color);
  if (q.border_style == BorderStyle::Dashed) {
    // Each side with a width is a dashed line of that width, 4 px on and 3 off.
    auto side = [&](float w, QPointF a, QPointF b) {
      if (w <= 0) return;
      QPen pen(c, w);
      pen.setDashPattern({4.0 / w, 3.0 / w});
      pen.setCapStyle(Qt::FlatCap);
      p.setPen(pen);
      p.drawLine(a, b);
    };
    p.setBrush(Qt::NoBrush);
    side(bw.top, {r.left(), r.top() + bw.top / 2}, {r.right(), r.top() + bw.top / 2});
    side(bw.bottom, {r.left(), r.bottom() - bw.bottom / 2}, {r.right(), r.bottom() - bw.bottom / 2});
    side(bw.left, {r.left() + bw.left / 2, r.top()}, {r.left() + bw.left / 2, r.bottom()});
    side(bw.right, {r.right() - bw.right / 2, r.top()}, {r.right() - bw.right / 2, r.bottom()});
    p.setPen(Qt::NoPen);
    return;
  }
  if (!has_radii(q.radii)) {
    p.fillPath(border_path(r, q.radii, bw), c);
    return;
  }
  // A rounded border is worked out by clipping paths, far dearer than filling it, and rows of
  // one look repeat the same few shapes: each is kept and moved into place.
  const float shape[10] = {static_cast<float>(r.width()), static_cast<float>(r.height()), q.radii.top_left,
                           q.radii.top_right, q.radii.bottom_right, q.radii.bottom_left,
                           bw.top, bw.right, bw.bottom, bw.left};
  const std::string key(reinterpret_cast<const char*>(shape), sizeof shape);
  const QPainterPath* path = border_cache().get(key);
  if (!path) path = &border_cache().put(key, border_path(QRectF(0, 0, r.width(), r.height()), q.radii, bw));
  p.fillPath(path->translated(r.topLeft()), c);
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

// An icon's picture: its size in device pixels and the colour it is tinted with.
struct SvgSize {
  int w, h;
  std::optional<QRgb> tint;
  float scale;
};
SvgSize svg_size(const draw::Svg& s, float scale) {
  return {std::max(1, static_cast<int>(std::lround(s.bounds.size.width * scale))),
          std::max(1, static_cast<int>(std::lround(s.bounds.size.height * scale))),
          s.tint ? std::optional<QRgb>(to_qcolor(*s.tint).rgba()) : std::nullopt, scale};
}
// Looked up for every icon of every frame: the key is the raw fields, not formatted text.
std::string svg_key(const draw::Svg& s, const SvgSize& size) {
  struct {
    std::uint64_t data_id;
    std::int32_t w, h;
    std::uint32_t tinted, tint;
  } fields{s.data_id, size.w, size.h, size.tint ? 1u : 0u, size.tint.value_or(0)};
  return std::string(reinterpret_cast<const char*>(&fields), sizeof fields);
}
QImage svg_picture(const std::string& data, const SvgSize& size) {
  QImage raster = kept_picture(size.w, size.h, [&](QImage& canvas) {
    QSvgRenderer renderer(QByteArray::fromRawData(data.data(), static_cast<qsizetype>(data.size())));
    if (!renderer.isValid()) return;
    QPainter rp(&canvas);
    rp.setRenderHint(QPainter::Antialiasing);
    renderer.render(&rp, QRectF(0, 0, size.w, size.h));
    if (size.tint) {
      rp.setCompositionMode(QPainter::CompositionMode_SourceIn);
      rp.fillRect(canvas.rect(), QColor::fromRgba(*size.tint));
    }
  });
  raster.setDevicePixelRatio(size.scale);
  return raster;
}

// Icons a frame shows for the first time, rendered on a thread of their own while the frame is
// drawn and its first ops painted: parsing and rendering them one after another on the UI thread
// held up a window's first frames. One thread, so that what parsing leaves free stays in one
// heap. Painting takes a picture that is ready and renders the others itself.
class IconsAhead {
 public:
  ~IconsAhead() { stop(); }
  // Ends the thread, dropping what it has not rendered; a later `want` starts it again.
  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      queue_.clear();
      wanted_.clear();
    }
    wake_.notify_one();
    if (worker_.joinable()) worker_.join();
    std::lock_guard lock(mutex_);
    stopping_ = false;
  }
  void want(std::string key, std::shared_ptr<const std::string> data, const SvgSize& size) {
    std::lock_guard lock(mutex_);
    // Pictures of frames never painted are not kept without end.
    if (stopping_ || wanted_.size() >= kMostWanted || wanted_.contains(key)) return;
    if (!worker_.joinable()) {
      try {
        worker_ = std::thread([this] { work(); });
      } catch (const std::system_error&) {
        stopping_ = true;  // each icon is rendered where it is painted, as without this
        return;
      }
    }
    wanted_.emplace(key, std::nullopt);
    queue_.push_back({std::move(key), std::move(data), size});
    wake_.notify_one();
  }
  bool ready(const std::string& key) {
    std::lock_guard lock(mutex_);
    const auto it = wanted_.find(key);
    return it != wanted_.end() && it->second.has_value();
  }
  // The picture rendered for `key`; one not rendered yet is no longer wanted.
  std::optional<QImage> take(const std::string& key) {
    std::lock_guard lock(mutex_);
    const auto it = wanted_.find(key);
    if (it == wanted_.end()) return std::nullopt;
    std::optional<QImage> out = std::move(it->second);
    wanted_.erase(it);
    if (!out) std::erase_if(queue_, [&](const Job& j) { return j.key == key; });
    return out;
  }

 private:
  static constexpr std::size_t kMostWanted = 256;
  struct Job {
    std::string key;
    std::shared_ptr<const std::string> data;
    SvgSize size;
  };
  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      Job job = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      QImage picture = svg_picture(*job.data, job.size);
      lock.lock();
      if (const auto it = wanted_.find(job.key); it != wanted_.end()) it->second = std::move(picture);
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  std::unordered_map<std::string, std::optional<QImage>> wanted_;  // none while not rendered
  std::thread worker_;
  bool stopping_ = false;
};
IconsAhead& icons_ahead() {
  static IconsAhead icons;
  return icons;
}

// A turned icon as a picture of its own, kept by the turn and by where its centre falls within a
// device pixel: painted straight onto the pixel grid, it costs a copy, where turning it on the
// window's painter samples every pixel through the rotation (and the painter hands that to a
// pool of threads, woken for every step of a spinner). The picture is the turned icon painted
// over transparency the way it would be painted onto the window, so that laying it over the
// window gives the same pixels. Nothing is drawn (false) where the painter scales unevenly or
// turns itself.
bool paint_turned_from_cache(QPainter& p, const QImage& icon, const std::string& icon_key, const QRectF& bounds,
                             float rotation) {
  const QTransform device = p.deviceTransform();
  if (device.type() > QTransform::TxScale || device.m11() != device.m22() || device.m11() <= 0) return false;
  const qreal k = device.m11();
  const QPointF centre = device.map(bounds.center());
  const qreal w = bounds.width() * k, h = bounds.height() * k;
  const int side = static_cast<int>(std::ceil(std::hypot(w, h))) + 2;
  const qreal x0 = std::floor(centre.x() - side / 2.0), y0 = std::floor(centre.y() - side / 2.0);
  const QPointF within(centre.x() - x0, centre.y() - y0);
  struct {
    float rotation;
    float k;
    float x, y;
  } fields{rotation, static_cast<float>(k), static_cast<float>(within.x()), static_cast<float>(within.y())};
  const std::string key = icon_key + std::string(reinterpret_cast<const char*>(&fields), sizeof fields);
  QImage* turned = svg_cache().get(key);
  if (!turned) {
    QImage picture = kept_picture(side, side, [&](QImage& canvas) {
      QPainter tp(&canvas);
      tp.setRenderHints(p.renderHints());
      tp.translate(within);
      tp.rotate(rotation * 180.0 / M_PI);
      tp.drawImage(QRectF(-w / 2, -h / 2, w, h), icon);
    });
    turned = &svg_cache().put(key, std::move(picture));
  }
  p.save();
  // What is left of the painter's transform is the device's own pixel ratio: the picture, at
  // that ratio, lands one pixel on one.
  p.resetTransform();
  const qreal ratio = p.deviceTransform().m11();
  if (turned->devicePixelRatio() != ratio) turned->setDevicePixelRatio(ratio);
  p.drawImage(QPointF(x0 / ratio, y0 / ratio), *turned);
  p.restore();
  return true;
}

void paint_svg(QPainter& p, const draw::Svg& s, float scale) {
  if (!s.data) return;
  const SvgSize size = svg_size(s, scale);
  const std::string key = svg_key(s, size);
  QImage* img = svg_cache().get(key);
  if (!img) {
    std::optional<QImage> ahead = icons_ahead().take(key);
    img = &svg_cache().put(key, ahead ? std::move(*ahead) : svg_picture(*s.data, size));
  }
  const float rotation = s.live ? s.live->radians() : s.rotation;
  if (rotation != 0 && paint_turned_from_cache(p, *img, key, qrect(s.bounds), rotation)) return;
  if (rotation != 0) {
    p.save();
    const QPointF c = qrect(s.bounds).center();
    p.translate(c);
    p.rotate(rotation * 180.0 / M_PI);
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
  if (has_radii(im.radii))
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

// Where the op can leave ink, in logical px; none for the ops that only set state.
std::optional<QRectF> ink_of(const DrawOp& op) {
  return std::visit(
      [](const auto& o) -> std::optional<QRectF> {
        using T = std::decay_t<decltype(o)>;
        if constexpr (std::is_same_v<T, draw::Quad> || std::is_same_v<T, draw::Image>) {
          return qrect(o.bounds);
        } else if constexpr (std::is_same_v<T, draw::Svg>) {
          // Turned about its centre, an icon stays within the circle through its corners.
          const QRectF r = qrect(o.bounds);
          if (o.rotation == 0 && !o.live) return r;
          const qreal half = std::hypot(r.width(), r.height()) / 2;
          return QRectF(r.center().x() - half, r.center().y() - half, 2 * half, 2 * half);
        } else if constexpr (std::is_same_v<T, draw::Shadow>) {
          const BoxShadow& sh = o.shadow;
          const qreal reach = sh.spread + sh.blur * 1.5 + 1;
          return qrect(o.bounds).adjusted(-reach, -reach, reach, reach).translated(sh.offset.x, sh.offset.y);
        } else if constexpr (std::is_same_v<T, draw::Text>) {
          if (!o.layout) return std::nullopt;
          // Glyphs may reach a little past the line boxes (accents, italics, tight lines).
          const Size size = o.layout->size();
          const qreal m = std::ceil(o.layout->font_size * 0.25f) + 1;
          return QRectF(o.origin.x - m, o.origin.y - m, size.width + 2 * m, size.height + 2 * m);
        } else if constexpr (std::is_same_v<T, draw::PathFill> || std::is_same_v<T, draw::PathLine>) {
          if (o.path.empty()) return std::nullopt;
          float l = INFINITY, t = INFINITY, r = -INFINITY, b = -INFINITY;
          for (const auto& v : o.path.verbs()) {
            // Only the points the verb uses: the others are zero and lie nowhere on the path.
            const int used = v.kind == Path::Verb::Kind::Cubic  ? 3
                             : v.kind == Path::Verb::Kind::Quad ? 2
                             : v.kind == Path::Verb::Kind::Close ? 0
                                                                 : 1;
            for (int k = 0; k < used; ++k) {
              const Point pt = v.p[k];
              l = std::min(l, pt.x), t = std::min(t, pt.y), r = std::max(r, pt.x), b = std::max(b, pt.y);
            }
          }
          if (!(l <= r)) return std::nullopt;
          qreal m = 1;
          if constexpr (std::is_same_v<T, draw::PathLine>) m += o.stroke.width;
          return QRectF(l - m, t - m, r - l + 2 * m, b - t + 2 * m);
        } else {
          return std::nullopt;
        }
      },
      op);
}

void paint_ops(QPainter& p, const std::vector<DrawOp>& ops, std::size_t begin, std::size_t end, float scale,
               const QRegion* only = nullptr);

// A rectangle grown to whole device pixels.
QRectF on_pixel_grid(const QRectF& r, float scale) {
  const qreal l = std::floor(r.left() * scale), t = std::floor(r.top() * scale);
  const qreal w = std::ceil(r.right() * scale) - l, h = std::ceil(r.bottom() * scale) - t;
  return QRectF(l / scale, t / scale, w / scale, h / scale);
}

// The layer's icons under a live turn, painted again over its raster: inside each one's square,
// every op of the layer that reaches into it, in order, as if the layer were painted op by op.
void paint_live_over(QPainter& p, const PlatformLayer& layer, const std::vector<DrawOp>& ops,
                     std::size_t first, std::size_t last, float scale, const QRegion* only) {
  for (std::uint32_t k : layer.live) {
    const auto ink = ink_of(ops[first + k]);
    if (!ink) continue;
    const QRectF square = on_pixel_grid(*ink, scale);
    const QRegion area(square.toAlignedRect());
    if (only && !only->intersects(area)) continue;
    p.save();
    p.setClipRect(square, Qt::IntersectClip);
    paint_ops(p, ops, first, last, scale, &area);
    p.restore();
  }
}

// The box the layer's ops lie on, when they begin with an opaque box that holds the ink of all
// the others (clips before it may cut it to a smaller box); none otherwise.
std::optional<QRectF> layer_box(const draw::Layer& l, const std::vector<DrawOp>& ops, std::size_t begin, std::size_t end) {
  QRectF area = qrect(l.area);
  std::size_t first = begin;
  for (; first < end; ++first) {
    const auto* clip = std::get_if<draw::PushClip>(&ops[first]);
    if (!clip) break;
    if (has_radii(clip->radii)) return std::nullopt;
    area = area.intersected(qrect(clip->bounds));
  }
  const auto* backdrop = first < end ? std::get_if<draw::Quad>(&ops[first]) : nullptr;
  if (!backdrop || backdrop->background.gradient || backdrop->background.color.a < 1 || has_radii(backdrop->radii))
    return std::nullopt;
  const QRectF box = qrect(backdrop->bounds).intersected(area);
  if (box.isEmpty()) return std::nullopt;
  for (std::size_t i = first + 1; i < end; ++i) {
    const auto ink = ink_of(ops[i]);
    if (ink && !box.contains(ink->intersected(area)) && !ink->intersected(area).isEmpty()) return std::nullopt;
  }
  return box;
}

// The squares the raster's ops are compared in: over the window from its corner, as far as the box.
SceneTiles layer_tiles(const std::vector<DrawOp>& ops, std::size_t begin, std::size_t end, const QRectF& box) {
  return hash_op_tiles(ops, begin, end, Size{static_cast<float>(box.right()), static_cast<float>(box.bottom())});
}

void find_live_icons(PlatformLayer& layer, const std::vector<DrawOp>& ops, std::size_t begin, std::size_t end) {
  layer.live.clear();
  for (std::size_t i = begin; i < end; ++i)
    if (const auto* svg = std::get_if<draw::Svg>(&ops[i]); svg && svg->live)
      layer.live.push_back(static_cast<std::uint32_t>(i - begin));
}

// Paints the layer's ops into its raster when they begin with an opaque box that holds the ink
// of all the others: the raster covers the box, aligned to the device's pixels, so that every op
// lands on the pixels it would cover when painted straight, over the same colours.
void rasterize(PlatformLayer& layer, const draw::Layer& l, const std::vector<DrawOp>& ops, std::size_t begin,
               std::size_t end, float scale) {
  layer.scale = scale;
  layer.version = l.version;
  layer.made = true;
  layer.kept = false;
  layer.image = QImage();
  layer.tiles = SceneTiles();
  layer.live.clear();
  const auto box = layer_box(l, ops, begin, end);
  if (!box) return;
  const int x0 = static_cast<int>(std::floor(box->left() * scale)), y0 = static_cast<int>(std::floor(box->top() * scale));
  const int x1 = static_cast<int>(std::ceil(box->right() * scale)), y1 = static_cast<int>(std::ceil(box->bottom() * scale));
  if (x1 <= x0 || y1 <= y0) return;
  QImage image(x1 - x0, y1 - y0, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  image.setDevicePixelRatio(scale);
  layer.origin = QPointF(x0 / static_cast<qreal>(scale), y0 / static_cast<qreal>(scale));
  {
    QPainter lp(&image);
    lp.setRenderHint(QPainter::Antialiasing);
    lp.setRenderHint(QPainter::TextAntialiasing);
    lp.setPen(Qt::NoPen);
    lp.translate(-layer.origin);
    paint_ops(lp, ops, begin, end, scale);
  }
  layer.image = std::move(image);
  layer.kept = true;
  layer.tiles = layer_tiles(ops, begin, end, *box);
  layer.repainted = QRegion(QRectF(layer.origin, QSizeF(layer.image.width() / scale, layer.image.height() / scale)).toAlignedRect());
  find_live_icons(layer, ops, begin, end);
}

// Kept between updates of the UI thread's layers: where the squares that changed are painted
// before they are copied into the raster. A quiet window lets go of it with the rasters.
thread_local QImage layer_scratch;
QImage mapped_picture(QSize size);

// Brings a kept raster up to the layer's ops where they changed in less than half of it: each
// square whose ops differ from those the raster holds is painted again from the ops that reach
// into it, in place, into a picture of the raster's size (a clip, or painting them moved, changes
// how some antialiased edges come out), and copied into the raster. False when it was not (more
// changed, the box moved, a scale of part pixels): the raster is then made again or painted op by
// op.
bool repaint_changes(PlatformLayer& layer, const draw::Layer& l, const std::vector<DrawOp>& ops, std::size_t begin,
                     std::size_t end, float scale) {
  if (scale != std::floor(scale) || layer.image.isNull()) return false;
  const auto box = layer_box(l, ops, begin, end);
  if (!box) return false;
  const int x0 = static_cast<int>(std::floor(box->left() * scale)), y0 = static_cast<int>(std::floor(box->top() * scale));
  const int x1 = static_cast<int>(std::ceil(box->right() * scale)), y1 = static_cast<int>(std::ceil(box->bottom() * scale));
  const QRect device(x0, y0, x1 - x0, y1 - y0);
  if (layer.origin != QPointF(x0 / static_cast<qreal>(scale), y0 / static_cast<qreal>(scale)) || layer.image.size() != device.size())
    return false;
  SceneTiles now = layer_tiles(ops, begin, end, *box);
  const auto k = static_cast<int>(scale);
  // The squares that changed, on the device's pixels inside the raster.
  const QRegion changed = changed_tiles(layer.tiles, now);
  std::vector<QRect> cuts;
  std::int64_t pixels = 0;
  for (const QRect& r : changed) {
    const QRect cut = QRect(r.x() * k, r.y() * k, r.width() * k, r.height() * k).intersected(device);
    if (cut.isEmpty()) continue;
    cuts.push_back(cut.translated(-x0, -y0));
    pixels += static_cast<std::int64_t>(cut.width()) * cut.height();
  }
  if (pixels * 2 > static_cast<std::int64_t>(device.width()) * device.height()) return false;
  if (!cuts.empty()) {
    QImage& scratch = layer_scratch;
    if (scratch.size() != layer.image.size()) {
      scratch = QImage();
      scratch = mapped_picture(layer.image.size());
    }
    scratch.setDevicePixelRatio(scale);
    const auto rows_of = [](QImage& image, const QRect& cut, auto&& each) {
      for (int y = cut.top(); y <= cut.bottom(); ++y)
        each(reinterpret_cast<QRgb*>(image.scanLine(y)) + cut.left(), static_cast<std::size_t>(cut.width()) * sizeof(QRgb), y);
    };
    for (const QRect& cut : cuts) rows_of(scratch, cut, [](QRgb* row, std::size_t bytes, int) { std::memset(row, 0, bytes); });
    {
      QPainter sp(&scratch);
      sp.setRenderHint(QPainter::Antialiasing);
      sp.setRenderHint(QPainter::TextAntialiasing);
      sp.setPen(Qt::NoPen);
      sp.translate(-layer.origin);
      paint_ops(sp, ops, begin, end, scale, &changed);
    }
    for (const QRect& cut : cuts)
      rows_of(layer.image, cut, [&](QRgb* row, std::size_t bytes, int y) {
        std::memcpy(row, reinterpret_cast<const QRgb*>(scratch.constScanLine(y)) + cut.left(), bytes);
      });
  }
  layer.tiles = std::move(now);
  layer.version = l.version;
  layer.repainted = changed;
  find_live_icons(layer, ops, begin, end);
  return true;
}

// Brings the layer's raster to its ops before it is drawn: the raster as it is for the ops it was
// made of; updated where few of them changed; while they change all over, none (painted op by op,
// the picture let go); made whole once they stay, as when first seen.
void bring_up_to_date(PlatformLayer& layer, const draw::Layer& l, const std::vector<DrawOp>& ops, std::size_t begin,
                      std::size_t end, float scale) {
  layer.repainted = QRegion();
  const bool same_scale = layer.scale == scale;
  if (same_scale && layer.made && layer.version == l.version) return;
  if (same_scale && layer.kept && repaint_changes(layer, l, ops, begin, end, scale)) return;
  if (layer.scale != 0 && same_scale && layer.seen != l.version) {
    layer.made = layer.kept = false;
    layer.image = QImage();
    layer.tiles = SceneTiles();
    layer.seen = l.version;
    return;
  }
  rasterize(layer, l, ops, begin, end, scale);
}

// The op that closes the clip or opacity opened at `open` (clips and opacities nest), or the
// last op before `end` when none does.
std::size_t closing_op(const std::vector<DrawOp>& ops, std::size_t open, std::size_t end) {
  std::size_t depth = 0;
  for (std::size_t j = open; j < end; ++j) {
    const DrawOp& op = ops[j];
    if (std::holds_alternative<draw::PushClip>(op) || std::holds_alternative<draw::PushOpacity>(op)) {
      ++depth;
    } else if (std::holds_alternative<draw::PopClip>(op) || std::holds_alternative<draw::PopOpacity>(op)) {
      if (--depth == 0) return j;
    }
  }
  return end - 1;
}

// The device pixels wholly inside a rectangle in logical px.
QRect whole_pixels_inside(const QTransform& device, const QRectF& r) {
  if (!r.isValid()) return QRect();
  const QRectF d = device.mapRect(r);
  const int l = static_cast<int>(std::ceil(d.left())), t = static_cast<int>(std::ceil(d.top()));
  const int rr = static_cast<int>(std::floor(d.right())), b = static_cast<int>(std::floor(d.bottom()));
  return rr > l && b > t ? QRect(l, t, rr - l, b - t) : QRect();
}

// The device pixels the op after the shadows at `at` paints over with an opaque fill, or none: a
// box comes right after the shadows it casts, and where its fill is the same on every pixel it
// covers, whatever lay beneath it is gone.
QRect hidden_by_next_box(const QPainter& p, const std::vector<DrawOp>& ops, std::size_t at, std::size_t end) {
  if (p.opacity() < 1 || p.compositionMode() != QPainter::CompositionMode_SourceOver) return QRect();
  const QTransform& device = p.deviceTransform();
  if (device.type() > QTransform::TxScale) return QRect();
  std::size_t next = at + 1;
  while (next < end && std::holds_alternative<draw::Shadow>(ops[next])) ++next;
  const auto* box = next < end ? std::get_if<draw::Quad>(&ops[next]) : nullptr;
  if (!box || box->background.gradient || box->background.color.a < 1) return QRect();
  const QRectF flat = flat_inside(*box);
  return flat.isEmpty() ? QRect() : whole_pixels_inside(device, flat);
}

// A rectangular clip grown to the device pixels its edges lie in. The painter cuts a clip on part
// pixels either on whole pixels (when what is in force is a rectangle or a region) or with
// antialiased edges (inside a rounded clip); a paint of part of the window is clipped to its
// squares first, which can turn the same rounded clip into rectangles, so the same frame would
// come out one way painted whole and another painted in parts. On whole pixels both cut alike.
QRectF clip_on_whole_pixels(const QPainter& p, const QRectF& r) {
  const QTransform& device = p.deviceTransform();
  if (device.type() > QTransform::TxScale) return r;
  const QRectF d = device.mapRect(r);
  const QRectF whole(QPointF(std::floor(d.left()), std::floor(d.top())), QPointF(std::ceil(d.right()), std::ceil(d.bottom())));
  return device.inverted().mapRect(whole);
}

void paint_ops(QPainter& p, const std::vector<DrawOp>& ops, std::size_t begin, std::size_t end, float scale,
               const QRegion* only) {
  // Where every clip opened here lets each device pixel through whole: on an antialiased clip's
  // edge a pixel keeps part of what lay beneath, so only inside it does an opaque box hide what
  // was painted under it. Clips set before these ops fall on whole pixels.
  const int far = 1 << 28;
  std::vector<QRect> clear{QRect(-far, -far, 2 * far, 2 * far)};
  for (std::size_t i = begin; i < end; ++i) {
    const DrawOp& op = ops[i];
    if (const auto* l = std::get_if<draw::Layer>(&op)) {
      const std::size_t first = i + 1, last = std::min(end, first + l->count);
      if (only && l->count > 0 && !only->intersects(on_pixel_grid(qrect(l->area), scale).toAlignedRect())) {
        i = last - 1;
        continue;
      }
      // A raster drawn at part opacity would blend its ops as one picture, not one by one.
      if (!l->raster || l->count == 0 || p.opacity() < 1) continue;
      if (l->raster->let_go) {
        // A paint of part of the window paints the ops that reach it; the whole window's next
        // paint makes the raster again.
        if (only) continue;
        l->raster->let_go = false;
        l->raster->scale = 0;
      }
      bring_up_to_date(*l->raster, *l, ops, first, last, scale);
      if (!l->raster->kept) continue;
      const QImage& raster = l->raster->image;
      if (only && scale == std::floor(scale)) {
        // Only the raster's pixels inside the part: its corner is on a whole device pixel, so the
        // cut is copied pixel for pixel as the whole would be.
        const QPointF at = l->raster->origin;
        const QRectF cut = QRectF(at, QSizeF(raster.width() / scale, raster.height() / scale))
                               .intersected(QRectF(only->boundingRect()));
        if (!cut.isEmpty())
          p.drawImage(cut, raster,
                      QRectF((cut.x() - at.x()) * scale, (cut.y() - at.y()) * scale, cut.width() * scale,
                             cut.height() * scale));
      } else {
        p.drawImage(l->raster->origin, raster);
      }
      paint_live_over(p, *l->raster, ops, first, last, scale, only);
      i = last - 1;
      continue;
    }
    // What is painted at no opacity leaves no pixel: such a group (a screen's parts before they
    // fade in) is passed over whole, its icons not rendered nor its text's glyphs drawn.
    if (const auto* o = std::get_if<draw::PushOpacity>(&op); o && p.opacity() * o->opacity <= 0) {
      i = closing_op(ops, i, end);
      continue;
    }
    if (only) {
      // A clip that holds nothing of the region holds nothing to paint in it: what it encloses
      // is passed over whole, with no painter state saved or clip paths cut for it.
      if (const auto* clip = std::get_if<draw::PushClip>(&op);
          clip && !only->intersects(on_pixel_grid(qrect(clip->bounds), scale).toAlignedRect())) {
        i = closing_op(ops, i, end);
        continue;
      }
      // Ops that only set state (clips, opacity) run whatever their place.
      const auto ink = ink_of(op);
      if (ink && !only->intersects(on_pixel_grid(*ink, scale).toAlignedRect())) continue;
    }
    std::visit(
        [&](const auto& o) {
          using T = std::decay_t<decltype(o)>;
          if constexpr (std::is_same_v<T, draw::Quad>) {
            // A plain box painted for part of the window fills only what reaches the part: a
            // page's backdrop behind a spinner's square is not filled over the whole window. Cut
            // on whole pixels, what it fills there is what filling all of it gives.
            const bool bordered = !o.border_color.is_transparent() &&
                                  (o.border_widths.top > 0 || o.border_widths.right > 0 || o.border_widths.bottom > 0 ||
                                   o.border_widths.left > 0);
            if (only && scale == std::floor(scale) && !has_radii(o.radii) && !bordered) {
              const QRectF cut = qrect(o.bounds).intersected(QRectF(only->boundingRect()));
              if (o.background.is_transparent() || cut.isEmpty()) {
              } else if (!o.background.gradient) {
                p.fillRect(cut, to_qcolor(o.background.color));
              } else {
                // The gradient laid over the whole box, filled only where the part is.
                QPainterPath path;
                path.addRect(cut);
                p.fillPath(path, make_brush(o.background, qrect(o.bounds)));
              }
            } else if (only && scale == std::floor(scale) && flat_inside(o).contains(QRectF(only->boundingRect()))) {
              // The part lies where the box is its fill alone, away from its rounded corners and
              // its border: every pixel there is the fill's, painted the same by a rectangle.
              if (!o.background.is_transparent())
                p.fillRect(QRectF(only->boundingRect()), make_brush(o.background, qrect(o.bounds)));
            } else if (!(only && scale == std::floor(scale) && has_radii(o.radii) &&
                         paint_box_part_away_from_corners(p, o, QRectF(only->boundingRect()), scale))) {
              paint_quad(p, o);
            }
          } else if constexpr (std::is_same_v<T, draw::Shadow>) {
            const QRect part = only ? only->boundingRect() : QRect();
            const QRect hidden = hidden_by_next_box(p, ops, i, end).intersected(clear.back());
            paint_shadow(p, o, scale, only && scale == std::floor(scale) ? &part : nullptr,
                         hidden.isEmpty() ? nullptr : &hidden);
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
            pen.setMiterLimit(o.stroke.miter_limit);
            if (!o.stroke.dash.empty() && o.stroke.width > 0) {
              QList<qreal> dashes;
              for (float d : o.stroke.dash) dashes.push_back(d / o.stroke.width);
              if (dashes.size() % 2) dashes.push_back(dashes.back());
              pen.setDashPattern(dashes);
            }
            if (o.stroke.tolerance > 0) {
              // The outline is made here so that curves are flattened to the asked tolerance.
              QPainterPathStroker stroker(pen);
              stroker.setCurveThreshold(o.stroke.tolerance);
              p.fillPath(stroker.createStroke(to_qpath(o.path)), pen.brush());
            } else {
              p.strokePath(to_qpath(o.path), pen);
            }
          } else if constexpr (std::is_same_v<T, draw::Image>) {
            paint_image(p, o);
          } else if constexpr (std::is_same_v<T, draw::Svg>) {
            paint_svg(p, o, scale);
          } else if constexpr (std::is_same_v<T, draw::PushClip>) {
            p.save();
            if (has_radii(o.radii))
              p.setClipPath(rounded_path(qrect(o.bounds), o.radii), Qt::IntersectClip);
            else
              p.setClipRect(clip_on_whole_pixels(p, qrect(o.bounds)), Qt::IntersectClip);
            const float r = std::max({o.radii.top_left, o.radii.top_right, o.radii.bottom_right, o.radii.bottom_left, 0.0f});
            clear.push_back(clear.back().intersected(
                whole_pixels_inside(p.deviceTransform(), qrect(o.bounds).adjusted(r, r, -r, -r))));
          } else if constexpr (std::is_same_v<T, draw::PopClip>) {
            p.restore();
            // A clip opened before these ops: what is left in force is not known here.
            if (clear.size() > 1) clear.pop_back();
            else clear.back() = QRect();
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

}  // namespace

namespace {
// The layers made on this thread, for `let_go_of_layer_rasters`; the dropped ones are passed
// over once as many again have been made.
thread_local std::vector<std::weak_ptr<PlatformLayer>> made_layers;
thread_local std::size_t layers_when_pruned = 0;
void prune_made_layers() {
  std::erase_if(made_layers, [](const std::weak_ptr<PlatformLayer>& l) { return l.expired(); });
  layers_when_pruned = made_layers.size();
}
}  // namespace

std::shared_ptr<PlatformLayer> new_layer() {
  auto layer = std::make_shared<PlatformLayer>();
  if (made_layers.size() >= 2 * layers_when_pruned + 16) prune_made_layers();
  made_layers.push_back(layer);
  return layer;
}

void let_go_of_layer_rasters() {
  prune_made_layers();
  for (const auto& made : made_layers) {
    const auto layer = made.lock();
    if (!layer || !layer->kept) continue;
    layer->image = QImage();
    layer->live.clear();
    layer->tiles = SceneTiles();
    layer->kept = false;
    layer->let_go = true;
  }
  // The pages the squares' picture reached would otherwise stay for as long as the thread.
  layer_scratch = QImage();
}

void paint_scene(QPainter& p, const Scene& scene, float scale, const QRegion* only, std::size_t from) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setPen(Qt::NoPen);
  paint_ops(p, scene.ops(), std::min(from, scene.ops().size()), scene.ops().size(), scale, only);
}

void prepare_svg(const draw::Svg& s, float scale) {
  if (!s.data || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  const SvgSize size = svg_size(s, scale);
  std::string key = svg_key(s, size);
  // Text in a picture needs fonts, which each thread loads for itself: megabytes kept for one
  // wordmark. Those are rendered where they are painted.
  if (svg_cache().get(key) || s.data->find("<text") != std::string::npos) return;
  icons_ahead().want(std::move(key), s.data, size);
}

bool svg_ready_ahead(const draw::Svg& s, float scale) { return icons_ahead().ready(svg_key(s, svg_size(s, scale))); }

void stop_preparing_svgs() { icons_ahead().stop(); }

namespace {

// Whether the op, painted with nothing around it, gives every pixel of the picture one opaque
// colour whatever it held: a plain box over all of it (its border, if any, is painted over its
// fill).
bool fills_picture(const DrawOp& op, QSize device, float scale) {
  const auto* box = std::get_if<draw::Quad>(&op);
  if (!box || box->background.gradient || box->background.color.a < 1 || has_radii(box->radii)) return false;
  // A plain box is filled as a rectangle: a pixel its edge cuts through is blended.
  return whole_pixels_inside(QTransform::fromScale(scale, scale), qrect(box->bounds)).contains(QRect(QPoint(0, 0), device));
}

}  // namespace

bool fills_every_pixel(const Scene& scene, QSize device, float scale) {
  return !scene.ops().empty() && fills_picture(scene.ops().front(), device, scale);
}

std::size_t first_shown_op(const Scene& scene, QSize device, float scale) {
  const auto& ops = scene.ops();
  std::size_t first = 0;
  // Inside a clip or an opacity the box may not reach every pixel, or not whole; inside a layer
  // its ops may be painted as the layer's picture.
  int depth = 0;
  std::size_t layer_end = 0;
  for (std::size_t i = 0; i < ops.size(); ++i) {
    const DrawOp& op = ops[i];
    if (std::holds_alternative<draw::PushClip>(op) || std::holds_alternative<draw::PushOpacity>(op)) {
      ++depth;
    } else if (std::holds_alternative<draw::PopClip>(op) || std::holds_alternative<draw::PopOpacity>(op)) {
      depth = std::max(0, depth - 1);
    } else if (const auto* layer = std::get_if<draw::Layer>(&op)) {
      layer_end = std::max(layer_end, i + 1 + layer->count);
    } else if (depth == 0 && i >= layer_end && fills_picture(op, device, scale)) {
      first = i;
    }
  }
  return first;
}

namespace {

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  v += 0x9e3779b97f4a7c15ULL;
  v = (v ^ (v >> 30)) * 0xbf58476d1ce4e5b9ULL;
  v = (v ^ (v >> 27)) * 0x94d049bb133111ebULL;
  v ^= v >> 31;
  return (h ^ v) * 0x100000001b3ULL + (h >> 17);
}
std::uint64_t mix(std::uint64_t h, float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return mix(h, static_cast<std::uint64_t>(bits));
}
std::uint64_t mix(std::uint64_t h, const void* p) { return mix(h, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p))); }
std::uint64_t mix(std::uint64_t h, Point p) { return mix(mix(h, p.x), p.y); }
std::uint64_t mix(std::uint64_t h, const Bounds& b) { return mix(mix(h, b.origin), Point{b.size.width, b.size.height}); }
std::uint64_t mix(std::uint64_t h, const Hsla& c) { return mix(mix(mix(mix(h, c.h), c.s), c.l), c.a); }
std::uint64_t mix(std::uint64_t h, const Corners<float>& c) {
  return mix(mix(mix(mix(h, c.top_left), c.top_right), c.bottom_right), c.bottom_left);
}
std::uint64_t mix(std::uint64_t h, const Fill& f) {
  h = mix(h, f.color);
  if (!f.gradient) return mix(h, std::uint64_t{0});
  const LinearGradient& g = *f.gradient;
  return mix(mix(mix(mix(mix(mix(h, std::uint64_t{1}), g.angle_degrees), g.from), g.from_position), g.to), g.to_position);
}
std::uint64_t mix(std::uint64_t h, const Path& path) {
  for (const auto& v : path.verbs()) {
    h = mix(h, static_cast<std::uint64_t>(v.kind));
    for (const Point& p : v.p) h = mix(h, p);  // unused points are zero in every frame
  }
  return mix(h, static_cast<std::uint64_t>(path.verbs().size()));
}

// The op's content; the objects it shares are hashed by identity and kept in `keep`.
std::uint64_t op_hash(const DrawOp& op, std::vector<std::shared_ptr<const void>>& keep) {
  std::uint64_t h = mix(std::uint64_t{0x51ed27}, static_cast<std::uint64_t>(op.index()));
  std::visit(
      [&](const auto& o) {
        using T = std::decay_t<decltype(o)>;
        if constexpr (std::is_same_v<T, draw::Quad>) {
          h = mix(mix(mix(h, o.bounds), o.radii), o.background);
          h = mix(mix(mix(mix(h, o.border_widths.top), o.border_widths.right), o.border_widths.bottom), o.border_widths.left);
          h = mix(mix(h, o.border_color), static_cast<std::uint64_t>(o.border_style));
        } else if constexpr (std::is_same_v<T, draw::Shadow>) {
          h = mix(mix(mix(h, o.bounds), o.radii), o.shadow.offset);
          h = mix(mix(mix(h, o.shadow.blur), o.shadow.spread), o.shadow.color);
        } else if constexpr (std::is_same_v<T, draw::Text>) {
          h = mix(mix(h, o.origin), o.layout.get());
          if (o.layout) keep.push_back(o.layout);
        } else if constexpr (std::is_same_v<T, draw::PathFill>) {
          h = mix(mix(h, o.path), o.fill);
        } else if constexpr (std::is_same_v<T, draw::PathLine>) {
          h = mix(mix(mix(mix(mix(h, o.path), o.stroke.width), o.stroke.miter_limit), o.stroke.tolerance), o.color);
          for (float d : o.stroke.dash) h = mix(h, d);
        } else if constexpr (std::is_same_v<T, draw::Image>) {
          h = mix(mix(mix(h, o.bounds), o.image.get()), o.radii);
          h = mix(mix(h, static_cast<std::uint64_t>(o.fit)), static_cast<std::uint64_t>(o.grayscale));
          if (o.image) keep.push_back(o.image);
        } else if constexpr (std::is_same_v<T, draw::Svg>) {
          h = mix(mix(mix(mix(h, o.bounds), o.data.get()), o.data_id), o.rotation);
          h = mix(h, o.live.get());
          h = o.tint ? mix(mix(h, std::uint64_t{1}), *o.tint) : mix(h, std::uint64_t{0});
          if (o.data) keep.push_back(o.data);
          if (o.live) keep.push_back(o.live);
        }
      },
      op);
  return h;
}

}  // namespace

SceneTiles hash_scene_tiles(const Scene& scene, Size viewport, float tile, std::size_t from) {
  return hash_op_tiles(scene.ops(), from, scene.ops().size(), viewport, tile);
}

SceneTiles hash_op_tiles(const std::vector<DrawOp>& ops, std::size_t from, std::size_t to, Size viewport, float tile) {
  SceneTiles out;
  out.viewport = viewport;
  out.tile = tile;
  out.columns = std::max(0, static_cast<int>(std::ceil(viewport.width / tile)));
  out.rows = std::max(0, static_cast<int>(std::ceil(viewport.height / tile)));
  out.hashes.assign(static_cast<std::size_t>(out.columns) * static_cast<std::size_t>(out.rows), 0);
  if (out.hashes.empty()) return out;
  // What each op is painted under: the visible part of the window (clips cut it) and a hash of
  // the clips' shapes and the opacities, so that a change to either reaches every op below it.
  struct State {
    QRectF visible;
    std::uint64_t hash;
  };
  std::vector<State> stack{{QRectF(0, 0, viewport.width, viewport.height), 0x7a11e5ULL}};
  for (std::size_t i = std::min(from, ops.size()), end = std::min(to, ops.size()); i < end; ++i) {
    const DrawOp& op = ops[i];
    if (const auto* clip = std::get_if<draw::PushClip>(&op)) {
      stack.push_back({stack.back().visible.intersected(qrect(clip->bounds)), mix(mix(stack.back().hash, clip->bounds), clip->radii)});
      continue;
    }
    if (const auto* opacity = std::get_if<draw::PushOpacity>(&op)) {
      stack.push_back({stack.back().visible, mix(mix(stack.back().hash, std::uint64_t{2}), opacity->opacity)});
      continue;
    }
    if (std::holds_alternative<draw::PopClip>(op) || std::holds_alternative<draw::PopOpacity>(op)) {
      if (stack.size() > 1) stack.pop_back();
      continue;
    }
    // A layer paints what its ops paint; the ops themselves are hashed where they come.
    if (std::holds_alternative<draw::Layer>(op)) continue;
    const auto ink = ink_of(op);
    if (!ink) continue;
    // Antialiased edges reach into the pixel a fractional edge lies in.
    const QRectF seen = ink->adjusted(-1, -1, 1, 1).intersected(stack.back().visible);
    if (seen.isEmpty()) continue;
    const std::uint64_t h = mix(op_hash(op, out.keep), stack.back().hash);
    const int c0 = std::clamp(static_cast<int>(std::floor(seen.left() / tile)), 0, out.columns - 1);
    const int c1 = std::clamp(static_cast<int>(std::floor(seen.right() / tile)), 0, out.columns - 1);
    const int r0 = std::clamp(static_cast<int>(std::floor(seen.top() / tile)), 0, out.rows - 1);
    const int r1 = std::clamp(static_cast<int>(std::floor(seen.bottom() / tile)), 0, out.rows - 1);
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) {
        auto& t = out.hashes[static_cast<std::size_t>(r) * static_cast<std::size_t>(out.columns) + static_cast<std::size_t>(c)];
        t = mix(t, h);
      }
  }
  return out;
}

QRegion changed_tiles(const SceneTiles& before, const SceneTiles& after) {
  const QRect whole(0, 0, static_cast<int>(std::ceil(after.viewport.width)), static_cast<int>(std::ceil(after.viewport.height)));
  if (before.viewport != after.viewport || before.tile != after.tile || before.hashes.size() != after.hashes.size())
    return QRegion(whole);
  QRegion region;
  const int t = static_cast<int>(after.tile);
  for (int r = 0; r < after.rows; ++r) {
    // Runs of changed tiles along the row, as one rectangle each.
    int c = 0;
    while (c < after.columns) {
      const auto at = [&](int col) { return static_cast<std::size_t>(r) * static_cast<std::size_t>(after.columns) + static_cast<std::size_t>(col); };
      if (before.hashes[at(c)] == after.hashes[at(c)]) {
        ++c;
        continue;
      }
      const int start = c;
      while (c < after.columns && before.hashes[at(c)] != after.hashes[at(c)]) ++c;
      region += QRect(start * t, r * t, (c - start) * t, t).intersected(whole);
    }
  }
  return region;
}

namespace {
// The repaints of part of a window this thread has made.
thread_local std::uint64_t region_repaints_made = 0;

struct Mapped {
  void* data;
  std::size_t bytes;
};

// A picture whose pixels are mapped rather than allocated: a page takes memory only once a paint
// reaches it, so a window-sized picture that only a spinner's square is painted into holds the
// few dozen pages of the rows it crosses, not the whole window's 5 MB; and the pages go back to
// the system with the picture, not into the heap.
QImage mapped_picture(QSize size) {
  const qsizetype stride = static_cast<qsizetype>(size.width()) * 4;
  const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(size.height());
  void* data = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (data == MAP_FAILED) return QImage(size, QImage::Format_ARGB32_Premultiplied);
  auto* mapped = new Mapped{data, bytes};
  return QImage(static_cast<uchar*>(data), size.width(), size.height(), stride, QImage::Format_ARGB32_Premultiplied,
                [](void* info) {
                  auto* m = static_cast<Mapped*>(info);
                  ::munmap(m->data, m->bytes);
                  delete m;
                },
                mapped);
}

}  // namespace

std::uint64_t region_repaints() { return region_repaints_made; }

void paint_scene_region(QPainter& p, const Scene& scene, float scale, const QRegion& region, Size viewport) {
  if (region.isEmpty()) return;
  const QSize device(static_cast<int>(std::ceil(viewport.width * scale)), static_cast<int>(std::ceil(viewport.height * scale)));
  if (device.isEmpty()) return;
  // Painted where the window's picture is, clipped to the region: a picture of its own for the
  // squares would be a second window-sized raster held for good (5 MB at 1440 x 900), and the
  // copy out of it a second pass over each square.
  p.save();
  p.setClipRegion(region);
  const std::size_t from = first_shown_op(scene, device, scale);
  const bool covered = scale == std::floor(scale) && (from > 0 || fills_every_pixel(scene, device, scale));
  if (!covered)
    for (const QRect& r : region) p.fillRect(r, Qt::black);
  paint_scene(p, scene, scale, &region, from);
  p.restore();
  ++region_repaints_made;
}

QImage render_scene(const Scene& scene, Size size, float scale, QColor clear) {
  const int w = std::max(1, static_cast<int>(std::lround(size.width * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(size.height * scale)));
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale);
  image.fill(clear);
  QPainter p(&image);
  paint_scene(p, scene, scale, nullptr, first_shown_op(scene, image.size(), scale));
  p.end();
  return image;
}

}  // namespace ui::platform

namespace ui {

std::shared_ptr<const RenderImage> rasterize_ops(const std::vector<DrawOp>& ops, Bounds area, float scale) {
  const int w = static_cast<int>(std::lround(area.size.width * scale));
  const int h = static_cast<int>(std::lround(area.size.height * scale));
  if (w <= 0 || h <= 0 || !(scale > 0)) return nullptr;
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Qt::NoPen);
    p.scale(scale, scale);
    p.translate(-area.origin.x, -area.origin.y);
    platform::paint_ops(p, ops, 0, ops.size(), scale);
  }
  // Ids of their own, apart from decoded images'.
  static std::atomic<std::uint64_t> next{std::uint64_t{1} << 62};
  auto out = std::make_shared<RenderImage>();
  out->id = next.fetch_add(1);
  out->size = Size{static_cast<float>(w), static_cast<float>(h)};
  auto pixels = std::make_shared<PlatformImage>();
  pixels->image = std::move(image);
  out->platform = std::move(pixels);
  return out;
}

}  // namespace ui
