// What the Qt painter puts on screen for borders and clipping containers, read back as pixels
// from the headless harness (the PNGs land in the build tree for a look).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

#include "ui/platform/qt_paint.hpp"
#include "ui/platform/qt_text.hpp"
#include "ui/testing.hpp"
#include "ui/ui.hpp"

namespace {

using namespace ui;

struct Scene {
  std::function<AnyElement()> build;
  AnyElement render(Window&, Context<Scene>&) { return build(); }
};

// A white window with `box` at (x, y) in logical px.
struct Shot {
  harness::TestApp t;
  std::optional<harness::TestWindow> w;
  harness::Pixels px;
  float scale = 1;

  Shot(Size size, std::function<AnyElement()> box, float s) : scale(s) {
    auto [win, view] = t.open<Scene>(size, [box](Context<Scene>&) {
      return Scene{[box] { return div().size_full().relative().bg(white()).child(box()); }};
    });
    w.emplace(win);
    w->set_scale(scale);
    w->draw();
    px = w->pixels();
  }
  void save(const std::string& name) const {
    const auto dir = std::filesystem::path(VASDEL_BINARY_DIR) / "ui-paint";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(w->save_png(dir / name));
  }
  // The largest difference of any channel from `c` over the device pixels whose centres lie in
  // the logical rectangle.
  float max_diff(Bounds b, Rgba c) const {
    float worst = 0;
    const int x0 = static_cast<int>(std::floor(b.left() * scale)), x1 = static_cast<int>(std::ceil(b.right() * scale));
    const int y0 = static_cast<int>(std::floor(b.top() * scale)), y1 = static_cast<int>(std::ceil(b.bottom() * scale));
    for (int y = std::max(0, y0); y < std::min(px.height, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(px.width, x1); ++x) {
        const Rgba p = px.at(x, y);
        worst = std::max({worst, std::abs(p.r - c.r), std::abs(p.g - c.g), std::abs(p.b - c.b)});
      }
    return worst;
  }
};

constexpr Rgba kWhite{1, 1, 1, 1};
constexpr Rgba kRed{1, 0, 0, 1};
constexpr Rgba kGreen{0, 1, 0, 1};
constexpr float kClean = 1.5f / 255;  // rounding only

Div placed(float x, float y, float w, float h) {
  return div().absolute().left(px(x)).top(px(y)).w(px(w)).h(px(h));
}

// Red on white: how much red a device pixel shows, the largest over the logical rectangle.
float red(const Shot& s, Bounds b) { return s.max_diff(b, kWhite); }

struct BorderCase {
  const char* name;
  Edges<float> widths;
  float radius;
  bool dashed = false;
};

TEST(Paint, BordersPaintOnlyTheSidesThatHaveAWidth) {
  const BorderCase cases[] = {
      {"bottom", {0, 0, 1, 0}, 0},
      {"bottom-rounded", {0, 0, 1, 0}, 6},
      {"right-rounded", {0, 3, 0, 0}, 10},
      {"left-top-mixed", {1, 0, 0, 4}, 0},
      {"left-top-mixed-rounded", {1, 0, 0, 4}, 8},
      {"all-mixed-rounded", {1, 2, 3, 4}, 8},
      {"three-sides-rounded", {2, 2, 2, 0}, 12},
      {"dashed-top-and-bottom", {1, 0, 3, 0}, 0, true},
  };
  // Whole and fractional positions (rem sizes and scaling put edges between device pixels).
  const Bounds boxes[] = {{{10, 10}, {60, 40}}, {{10.3f, 10.6f}, {60.4f, 40.2f}}};
  for (const auto& c : cases)
    for (const Bounds box : boxes)
      for (float scale : {1.0f, 1.5f, 2.0f}) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(box.left()) + " @" + std::to_string(scale));
        const Edges<float> bw = c.widths;
        const float r = c.radius;
        Shot s({80, 60}, [bw, r, box, dashed = c.dashed] {
          auto d = placed(box.left(), box.top(), box.size.width, box.size.height).border_color(rgb(0xff0000)).rounded(px(r));
          if (dashed) d = std::move(d).border_dashed();
          d = std::move(d).border_t(bw.top).border_r(bw.right).border_b(bw.bottom).border_l(bw.left);
          return AnyElement(std::move(d));
        }, scale);
        if (scale == 2.0f && box.left() == 10) s.save(std::string("border-") + c.name + ".png");
        const float L = box.left(), T = box.top(), R = box.right(), B = box.bottom();
        // Nothing outside the box.
        EXPECT_LT(red(s, Bounds::from_ltrb(0, 0, 80, T - 1)), kClean);
        EXPECT_LT(red(s, Bounds::from_ltrb(0, B + 1, 80, 60)), kClean);
        EXPECT_LT(red(s, Bounds::from_ltrb(0, 0, L - 1, 60)), kClean);
        EXPECT_LT(red(s, Bounds::from_ltrb(R + 1, 0, 80, 60)), kClean);
        // Nothing inside the border: a cross that keeps off the rounded corners.
        EXPECT_LT(red(s, Bounds::from_ltrb(L + std::max(bw.left, r) + 1, T + bw.top + 1, R - std::max(bw.right, r) - 1, B - bw.bottom - 1)), kClean);
        EXPECT_LT(red(s, Bounds::from_ltrb(L + bw.left + 1, T + std::max(bw.top, r) + 1, R - bw.right - 1, B - std::max(bw.bottom, r) - 1)), kClean);
        // Across each side's edge, over its middle: red where it has a width, none at all where not.
        const float cx = (L + R) / 2, cy = (T + B) / 2;
        const std::pair<float, Bounds> sides[] = {
            {bw.top, Bounds::from_ltrb(cx - 5, T - 1, cx + 5, T + 1)},
            {bw.bottom, Bounds::from_ltrb(cx - 5, B - 1, cx + 5, B + 1)},
            {bw.left, Bounds::from_ltrb(L - 1, cy - 5, L + 1, cy + 5)},
            {bw.right, Bounds::from_ltrb(R - 1, cy - 5, R + 1, cy + 5)},
        };
        for (const auto& [width, band] : sides) {
          if (width > 0) {
            EXPECT_GT(red(s, band), 0.5f);
          } else {
            EXPECT_LT(red(s, band), kClean);
          }
        }
        // A corner between two sides without a border shows none of it, up to the box's corner.
        const float k = r + 2;
        const std::tuple<float, float, Bounds> corners[] = {
            {bw.top, bw.left, Bounds::from_ltrb(L - 1, T - 1, L + k, T + k)},
            {bw.top, bw.right, Bounds::from_ltrb(R - k, T - 1, R + 1, T + k)},
            {bw.bottom, bw.left, Bounds::from_ltrb(L - 1, B - k, L + k, B + 1)},
            {bw.bottom, bw.right, Bounds::from_ltrb(R - k, B - k, R + 1, B + 1)},
        };
        for (const auto& [a, b, area] : corners)
          if (a == 0 && b == 0) {
            EXPECT_LT(red(s, area), kClean);
          }
      }
}

