#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <tuple>

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtGui/QGuiApplication>
#include <QtGui/QPaintEvent>
#include <QtGui/QScreen>
#include <QtGui/QWindow>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "ui/platform/qt_paint.hpp"
#include "ui/platform/qt_services.hpp"
#include "ui/ui.hpp"

namespace {

using namespace ui;
using namespace std::chrono_literals;

struct Hello {
  int clicks = 0;
  AnyElement render(Window&, Context<Hello>&) {
    return div().size_full().bg(rgb(0x121213)).text_color(white()).child(text("Hello"));
  }
};

// The windowed platform (real Qt windows; under the offscreen plugin in CI) runs the event loop,
// draws frames when asked, tells when one is on the screen, and quits.
TEST(Platform, WindowedLoopDrawsAndQuits) {
  App app(make_platform(PlatformKind::Windowed));
  ASSERT_TRUE(app.text_system().add_builtin_fonts());
  std::optional<WindowHandle> handle;
  std::uint64_t frames = 0;
  std::optional<std::uint64_t> presented;  // frames drawn when the first was on the screen
  const int code = app.run([&](App& a) {
    auto h = a.open_window(WindowOptions{Size{400, 300}, "vasdel", {}}, [](Window&, App& app) {
      return AnyView(app.new_view<Hello>([](Context<Hello>&) { return Hello{}; }));
    });
    ASSERT_TRUE(h);
    handle = *h;
    (void)a.update_window(*handle, [&](Window& w, App&) {
      w.on_frame_presented([&](Window& win, App&) { presented = win.frame_count(); });
    });
    a.spawn([&](AsyncApp cx) -> Task<> {
       co_await cx.timer(300ms);
       (void)cx.app().update_window(*handle, [&](Window& w, App&) { frames = w.frame_count(); });
       cx.app().quit();
     }).detach();
  });
  EXPECT_EQ(code, 0);
  EXPECT_GE(frames, 1u);
  EXPECT_EQ(presented, 1u);
}

// What the views queue while the window is built (their first host calls) runs once the first
// frame is on the screen, before a second frame is drawn: not while that frame is painted, where
// its threads would take the processor from the paint.
TEST(Platform, WorkQueuedAsTheWindowIsBuiltRunsOnceTheFirstFrameIsOnTheScreen) {
  App app(make_platform(PlatformKind::Windowed));
  ASSERT_TRUE(app.text_system().add_builtin_fonts());
  std::optional<WindowHandle> handle;
  bool presented = false;
  std::optional<std::pair<bool, std::uint64_t>> ran;  // whether the first frame was presented, frames drawn
  const int code = app.run([&](App& a) {
    auto h = a.open_window(WindowOptions{Size{400, 300}, "vasdel", {}}, [&](Window& w, App& app) {
      w.on_frame_presented([&](Window&, App&) { presented = true; });
      app.foreground_executor().post([&] {
        (void)app.update_window(*handle, [&](Window& win, App&) { ran = {presented, win.frame_count()}; });
      });
      return AnyView(app.new_view<Hello>([](Context<Hello>&) { return Hello{}; }));
    });
    ASSERT_TRUE(h);
    handle = *h;
    a.spawn([&](AsyncApp cx) -> Task<> {
       for (int i = 0; i < 100 && !ran; ++i) co_await cx.timer(20ms);
       cx.app().quit();
     }).detach();
  });
  EXPECT_EQ(code, 0);
  ASSERT_TRUE(ran.has_value());
  EXPECT_TRUE(ran->first);
  EXPECT_EQ(ran->second, 1u);
}

}  // namespace

