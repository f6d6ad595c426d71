// An icon turned by a live turn: stepping the turn repaints the icon's square and nothing else,
// without a frame, and the pixels painted (from a kept raster, or only inside that square) are the
// ones a whole repaint at the new turn gives.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QRegion>
#include <QtSvg/QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "ui/platform/headless.hpp"
#include "ui/platform/qt_paint.hpp"
#include "ui/testing.hpp"
#include "ui/ui.hpp"

namespace {

using namespace ui;

// An arc over a quarter of the circle: every step of a turn moves its pixels.
const auto kArc = std::make_shared<const std::string>(
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path d="M12 2a10 10 0 0 1 10 10" )"
    R"(fill="none" stroke="black" stroke-width="3"/></svg>)");

struct Footer {
  std::shared_ptr<LiveTurn> turn;
  bool spinning = true;
  AnyElement render(Window&, Context<Footer>&) {
    auto row = div()
                   .id("footer")
                   .flex_row()
                   .items_center()
                   .gap(px(6))
                   .p(px(8.5f))
                   .bg(rgb(0x181a1f))
                   .text_color(white());
    row = std::move(row).child(text("Two commands queued"));
    if (spinning) row = std::move(row).child(svg().id("spinner").size(px(22)).data(kArc).rotate(turn));
    return std::move(row).child(div().w(px(30)).h(px(4)).bg(rgb(0x3355aa)));
  }
};

struct Shell {
  View<Footer> footer;
  AnyElement render(Window&, Context<Shell>&) {
    return div().size_full().bg(rgb(0x202020)).flex_col().justify_end().child(cached(footer));
  }
};

struct Fixture {
  harness::TestApp t;
  std::optional<harness::TestWindow> w;
  std::shared_ptr<LiveTurn> turn = std::make_shared<LiveTurn>();
  View<Footer> footer;
  Fixture() {
    auto [win, shell] = t.open<Shell>({240, 120}, [&](Context<Shell>& cx) {
      return Shell{cx.new_view<Footer>([&](Context<Footer>&) { return Footer{turn}; })};
    });
    w.emplace(win);
    footer = t.app().read(shell).footer;
    frame();  // the footer's ops again: kept as a raster from here on
    areas();
  }
  Window& window() { return w->window(); }
  platform::HeadlessWindow& headless() {
    return static_cast<platform::HeadlessWindow&>(window().platform_window());
  }
  std::vector<Bounds> areas() { return headless().take_area_requests(); }
  void frame() {
    window().repaint();
    w->draw();
  }
  bool from_raster() {
    for (const DrawOp& op : window().scene().ops())
      if (const auto* l = std::get_if<draw::Layer>(&op); l && l->raster) return l->raster->kept;
    return false;
  }
  QImage paint(const QRegion* only = nullptr, QImage under = {}) {
    const Size size = window().viewport_size();
    if (under.isNull()) {
      under = QImage(static_cast<int>(size.width), static_cast<int>(size.height),
                     QImage::Format_ARGB32_Premultiplied);
      under.fill(Qt::black);
    }
    QPainter p(&under);
    if (only) p.setClipRegion(*only);
    platform::paint_scene(p, window().scene(), 1, only);
    p.end();
    return under;
  }
};

// The scene painted op by op, every raster left out.
QImage plain_paint(const Scene& scene, Size size) {
  Scene plain;
  for (DrawOp op : scene.ops()) {
    if (auto* l = std::get_if<draw::Layer>(&op)) l->raster.reset();
    plain.push(std::move(op));
  }
  return platform::render_scene(plain, size, 1, Qt::black);
}

int largest_difference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 256;
  int worst = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                        std::abs(qBlue(p) - qBlue(q))});
    }
  return worst;
}

constexpr float kStep = std::numbers::pi_v<float> / 6;

TEST(LiveTurn, AStepRepaintsTheIconsSquareAloneWithoutAFrame) {
  Fixture f;
  const std::uint64_t frames = f.window().frame_count();
  const Bounds icon = *f.w->bounds("spinner");

  f.turn->set(kStep, f.t.app());
  EXPECT_FALSE(f.window().is_dirty());
  f.t.run_until_idle();
  EXPECT_EQ(f.window().frame_count(), frames);
  const auto areas = f.areas();
  ASSERT_EQ(areas.size(), 1u);
  // The square the icon can reach turned about its centre, and no more.
  EXPECT_TRUE(areas[0].contains(icon.origin));
  EXPECT_TRUE(areas[0].contains({icon.right() - 0.01f, icon.bottom() - 0.01f}));
  EXPECT_LE(areas[0].size.width, icon.size.width * 1.5f);

  // The same turn again changes nothing.
  f.turn->set(kStep, f.t.app());
  EXPECT_TRUE(f.areas().empty());
}

TEST(LiveTurn, TheIconShowsTheTurnOverTheKeptRasterAndInsideItsSquareAlone) {
  Fixture f;
  const QImage before = f.paint();
  ASSERT_TRUE(f.from_raster());
  for (int step = 1; step <= 3; ++step) {
    const QImage previous = f.paint();
    f.turn->set(kStep * static_cast<float>(step), f.t.app());
    const auto areas = f.areas();
    ASSERT_EQ(areas.size(), 1u);
    const QImage whole = f.paint();
    const QImage truth = plain_paint(f.window().scene(), f.window().viewport_size());
    EXPECT_LE(largest_difference(whole, truth), 1) << step;
    EXPECT_TRUE(f.from_raster());
    // Painted over the picture of the step before, inside the square only.
    const QRegion square(
        QRectF(areas[0].origin.x, areas[0].origin.y, areas[0].size.width, areas[0].size.height)
            .toAlignedRect());
    const QImage partial = f.paint(&square, previous);
    EXPECT_LE(largest_difference(partial, truth), 1) << step;
  }
  EXPECT_GT(largest_difference(before, f.paint()), 64);  // the arc did move
  (void)f.w->save_png(VASDEL_BINARY_DIR "/ui-live-turn.png");
}

