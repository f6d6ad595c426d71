#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPalette>
#include <QtGui/QRasterWindow>
#include <QtGui/QScreen>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <algorithm>
#include <optional>

#include "core/text.hpp"
#include "ui/platform.hpp"
#include "ui/platform/headless.hpp"
#include "ui/platform/qt_paint.hpp"
#include "ui/app.hpp"
#include "ui/window.hpp"

namespace ui {

namespace {

QGuiApplication* ensure_qt_app(bool headless) {
  if (auto* existing = QCoreApplication::instance()) return qobject_cast<QGuiApplication*>(existing);
  static int argc = 1;
  static char arg0[] = "vasdel";
  static char* argv[] = {arg0, nullptr};
  if (headless && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // One application object for the life of the process (tray and file dialogs need widgets).
  return new QApplication(argc, argv);
}

Modifiers from_qt(Qt::KeyboardModifiers m) {
  Modifiers out;
  out.control = m.testFlag(Qt::ControlModifier);
  out.alt = m.testFlag(Qt::AltModifier);
  out.shift = m.testFlag(Qt::ShiftModifier);
  out.platform = m.testFlag(Qt::MetaModifier);
  return out;
}

std::optional<MouseButton> from_qt(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return MouseButton::Left;
    case Qt::RightButton: return MouseButton::Right;
    case Qt::MiddleButton: return MouseButton::Middle;
    case Qt::BackButton: return MouseButton::Back;
    case Qt::ForwardButton: return MouseButton::Forward;
    default: return std::nullopt;
  }
}

std::optional<std::string> key_name(int key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return std::string(1, static_cast<char>('a' + (key - Qt::Key_A)));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return std::string(1, static_cast<char>('0' + (key - Qt::Key_0)));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return "f" + std::to_string(key - Qt::Key_F1 + 1);
  switch (key) {
    case Qt::Key_Space: return "space";
    case Qt::Key_Return:
    case Qt::Key_Enter: return "enter";
    case Qt::Key_Escape: return "escape";
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return "tab";
    case Qt::Key_Backspace: return "backspace";
    case Qt::Key_Delete: return "delete";
    case Qt::Key_Insert: return "insert";
    case Qt::Key_Home: return "home";
    case Qt::Key_End: return "end";
    case Qt::Key_PageUp: return "pageup";
    case Qt::Key_PageDown: return "pagedown";
    case Qt::Key_Up: return "up";
    case Qt::Key_Down: return "down";
    case Qt::Key_Left: return "left";
    case Qt::Key_Right: return "right";
    case Qt::Key_Control: return "control";
    case Qt::Key_Alt: return "alt";
    case Qt::Key_Shift: return "shift";
    case Qt::Key_Meta: return "platform";
    default: return std::nullopt;
  }
}

// A key event as a keystroke; single non-alphanumeric characters carry no shift ("?" not
// "shift-/").
std::optional<Keystroke> keystroke_from(const QKeyEvent& e) {
  Keystroke k;
  k.modifiers = from_qt(e.modifiers());
  const QString text = e.text();
  const bool printable = !text.isEmpty() && text.at(0).isPrint();
  if (printable) k.key_char = text.toStdString();
  if (auto name = key_name(e.key())) {
    k.key = *name;
    if (e.key() == Qt::Key_Backtab) k.modifiers.shift = true;
  } else if (printable) {
    const QString lower = text.toLower();
    k.key = lower.toStdString();
    if (core::utf8_char_count(k.key) == 1 && !text.at(0).isLetterOrNumber()) k.modifiers.shift = false;
  } else {
    return std::nullopt;
  }
  return k;
}

class QtRasterWindow final : public QRasterWindow {
 public:
  explicit QtRasterWindow(ui::Window* owner) : owner_(owner) {}
  void detach() { owner_ = nullptr; }
  Point last_mouse;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!owner_) return;
    if (owner_->is_dirty() || owner_->frame_count() == 0) owner_->draw();
    QPainter p(this);
    p.fillRect(QRect(0, 0, width(), height()), Qt::black);
    platform::paint_scene(p, owner_->scene(), static_cast<float>(devicePixelRatio()));
  }
  void resizeEvent(QResizeEvent* e) override {
    QRasterWindow::resizeEvent(e);
    if (owner_) owner_->refresh();
  }
  bool event(QEvent* e) override {
    if (owner_ && (e->type() == QEvent::WindowActivate || e->type() == QEvent::WindowDeactivate))
      owner_->on_active_changed(e->type() == QEvent::WindowActivate);
    if (owner_ && e->type() == QEvent::Leave) owner_->dispatch_input(MouseExitEvent{{-1, -1}, {}});
    if (owner_ && e->type() == QEvent::Close) {
      ui::Window* w = owner_;
      owner_ = nullptr;
      e->ignore();
      QTimer::singleShot(0, [h = w->handle(), app = &w->app()] {
        if (ui::Window* win = app->window(h)) win->close();
      });
      return true;
    }
    return QRasterWindow::event(e);
  }
  void mousePressEvent(QMouseEvent* e) override {
    auto b = from_qt(e->button());
    if (!owner_ || !b) return;
    const Point p{static_cast<float>(e->position().x()), static_cast<float>(e->position().y())};
    last_mouse = p;
    click_count_ = (b == last_button_ && click_timer_.isValid() && click_timer_.elapsed() < 500 &&
                    std::abs(p.x - last_press_.x) < 4 && std::abs(p.y - last_press_.y) < 4)
                       ? click_count_ + 1
                       : 1;
    click_timer_.restart();
    last_button_ = b;
    last_press_ = p;
    owner_->dispatch_input(MouseDownEvent{*b, p, from_qt(e->modifiers()), click_count_, false});
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override { mousePressEvent(e); }
  void mouseReleaseEvent(QMouseEvent* e) override {
    auto b = from_qt(e->button());
    if (!owner_ || !b) return;
    const Point p{static_cast<float>(e->position().x()), static_cast<float>(e->position().y())};
    owner_->dispatch_input(MouseUpEvent{*b, p, from_qt(e->modifiers()), click_count_});
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (!owner_) return;
    const Point p{static_cast<float>(e->position().x()), static_cast<float>(e->position().y())};
    last_mouse = p;
    std::optional<MouseButton> held;
    if (e->buttons().testFlag(Qt::LeftButton)) held = MouseButton::Left;
    else if (e->buttons().testFlag(Qt::RightButton)) held = MouseButton::Right;
    else if (e->buttons().testFlag(Qt::MiddleButton)) held = MouseButton::Middle;
    owner_->dispatch_input(MouseMoveEvent{p, held, from_qt(e->modifiers())});
  }
  void wheelEvent(QWheelEvent* e) override {
    if (!owner_) return;
    const Point p{static_cast<float>(e->position().x()), static_cast<float>(e->position().y())};
    ScrollWheelEvent ev;
    ev.position = p;
    ev.modifiers = from_qt(e->modifiers());
    if (!e->pixelDelta().isNull()) {
      ev.delta = {ScrollDelta::Unit::Pixels, {static_cast<float>(e->pixelDelta().x()), static_cast<float>(e->pixelDelta().y())}};
    } else {
      const float lines_per_notch = static_cast<float>(QApplication::wheelScrollLines());
      ev.delta = {ScrollDelta::Unit::Lines,
                  {static_cast<float>(e->angleDelta().x()) / 120.0f * lines_per_notch,
                   static_cast<float>(e->angleDelta().y()) / 120.0f * lines_per_notch}};
    }
    ev.touch_phase = e->phase() == Qt::ScrollBegin ? TouchPhase::Started
                     : e->phase() == Qt::ScrollEnd ? TouchPhase::Ended
                                                   : TouchPhase::Moved;
    owner_->dispatch_input(ev);
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (!owner_) return;
    if (auto k = keystroke_from(*e)) owner_->dispatch_input(KeyDownEvent{*k, e->isAutoRepeat(), false});
  }
  void keyReleaseEvent(QKeyEvent* e) override {
    if (!owner_) return;
    if (auto k = keystroke_from(*e)) owner_->dispatch_input(KeyUpEvent{*k});
  }

 private:
  ui::Window* owner_;
  int click_count_ = 1;
  std::optional<MouseButton> last_button_;
  Point last_press_;
  QElapsedTimer click_timer_;
};

class QtPlatformWindow final : public PlatformWindow {
 public:
  QtPlatformWindow(ui::Window& owner, const WindowOptions& o) : window_(new QtRasterWindow(&owner)) {
    const Size size = o.size.value_or(Size{1280, 800});
    window_->resize(static_cast<int>(size.width), static_cast<int>(size.height));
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
  void request_frame() override {
    if (window_) window_->update();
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
    }
    if (window_->cursor().shape() != shape) window_->setCursor(shape);
  }
  void resize(Size s) override {
    if (window_) window_->resize(static_cast<int>(s.width), static_cast<int>(s.height));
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

 private:
  QPointer<QtRasterWindow> window_;
};

class QtPlatform final : public Platform {
 public:
  explicit QtPlatform(bool headless) : headless_(headless) {
    ensure_qt_app(headless);
    receiver_ = new QObject();
  }
  ~QtPlatform() override {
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
  void post(std::function<void()> fn) override {
    QMetaObject::invokeMethod(receiver_, [fn = std::move(fn)] { fn(); }, Qt::QueuedConnection);
  }
  void post_after(std::chrono::milliseconds delay, std::function<void()> fn) override {
    if (QThread::currentThread() == receiver_->thread()) {
      QTimer::singleShot(static_cast<int>(delay.count()), receiver_, [fn = std::move(fn)] { fn(); });
    } else {
      post([this, delay, fn = std::move(fn)]() mutable { post_after(delay, std::move(fn)); });
    }
  }
  std::unique_ptr<PlatformWindow> open_window(Window& window, const WindowOptions& options) override {
    if (headless_) return std::make_unique<platform::HeadlessWindow>(options.size.value_or(Size{1280, 800}));
    return std::make_unique<QtPlatformWindow>(window, options);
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
  bool reduced_motion() const override { return false; }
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

 private:
  bool headless_;
  bool quit_ = false;
  QObject* receiver_ = nullptr;
};

}  // namespace

std::unique_ptr<Platform> make_platform(PlatformKind kind) {
  return std::make_unique<QtPlatform>(kind == PlatformKind::Headless);
}

}  // namespace ui