namespace {

// The desktop's motion setting: the appearance portal's own setting first, then the desktop's
// animation switch, then its animation speed; when none answers the platform keeps its former
// answer (no reduced motion). The stand-in settings service answers from a table.
TEST(Platform, ReducedMotionIsReadFromTheDesktop) {
  using platform::DesktopSetting;
  using Answers = std::map<std::pair<std::string, std::string>, DesktopSetting>;
  const std::pair<std::string, std::string> portal{"org.freedesktop.appearance", "reduced-motion"};
  const std::pair<std::string, std::string> animations{"org.gnome.desktop.interface", "enable-animations"};
  const std::pair<std::string, std::string> speed{"org.kde.kdeglobals.KDE", "AnimationDurationFactor"};
  const struct {
    const char* name;
    Answers answers;
    std::optional<bool> reduced;
  } cases[] = {
      {"nothing answers", {}, std::nullopt},
      {"portal asks for less", {{portal, 1.0}}, true},
      {"portal asks for none", {{portal, 0.0}, {animations, false}}, false},
      {"animations off", {{animations, false}, {speed, 1.0}}, true},
      {"animations on", {{animations, true}, {speed, 0.0}}, false},
      {"speed zero", {{speed, 0.0}}, true},
      {"speed halved", {{speed, 0.5}}, false},
      {"a switch of the wrong kind is no answer", {{animations, 1.0}}, std::nullopt},
  };
  for (const auto& c : cases) {
    const platform::DesktopSettingsReader read = [&](const std::string& space, const std::string& key)
        -> std::optional<DesktopSetting> {
      const auto it = c.answers.find({space, key});
      if (it == c.answers.end()) return std::nullopt;
      return it->second;
    };
    EXPECT_EQ(platform::reduced_motion_from(platform::read_motion_settings(read)), c.reduced) << c.name;
  }
}

TEST(Platform, AccentColourIsReadFromThePortalsComponents) {
  const auto accent = platform::accent_from(0.2, 0.4, 0.6);
  ASSERT_TRUE(accent);
  const Rgba back = to_rgba(*accent);
  EXPECT_NEAR(back.r, 0.2f, 1e-4f);
  EXPECT_NEAR(back.g, 0.4f, 1e-4f);
  EXPECT_NEAR(back.b, 0.6f, 1e-4f);
  // Outside 0..1 the user chose no accent.
  for (const auto& [r, g, b] : {std::tuple{-1.0, -1.0, -1.0}, std::tuple{0.5, 1.5, 0.5}, std::tuple{0.5, 0.5, -0.1}}) {
    EXPECT_FALSE(platform::accent_from(r, g, b).has_value()) << r << " " << g << " " << b;
  }
}

}  // namespace

namespace {

// An arc over a quarter of the circle: every step of a turn moves its pixels.
const auto kArc = std::make_shared<const std::string>(
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path d="M12 2a10 10 0 0 1 10 10" )"
    R"(fill="none" stroke="white" stroke-width="3"/></svg>)");

// A small square that changes colour (painted alone, through the window-sized picture), a count
// that changes nothing shown, and a spinner whose turn steps without a new frame.
struct Blinker {
  bool lit = false;
  int ticks = 0;
  std::shared_ptr<LiveTurn> turn = std::make_shared<LiveTurn>();
  AnyElement render(Window&, Context<Blinker>&) {
    return div()
        .size_full()
        .bg(rgb(0x121213))
        .child(div().w(px(20)).h(px(20)).bg(lit ? rgb(0xffffff) : rgb(0x303030)))
        .child(svg().size(px(22)).data(kArc).rotate(turn));
  }
};

// An animation asks for its next frame while it draws: each frame is drawn once, and the frame
// on the screen is the one last drawn (not the next one painted into squares chosen for this).
struct Pulse {
  std::uint64_t* stale = nullptr;
  std::uint64_t* shown = nullptr;
  AnyElement render(Window& window, Context<Pulse>&) {
    const std::uint64_t drawing = window.frame_count();
    window.on_frame_presented([drawing, stale = stale, shown = shown](Window& w, App&) {
      ++*shown;
      if (w.frame_count() != drawing + 1) ++*stale;
    });
    window.request_animation_frame();
    const auto shade = static_cast<std::uint32_t>(drawing % 200) * 0x010101u;
    return div().size_full().bg(rgb(0x121213)).child(div().w(px(20)).h(px(20)).bg(rgb(shade)));
  }
};

TEST(Platform, AnimatedFramesAreDrawnOncePerPaint) {
  App app(make_platform(PlatformKind::Windowed));
  ASSERT_TRUE(app.text_system().add_builtin_fonts());
  std::uint64_t stale = 0, shown = 0;
  const int code = app.run([&](App& a) {
    auto h = a.open_window(WindowOptions{Size{400, 300}, "vasdel", {}}, [&](Window&, App& app) {
      return AnyView(app.new_view<Pulse>([&](Context<Pulse>&) { return Pulse{&stale, &shown}; }));
    });
    ASSERT_TRUE(h);
    a.spawn([&](AsyncApp cx) -> Task<> {
       for (int i = 0; i < 500 && shown < 40; ++i) co_await cx.timer(10ms);
       cx.app().quit();
     }).detach();
  });
  EXPECT_EQ(code, 0);
  ASSERT_GE(shown, 40u) << "the animation stopped";
  EXPECT_EQ(stale, 0u) << "of " << shown << " frames presented";
}