// Containers that hide or scroll their overflow clip whatever their children paint, text and
// grandchildren included, to their box (rounded when it is), and only along the clipped axes.
TEST(Paint, ClippingContainersClipWhatTheirChildrenPaint) {
  struct Case {
    const char* name;
    std::function<AnyElement()> build;
    std::vector<Bounds> clean, painted;
  };
  const Case cases[] = {
      {"hidden",
       [&] { return AnyElement(placed(10, 10, 40, 30).overflow_hidden().child(placed(20, 10, 60, 40).bg(rgb(0x00ff00)))); },
       {Bounds::from_ltrb(51, 0, 100, 80), Bounds::from_ltrb(0, 41, 100, 80)},
       {Bounds::from_ltrb(31, 21, 49, 39)}},
      {"rounded",
       [&] { return AnyElement(placed(10, 10, 40, 30).overflow_hidden().rounded(px(12)).child(placed(-5, -5, 60, 50).bg(rgb(0x00ff00)))); },
       {Bounds::from_ltrb(0, 0, 100, 9), Bounds::from_ltrb(10, 10, 12, 12), Bounds::from_ltrb(48, 38, 50, 40)},
       {Bounds::from_ltrb(22, 12, 38, 38)}},
      {"only-x",
       [&] { return AnyElement(placed(10, 10, 40, 30).overflow_x_hidden().child(placed(20, 10, 60, 40).bg(rgb(0x00ff00)))); },
       {Bounds::from_ltrb(51, 0, 100, 80)},
       {Bounds::from_ltrb(31, 21, 49, 39)}},
      {"nested",
       [&] {
         return AnyElement(placed(10, 10, 60, 50).overflow_hidden().child(
             placed(20, 20, 60, 20).overflow_y_hidden().child(placed(-30, -10, 100, 40).bg(rgb(0x00ff00)))));
       },
       {Bounds::from_ltrb(0, 0, 100, 29), Bounds::from_ltrb(71, 0, 100, 80), Bounds::from_ltrb(0, 51, 100, 80)},
       {Bounds::from_ltrb(11, 31, 69, 49)}},
      {"scrolled-text",
       [&] {
         // Scrolled part way into the second row: rows are cut at both edges.
         ScrollHandle handle;
         handle.set_offset({0, -21});
         auto rows = placed(10, 10, 50, 30).overflow_y_scroll().track_scroll(handle).flex_col();
         for (int i = 0; i < 6; ++i)
           rows = std::move(rows).child(div().flex_none().h(px(14)).text_size(px(12)).line_height(px(14)).text_color(rgb(0x000000))
                                            .child("Row " + std::to_string(i)));
         return AnyElement(std::move(rows));
       },
       {Bounds::from_ltrb(0, 0, 100, 9), Bounds::from_ltrb(0, 41, 100, 80)},
       {Bounds::from_ltrb(10, 10, 60, 40)}},
  };
  for (const auto& c : cases)
    for (float scale : {1.0f, 1.5f}) {
      SCOPED_TRACE(std::string(c.name) + " @" + std::to_string(scale));
      Shot s({100, 80}, c.build, scale);
      if (scale == 1.5f) s.save(std::string("clip-") + c.name + ".png");
      for (const Bounds& b : c.clean) EXPECT_LT(s.max_diff(b, kWhite), kClean);
      for (const Bounds& b : c.painted) EXPECT_GT(s.max_diff(b, kWhite), 0.5f);
    }
}