// A quiet window lets go of its layers' rasters: the icon's square, painted alone, is painted from
// the layer's ops (the same pixels a paint of them all gives there) without making the raster
// again, and the next paint of the whole window makes it.
TEST(LiveTurn, ALayerLetGoIsPaintedFromItsOpsUntilTheWholeWindowIsPainted) {
  Fixture f;
  const QImage before = f.paint();
  ASSERT_TRUE(f.from_raster());
  platform::let_go_of_layer_rasters();
  EXPECT_FALSE(f.from_raster());
  f.turn->set(kStep, f.t.app());
  const auto areas = f.areas();
  ASSERT_EQ(areas.size(), 1u);
  const QRect square = QRectF(areas[0].origin.x, areas[0].origin.y, areas[0].size.width, areas[0].size.height)
                           .toAlignedRect();
  const QRegion part(square);
  const QImage partial = f.paint(&part, before);
  EXPECT_FALSE(f.from_raster());
  const QImage truth = plain_paint(f.window().scene(), f.window().viewport_size());
  EXPECT_EQ(partial.copy(square), truth.copy(square));
  EXPECT_GT(largest_difference(before.copy(square), partial.copy(square)), 64);  // the arc did move
  const QImage whole = f.paint();
  EXPECT_TRUE(f.from_raster());
  EXPECT_LE(largest_difference(whole, truth), 1);
}

TEST(LiveTurn, AWindowThatNoLongerShowsTheIconIsLeftAlone) {
  Fixture f;
  f.t.app().update(f.footer, [](Footer& footer, Context<Footer>& cx) {
    footer.spinning = false;
    cx.notify();
  });
  f.t.draw_dirty_windows();
  f.turn->set(kStep, f.t.app());
  EXPECT_TRUE(f.areas().empty());
  EXPECT_FALSE(f.window().is_dirty());
}

// A turned icon is painted from a picture of it turned, kept for the next step; it must give
// the pixels of the icon turned straight onto the window, wherever its centre falls within a
// pixel, at any turn and at a device scale of two.
TEST(LiveTurn, AKeptTurnedIconGivesThePixelsOfTheIconTurnedInPlace) {
  harness::TestApp t;  // the application the painters need
  struct Case {
    float x, y, size, turn, scale;
  };
  const Case cases[] = {
      {10, 10, 22, kStep, 1},          {10.5f, 10.5f, 22, kStep, 1},     {10.25f, 9.5f, 22, 2 * kStep, 1},
      {10.5f, 10.75f, 17, 5 * kStep, 1},
      {7.3f, 12.1f, 22, 11 * kStep, 1}, {10, 10, 22, kStep, 2},          {10.25f, 9.75f, 17, 7 * kStep, 2},
  };
  for (const auto& c : cases) {
    const Bounds bounds{{c.x, c.y}, {c.size, c.size}};
    Scene scene;
    scene.push(draw::Svg{bounds, kArc, 7001, std::nullopt, c.turn, nullptr});
    const int side = static_cast<int>(48 * c.scale);
    const auto canvas = [&] {
      QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
      image.setDevicePixelRatio(c.scale);
      image.fill(QColor(0x20, 0x30, 0x40));
      return image;
    };
    // Twice from the kept picture: made on the first paint, drawn again on the second.
    QImage kept = canvas();
    for (int i = 0; i < 2; ++i) {
      QImage again = canvas();
      QPainter p(&again);
      platform::paint_scene(p, scene, c.scale);
      p.end();
      kept = again;
    }
    // The icon rendered at its device size and turned on the canvas's own painter.
    const int w = static_cast<int>(std::lround(c.size * c.scale));
    QImage icon(w, w, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    {
      QSvgRenderer renderer(QByteArray::fromStdString(*kArc));
      QPainter ip(&icon);
      ip.setRenderHint(QPainter::Antialiasing);
      renderer.render(&ip, QRectF(0, 0, w, w));
    }
    QImage direct = canvas();
    {
      QPainter p(&direct);
      p.setRenderHint(QPainter::Antialiasing);
      p.setRenderHint(QPainter::TextAntialiasing);
      p.translate(QRectF(c.x, c.y, c.size, c.size).center());
      p.rotate(c.turn * 180.0 / std::numbers::pi);
      p.drawImage(QRectF(-c.size / 2, -c.size / 2, c.size, c.size), icon);
    }
    EXPECT_LE(largest_difference(kept, direct), 1) << c.x << "," << c.y << " turn " << c.turn << " scale " << c.scale;
    EXPECT_GT(largest_difference(kept, canvas()), 32);  // the arc is there
  }
}

TEST(Frames, AFrameThatDrawsWhatTheWindowShowsIsKnownAsSuch) {
  Fixture f;
  // The fixture's second frame drew the footer's ops again and made their raster: the same picture.
  EXPECT_TRUE(f.window().same_as_last_frame());
  f.frame();
  EXPECT_TRUE(f.window().same_as_last_frame());
  f.window().refresh();  // rendered again from scratch, the same ops
  f.w->draw();
  EXPECT_TRUE(f.window().same_as_last_frame());
  f.t.app().update(f.footer, [](Footer& footer, Context<Footer>& cx) {
    footer.spinning = false;
    cx.notify();
  });
  f.t.draw_dirty_windows();
  EXPECT_FALSE(f.window().same_as_last_frame());
}

}  // namespace