// What waits in the UI queue (a host's answer) is applied before the next frame is drawn, also
// while an animation asks for frame after frame.
struct Ticker {
  int* late = nullptr;
  int* posts = nullptr;
  AnyElement render(Window& window, Context<Ticker>& cx) {
    window.on_frame_presented([late = late, posts = posts, &fg = cx.app().foreground_executor()](Window& w, App&) {
      fg.post([late, posts, &w, shown = w.frame_count()] {
        ++*posts;
        if (w.frame_count() != shown) ++*late;
      });
    });
    window.request_animation_frame();
    const auto shade = static_cast<std::uint32_t>(window.frame_count() % 200) * 0x010101u;
    return div().size_full().bg(rgb(0x121213)).child(div().w(px(20)).h(px(20)).bg(rgb(shade)));
  }
};

TEST(Platform, QueuedWorkRunsBeforeTheNextFrame) {
  App app(make_platform(PlatformKind::Windowed));
  ASSERT_TRUE(app.text_system().add_builtin_fonts());
  int late = 0, posts = 0;
  const int code = app.run([&](App& a) {
    auto h = a.open_window(WindowOptions{Size{400, 300}, "vasdel", {}}, [&](Window&, App& app) {
      return AnyView(app.new_view<Ticker>([&](Context<Ticker>&) { return Ticker{&late, &posts}; }));
    });
    ASSERT_TRUE(h);
    a.spawn([&](AsyncApp cx) -> Task<> {
       for (int i = 0; i < 500 && posts < 40; ++i) co_await cx.timer(10ms);
       cx.app().quit();
     }).detach();
  });
  EXPECT_EQ(code, 0);
  ASSERT_GE(posts, 40) << "the animation stopped";
  EXPECT_EQ(late, 0) << "of " << posts << " queued after a frame";
}

// A trim asked for after a long list was replaced comes once the window has painted little for a
// while, also while frames keep being drawn the same as the one shown (a clock ticking with
// nothing new to show) and while a small part of it keeps changing (a blinking square, a
// spinner's steps): neither may keep the trim off for good.
TEST(Platform, QuietWindowTrimsItsHeapWhileLittleOfItKeepsChanging) {
  struct Case {
    const char* what;
    std::function<void(Blinker&, Context<Blinker>&, App&)> tick;
  };
  const Case cases[] = {
      {"frames drawn the same as the one shown",
       [](Blinker& b, Context<Blinker>& c, App&) {
         ++b.ticks;
         c.notify();
       }},
      {"a small square changing",
       [](Blinker& b, Context<Blinker>& c, App&) {
         b.lit = !b.lit;
         c.notify();
       }},
      {"a spinner stepping", [](Blinker& b, Context<Blinker>&, App& app) { b.turn->set(b.turn->radians() + 0.5f, app); }},
  };
  for (const Case& c : cases) {
    App app(make_platform(PlatformKind::Windowed));
    ASSERT_TRUE(app.text_system().add_builtin_fonts());
    View<Blinker> blinker;
    bool presented = false, trimmed = false;
    const int code = app.run([&](App& a) {
      auto h = a.open_window(WindowOptions{Size{400, 300}, "vasdel", {}}, [&](Window&, App& app) {
        blinker = app.new_view<Blinker>([](Context<Blinker>&) { return Blinker{}; });
        return AnyView(blinker);
      });
      ASSERT_TRUE(h);
      (void)a.update_window(*h, [&](Window& w, App&) { w.on_frame_presented([&](Window&, App&) { presented = true; }); });
      a.spawn([&](AsyncApp cx) -> Task<> {
         for (int i = 0; i < 500 && !presented; ++i) co_await cx.timer(10ms);
         const std::uint64_t trims = platform::quiet_trims();
         cx.app().trim_heap_when_quiet();
         // A tick every quarter second until the trim comes (two seconds after the window's
         // first paint) or long after it should have.
         for (int i = 0; i < 40 && !trimmed; ++i) {
           cx.app().update(blinker, [&](Blinker& b, Context<Blinker>& bc) { c.tick(b, bc, cx.app()); });
           co_await cx.timer(250ms);
           trimmed = platform::quiet_trims() > trims;
         }
         cx.app().quit();
       }).detach();
    });
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(presented) << c.what;
    EXPECT_TRUE(trimmed) << c.what;
  }
}