// A bordered container clips inside its border: children never paint over it, nor over its
// rounded corners.
TEST(Paint, ClippingContainersKeepTheirBorderVisible) {
  for (float radius : {0.0f, 10.0f})
    for (float scale : {1.0f, 1.5f}) {
      SCOPED_TRACE("radius " + std::to_string(radius) + " @" + std::to_string(scale));
      Shot s({100, 80}, [radius] {
        return AnyElement(placed(10, 10, 60, 40).border(4).border_color(rgb(0xff0000)).rounded(px(radius)).overflow_hidden()
                              .child(placed(-10, -10, 100, 80).bg(rgb(0x00ff00))));
      }, scale);
      if (scale == 1.5f) s.save("clip-bordered-" + std::to_string(static_cast<int>(radius)) + ".png");
      // The middle of each side's border band.
      for (const Bounds& band : {Bounds::from_ltrb(11, 25, 13, 35), Bounds::from_ltrb(67, 25, 69, 35),
                                 Bounds::from_ltrb(30, 11, 50, 13), Bounds::from_ltrb(30, 47, 50, 49)})
        EXPECT_LT(s.max_diff(band, kRed), kClean);
      EXPECT_LT(s.max_diff(Bounds::from_ltrb(20, 20, 60, 40), kGreen), kClean);
      // Outside the rounded corner stays white; the child does not show there either.
      if (radius > 0) {
        EXPECT_LT(s.max_diff(Bounds::from_ltrb(10, 10, 11.5f, 11.5f), kWhite), kClean);
      }
    }
}

}  // namespace

namespace {

// A shadow of a large box is drawn from a smaller box's blur with its middle repeated: it must
// give the very pixels blurring the whole box gives, for any corners, blur, size and scale.
TEST(Paint, ALargeShadowIsThePictureItsWholeBlurGives) {
  struct Case {
    float w, h, blur, scale;
    ui::Corners<float> radii;
  };
  const Case cases[] = {
      {900, 640, 24, 1, ui::Corners<float>::all(12)},
      {700.4f, 300.7f, 16, 1, ui::Corners<float>::all(6)},
      {500, 420, 10, 2, {20, 0, 4, 0}},
      {333.3f, 222.2f, 7, 1.5f, {0, 30, 0, 8}},
      {1200, 40, 12, 1, ui::Corners<float>::all(0)},
      {60, 800, 30, 1.25f, ui::Corners<float>::all(20)},
  };
  for (const Case& c : cases) {
    const float margin = c.blur * 1.5f + 1;
    const QColor colour(10, 20, 30, 90);
    const QImage fast = ui::platform::blurred_box({c.w, c.h}, c.radii, c.blur, margin, c.scale, colour);
    const QImage whole = ui::platform::blurred_box({c.w, c.h}, c.radii, c.blur, margin, c.scale, colour, false);
    ASSERT_EQ(fast.size(), whole.size()) << c.w << "x" << c.h;
    int differ = 0;
    for (int y = 0; y < whole.height(); ++y)
      for (int x = 0; x < whole.width(); ++x) differ += fast.pixel(x, y) != whole.pixel(x, y);
    EXPECT_EQ(differ, 0) << c.w << "x" << c.h << " blur " << c.blur << " scale " << c.scale;
  }
}

// In a window the shadow is drawn from its small picture, piece by piece: wherever the box falls,
// on a whole pixel or between two, at any scale, and whatever box of another size drew the picture
// first, the window shows the whole blur's picture put on the nearest whole pixel, with no seam.
TEST(Paint, AShadowDrawnInPiecesShowsItsWholePictureOnWholePixels) {
  harness::TestApp t;  // the painter needs the application's fonts and images
  struct Case {
    float x, y, scale, w, h;
  };
  const Case cases[] = {{40, 30, 1, 700, 400},        {40.3f, 30.7f, 1, 700, 400}, {40.5f, 30.5f, 1, 700, 400},
                        {40.5f, 30.5f, 1, 760, 330},  {40.25f, 30.5f, 1.5f, 700, 400},
                        {40.25f, 30.5f, 1.5f, 640, 410}, {41.7f, 29.2f, 2, 700, 400}};
  const ui::Corners<float> radii = ui::Corners<float>::all(12);
  const BoxShadow shadow{Point{0, 8}, 24, 0, Hsla{0.6f, 0.4f, 0.1f, 0.4f}};
  for (const Case& c : cases) {
    ui::Scene scene;
    scene.push(draw::Shadow{Bounds{Point{c.x, c.y}, Size{c.w, c.h}}, radii, shadow});
    const QImage drawn = ui::platform::render_scene(scene, Size{820, 520}, c.scale);

    const float margin = shadow.blur * 1.5f + 1;
    QImage whole = ui::platform::blurred_box({c.w, c.h}, radii, shadow.blur, margin, c.scale,
                                             ui::platform::to_qcolor(shadow.color), false);
    whole.setDevicePixelRatio(1);
    QImage expected(drawn.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    {
      QPainter p(&expected);
      p.drawImage(QPoint(qRound((c.x - margin) * c.scale), qRound((c.y + 8 - margin) * c.scale)), whole);
    }
    int differ = 0;
    for (int y = 0; y < drawn.height(); ++y)
      for (int x = 0; x < drawn.width(); ++x) differ += drawn.pixel(x, y) != expected.pixel(x, y);
    EXPECT_EQ(differ, 0) << c.w << "x" << c.h << " at " << c.x << "," << c.y << " scale " << c.scale;
  }
}

// A group at no opacity leaves the pixels as they were, and what follows it paints as usual: a
// window shows the same as with the group left out, whether the group nests clips and other
// opacities, sits inside a group that shows, or is made invisible by the group around it.
TEST(Paint, AGroupAtNoOpacityPaintsNothingAndWhatFollowsPaintsAsUsual) {
  harness::TestApp t;  // the painter needs the application's fonts and images
  const auto quad = [](float x, float y, float w, float h, Hsla c) {
    draw::Quad q;
    q.bounds = {{x, y}, {w, h}};
    q.radii = Corners<float>::all(6);
    q.background = c;
    return DrawOp(q);
  };
  const Hsla red{0, 0.8f, 0.5f, 1}, blue{0.6f, 0.8f, 0.5f, 1}, green{0.3f, 0.8f, 0.4f, 0.9f}, yellow{0.15f, 0.9f, 0.5f, 1};
  const DrawOp clip = draw::PushClip{{{20, 20}, {120, 80}}, Corners<float>::all(10)};
  const DrawOp unclip = draw::PopClip{}, hidden = draw::PushOpacity{0}, half = draw::PushOpacity{0.5f},
               pop = draw::PopOpacity{};
  struct Case {
    const char* what;
    std::vector<DrawOp> ops, expected;
  };
  const Case cases[] = {
      {"hidden group with a clip inside, then a box",
       {quad(0, 0, 200, 120, red), hidden, quad(10, 10, 150, 90, blue), clip, quad(0, 0, 200, 120, green), unclip, pop,
        quad(30, 30, 40, 40, yellow)},
       {quad(0, 0, 200, 120, red), quad(30, 30, 40, 40, yellow)}},
      {"hidden group inside a half one, then a box in the half one",
       {half, quad(0, 0, 200, 120, red), hidden, quad(10, 10, 150, 90, blue), pop, quad(30, 30, 40, 40, yellow), pop},
       {half, quad(0, 0, 200, 120, red), quad(30, 30, 40, 40, yellow), pop}},
      {"half group inside a hidden one, then a box",
       {hidden, half, quad(10, 10, 150, 90, blue), pop, quad(0, 0, 200, 120, green), pop, quad(30, 30, 40, 40, yellow)},
       {quad(30, 30, 40, 40, yellow)}},
      {"hidden inner group of a hidden one, both left whole",
       {hidden, hidden, quad(10, 10, 150, 90, blue), pop, clip, quad(0, 0, 200, 120, green), unclip, pop,
        quad(60, 20, 40, 40, yellow)},
       {quad(60, 20, 40, 40, yellow)}},
  };
  for (const Case& c : cases) {
    for (const float scale : {1.0f, 1.5f}) {
      ui::Scene with, without;
      for (const auto& op : c.ops) with.push(op);
      for (const auto& op : c.expected) without.push(op);
      const QImage shown = ui::platform::render_scene(with, Size{200, 120}, scale, Qt::white);
      const QImage expected = ui::platform::render_scene(without, Size{200, 120}, scale, Qt::white);
      ASSERT_EQ(shown.size(), expected.size()) << c.what;
      int differ = 0;
      for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) differ += shown.pixel(x, y) != expected.pixel(x, y);
      EXPECT_EQ(differ, 0) << c.what << " at scale " << scale;
    }
  }
}

}  // namespace

