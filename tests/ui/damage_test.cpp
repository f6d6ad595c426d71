// The window paints only the squares where a frame looks different from what the screen shows:
// painting a frame in those squares over the last one must give the picture the whole frame
// gives, and a frame that changes a little must not repaint much.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cmath>
#include <functional>
#include <string>

#include "ui/platform/qt_paint.hpp"

namespace {

using namespace ui;

constexpr Size kSize{320, 200};

draw::Quad box(float x, float y, float w, float h, Hsla colour, float radius = 0) {
  draw::Quad q;
  q.bounds = {{x, y}, {w, h}};
  q.background = colour;
  q.radii = Corners<float>::all(radius);
  return q;
}

Hsla grey(float l) { return {0, 0, l, 1}; }

draw::Quad gradient_box(float x, float y, float w, float h) {
  draw::Quad q = box(x, y, w, h, grey(0));
  q.background = linear_gradient(180, Hsla{0.6f, 0.7f, 0.5f, 0.6f}, Hsla{0.1f, 0.7f, 0.5f, 0});
  return q;
}

draw::Quad panel(float x, float y, float w, float h) {
  draw::Quad q = box(x, y, w, h, grey(0.85f), 12);
  q.border_color = grey(0.5f);
  q.border_widths = {1.5f, 1.5f, 1.5f, 1.5f};
  return q;
}

draw::Shadow large_shadow() {
  return draw::Shadow{{{10.5f, 10.5f}, {300, 180}}, Corners<float>::all(12), BoxShadow{{0, 4}, 10, 0, Hsla{0, 0, 0, 0.5f}}};
}

// A layer kept as a raster: an opaque box holding a rounded one. Each scene has a raster of its
// own, made when it is first painted.
void push_layer(Scene& s) {
  s.push(draw::Layer{{{20, 20}, {200, 100}}, 2, platform::new_layer()});
  s.push(box(20, 20, 200, 100, grey(0.6f)));
  s.push(box(40.5f, 30.5f, 110, 60, grey(0.2f), 6));
}

// A backdrop, and whatever the case adds over it.
Scene scene_of(const std::function<void(Scene&)>& add) {
  Scene s;
  s.push(box(0, 0, kSize.width, kSize.height, grey(0.1f)));
  add(s);
  return s;
}

// `after` painted only where it differs from `before`, over `before`'s picture, as the window does.
void paint_changes(QImage& image, const Scene& before, const Scene& after, float scale, QRegion* changed,
                   Size size = kSize) {
  *changed = platform::changed_tiles(platform::hash_scene_tiles(before, size), platform::hash_scene_tiles(after, size));
  if (changed->isEmpty()) return;
  QPainter p(&image);
  platform::paint_scene_region(p, after, scale, *changed, size);
}
QImage painted_over(const Scene& before, const Scene& after, float scale, QRegion* changed) {
  QImage image = platform::render_scene(before, kSize, scale, Qt::black);
  paint_changes(image, before, after, scale, changed);
  return image;
}

int area_of(const QRegion& r) {
  int a = 0;
  for (const QRect& rect : r) a += rect.width() * rect.height();
  return a;
}

TEST(Damage, PaintingTheChangedSquaresGivesTheWholeFrame) {
  struct Case {
    const char* name;
    std::function<void(Scene&)> before, after;
    int most_area;  // of the window's 64,000 logical px
  };
  const auto nothing = [](Scene&) {};
  const Case cases[] = {
      {"a box moves", [](Scene& s) { s.push(box(10, 10, 40, 30, grey(0.8f), 6)); },
       [](Scene& s) { s.push(box(100.5f, 50.25f, 40, 30, grey(0.8f), 6)); }, 4 * 32 * 32 + 6 * 32 * 32},
      {"a box under another changes colour",
       [](Scene& s) {
         s.push(box(20, 20, 60, 60, grey(0.4f)));
         s.push(box(50, 50, 60, 60, grey(0.9f)));
       },
       [](Scene& s) {
         s.push(box(20, 20, 60, 60, Hsla{0.6f, 0.5f, 0.5f, 1}));
         s.push(box(50, 50, 60, 60, grey(0.9f)));
       },
       9 * 32 * 32},
      {"a fade around a box",
       [](Scene& s) {
         s.push(draw::PushOpacity{1});
         s.push(box(200, 120, 50, 50, grey(0.7f)));
         s.push(draw::PopOpacity{});
       },
       [](Scene& s) {
         s.push(draw::PushOpacity{0.4f});
         s.push(box(200, 120, 50, 50, grey(0.7f)));
         s.push(draw::PopOpacity{});
       },
       9 * 32 * 32},
      {"a line is drawn", nothing,
       [](Scene& s) {
         Path path;
         path.move_to({10, 190}).line_to({300, 180});
         s.push(draw::PathLine{path, PathStroke{2, {4, 3}}, grey(0.9f)});
       },
       20 * 32 * 32},
      {"a box appears", nothing, [](Scene& s) { s.push(box(250, 10, 30, 30, grey(0.6f))); }, 4 * 32 * 32},
      // A rounded box across a square's edge keeps its antialiased edge when only the square
      // beside the change is painted again.
      {"a letter becomes an icon on a rounded badge",
       [](Scene& s) {
         s.push(box(56.62f, 20, 16, 16, Hsla{0.6f, 0.8f, 0.55f, 1}, 4));
         s.push(box(62, 24, 4, 8, grey(1)));
       },
       [](Scene& s) {
         s.push(box(56.62f, 20, 16, 16, Hsla{0.6f, 0.8f, 0.55f, 1}, 4));
         Path path;
         path.move_to({59.03f, 22.4f}).line_to({70.2f, 28}).line_to({59.03f, 33.6f}).close();
         s.push(draw::PathFill{path, grey(1)});
       },
       4 * 32 * 32},
      // A blurred shadow drawn from half a pixel keeps its place when a square it reaches into
      // is painted again.
      {"a box appears over a shadow's edge",
       [](Scene& s) {
         s.push(draw::Shadow{{{10.5f, 10.5f}, {100, 60}}, Corners<float>::all(8), BoxShadow{{0, 2}, 8, 0, Hsla{0, 0, 0, 0.4f}}});
         s.push(box(10.5f, 10.5f, 100, 60, grey(0.9f), 8));
       },
       [](Scene& s) {
         s.push(draw::Shadow{{{10.5f, 10.5f}, {100, 60}}, Corners<float>::all(8), BoxShadow{{0, 2}, 8, 0, Hsla{0, 0, 0, 0.4f}}});
         s.push(box(10.5f, 10.5f, 100, 60, grey(0.9f), 8));
         s.push(box(100, 40, 10, 10, grey(0.3f)));
       },
       4 * 32 * 32},
      // Boxes and shadows reaching far past the changed squares are painted there alone: a
      // gradient cut to them, a rounded and bordered panel's fill inside its edges, a large
      // shadow's pieces cut to them, a kept layer's raster cut to them.
      {"a box appears over a gradient with a fractional edge",
       [](Scene& s) { s.push(gradient_box(0, 0, kSize.width, 130.5f)); },
       [](Scene& s) {
         s.push(gradient_box(0, 0, kSize.width, 130.5f));
         s.push(box(150, 124, 8, 12, grey(0.9f)));
       },
       4 * 32 * 32},
      {"a box appears inside a rounded, bordered panel",
       [](Scene& s) { s.push(panel(20.5f, 20.5f, 280, 160)); },
       [](Scene& s) {
         s.push(panel(20.5f, 20.5f, 280, 160));
         s.push(box(150, 90, 10, 10, grey(0.3f)));
       },
       4 * 32 * 32},
      {"a box appears at a rounded, bordered panel's corner",
       [](Scene& s) { s.push(panel(30.5f, 30.5f, 260, 140)); },
       [](Scene& s) {
         s.push(panel(30.5f, 30.5f, 260, 140));
         s.push(box(36, 36, 4, 4, grey(0.3f)));
       },
       4 * 32 * 32},
      {"a box appears over a large shadow",
       [](Scene& s) { s.push(large_shadow()); },
       [](Scene& s) {
         s.push(large_shadow());
         s.push(box(150, 90, 10, 10, grey(0.3f)));
         s.push(box(12, 90, 4, 4, grey(0.3f)));
       },
       8 * 32 * 32},
      {"a box appears over a kept layer",
       [](Scene& s) { push_layer(s); },
       [](Scene& s) {
         push_layer(s);
         s.push(box(140, 60, 10, 10, grey(0.9f)));
       },
       4 * 32 * 32},
  };
  for (float scale : {1.f, 1.25f, 1.5f, 2.f})
    for (const auto& c : cases) {
      const Scene before = scene_of(c.before), after = scene_of(c.after);
      QRegion changed;
      const QImage got = painted_over(before, after, scale, &changed);
      const QImage want = platform::render_scene(after, kSize, scale, Qt::black);
      EXPECT_FALSE(changed.isEmpty()) << c.name;
      EXPECT_LE(area_of(changed), c.most_area) << c.name;
      EXPECT_EQ(got, want) << c.name << " at scale " << scale;
    }
}

// A page's toolbar holds a bordered, rounded strip whose top edge lies on half a pixel; it widens
// as views are added to it, frame by frame, each frame painted only where it changed over the
// last (or a mark beside it changes a single square). Its antialiased edges come out as the whole
// frame paints them, however the strip is painted: straight, under the toolbar's clip, inside a
// kept layer, inside a page's rounded clip.
TEST(Damage, AWideningRoundedStripAtAHalfPixelIsPaintedAsTheWholeFrame) {
  constexpr Size window{640, 400};
  struct Case {
    const char* name;
    bool clipped, layered, rounded = false;
  };
  // The toolbar's clip is the strip's own box, its top on the same half pixel; a page's rounded
  // clip around it makes the painter cut that clip as a shape rather than as a rectangle, unless
  // what is painted of the page is a rectangle of whole pixels.
  const Case cases[] = {{"straight", false, false},
                        {"under a clip", true, false},
                        {"in a kept layer", false, true},
                        {"in a kept layer under a clip", true, true},
                        {"under a clip inside a rounded page", true, false, true},
                        {"in a kept layer under a clip inside a rounded page", true, true, true}};
  // Each frame's layer the same raster, a new version of its ops, as a window keeps it.
  struct Frame {
    float width;
    bool marked;  // a small mark above the strip, in a square its top edge crosses
  };
  const auto toolbar = [&](const Case& c, Frame f, const std::shared_ptr<PlatformLayer>& raster, std::uint64_t version) {
    const float width = f.width;
    Scene s;
    s.push(box(0, 0, window.width, window.height, grey(0.97f)));
    // The page below the window's title bar, the toolbar at its top.
    if (c.layered) s.push(draw::Layer{{{0, 40}, {window.width, 360}}, 0, raster, version});
    const std::size_t first = s.size();
    s.push(box(0, 40, window.width, 360, grey(0.97f)));
    draw::Quad line = box(0, 40, window.width, 44, Hsla{0, 0, 0, 0});
    line.border_color = grey(0.85f);
    line.border_widths = {0, 0, 1, 0};
    s.push(line);
    if (c.rounded) s.push(draw::PushClip{{{1, 1}, {window.width - 2, window.height - 2}}, Corners<float>::all(11)});
    if (c.clipped) s.push(draw::PushClip{{{12, 61.5f}, {600.5f, 21}}, {}});
    draw::Quad strip = box(12, 61.5f, width, 21, grey(1), 8);
    strip.border_color = Hsla{0.6f, 0.2f, 0.3f, 0.6f};
    strip.border_widths = {1, 1, 1, 1};
    s.push(strip);
    for (float x = 14; x + 80 < 12 + width; x += 88) s.push(box(x, 63.5f, 80, 17, x == 14 ? grey(0.9f) : grey(1), 6));
    if (c.clipped) s.push(draw::PopClip{});
    if (f.marked) s.push(box(300, 50, 4, 4, grey(0.3f)));
    if (c.rounded) s.push(draw::PopClip{});
    if (c.layered) std::get<draw::Layer>(s.ops()[first - 1]).count = static_cast<std::uint32_t>(s.size() - first);
    return s;
  };
  for (float scale : {1.f, 1.25f, 1.5f, 2.f})
    for (const auto& c : cases)
      for (const std::vector<Frame>& steps :
           {std::vector<Frame>{{476, false}, {564, false}},
            std::vector<Frame>{{476, false}, {498, false}, {520, false}, {542, false}, {564, false}},
            std::vector<Frame>{{564, false}, {564, true}}}) {
        const auto raster = platform::new_layer();
        std::vector<Scene> frames;
        for (const Frame& f : steps) frames.push_back(toolbar(c, f, raster, frames.size() + 1));
        QImage shown = platform::render_scene(frames.front(), window, scale, Qt::black);
        for (std::size_t i = 1; i < frames.size(); ++i) {
          QRegion changed;
          paint_changes(shown, frames[i - 1], frames[i], scale, &changed, window);
          EXPECT_FALSE(changed.isEmpty()) << c.name;
          // On whole device pixels the raster is brought up to date where the strip changed, not
          // made again whole.
          if (c.layered && scale == std::floor(scale)) {
            EXPECT_TRUE(raster->kept && !raster->repainted.isEmpty() && area_of(raster->repainted) * 4 < 640 * 360)
                << c.name << " at scale " << scale << ": " << area_of(raster->repainted);
          }
        }
        const QImage want =
            platform::render_scene(toolbar(c, steps.back(), platform::new_layer(), 1), window, scale, Qt::black);
        int differ = 0;
        for (int y = 0; y < want.height(); ++y)
          for (int x = 0; x < want.width(); ++x)
            if (shown.pixel(x, y) != want.pixel(x, y)) {
              if (differ++ == 0)
                ADD_FAILURE() << c.name << " in " << frames.size() - 1 << " steps at scale " << scale << ": first at " << x
                              << "," << y << " " << std::hex << shown.pixel(x, y) << " where the whole frame gives "
                              << want.pixel(x, y);
            }
        EXPECT_EQ(differ, 0) << c.name << " in " << frames.size() - 1 << " steps at scale " << scale;
      }
}

TEST(Damage, WhatCannotBeSeenOrDidNotChangeIsNotPainted) {
  auto clipped = [](float x) {
    return scene_of([x](Scene& s) {
      s.push(draw::PushClip{{{0, 0}, {100, 100}}, {}});
      s.push(box(x, 20, 40, 40, grey(0.8f)));
      s.push(draw::PopClip{});
      s.push(box(x, 150, 10, 10, grey(0.5f)));
    });
  };
  // The clipped box moves only where the clip hides it; the free one stays.
  auto a = clipped(150), b = clipped(150);
  EXPECT_TRUE(platform::changed_tiles(platform::hash_scene_tiles(a, kSize), platform::hash_scene_tiles(b, kSize)).isEmpty());
  auto hidden = scene_of([](Scene& s) {
    s.push(draw::PushClip{{{0, 0}, {100, 100}}, {}});
    s.push(box(200, 20, 40, 40, grey(0.8f)));
    s.push(draw::PopClip{});
    s.push(box(150, 150, 10, 10, grey(0.5f)));
  });
  EXPECT_TRUE(platform::changed_tiles(platform::hash_scene_tiles(a, kSize), platform::hash_scene_tiles(hidden, kSize)).isEmpty())
      << "a box moving outside its clip shows nothing new";
  // Another window size: all of it.
  const auto other = platform::hash_scene_tiles(a, {330, 200});
  EXPECT_EQ(platform::changed_tiles(platform::hash_scene_tiles(a, kSize), other).boundingRect(), QRect(0, 0, 330, 200));
}

// What a screen laid over the whole window hides is no change: the window hashes its squares
// from the screen on, as it paints them. A change to what the screen shows is still one, and
// painting the squares it names gives the whole frame.
TEST(Damage, WhatAScreenOverTheWholeWindowHidesIsNoChange) {
  auto covered = [](float card_x, float dot_x) {
    return scene_of([=](Scene& s) {
      s.push(large_shadow());
      s.push(panel(card_x, 20, 120, 80));
      push_layer(s);
      s.push(box(0, 0, kSize.width, kSize.height, grey(0.95f)));
      s.push(box(dot_x, 150, 10, 10, grey(0.3f), 5));
    });
  };
  const auto tiles = [](const Scene& s) {
    return platform::hash_scene_tiles(s, kSize, 32, platform::first_shown_op(s, QSize(320, 200), 1));
  };
  const Scene before = covered(20, 40), hidden_moved = covered(140, 40), shown_moved = covered(20, 200);
  EXPECT_TRUE(platform::changed_tiles(tiles(before), tiles(hidden_moved)).isEmpty());
  const QRegion changed = platform::changed_tiles(tiles(before), tiles(shown_moved));
  EXPECT_TRUE(changed.contains(QRect(40, 150, 10, 10)) && changed.contains(QRect(200, 150, 10, 10)));
  EXPECT_LE(area_of(changed), 4 * 32 * 32);
  QImage image = platform::render_scene(before, kSize, 1, Qt::black);
  {
    QPainter p(&image);
    platform::paint_scene_region(p, shown_moved, 1, changed, kSize);
  }
  EXPECT_EQ(image, platform::render_scene(shown_moved, kSize, 1, Qt::black));
}

// Where a frame paints nothing, or paints through, its squares painted alone show black, as the
// whole frame does, whatever the picture they are painted into held from an earlier repaint.
TEST(Damage, SquaresPaintedAloneShowBlackWhereTheFramePaintsNothing) {
  struct Case {
    const char* name;
    std::function<void(Scene&)> add;
  };
  const Case cases[] = {
      {"no backdrop", [](Scene& s) { s.push(box(100, 50, 40, 30, grey(0.8f))); }},
      {"a translucent backdrop",
       [](Scene& s) {
         s.push(box(0, 0, kSize.width, kSize.height, Hsla{0, 0, 0.9f, 0.5f}));
         s.push(box(100, 50, 40, 30, grey(0.8f)));
       }},
      {"a backdrop short of the edge",
       [](Scene& s) {
         s.push(box(0, 0, 150, kSize.height, grey(0.9f)));
         s.push(box(100, 50, 40, 30, grey(0.8f)));
       }},
      {"a rounded backdrop", [](Scene& s) { s.push(box(0, 0, kSize.width, kSize.height, grey(0.9f), 12)); }},
  };
  const QRegion part(QRect(0, 0, 192, 96));
  for (float scale : {1.f, 2.f})
    for (const auto& c : cases) {
      Scene white;
      white.push(box(0, 0, kSize.width, kSize.height, grey(1)));
      Scene after;
      c.add(after);
      QImage image = platform::render_scene(white, kSize, scale, Qt::black);
      {
        QPainter p(&image);
        platform::paint_scene_region(p, white, scale, part, kSize);
        platform::paint_scene_region(p, after, scale, part, kSize);
      }
      const QRect device(0, 0, static_cast<int>(192 * scale), static_cast<int>(96 * scale));
      EXPECT_EQ(image.copy(device), platform::render_scene(after, kSize, scale, Qt::black).copy(device))
          << c.name << " at scale " << scale;
    }
}

// A spinner's square turning over a page with a gradient, a shadowed rounded panel and a kept
// layer is painted as the whole frame paints it there, and brings no window-sized picture into
// memory, even for the length of the paint.
TEST(Damage, ASquarePaintedAloneBringsInOnlyTheRowsItCrosses) {
  constexpr Size window{1440, 900};
  Scene s;
  s.push(box(0, 0, window.width, window.height, grey(0.1f)));
  s.push(gradient_box(0, 0, window.width, 420.5f));
  s.push(draw::Shadow{{{260.5f, 6.5f}, {1170, 886}}, Corners<float>::all(12), BoxShadow{{0, 4}, 10, 0, Hsla{0, 0, 0, 0.5f}}});
  s.push(panel(264, 8, 1168, 884));
  s.push(draw::Layer{{{300, 40}, {1000, 800}}, 1, platform::new_layer()});
  s.push(box(300, 40, 1000, 800, grey(0.7f)));
  s.push(box(700, 420, 16, 16, grey(0.9f), 8));
  const QRect square(704, 416, 32, 32);
  // The whole frame first, as the window paints it before any square: the kept layer's raster and
  // the painter's own memory are made then, and what the square's paint takes is its own.
  const QImage whole = platform::render_scene(s, window, 1, Qt::black);
  QImage shown(1440, 900, QImage::Format_ARGB32_Premultiplied);
  shown.fill(Qt::black);
  rusage before{}, after{};
  {
    QPainter p(&shown);
    ::getrusage(RUSAGE_THREAD, &before);
    platform::paint_scene_region(p, s, 1, QRegion(square), window);
    ::getrusage(RUSAGE_THREAD, &after);
  }
  EXPECT_EQ(shown.copy(square), whole.copy(square));
  const long whole_pages = 1440L * 900 * 4 / ::sysconf(_SC_PAGESIZE);
  EXPECT_LE(after.ru_minflt - before.ru_minflt, whole_pages / 16);
}

// A key's square painted again takes no page of memory anew: nothing is mapped for one paint and
// dropped after it.
TEST(Damage, ASquarePaintedAgainTakesNoNewPages) {
  constexpr Size window{1440, 900};
  Scene s;
  s.push(box(0, 0, window.width, window.height, grey(0.1f)));
  s.push(box(700, 420, 16, 16, grey(0.9f), 8));
  QImage shown(1440, 900, QImage::Format_ARGB32_Premultiplied);
  shown.fill(Qt::black);
  const QRegion square(QRect(704, 416, 32, 32));
  const auto paint = [&] {
    QPainter p(&shown);
    platform::paint_scene_region(p, s, 1, square, window);
  };
  // The painter's and the heap's first use take their pages once.
  paint();
  paint();
  rusage before{}, after{};
  ::getrusage(RUSAGE_THREAD, &before);
  paint();
  ::getrusage(RUSAGE_THREAD, &after);
  EXPECT_EQ(after.ru_minflt - before.ru_minflt, 0);
  EXPECT_EQ(shown.copy(square.boundingRect()), platform::render_scene(s, window, 1, Qt::black).copy(square.boundingRect()));
}

}  // namespace