// A change between frames (a key's echo, a host's answer) is drawn on the loop's next turn, not
// after the platform's own wait before an update request: here that wait is ten minutes, and the
// change is still on the screen.
TEST(Platform, AChangeBetweenFramesIsDrawnWithoutThePlatformsWait) {
  qputenv("QT_QPA_UPDATE_IDLE_TIME", "600000");
  App app(make_platform(PlatformKind::Windowed));
  ASSERT_TRUE(app.text_system().add_builtin_fonts());
  View<Blinker> blinker;
  std::optional<WindowHandle> handle;
  int presented = 0;
  bool shown = false;
  const int code = app.run([&](App& a) {
    auto h = a.open_window(WindowOptions{Size{400, 300}, "vasdel", {}}, [&](Window&, App& app) {
      blinker = app.new_view<Blinker>([](Context<Blinker>&) { return Blinker{}; });
      return AnyView(blinker);
    });
    ASSERT_TRUE(h);
    handle = *h;
    (void)a.update_window(*handle, [&](Window& w, App&) { w.on_frame_presented([&](Window&, App&) { ++presented; }); });
    a.spawn([&](AsyncApp cx) -> Task<> {
       for (int i = 0; i < 500 && presented == 0; ++i) co_await cx.timer(10ms);
       // The first frame may have come from the window's expose; the change is drawn only by
       // the frame it asks for.
       (void)cx.app().update_window(*handle, [&](Window& w, App&) {
         w.on_frame_presented([&](Window&, App&) { shown = true; });
       });
       cx.app().update(blinker, [](Blinker& b, Context<Blinker>& bc) {
         b.lit = true;
         bc.notify();
       });
       for (int i = 0; i < 1000 && !shown; ++i) co_await cx.timer(10ms);
       cx.app().quit();
     }).detach();
  });
  EXPECT_EQ(code, 0);
  ASSERT_GT(presented, 0);
  EXPECT_TRUE(shown);
}

#if defined(__linux__)
bool page_resident(const void* p) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  unsigned char in = 0;
  void* start = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(p) / page * page);
  return ::mincore(start, page, &in) == 0 && (in & 1);
}
#endif

// Once the window has gone quiet and trimmed its heap, what its next frame or key takes again is
// still there: a layer's raster stays kept, and element memory whose elements were all freed
// keeps its pages, so the next frame neither paints the layer op by op nor faults its memory in.
TEST(Platform, AQuietWindowKeepsWhatItsNextFrameNeeds) {
  App app(make_platform(PlatformKind::Windowed));
  ASSERT_TRUE(app.text_system().add_builtin_fonts());
  bool presented = false, trimmed = false;
  auto layer = platform::new_layer();
  std::vector<const void*> freed;
  const int code = app.run([&](App& a) {
    auto h = a.open_window(WindowOptions{Size{400, 300}, "vasdel", {}}, [&](Window&, App& app) {
      return AnyView(app.new_view<Hello>([](Context<Hello>&) { return Hello{}; }));
    });
    ASSERT_TRUE(h);
    (void)a.update_window(*h, [&](Window& w, App&) { w.on_frame_presented([&](Window&, App&) { presented = true; }); });
    a.spawn([&](AsyncApp cx) -> Task<> {
       for (int i = 0; i < 500 && !presented; ++i) co_await cx.timer(10ms);
       // A layer painted the same twice is kept as a raster.
       Scene s;
       s.push(draw::Layer{{{0, 0}, {200, 100}}, 1, layer, 1});
       draw::Quad q;
       q.bounds = {{0, 0}, {200, 100}};
       q.background = Hsla{0, 0, 0.5f, 1};
       s.push(q);
       for (int i = 0; i < 3; ++i) (void)platform::render_scene(s, Size{200, 100}, 1, Qt::black);
       // A long list's elements, all freed.
       {
         std::vector<std::unique_ptr<Div>> rows;
         for (int i = 0; i < 3000; ++i) rows.push_back(std::make_unique<Div>(div()));
         for (std::size_t i = 0; i < rows.size(); i += 50) freed.push_back(rows[i].get());
       }
       const std::uint64_t trims = platform::quiet_trims();
       cx.app().trim_heap_when_quiet();
       for (int i = 0; i < 200 && !trimmed; ++i) {
         co_await cx.timer(100ms);
         trimmed = platform::quiet_trims() > trims;
       }
       cx.app().quit();
     }).detach();
  });
  EXPECT_EQ(code, 0);
  ASSERT_TRUE(presented);
  ASSERT_TRUE(trimmed);
  EXPECT_TRUE(layer->kept);
  EXPECT_FALSE(layer->image.isNull());
#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
  std::size_t gone = 0;
  for (const void* p : freed) gone += page_resident(p) ? 0 : 1;
  EXPECT_EQ(gone, 0u) << "of " << freed.size();
#endif
}