namespace {

// Where an opaque box covers its own shadow, the shadow's pixels there are left unpainted: the
// window must show exactly what painting every op on its own, one after another, shows. Boxes whole
// and between pixels, rounded and bordered, boxes that let the shadow show through (translucent,
// at part opacity, under a rounded clip's edge, not the next op) and repaints of part of a window.
TEST(Paint, AShadowUnderTheBoxThatCastsItShowsOnlyWhereTheBoxLetsItThrough) {
  harness::TestApp t;  // the painter needs the application's fonts and images
  const Hsla page{0.6f, 0.1f, 0.97f, 1}, ink{0.6f, 0.5f, 0.2f, 1}, glass{0.6f, 0.1f, 0.97f, 0.6f};
  const BoxShadow near{Point{0, 1}, 3, 0, Hsla{0, 0, 0, 0.3f}}, wide{Point{0, 8}, 24, -2, Hsla{0.6f, 0.4f, 0.1f, 0.4f}};
  const auto box = [](Bounds b, float radius, Hsla fill, float border = 0, Hsla border_color = {}) {
    draw::Quad q;
    q.bounds = b;
    q.radii = Corners<float>::all(radius);
    q.background = fill;
    q.border_widths = Edges<float>::all(border);
    q.border_color = border_color;
    return DrawOp(q);
  };
  const auto cast = [](Bounds b, float radius, BoxShadow s) { return DrawOp(draw::Shadow{b, Corners<float>::all(radius), s}); };
  const Bounds whole{{30, 20}, {540, 330}}, between{{30.4f, 19.7f}, {539.3f, 330.6f}};
  struct Case {
    const char* what;
    std::vector<DrawOp> ops;
  };
  const Case cases[] = {
      {"a page on whole pixels, two shadows", {cast(whole, 12, near), cast(whole, 12, wide), box(whole, 12, page)}},
      {"a page between pixels", {cast(between, 12, near), cast(between, 12, wide), box(between, 12, page)}},
      {"square corners between pixels", {cast(between, 0, wide), box(between, 0, page)}},
      {"square corners and a border", {cast(between, 0, wide), box(between, 0, page, 3, ink)}},
      {"a translucent box", {cast(whole, 12, wide), box(whole, 12, glass)}},
      {"at part opacity",
       {draw::PushOpacity{0.7f}, cast(whole, 12, wide), box(whole, 12, page), draw::PopOpacity{}}},
      {"under a rounded clip whose edge crosses the box",
       {draw::PushClip{{{60, 60}, {300, 200}}, Corners<float>::all(40)}, cast(whole, 12, wide), box(whole, 12, page),
        draw::PopClip{}}},
      {"under a clip between pixels",
       {draw::PushClip{{{60.5f, 60.3f}, {300.4f, 200.2f}}, {}}, cast(whole, 12, wide), box(whole, 12, page),
        draw::PopClip{}}},
      {"another op before the box", {cast(whole, 12, wide), box({{200, 100}, {40, 40}}, 0, ink), box(whole, 12, page)}},
      {"a smaller box over part of the shadow", {cast(whole, 12, wide), box({{100.5f, 80}, {200, 150.5f}}, 6, page)}},
  };
  const QRegion parts[] = {QRegion(), QRegion(0, 0, 600, 400), QRegion(40, 30, 200, 120) + QRegion(300, 200, 280, 180)};
  for (const Case& c : cases)
    for (const float scale : {1.0f, 1.5f, 2.0f})
      for (const QRegion& part : parts) {
        const QRegion* only = part.isEmpty() ? nullptr : &part;
        ui::Scene scene;
        for (const auto& op : c.ops) scene.push(op);
        const auto paint = [&](const std::function<void(QPainter&)>& ops) {
          QImage img(static_cast<int>(600 * scale), static_cast<int>(400 * scale), QImage::Format_ARGB32_Premultiplied);
          img.setDevicePixelRatio(scale);
          img.fill(Qt::white);
          QPainter p(&img);
          ops(p);
          p.end();
          return img;
        };
        const QImage shown = paint([&](QPainter& p) { ui::platform::paint_scene(p, scene, scale, only); });
        const QImage expected = paint([&](QPainter& p) {
          for (const auto& op : c.ops) {
            ui::Scene one;
            one.push(op);
            ui::platform::paint_scene(p, one, scale, only);
          }
        });
        int differ = 0;
        for (int y = 0; y < shown.height(); ++y)
          for (int x = 0; x < shown.width(); ++x) differ += shown.pixel(x, y) != expected.pixel(x, y);
        EXPECT_EQ(differ, 0) << c.what << " at scale " << scale << (only ? " in part" : "");
      }
}

}  // namespace

