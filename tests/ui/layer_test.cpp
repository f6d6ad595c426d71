// A cached view that paints the same ops as in the frame before is drawn from a raster: the
// picture must be the one its ops paint, and any change must show at once.
#include <gtest/gtest.h>

#include <QtGui/QImage>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "ui/platform/qt_paint.hpp"
#include "ui/testing.hpp"
#include "ui/ui.hpp"

namespace {

using namespace ui;

struct Card {
  std::string label = "Layered card";
  Hsla fill = rgb(0x2a2f3a);
  Hsla backdrop_fill = rgb(0x181a1f);
  float fade = 1;
  bool backdrop = true;
  AnyElement render(Window&, Context<Card>&) {
    // Fractional sizes and positions, rounded borders, a shadow and text over a hover colour on
    // an opaque panel: what a raster must reproduce pixel for pixel.
    auto panel = div().id("panel").p(px(0.75f));
    if (backdrop) panel = std::move(panel).bg(backdrop_fill);
    return std::move(panel).child(card());
  }
  AnyElement card() {
    return div()
        .id("card")
        .flex_col()
        .gap(px(3.5f))
        .p(px(10.25f))
        .m(px(12.5f))
        .w(px(181.5f))
        .rounded(px(7))
        .border(1.5f)
        .border_color(rgb(0x8899aa))
        .bg(fill)
        .shadow_md()
        .opacity(fade)
        .text_color(white())
        .child(div().id("row").h(px(20)).rounded(px(4)).bg(rgb(0x101010)).hover(HoverStyle().bg(rgb(0xaa3344))).child(text(label)))
        .child(div().text_size(px(11.5f)).child(text("second line, a little longer")))
        .child(div().h(px(1)).bg(rgba(0xffffff40)));
  }
};

struct Shell {
  View<Card> card;
  float fade = 1;
  AnyElement render(Window&, Context<Shell>&) {
    return div().size_full().bg(rgb(0x202020)).child(div().opacity(fade).child(cached(card)));
  }
};

struct Fixture {
  harness::TestApp t;
  std::optional<harness::TestWindow> w;
  View<Card> card;
  View<Shell> shell;
  Fixture() {
    auto [win, shell] = t.open<Shell>({260, 160}, [](Context<Shell>& cx) {
      return Shell{cx.new_view<Card>([](Context<Card>&) { return Card{}; })};
    });
    w.emplace(win);
    this->shell = shell;
    card = t.app().read(shell).card;
  }
  Window& window() { return w->window(); }
  void frame() {
    window().repaint();
    w->draw();
  }
  const draw::Layer* layer() {
    for (const DrawOp& op : window().scene().ops())
      if (const auto* l = std::get_if<draw::Layer>(&op)) return l;
    return nullptr;
  }
};

// The scene painted as it is, and painted op by op with every raster left out.
int largest_difference(const Scene& scene, Size size, float scale, bool* kept = nullptr) {
  Scene plain;
  for (DrawOp op : scene.ops()) {
    if (auto* l = std::get_if<draw::Layer>(&op)) l->raster.reset();
    plain.push(std::move(op));
  }
  const QImage a = platform::render_scene(scene, size, scale, Qt::black);
  const QImage b = platform::render_scene(plain, size, scale, Qt::black);
  if (kept)
    for (const DrawOp& op : scene.ops())
      if (const auto* l = std::get_if<draw::Layer>(&op); l && l->raster) *kept = l->raster->kept;
  if (a.size() != b.size()) return 256;
  int worst = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                        std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
    }
  return worst;
}

TEST(Layers, AnUnchangedViewIsDrawnFromARasterThatMatchesItsOps) {
  Fixture f;
  ASSERT_NE(f.layer(), nullptr);
  EXPECT_EQ(f.layer()->raster, nullptr);  // first seen: painted op by op
  EXPECT_GT(f.layer()->count, 5u);

  f.frame();
  ASSERT_NE(f.layer()->raster, nullptr);  // the same ops again: kept as a raster
  const auto kept = f.layer()->raster;
  for (const float scale : {1.0f, 2.0f, 1.25f}) {
    bool from_raster = false;
    EXPECT_LE(largest_difference(f.window().scene(), f.window().viewport_size(), scale, &from_raster), 1) << scale;
    EXPECT_TRUE(from_raster) << scale;
  }
  f.frame();
  EXPECT_EQ(f.layer()->raster, kept);
  (void)f.w->save_png(VASDEL_BINARY_DIR "/ui-layer-card.png");
}