// A spinner's step paints its square on the screen without a new frame, though every square of
// the frame is the same as the one shown.
TEST(Platform, ASpinnersStepIsPaintedWithoutAFrame) {
  App app(make_platform(PlatformKind::Windowed));
  ASSERT_TRUE(app.text_system().add_builtin_fonts());
  View<Blinker> blinker;
  std::optional<WindowHandle> handle;
  bool presented = false, repainted = false;
  std::uint64_t frames_before = 0, frames_after = 0;
  QImage before, after;
  const int code = app.run([&](App& a) {
    auto h = a.open_window(WindowOptions{Size{400, 300}, "vasdel", {}}, [&](Window&, App& app) {
      blinker = app.new_view<Blinker>([](Context<Blinker>&) { return Blinker{}; });
      return AnyView(blinker);
    });
    ASSERT_TRUE(h);
    handle = *h;
    (void)a.update_window(*h, [&](Window& w, App&) { w.on_frame_presented([&](Window&, App&) { presented = true; }); });
    a.spawn([&](AsyncApp cx) -> Task<> {
       for (int i = 0; i < 500 && !presented; ++i) co_await cx.timer(10ms);
       QWindow* window = QGuiApplication::topLevelWindows().value(0);
       if (presented && window) {
         const auto frames = [&] {
           std::uint64_t n = 0;
           (void)cx.app().update_window(*handle, [&](Window& w, App&) { n = w.frame_count(); });
           return n;
         };
         before = window->screen()->grabWindow(window->winId()).toImage();
         frames_before = frames();
         const std::uint64_t repaints = platform::region_repaints();
         cx.app().update(blinker, [&](Blinker& b, Context<Blinker>&) { b.turn->set(1.5f, cx.app()); });
         for (int i = 0; i < 200 && !repainted; ++i) {
           co_await cx.timer(10ms);
           repainted = platform::region_repaints() > repaints;
         }
         after = window->screen()->grabWindow(window->winId()).toImage();
         frames_after = frames();
       }
       cx.app().quit();
     }).detach();
  });
  EXPECT_EQ(code, 0);
  ASSERT_TRUE(presented);
  EXPECT_TRUE(repainted);
  EXPECT_EQ(frames_after, frames_before);
  ASSERT_EQ(before.size(), QSize(400, 300));
  ASSERT_EQ(after.size(), before.size());
  // The pixels that moved are the turned icon's, and nothing outside its square.
  QRect moved;
  for (int y = 0; y < after.height(); ++y)
    for (int x = 0; x < after.width(); ++x)
      if (before.pixel(x, y) != after.pixel(x, y)) moved |= QRect(x, y, 1, 1);
  ASSERT_FALSE(moved.isEmpty()) << "the spinner did not turn on the screen";
  EXPECT_LE(moved.width(), 32);
  EXPECT_LE(moved.height(), 32);
}

// A backdrop with a square at its corner and a panel over most of it, whose shades the test sets.
struct Shades {
  std::uint32_t backdrop = 0x121213, square = 0x303030, panel = 0x202830;
  AnyElement render(Window&, Context<Shades>&) {
    return div()
        .size_full()
        .bg(rgb(backdrop))
        .child(div().w(px(20)).h(px(20)).bg(rgb(square)))
        .child(div().w(px(360)).h(px(260)).bg(rgb(panel)));
  }
};