namespace {

// A box of one fill, as a display list op.
DrawOp box_op(Bounds b, Hsla fill, float radius = 0) {
  draw::Quad q;
  q.bounds = b;
  q.radii = Corners<float>::all(radius);
  q.background = fill;
  return DrawOp(q);
}

// A whole-window paint leaves the picture's old pixels unfilled only when the frame's first op
// covers them all: a frame said to fill every pixel shows the same over black as over red, and
// each box that lets a pixel through (an edge between pixels, a rounded corner, some
// transparency, a gradient into a translucent colour, a box smaller than the window, a clip
// first) is not taken for one.
TEST(Paint, AFrameThatFillsEveryPixelShowsNothingOfThePictureBeneath) {
  harness::TestApp t;  // the painter needs the application's fonts and images
  const Hsla grey{0.6f, 0.05f, 0.1f, 1}, faint{0.6f, 0.05f, 0.1f, 0.98f};
  const Size window{300, 200};
  const Fill gradient = linear_gradient(90, grey, Hsla{0, 0, 1, 0.5f});
  struct Case {
    const char* what;
    std::vector<DrawOp> ops;
    bool fills;
  };
  const Case cases[] = {
      {"the window's box", {box_op({{0, 0}, window}, grey), box_op({{20, 20}, {50, 50}}, faint, 8)}, true},
      {"a box past the window", {box_op({{-3, -3}, {310, 210}}, grey)}, true},
      {"an edge between pixels", {box_op({{0, 0}, {299.6f, 200}}, grey)}, false},
      {"rounded corners", {box_op({{0, 0}, window}, grey, 6)}, false},
      {"some transparency", {box_op({{0, 0}, window}, faint)}, false},
      {"a gradient", {[&] {
         draw::Quad q;
         q.bounds = {{0, 0}, window};
         q.background = gradient;
         return DrawOp(q);
       }()},
       false},
      {"a smaller box", {box_op({{0, 1}, {300, 199}}, grey)}, false},
      {"a clip first", {draw::PushClip{{{0, 0}, {150, 200}}, {}}, box_op({{0, 0}, window}, grey), draw::PopClip{}}, false},
  };
  for (const Case& c : cases)
    for (const float scale : {1.0f, 1.5f}) {
      ui::Scene scene;
      for (const auto& op : c.ops) scene.push(op);
      const QImage over_black = ui::platform::render_scene(scene, window, scale, Qt::black);
      const QImage over_red = ui::platform::render_scene(scene, window, scale, Qt::red);
      EXPECT_EQ(ui::platform::fills_every_pixel(scene, over_black.size(), scale), c.fills) << c.what << " at " << scale;
      EXPECT_EQ(over_black == over_red, c.fills) << c.what << " at " << scale;
    }
}

// A screen laid over the whole window (the first run's welcome over the pages) hides what is
// painted before it: painting from the op `first_shown_op` names gives the pixels painting every
// op gives, over any picture. A box that lets some pixel through, or one that is not painted as
// it stands (in a clip, at part opacity, inside a kept layer), hides nothing.
TEST(Paint, AScreenOverTheWholeWindowHidesWhatIsPaintedBeforeIt) {
  harness::TestApp t;  // the painter needs the application's fonts and images
  const Size window{300, 200};
  const Hsla paper{0.1f, 0.2f, 0.93f, 1}, ink{0.6f, 0.6f, 0.3f, 1}, faint{0.1f, 0.2f, 0.93f, 0.97f};
  // What lies beneath: a page with a shadowed card, a kept layer and a box that reaches past
  // the window.
  const std::vector<DrawOp> beneath = {
      box_op({{0, 0}, window}, Hsla{0, 0, 0.2f, 1}),
      draw::Shadow{{{40, 30}, {200, 120}}, Corners<float>::all(10), BoxShadow{{0, 4}, 12, 0, Hsla{0, 0, 0, 0.6f}}},
      box_op({{40, 30}, {200, 120}}, ink, 10),
      draw::Layer{{{60, 60}, {80, 40}}, 2, platform::new_layer()},
      box_op({{60, 60}, {80, 40}}, paper),
      box_op({{70, 70}, {20, 20}}, ink, 4),
      box_op({{250, 150}, {90, 90}}, ink),
  };
  // What the screen holds, over it.
  const std::vector<DrawOp> above = {box_op({{100, 80}, {60, 30}}, ink, 8), box_op({{0, 190}, {300, 10}}, Hsla{0.9f, 0.7f, 0.5f, 0.5f})};
  struct Case {
    const char* what;
    std::vector<DrawOp> screen;  // put between `beneath` and `above`
    std::ptrdiff_t shown_from;   // from `beneath`'s end; -1: every op shows
  };
  const Case cases[] = {
      {"a screen over the window", {box_op({{0, 0}, window}, paper)}, 0},
      {"a screen past the window", {box_op({{-4, -4}, {310, 210}}, paper)}, 0},
      {"the later of two screens", {box_op({{0, 0}, window}, ink), box_op({{0, 0}, window}, paper)}, 1},
      {"a screen after a clip closed", {draw::PushClip{{{0, 0}, {100, 100}}, {}}, box_op({{0, 0}, window}, ink), draw::PopClip{},
                                        box_op({{0, 0}, window}, paper)},
       3},
      {"a screen that lets some light through", {box_op({{0, 0}, window}, faint)}, -1},
      {"a screen with rounded corners", {box_op({{0, 0}, window}, paper, 6)}, -1},
      {"a screen whose edge falls between pixels", {box_op({{0, 0}, {299.6f, 200}}, paper)}, -1},
      {"a screen in a clip", {draw::PushClip{{{0, 0}, window}, {}}, box_op({{0, 0}, window}, paper), draw::PopClip{}}, -1},
      {"a screen at part opacity", {draw::PushOpacity{0.5f}, box_op({{0, 0}, window}, paper), draw::PopOpacity{}}, -1},
      {"a screen inside a kept layer", {draw::Layer{{{0, 0}, window}, 1, platform::new_layer()}, box_op({{0, 0}, window}, paper)}, -1},
  };
  for (const Case& c : cases)
    for (const float scale : {1.0f, 1.5f}) {
      ui::Scene scene;
      for (const auto& op : beneath) scene.push(op);
      for (const auto& op : c.screen) scene.push(op);
      for (const auto& op : above) scene.push(op);
      const QSize device(static_cast<int>(std::ceil(window.width * scale)), static_cast<int>(std::ceil(window.height * scale)));
      const std::size_t from = ui::platform::first_shown_op(scene, device, scale);
      const std::size_t want = c.shown_from < 0 ? 0 : beneath.size() + static_cast<std::size_t>(c.shown_from);
      EXPECT_EQ(from, want) << c.what << " at " << scale;
      auto painted = [&](std::size_t first, QColor under) {
        QImage image(device, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(under);
        QPainter p(&image);
        ui::platform::paint_scene(p, scene, scale, nullptr, first);
        p.end();
        return image;
      };
      for (const QColor under : {QColor(Qt::black), QColor(Qt::red)})
        EXPECT_EQ(painted(from, under), painted(0, under)) << c.what << " at " << scale;
    }
}

}  // namespace

namespace {

// Each icon paints the asset its path names: a path written out, one made at run time and gone
// once the icon has it, two icons of one path, and paths named after a great many others (as a
// host's glyph names could be), past the paths icons share.
TEST(Paint, EveryIconPaintsTheAssetItsPathNames) {
  struct Named final : AssetSource {
    static std::string document(const std::string& path) {
      return "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 4 4'><!-- " + path + " --></svg>";
    }
    core::Result<std::optional<std::string>> load(const std::string& path) override {
      return std::optional<std::string>(document(path));
    }
    core::Result<std::vector<std::string>> list(const std::string&) override { return std::vector<std::string>{}; }
  };
  harness::TestApp t;
  t.app().set_asset_source(std::make_shared<Named>());
  std::vector<std::string> named;
  auto shown = [&] {
    named.clear();
    auto row = div().size_full().flex_row();
    row = std::move(row).child(svg().path("icons/folder.svg").size(px(4)));
    named.push_back("icons/folder.svg");
    for (const std::string kind : {"file", "folder"}) {
      row = std::move(row).child(svg().path("icons/" + kind + ".svg").size(px(4)));
      named.push_back("icons/" + kind + ".svg");
    }
    for (int i = 0; i < 6000; ++i) {
      const std::string glyph = "glyphs/g" + std::to_string(i) + ".svg";
      auto icon = svg().path(glyph).size(px(4));
      if (i % 1500 == 0 || i >= 5998) {
        row = std::move(row).child(std::move(icon));
        named.push_back(glyph);
      }
    }
    return row;
  };
  auto [win, view] = t.open<Scene>({200, 20}, [&](Context<Scene>&) { return Scene{shown}; });
  win.draw();
  std::vector<std::string> painted;
  for (const DrawOp& op : win.window().scene().ops())
    if (const auto* icon = std::get_if<draw::Svg>(&op)) painted.push_back(icon->data ? *icon->data : "");
  ASSERT_EQ(painted.size(), named.size());
  for (std::size_t i = 0; i < named.size(); ++i) EXPECT_EQ(painted[i], Named::document(named[i])) << i;
}

// An icon rendered ahead, off the UI thread, paints the very pixels of one rendered where it is
// painted: tinted or not, at whole and fractional scales, whether its picture was ready when
// painted or still on its way.
TEST(Paint, AnIconRenderedAheadPaintsAsOneRenderedInPlace) {
  harness::TestApp t;  // the painter needs the application's fonts and images
  const auto icon = std::make_shared<const std::string>(
      R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="#333" stroke-width="2">)"
      R"(<circle cx="12" cy="12" r="9" fill="#2a7" fill-opacity="0.6"/><path d="M7 12l3 3 7-7"/>)"
      R"(<rect x="3.5" y="3.5" width="5" height="5" rx="1" fill="#d33"/></svg>)");
  const Hsla tint{0.6f, 0.7f, 0.45f, 0.9f};
  static std::uint64_t next_id = 0x5eed0000;  // keys of their own, apart from other tests' icons
  for (const float scale : {1.0f, 1.5f, 2.0f})
    for (const bool wait : {true, false}) {
      ui::Scene ahead, in_place;
      std::vector<draw::Svg> prepared;
      const std::pair<Bounds, std::optional<Hsla>> icons[] = {{{{4, 4}, {14, 14}}, std::nullopt},
                                                              {{{24.3f, 4.6f}, {16, 16}}, tint},
                                                              {{{4, 30}, {11, 11}}, tint},
                                                              {{{24, 30}, {20, 13}}, std::nullopt}};
      for (const auto& [b, colour] : icons) {
        const std::uint64_t id = ++next_id;
        prepared.push_back(draw::Svg{b, icon, id, colour, 0.0f, nullptr});
        ui::platform::prepare_svg(prepared.back(), scale);
        ahead.push(prepared.back());
        in_place.push(draw::Svg{b, icon, id + 0x1000000, colour, 0.0f, nullptr});
      }
      if (wait) {
        for (const auto& svg : prepared)
          ASSERT_TRUE(t.run_until([&] { return ui::platform::svg_ready_ahead(svg, scale); }, std::chrono::seconds(10)));
      }
      const QImage shown = ui::platform::render_scene(ahead, Size{50, 50}, scale, Qt::white);
      const QImage expected = ui::platform::render_scene(in_place, Size{50, 50}, scale, Qt::white);
      int differ = 0;
      for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) differ += shown.pixel(x, y) != expected.pixel(x, y);
      EXPECT_EQ(differ, 0) << "scale " << scale << (wait ? ", ready" : ", painted at once");
      // Taken when painted: nothing waits any more.
      for (const auto& svg : prepared) EXPECT_FALSE(ui::platform::svg_ready_ahead(svg, scale));
    }
}

}  // namespace