// A change in a small part of the layer is painted again there alone, into the raster it had; a
// change over most of it is painted op by op until it stays, and a raster made again of it.
TEST(Layers, AChangeIsPaintedAgainWhereItLiesOrWholeOnceItStays) {
  Fixture f;
  f.frame();
  const auto before = f.layer()->raster;
  ASSERT_NE(before, nullptr);
  bool from_raster = false;
  EXPECT_LE(largest_difference(f.window().scene(), f.window().viewport_size(), 1, &from_raster), 1);
  ASSERT_TRUE(from_raster);
  const QRect whole = before->repainted.boundingRect();

  // A hover paints other ops without rendering the view again: only the squares of the row.
  const Bounds row = *f.w->bounds("row");
  f.w->mouse_move(row.center());
  EXPECT_EQ(f.layer()->raster, before);
  EXPECT_LE(largest_difference(f.window().scene(), f.window().viewport_size(), 1, &from_raster), 1);
  EXPECT_TRUE(from_raster);
  const QRect squares(static_cast<int>(std::floor(row.left() / 32)) * 32 - 32, static_cast<int>(std::floor(row.top() / 32)) * 32 - 32,
                      static_cast<int>(row.size.width) + 128, static_cast<int>(row.size.height) + 128);
  EXPECT_FALSE(before->repainted.isEmpty());
  EXPECT_TRUE(squares.contains(before->repainted.boundingRect())) << "the row's squares, and what its hover shadow reaches";
  EXPECT_LT(before->repainted.boundingRect().width() * before->repainted.boundingRect().height(), whole.width() * whole.height());
  f.frame();
  EXPECT_LE(largest_difference(f.window().scene(), f.window().viewport_size(), 1, &from_raster), 1);
  EXPECT_TRUE(from_raster);
  EXPECT_TRUE(before->repainted.isEmpty()) << "the same ops again: the raster as it is";

  // A change of the view's state over most of it.
  f.t.app().update(f.card, [](Card& c, Context<Card>& cx) {
    c.label = "Renamed";
    c.fill = rgb(0x3a2f2a);
    c.backdrop_fill = rgb(0x1f1a18);
    cx.notify();
  });
  f.t.draw_dirty_windows();
  EXPECT_LE(largest_difference(f.window().scene(), f.window().viewport_size(), 1, &from_raster), 1);
  EXPECT_FALSE(from_raster) << "painted op by op";
  f.frame();
  ASSERT_NE(f.layer()->raster, nullptr);
  EXPECT_LE(largest_difference(f.window().scene(), f.window().viewport_size(), 1, &from_raster), 1);
  EXPECT_TRUE(from_raster) << "made again once the same ops came again";

  // A resize changes what can be seen of it (and draws a frame).
  const auto kept = f.layer()->raster;
  f.w->resize({120, 90});
  f.frame();
  ASSERT_NE(f.layer()->raster, nullptr);
  EXPECT_NE(f.layer()->raster, kept);
  EXPECT_LE(largest_difference(f.window().scene(), f.window().viewport_size(), 1), 1);
}

TEST(Layers, OpsWithoutAnOpaqueBoxUnderThemArePaintedOneByOne) {
  // Text blended over nothing, then over the window, is not the text blended over the window.
  Fixture f;
  f.t.app().update(f.card, [](Card& c, Context<Card>& cx) {
    c.backdrop = false;
    cx.notify();
  });
  f.t.draw_dirty_windows();
  f.frame();
  ASSERT_NE(f.layer()->raster, nullptr);
  bool from_raster = true;
  EXPECT_EQ(largest_difference(f.window().scene(), f.window().viewport_size(), 1, &from_raster), 0);
  EXPECT_FALSE(from_raster);
}

TEST(Layers, OpacityBlendsEachOpAsWithoutLayers) {
  Fixture f;
  // The view's own opacity is inside its layer: the raster holds each op blended.
  f.t.app().update(f.card, [](Card& c, Context<Card>& cx) {
    c.fade = 0.5f;
    cx.notify();
  });
  f.t.draw_dirty_windows();
  f.frame();
  ASSERT_NE(f.layer()->raster, nullptr);
  EXPECT_LE(largest_difference(f.window().scene(), f.window().viewport_size(), 1), 1);

  // Inside a partly transparent parent, one raster at half opacity would differ from its
  // overlapping ops each at half opacity: the ops are painted.
  f.t.app().update(f.shell, [](Shell& s, Context<Shell>& cx) {
    s.fade = 0.5f;
    cx.notify();
  });
  f.t.draw_dirty_windows();
  f.frame();
  ASSERT_NE(f.layer()->raster, nullptr);
  EXPECT_EQ(largest_difference(f.window().scene(), f.window().viewport_size(), 1), 0);
}

}  // namespace