// The window system asks for the whole window again (an expose, as when it is first mapped) while
// the picture holds the frame last painted: the window paints only the squares where the frame it
// draws for it differs from that one (all of it when they cover most of the window), and shows
// that frame whole.
TEST(Platform, AnExposeRepaintsOnlyWhatChangedAndShowsTheWholeFrame) {
  struct Case {
    const char* what;
    Shades after;
    bool in_part;
  };
  const Case cases[] = {
      {"the square", {0x121213, 0xffffff, 0x202830}, true},
      {"the panel over most of the window", {0x121213, 0x303030, 0x607080}, false},
  };
  for (const Case& c : cases) {
    App app(make_platform(PlatformKind::Windowed));
    ASSERT_TRUE(app.text_system().add_builtin_fonts());
    View<Shades> shades;
    bool presented = false, partial = false;
    QImage shown;
    const int code = app.run([&](App& a) {
      auto h = a.open_window(WindowOptions{Size{400, 300}, "vasdel", {}}, [&](Window&, App& app) {
        shades = app.new_view<Shades>([](Context<Shades>&) { return Shades{}; });
        return AnyView(shades);
      });
      ASSERT_TRUE(h);
      (void)a.update_window(*h, [&](Window& w, App&) { w.on_frame_presented([&](Window&, App&) { presented = true; }); });
      a.spawn([&](AsyncApp cx) -> Task<> {
         for (int i = 0; i < 500 && !presented; ++i) co_await cx.timer(10ms);
         QWindow* window = QGuiApplication::topLevelWindows().value(0);
         if (presented && window) {
           const std::uint64_t repaints = platform::region_repaints();
           cx.app().update(shades, [&](Shades& s, Context<Shades>& sc) {
             s = c.after;
             sc.notify();
           });
           QPaintEvent expose(QRect(0, 0, 400, 300));
           QCoreApplication::sendEvent(window, &expose);
           partial = platform::region_repaints() > repaints;
           shown = window->screen()->grabWindow(window->winId()).toImage();
         }
         cx.app().quit();
       }).detach();
    });
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(presented) << c.what;
    EXPECT_EQ(partial, c.in_part) << c.what;
    ASSERT_EQ(shown.size(), QSize(400, 300)) << c.what;
    EXPECT_EQ(shown.pixel(10, 10), 0xff000000u | c.after.square) << c.what;
    EXPECT_EQ(shown.pixel(200, 150), 0xff000000u | c.after.panel) << c.what;
    EXPECT_EQ(shown.pixel(399, 299), 0xff000000u | c.after.backdrop) << c.what;
  }
}

}  // namespace

namespace {

// The desktop's launcher ("xdg-open" on the search path) is asked to open a link or a file and
// says with its exit status whether a program took it: the opener takes it at once and, when the
// launcher found nothing, tells in plain words (for a file, where it is, to be opened by hand); an
// address it refuses itself is told at once.
TEST(Platform, ALinkNothingOnTheDesktopTakesIsTold) {
  struct Case {
    const char* what;
    int launcher_exit;
    std::string url;
    bool taken;
    std::vector<std::string> told;
    bool file = false;
  };
  const std::vector<Case> cases = {
      {"no browser", 3, "https://example.com/a", true, {"Could not open the link: no web browser is set up on this computer."}},
      {"no mail program", 3, "mailto:dana@example.com", true,
       {"Could not open the address: no mail program is set up on this computer."}},
      {"a browser took it", 0, "https://example.com/a", true, {}},
      {"not a web address", 0, "file:///etc/passwd", false, {"Could not open the link: only web and mail addresses are opened."}},
      {"a page and no browser", 3, "/tmp/vasdel-pages/Release health.html", true,
       {"Could not open the page: no web browser is set up on this computer. It is saved at "
        "/tmp/vasdel-pages/Release health.html."},
       true},
      {"a file nothing opens", 3, "/tmp/notes/plan.xyz", true,
       {"Could not open plan.xyz: no program on this computer opens it. It is at /tmp/notes/plan.xyz."}, true},
      {"a browser took the page", 0, "/tmp/vasdel-pages/Release health.html", true, {}, true},
  };
  const std::filesystem::path bin = std::filesystem::path(VASDEL_BINARY_DIR) / "platform-test-launcher";
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(bin);
    std::filesystem::create_directories(bin);
    {
      std::ofstream script(bin / "xdg-open");
      script << "#!/bin/sh\nexit " << c.launcher_exit << "\n";
    }
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    ::setenv("PATH", (bin.string() + ":" + old_path).c_str(), 1);
    App app(make_platform(PlatformKind::Windowed));
    std::vector<std::string> told;
    bool taken = false;
    const int code = app.run([&](App& a) {
      a.services().opener->on_open_failed([&](const OpenFailure& failure) { told.push_back(failure.whole()); });
      taken = (c.file ? a.services().opener->open_path(c.url) : a.services().opener->open_url(c.url)).has_value();
      a.spawn([&, expect = c.told.size()](AsyncApp cx) -> Task<> {
         // Until the launcher has ended and its answer is handled (its watcher goes with it).
         const auto watching = [] { return !QCoreApplication::instance()->findChildren<QProcess*>().isEmpty(); };
         for (int i = 0; i < 500 && (told.size() < expect || watching()); ++i) co_await cx.timer(10ms);
         cx.app().quit();
       }).detach();
    });
    ::setenv("PATH", old_path.c_str(), 1);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(told, c.told);
  }
}

}  // namespace