namespace {

// A large icon, long enough to render that a run can end while one is on its way.
std::shared_ptr<const std::string> slow_icon() {
  std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="#333">)";
  for (int i = 0; i < 40; ++i)
    svg += "<circle cx=\"12\" cy=\"12\" r=\"" + std::to_string(1 + i * 0.25) + "\" stroke-dasharray=\"0.3 0.2\"/>";
  return std::make_shared<const std::string>(svg + "</svg>");
}

// Stopping the thread drops the icons it had not rendered; one asked for afterwards is rendered.
TEST(Paint, StoppingTheIconThreadDropsWhatItHadNotRenderedAndALaterIconStartsItAgain) {
  harness::TestApp t;
  const auto icon = slow_icon();
  std::vector<draw::Svg> asked;
  for (std::uint64_t i = 0; i < 16; ++i) {
    asked.push_back(draw::Svg{{{0, 0}, {600, 600}}, icon, 0x57090000 + i, std::nullopt, 0.0f, nullptr});
    ui::platform::prepare_svg(asked.back(), 2.0f);
  }
  ui::platform::stop_preparing_svgs();
  for (const auto& svg : asked) EXPECT_FALSE(ui::platform::svg_ready_ahead(svg, 2.0f));
  const draw::Svg later{{{0, 0}, {20, 20}}, icon, 0x57091000, std::nullopt, 0.0f, nullptr};
  ui::platform::prepare_svg(later, 1.0f);
  EXPECT_TRUE(t.run_until([&] { return ui::platform::svg_ready_ahead(later, 1.0f); }, std::chrono::seconds(10)));
}

