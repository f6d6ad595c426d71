#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtCore/QMimeData>
#include <QtGui/QDropEvent>
#include <QtGui/QInputMethod>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPalette>
#include <QtGui/QRasterWindow>
#include <QtGui/QScreen>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <dlfcn.h>
#include <sys/mman.h>

#include <system_error>
#include <thread>
#endif

#include "core/switch_trace.hpp"
#include "core/text.hpp"
#include "ui/platform.hpp"
#include "ui/platform/headless.hpp"
#include "ui/platform/qt_input.hpp"
#include "ui/platform/qt_paint.hpp"
#include "ui/platform/qt_services.hpp"
#include "ui/app.hpp"
#include "ui/task.hpp"
#include "ui/window_limits.hpp"
#include "ui/input_handler.hpp"
#include "ui/window.hpp"

namespace ui {

namespace {

// The first font the program asks for (its own, added right after the application starts) has
// Qt's text system read the system's font configuration: some milliseconds of files and parsing
// on the UI thread, ahead of the first frame. The font library Qt uses (already loaded with it,
// so nothing is linked for this) reads it on another thread while the application object is
// made; it keeps one configuration for the process, whichever thread gets there first. Where Qt
// uses no such library, nothing runs.
void read_font_configuration_ahead() {
#if defined(__linux__)
  using Init = int (*)();
  if (auto init = reinterpret_cast<Init>(::dlsym(RTLD_DEFAULT, "FcInit"))) {
    try {
      std::thread([init] { (void)init(); }).detach();
    } catch (const std::system_error&) {
      // Read on the UI thread when the first font is needed, as without this.
    }
  }
#endif
}

// Has the kernel map the pages of a window's first picture on another thread. The first paint
// of a new window writes into memory no one has touched yet, and taking its pages one fault at a
// time cost the first frame more than all it painted; meanwhile the UI thread draws the frame.
// Nothing is written: the pages are only mapped, as the first write would map them.
std::thread map_pages_ahead(const void* start, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto from = reinterpret_cast<std::uintptr_t>(start) / page * page;
  const auto to = reinterpret_cast<std::uintptr_t>(start) + bytes;
  if (bytes == 0 || to <= from) return {};
  try {
    // A quarter megabyte at a time: the kernel holds the process's map lock while it maps, and
    // the UI thread's allocations that grow the heap wait for it.
    return std::thread([from, to] {
      constexpr std::uintptr_t kStep = 256 * 1024;
      for (std::uintptr_t at = from; at < to; at += kStep)
        if (::madvise(reinterpret_cast<void*>(at), std::min(kStep, to - at), MADV_POPULATE_WRITE) != 0) return;
    });
  } catch (const std::system_error&) {
    // Mapped by the paint itself, as without this.
  }
#else
  (void)start;
  (void)bytes;
#endif
  return {};
}

QGuiApplication* ensure_qt_app(bool headless) {
  if (auto* existing = QCoreApplication::instance()) return qobject_cast<QGuiApplication*>(existing);
  static int argc = 1;
  static char arg0[] = "vasdel";
  static char* argv[] = {arg0, nullptr};
  if (headless && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // A window's start waits for the first font; a headless run (the tests) may end sooner than
  // the reading would.
  if (!headless) read_font_configuration_ahead();
  // The installed desktop entry's name (assets/desktop): a Wayland desktop finds the window's
  // entry, icon and name by it; an X11 one by the window's class, "vasdel" (the name above).
  QGuiApplication::setDesktopFileName(QStringLiteral("dev.vasdel.Vasdel"));
  // One application object for the life of the process (tray and file dialogs need widgets).
  return new QApplication(argc, argv);
}

// The heap trims done.
std::atomic<std::uint64_t> quiet_trims_done{0};

// The app asked for the heap to be trimmed (it replaced a long list) and the trim has not run.
bool trim_asked = false;

// Two seconds after the last paint that reached more than a little of the windows, or after the
// app last asked for a trim. Nothing that the next frame or key uses is let go of here: the
// program's code, the layers' rasters and the element slabs stay, and the heap is trimmed only
// when the app replaced a long list. The allocator keeps freed pages resident while small live
// blocks sit between them, so a client that once showed a long host's lists would otherwise keep
// that size for good; a frame's own temporaries come back each frame and are not worth handing
// back. The trim runs off the UI thread.
QTimer& quiet_timer() {
  static QTimer* quiet = [] {
    auto* timer = new QTimer();
    timer->setSingleShot(true);
    timer->setInterval(2000);
    QObject::connect(timer, &QTimer::timeout, [] {
      const bool trim = std::exchange(trim_asked, false);
      // Left to run: a job whose task is dropped before a worker takes it is never run.
      ui::background([trim] {
        int trimmed = 0;
#if defined(__GLIBC__)
        if (trim) {
          trimmed = ::malloc_trim(0);
          ++quiet_trims_done;
        }
#else
        (void)trim;
#endif
        // A start timed with KT_TIMING is told when the window first went quiet: the start-up
        // benchmark reads the idle window's memory from then.
        static std::once_flag told;
        if (switch_trace::flag_from(std::getenv("KT_TIMING")))
          std::call_once(told, [] { std::fprintf(stderr, "TIMING quiet\n"); });
        return trimmed;
      }).detach();
    });
    return timer;
  }();
  return *quiet;
}

// After replacing a long list: its room goes back to the system once the windows are quiet.
void trim_heap_when_quiet() {
  trim_asked = true;
  quiet_timer().start();
}

// A paint that reached more than a little of a window puts the quiet moment (and a trim asked
// for) later.
void painted_much() { quiet_timer().start(); }

class QtRasterWindow final : public QRasterWindow {
 public:
  // `run_queued` runs what waits in the UI queue after each frame painted. The tasks the views
  // started while the window was built (their first host calls) go out once the first frame is on
  // the screen, not while it is painted: their threads would take the processor from that
  // frame's paint, and on a busy machine the frame would wait for them.
  QtRasterWindow(ui::Window* owner, std::function<void()> run_queued)
      : owner_(owner), run_queued_(std::move(run_queued)) {}
  void detach() { owner_ = nullptr; }
  // A frame asked for by what happened between frames (a key, a host's answer, a timer) is drawn
  // on the loop's next turn, after the events already waiting. The platform's own update request
  // waits 5 ms before it delivers: that spaces an animation's frames (each asked for while the
  // frame before is drawn), and those still go through it, but for a key it only made its echo
  // wait. A burst of such requests (a flood of output) gets no more than a few frames out of turn
  // in any 16 ms, then the platform's spacing again.
  void request_frame() {
    if (drawing_ || !ever_painted_ || !isExposed() || !out_of_turn_allowed()) {
      requestUpdate();
      return;
    }
    if (std::exchange(frame_posted_, true)) return;
    out_of_turn_[out_of_turn_next_] = since_start_.elapsed();
    out_of_turn_next_ = (out_of_turn_next_ + 1) % out_of_turn_.size();
    QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
  }
  // Repaints the square though the frame stays the same (a spinner's step turns its icon without
  // a new frame).
  void repaint_area(const QRect& square) {
    asked_ += square;
    update(square);
  }
  Point last_mouse;

 protected:
  void paintEvent(QPaintEvent* e) override {
    if (!owner_) return;
    // An update request draws its frame before it asks for this paint: the frame is painted as
    // drawn, tiles compared and all. Drawing again here would paint the next frame (an animation
    // asks for one while it draws) into squares chosen for this one, and draw twice a frame.
    const bool drawn = std::exchange(drawn_for_paint_, false);
    // The picture this paint goes into is made before the paint is asked for: a new one's pages
    // (the first frame's, a resized window's) are mapped while the frame is drawn.
    std::thread mapping;
    std::pair<const void*, qsizetype> picture_now{};
    if (QPaintDevice* device = redirected(nullptr); device && device->devType() == QInternal::Image) {
      const auto& picture = *static_cast<const QImage*>(device);
      picture_now = {picture.constBits(), picture.sizeInBytes()};
      if (picture_now != mapped_picture_) {
        mapped_picture_ = picture_now;
        mapping = map_pages_ahead(picture_now.first, static_cast<std::size_t>(picture_now.second));
      }
    }
    struct Joined {
      std::thread& t;
      ~Joined() {
        if (t.joinable()) t.join();
      }
    } joined{mapping};
    if (!drawn && (owner_->is_dirty() || owner_->frame_count() == 0)) {
      draw_frame();
      if (!owner_) return;
    }
    QRegion region = e->region();
    if (region.isEmpty()) return;
    const Size size{static_cast<float>(width()), static_cast<float>(height())};
    platform::SceneTiles now = frame_tiles(size);
    // The window system asks for what it lost (an expose) while the picture still holds the
    // frame last painted into it, and shows the picture again once painted: only the squares
    // where this frame differs from that one need painting, and those asked to be painted again
    // whatever the frame holds. A new picture (the first, a resized window's) holds nothing yet.
    if (ever_painted_ && picture_now.first != nullptr && picture_now == painted_picture_)
      region = region.intersected(platform::changed_tiles(shown_, now) + asked_);
    asked_ -= e->region();
    // Squares over most of the window are painted as the whole window: the picture they would be
    // painted into first, and the copy out of it, cost more than the little they leave out.
    if (covers_most_of_window(region)) region = QRegion(0, 0, width(), height());
    if (!region.isEmpty()) {
      // Only part of the window (what changed, or a spinner's square): the ops that reach into
      // it, clipped to it.
      const bool whole = QRegion(0, 0, width(), height()).subtracted(region).isEmpty();
      QPainter p(this);
      const float scale = static_cast<float>(devicePixelRatio());
      if (whole) {
        // What the picture held shows where the frame paints nothing; most frames begin with a
        // box over the whole window. A screen laid over all of it hides what comes before it.
        const QSize device(static_cast<int>(std::ceil(width() * scale)), static_cast<int>(std::ceil(height() * scale)));
        const std::size_t from = platform::first_shown_op(owner_->scene(), device, scale);
        if (from == 0 && !platform::fills_every_pixel(owner_->scene(), device, scale))
          p.fillRect(QRect(0, 0, width(), height()), Qt::black);
        platform::paint_scene(p, owner_->scene(), scale, nullptr, from);
      } else {
        platform::paint_scene_region(p, owner_->scene(), scale, region, size);
      }
      p.end();
      if (!whole) remember_partial_paint(region, now);
      // Counted from the last paint that reached more than a little of the window: a frame drawn
      // the same as the one shown (a clock that ticks every second with nothing to show) paints
      // nothing, and a small square painted again and again (a spinner's steps, a blinking
      // cursor) frees next to nothing; neither puts the quiet moment off for ever.
      if (whole || !reaches_little_of_window(region)) painted_much();
    }
    painted_picture_ = picture_now;
    shown_ = std::move(now);
    painted_ = true;
    ever_painted_ = true;
  }
  void resizeEvent(QResizeEvent* e) override {
    QRasterWindow::resizeEvent(e);
    if (owner_) owner_->refresh();
  }
  bool event(QEvent* e) override {
    // The base class paints for these and flushes what it painted to the screen before it
    // returns: then the frame has been presented.
    if (e->type() == QEvent::UpdateRequest) frame_posted_ = false;
    if (e->type() == QEvent::UpdateRequest && owner_ && (owner_->is_dirty() || owner_->frame_count() == 0)) {
      // The frame is drawn before anything is painted: one that draws exactly what the window
      // shows already is neither painted nor handed to the display.
      // Squares asked for alone (a spinner's) are still painted below.
      draw_frame();
      if (!owner_) return true;
      drawn_for_paint_ = true;
      if (ever_painted_ && owner_->same_as_last_frame()) {
        owner_->frame_presented();
      } else if (ever_painted_) {
        // Only the squares that look different from what the screen shows are painted.
        const QRegion changed =
            platform::changed_tiles(shown_, frame_tiles({static_cast<float>(width()), static_cast<float>(height())}));
        if (changed.isEmpty())
          owner_->frame_presented();
        else
          update(changed);
      } else {
        update();
      }
    }
    if (e->type() == QEvent::UpdateRequest || e->type() == QEvent::Expose || e->type() == QEvent::Paint) {
      const bool handled = QRasterWindow::event(e);
      drawn_for_paint_ = false;
      if (painted_ && owner_) {
        painted_ = false;
        owner_->frame_presented();
        if (owner_ && run_queued_) run_queued_();
      }
      return handled;
    }
    if (owner_ && (e->type() == QEvent::WindowActivate || e->type() == QEvent::WindowDeactivate))
      owner_->on_active_changed(e->type() == QEvent::WindowActivate);
    if (owner_ && e->type() == QEvent::Close) {
      // The window's own close decides (it may ask first); the platform window stays until then.
      e->ignore();
      QTimer::singleShot(0, [h = owner_->handle(), app = &owner_->app()] {
        if (ui::Window* win = app->window(h)) win->request_close();
      });
      return true;
    }
    if (!owner_) return QRasterWindow::event(e);
    switch (e->type()) {
      case QEvent::InputMethodQuery: {
        auto* q = static_cast<QInputMethodQueryEvent*>(e);
        for (int bit = 0; bit < 32; ++bit) {
          const auto query = static_cast<Qt::InputMethodQuery>(1u << bit);
          if (q->queries().testFlag(query)) q->setValue(query, platform::answer_input_method_query(query, *owner_));
        }
        q->accept();
        return true;
      }
      case QEvent::InputMethod: {
        auto* im = static_cast<QInputMethodEvent*>(e);
        if (InputHandler* h = owner_->input_handler()) {
          owner_->app().begin_update();
          apply_ime_update(*h, platform::ime_update_from(*im), *owner_, owner_->app());
          owner_->app().end_update();
        }
        im->accept();
        return true;
      }
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        // Files from other programs can be dropped; what takes them is decided at the drop.
        auto* d = static_cast<QDropEvent*>(e);
        if (d->mimeData() && d->mimeData()->hasUrls()) d->acceptProposedAction();
        else d->ignore();
        return true;
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseMove:
      case QEvent::Leave:
      case QEvent::Wheel:
      case QEvent::NativeGesture:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Drop: {
        auto inputs = translator_.translate(*e);
        last_mouse = translator_.last_mouse();
        for (auto& input : inputs) {
          if (!owner_) break;
          owner_->dispatch_input(input);
        }
        if (e->type() == QEvent::Drop) static_cast<QDropEvent*>(e)->acceptProposedAction();
        e->accept();
        return true;
      }
      default: return QRasterWindow::event(e);
    }
  }

 private:
  // Draws the window's frame; what the frame asks for while it is drawn (an animation's next
  // frame) waits for the platform's update request.
  void draw_frame() {
    drawing_ = true;
    owner_->draw();
    drawing_ = false;
  }
  bool out_of_turn_allowed() {
    if (!since_start_.isValid()) since_start_.start();
    const qint64 oldest = out_of_turn_[out_of_turn_next_];
    return oldest < 0 || since_start_.elapsed() - oldest >= 16;
  }
  ui::Window* owner_;
  bool drawing_ = false;
  bool frame_posted_ = false;  // an update request posted out of turn is on its way
  QElapsedTimer since_start_;
  // When the last frames asked for out of turn were posted (ms on `since_start_`; -1: none).
  std::array<qint64, 3> out_of_turn_{-1, -1, -1};
  std::size_t out_of_turn_next_ = 0;
  platform::QtInputTranslator translator_;
  // What the screen shows, square by square, as of the last paint.
  platform::SceneTiles shown_;
  static qint64 area_of(const QRegion& region) {
    qint64 area = 0;
    for (const QRect& r : region) area += qint64{r.width()} * r.height();
    return area;
  }
  bool covers_most_of_window(const QRegion& region) const { return area_of(region) * 2 > qint64{width()} * height(); }
  bool reaches_little_of_window(const QRegion& region) const { return area_of(region) * 16 <= qint64{width()} * height(); }
  // The squares asked to be painted again that no paint has reached yet.
  QRegion asked_;
  // After a paint of part of the window: a square it did not reach whole still shows what it
  // showed before, and is asked for again when that is not what the frame holds.
  void remember_partial_paint(const QRegion& region, platform::SceneTiles& now) {
    if (shown_.viewport != now.viewport || shown_.hashes.size() != now.hashes.size()) {
      now.hashes.assign(now.hashes.size(), 0);
      update();
      return;
    }
    const QRegion stale = platform::changed_tiles(shown_, now).subtracted(region);
    if (stale.isEmpty()) return;
    const int t = static_cast<int>(now.tile);
    for (std::size_t i = 0; i < now.hashes.size(); ++i) {
      const int c = static_cast<int>(i % static_cast<std::size_t>(now.columns));
      const int r = static_cast<int>(i / static_cast<std::size_t>(now.columns));
      if (!region.contains(QRect(c * t, r * t, t, t))) now.hashes[i] = shown_.hashes[i];
    }
    now.keep.insert(now.keep.end(), shown_.keep.begin(), shown_.keep.end());
    update(stale);
  }
  // The tiles of the last frame drawn, hashed once for it: a spinner's square painted between
  // frames shows that frame, and hashing every op of the scene again for each of its steps would
  // cost more than painting the square.
  platform::SceneTiles hashed_;
  std::uint64_t hashed_frame_ = ~std::uint64_t{0};
  const platform::SceneTiles& frame_tiles(Size size) {
    if (hashed_frame_ != owner_->frame_count() || hashed_.viewport != size) {
      const float scale = static_cast<float>(devicePixelRatio());
      const QSize device(static_cast<int>(std::ceil(size.width * scale)), static_cast<int>(std::ceil(size.height * scale)));
      hashed_ = platform::hash_scene_tiles(owner_->scene(), size, 32, platform::first_shown_op(owner_->scene(), device, scale));
      hashed_frame_ = owner_->frame_count();
    }
    return hashed_;
  }
  std::function<void()> run_queued_;
  bool painted_ = false;  // a frame was painted and is not yet reported presented
  bool drawn_for_paint_ = false;  // the update request under way drew the frame its paint shows
  bool ever_painted_ = false;
  std::pair<const void*, qsizetype> mapped_picture_{};  // the picture whose pages were last mapped ahead
  std::pair<const void*, qsizetype> painted_picture_{};  // the picture the last paint went into
};

class QtPlatformWindow final : public PlatformWindow {
 public:
  QtPlatformWindow(ui::Window& owner, const WindowOptions& o, std::function<void()> run_queued)
      : window_(new QtRasterWindow(&owner, std::move(run_queued))) {
    resize(o.size.value_or(Size{1280, 800}));
    if (auto* screen = QGuiApplication::primaryScreen()) {
      const QRect avail = screen->availableGeometry();
      window_->setPosition(avail.center() - QPoint(window_->width() / 2, window_->height() / 2));
    }
    if (!o.title.empty()) window_->setTitle(QString::fromStdString(o.title));
    window_->show();
  }
  ~QtPlatformWindow() override {
    if (window_) {
      window_->detach();
      window_->hide();
      window_->deleteLater();
    }
  }
  Size content_size() const override {
    return window_ ? Size{static_cast<float>(window_->width()), static_cast<float>(window_->height())} : Size{};
  }
  float scale_factor() const override { return window_ ? static_cast<float>(window_->devicePixelRatio()) : 1.0f; }
  bool is_active() const override { return window_ && window_->isActive(); }
  WindowAppearance appearance() const override {
    return QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5 ? WindowAppearance::Dark
                                                                                  : WindowAppearance::Light;
  }
  Point mouse_position() const override { return window_ ? window_->last_mouse : Point{}; }
  // The frame is drawn when the window's update request comes, and painted only if it changed.
  void request_frame() override {
    if (window_) window_->request_frame();
  }
  void request_area(Bounds a) override {
    if (!window_) return;
    const QRectF r(a.origin.x, a.origin.y, a.size.width, a.size.height);
    window_->repaint_area(r.toAlignedRect());
  }
  void set_cursor(Cursor c) override {
    if (!window_) return;
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (c) {
      case Cursor::Arrow: shape = Qt::ArrowCursor; break;
      case Cursor::PointingHand: shape = Qt::PointingHandCursor; break;
      case Cursor::IBeam: shape = Qt::IBeamCursor; break;
      case Cursor::ResizeLeftRight: shape = Qt::SizeHorCursor; break;
      case Cursor::ResizeUpDown: shape = Qt::SizeVerCursor; break;
      case Cursor::OpenHand: shape = Qt::OpenHandCursor; break;
      case Cursor::ClosedHand: shape = Qt::ClosedHandCursor; break;
      case Cursor::NotAllowed: shape = Qt::ForbiddenCursor; break;
      case Cursor::ResizeDiagonal: shape = Qt::SizeFDiagCursor; break;
    }
    if (window_->cursor().shape() != shape) window_->setCursor(shape);
  }
  // Kept within the screen the window is on (a window larger than it would put its right and
  // lower parts out of sight) and at least the window's least size.
  void resize(Size s) override {
    if (!window_) return;
    QSize size(static_cast<int>(s.width), static_cast<int>(s.height));
    if (auto* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen())
      size = size.boundedTo(screen->availableGeometry().size());
    window_->resize(size.expandedTo(window_->minimumSize()));
  }
  void set_min_size(Size s) {
    if (!window_) return;
    window_->setMinimumSize(QSize(static_cast<int>(s.width), static_cast<int>(s.height)));
    resize(content_size());
  }
  void set_title(const std::string& t) override {
    if (window_) window_->setTitle(QString::fromStdString(t));
  }
  void activate() override {
    if (!window_) return;
    if (window_->windowStates().testFlag(Qt::WindowMinimized)) window_->showNormal();
    window_->raise();
    window_->requestActivate();
  }
  void minimize() override {
    if (window_) window_->showMinimized();
  }
  void zoom() override {
    if (!window_) return;
    if (window_->windowStates().testFlag(Qt::WindowMaximized)) window_->showNormal();
    else window_->showMaximized();
  }
  void toggle_fullscreen() override {
    if (!window_) return;
    if (window_->windowStates().testFlag(Qt::WindowFullScreen)) window_->showNormal();
    else window_->showFullScreen();
  }
  void close() override {
    if (window_) window_->close();
  }
  void input_state_changed() override {
    if (window_ && window_->isActive()) QGuiApplication::inputMethod()->update(Qt::ImQueryAll);
  }

 private:
  QPointer<QtRasterWindow> window_;
};

class QtPlatform final : public Platform {
 public:
  explicit QtPlatform(bool headless) : headless_(headless) {
    ensure_qt_app(headless);
    receiver_ = new QObject();
    // The desktop's motion setting is asked over the session bus, a connection and a round trip
    // the application waits for as it is made: asked on another thread from here, while the UI
    // thread goes on (the first to ask keeps the answer; a later asker waits for it).
    if (!headless_) {
      try {
        motion_reader_ = std::thread([] { (void)platform::desktop_reduced_motion(); });
      } catch (const std::system_error&) {
        // Asked on the UI thread, as without this.
      }
    }
  }
  ~QtPlatform() override {
    if (motion_reader_.joinable()) motion_reader_.join();
    platform::stop_preparing_svgs();
    // Queued calls addressed to the receiver die with it.
    delete receiver_;
  }
  int run(std::function<void()> on_launch) override {
    post(std::move(on_launch));
    if (headless_) {
      while (!quit_) run_pending(std::chrono::milliseconds(50));
      return 0;
    }
    return QCoreApplication::exec();
  }
  void quit() override {
    quit_ = true;
    if (!headless_) QCoreApplication::quit();
  }
  // Posts wait in one queue that a single Qt event drains: a burst of posts (a thousand tasks
  // started by one handler, their answers coming back) costs one event and one wake-up of the
  // loop, not one each. What a drained closure posts runs on a later turn.
  void post(std::function<void()> fn) override {
    bool schedule = false;
    {
      std::lock_guard lock(posted_mutex_);
      posted_.push_back(std::move(fn));
      schedule = !drain_scheduled_;
      drain_scheduled_ = true;
    }
    if (schedule) QMetaObject::invokeMethod(receiver_, [this] { drain_posted(); }, Qt::QueuedConnection);
  }
  void post_after(std::chrono::milliseconds delay, std::function<void()> fn) override {
    if (QThread::currentThread() == receiver_->thread()) {
      // A precise timer: Qt's default for delays of two seconds and more may fire up to 5 % early,
      // and what is posted after a delay (a notice's lifetime, a retry's back-off) must not run
      // before it.
      QTimer::singleShot(std::chrono::milliseconds(delay), Qt::PreciseTimer, receiver_, [fn = std::move(fn)] { fn(); });
    } else {
      post([this, delay, fn = std::move(fn)]() mutable { post_after(delay, std::move(fn)); });
    }
  }
  std::unique_ptr<PlatformWindow> open_window(Window& window, const WindowOptions& options) override {
    if (headless_) {
      auto headless = std::make_unique<platform::HeadlessWindow>(options.size.value_or(Size{1280, 800}));
      headless->set_title(options.title);
      return headless;
    }
    // Qt hands a window's expose and update requests over before the queued call that drains
    // the queue, so what waits there would wait for frames: what the views started while the
    // window was built (their first host calls above all) would start only after the first two
    // frames, and an answer that comes while an animation runs would be applied a frame late.
    // The window runs the queue once its first frame is drawn (the calls go out while it is
    // painted) and after each frame it paints (an answer is applied before the next frame).
    return std::make_unique<QtPlatformWindow>(window, options, [this] { drain_posted(); });
  }
  std::optional<Size> primary_display_size() const override {
    if (headless_) return std::nullopt;
    auto* screen = QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    const QRect r = screen->availableGeometry();
    return Size{static_cast<float>(r.width()), static_cast<float>(r.height())};
  }
  WindowAppearance appearance() const override {
    return QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5 ? WindowAppearance::Dark
                                                                                  : WindowAppearance::Light;
  }
  // What the desktop asks for; no reduced motion when it says nothing (or there is no desktop).
  bool reduced_motion() const override {
    if (headless_) return false;
    return platform::desktop_reduced_motion().value_or(false);
  }
  void run_pending(std::chrono::milliseconds max_wait) override {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (max_wait.count() > 0) {
      // Wakes the wait below at the latest after max_wait.
      QTimer::singleShot(static_cast<int>(max_wait.count()), receiver_, [] {});
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
  }
  bool is_headless() const override { return headless_; }
  void set_reopen_callback(std::function<void()> callback) override {
    if (headless_) return;
    QObject::disconnect(reopen_connection_);
    // The desktop activates an application that shows no window when the user asks for it
    // again (its dock entry, its launcher); with a window on screen activation is the window's.
    reopen_connection_ = QObject::connect(
        qGuiApp, &QGuiApplication::applicationStateChanged, receiver_,
        [callback = std::move(callback)](Qt::ApplicationState state) {
          if (state != Qt::ApplicationActive) return;
          for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->isVisible()) return;
          callback();
        });
  }
  void trim_heap_when_quiet() override { ui::trim_heap_when_quiet(); }

  // Runs the closures posted before this drain began. A closure that runs a nested loop lets a
  // later drain take the rest in order.
  void drain_posted() {
    std::size_t count = 0;
    {
      std::lock_guard lock(posted_mutex_);
      drain_scheduled_ = false;
      count = posted_.size();
    }
    for (std::size_t i = 0; i < count; ++i) {
      std::function<void()> fn;
      {
        std::lock_guard lock(posted_mutex_);
        if (posted_.empty()) return;
        fn = std::move(posted_.front());
        posted_.pop_front();
      }
      fn();
    }
  }
  PlatformServices make_services() override {
    if (headless_) return PlatformServices::fakes();
    return platform::qt_services("vasdel");
  }

 private:
  bool headless_;
  std::thread motion_reader_;
  bool quit_ = false;
  QMetaObject::Connection reopen_connection_;
  QObject* receiver_ = nullptr;
  std::mutex posted_mutex_;
  std::deque<std::function<void()>> posted_;
  bool drain_scheduled_ = false;
};

}  // namespace

namespace platform {
std::uint64_t quiet_trims() { return quiet_trims_done; }
}  // namespace platform

void set_window_min_size(Window& window, Size size) {
  if (auto* qt = dynamic_cast<QtPlatformWindow*>(&window.platform_window())) qt->set_min_size(size);
}

std::unique_ptr<Platform> make_platform(PlatformKind kind) {
  return std::make_unique<QtPlatform>(kind == PlatformKind::Headless);
}

}  // namespace ui