// A run that ends while icons are still being rendered ahead (a short test, a window closed at
// once) exits cleanly: the platform's end stops the thread before the exit tears down the
// painter's statics under it.
TEST(PaintDeathTest, ARunEndingWhileIconsAreRenderedAheadExitsCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        {
          harness::TestApp t;
          const auto icon = slow_icon();
          for (std::uint64_t i = 0; i < 64; ++i)
            ui::platform::prepare_svg(draw::Svg{{{0, 0}, {300, 300}}, icon, 0x570a0000 + i, std::nullopt, 0.0f, nullptr}, 2.0f);
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

// A repaint of part of the window that crosses a rounded box (a spinner's square at the edge of a
// long bar, cards cut by the squares that changed) shows there exactly what painting the whole
// window shows: where the part stays away from the box's corners, on its straight edges, its
// border's strips or its middle, and where it reaches a corner; for boxes with and without a
// border, see-through, with a border of two pixels, inside a rounded clip, between pixels, and at
// twice the scale.
TEST(Paint, APartOfTheWindowAcrossARoundedBoxShowsWhatTheWholeWindowShows) {
  harness::TestApp t;  // the painter needs the application's fonts and images
  const Size window{300, 200};
  const Hsla back{0.6f, 0.2f, 0.3f, 1}, card{0.6f, 0.1f, 0.96f, 1}, line{0.6f, 0.1f, 0.8f, 1},
      glass{0.3f, 0.7f, 0.5f, 0.45f}, tint{0.0f, 0.9f, 0.4f, 0.3f}, none{0, 0, 0, 0};
  struct Box {
    const char* what;
    Bounds bounds;
    float radius;
    Edges<float> border;
    Hsla fill, edge;
  };
  const Box boxes[] = {
      {"a card with a border", {{40, 40}, {200, 100}}, 8, Edges<float>::all(1), card, line},
      {"a see-through bar", {{40, 40}, {200, 100}}, 12, {}, glass, none},
      {"a wide see-through border", {{40, 40}, {200, 100}}, 6, Edges<float>::all(2), glass, tint},
      {"a border below only", {{40, 40}, {200, 100}}, 6, {0, 0, 1, 0}, card, line},
      {"a box between pixels", {{40.5f, 40}, {200, 100}}, 8, Edges<float>::all(1), card, line},
  };
  struct Part {
    const char* what;
    QRect square;
  };
  const Part parts[] = {
      {"the top edge", QRect(100, 32, 32, 32)},     {"the left edge", QRect(32, 64, 32, 32)},
      {"the right edge", QRect(224, 64, 32, 32)},   {"the bottom edge", QRect(128, 128, 32, 32)},
      {"the middle", QRect(96, 64, 64, 32)},        {"a corner", QRect(32, 32, 32, 32)},
      {"across the box", QRect(0, 80, 300, 20)},    {"beside the box", QRect(250, 150, 40, 40)},
  };
  for (const Box& b : boxes)
    for (const Part& part : parts)
      for (const bool clipped : {false, true})
        for (const float scale : {1.0f, 2.0f}) {
          ui::Scene scene;
          scene.push(box_op({{0, 0}, window}, back));
          if (clipped) scene.push(draw::PushClip{{{20, 20}, {260, 160}}, Corners<float>::all(30)});
          draw::Quad q;
          q.bounds = b.bounds;
          q.radii = Corners<float>::all(b.radius);
          q.background = b.fill;
          q.border_widths = b.border;
          q.border_color = b.edge;
          scene.push(q);
          if (clipped) scene.push(draw::PopClip{});
          const QImage whole = ui::platform::render_scene(scene, window, scale, Qt::black);
          QImage part_painted(whole.size(), QImage::Format_ARGB32_Premultiplied);
          part_painted.fill(Qt::magenta);
          part_painted.setDevicePixelRatio(scale);
          {
            QPainter p(&part_painted);
            ui::platform::paint_scene_region(p, scene, scale, QRegion(part.square), window);
          }
          const QRect device(part.square.topLeft() * scale, part.square.size() * scale);
          int differ = 0;
          for (int y = device.top(); y <= device.bottom(); ++y)
            for (int x = device.left(); x <= device.right(); ++x)
              if (whole.rect().contains(x, y)) differ += whole.pixel(x, y) != part_painted.pixel(x, y) ? 1 : 0;
          EXPECT_EQ(differ, 0) << b.what << ", " << part.what << (clipped ? ", in a rounded clip" : "") << ", at " << scale;
        }
}
