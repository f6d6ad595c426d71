/*
 * Translates Qt events into the framework's inputs and answers input-method queries. translate
 * takes one event and returns none, one or two inputs; between calls it remembers the pointer's
 * place, the modifiers and the last press, so events must reach it in the order they happened.
 * Keys pass through keystroke_from, which prefers the fixed names of key_name to the typed text.
 * The input-method functions keep no state: ime_update_from copies out what a Qt event carries,
 * and answer_input_method_query asks the window's current input handler each time.
 */
#include "ui/platform/qt_input.hpp"

#include <QtCore/QMimeData>
#include <QtCore/QRectF>
#include <QtCore/QUrl>
#include <QtGui/QDropEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QNativeGestureEvent>
#include <QtGui/QStyleHints>
#include <QtGui/QWheelEvent>
#include <cmath>

#include "core/text.hpp"
#include "ui/app.hpp"
#include "ui/window.hpp"

namespace ui::platform {

namespace {

core::Modifiers from_qt(Qt::KeyboardModifiers m) {
  core::Modifiers out;
  out.control = m.testFlag(Qt::ControlModifier);
  out.alt = m.testFlag(Qt::AltModifier);
  out.shift = m.testFlag(Qt::ShiftModifier);
  out.platform = m.testFlag(Qt::MetaModifier);
  return out;
}

// A button without a counterpart gives nullopt, and translate then drops the press or release
// before it changes any of its state.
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
  // Letters and digits are worked out from Qt's consecutive key codes, whatever the shift state:
  // Key_C is 'a' + 2, "c". The function keys below work alike, so Key_F5 gives "f5", while F13 and
  // up have no name.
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
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R: return "platform";
    default: return std::nullopt;
  }
}

// A key event as a keystroke; single non-alphanumeric characters carry no shift ("?" not
// "shift-/").
std::optional<core::Keystroke> keystroke_from(const QKeyEvent& e) {
  core::Keystroke k;
  k.modifiers = from_qt(e.modifiers());
  const QString text = e.text();
  const bool printable = !text.isEmpty() && text.at(0).isPrint();
  // Kept beside the key name, so Shift+A has key "a" and key_char "A". Ctrl+C usually carries a
  // control character as its text, which is not printable, and so has key "c" and no key_char.
  if (printable) k.key_char = text.toStdString();
  if (auto name = key_name(e.key())) {
    k.key = *name;
    // Qt reports Shift+Tab as a key of its own; key_name calls it "tab", so shift must be set for
    // the two to be told apart.
    if (e.key() == Qt::Key_Backtab) k.modifiers.shift = true;
  } else if (printable) {
    k.key = text.toLower().toStdString();
    // Letters outside A to Z keep their shift, since lowering the text has hidden it: "É" becomes
    // key "é" with shift.
    if (core::utf8_char_count(k.key) == 1 && !text.at(0).isLetterOrNumber()) k.modifiers.shift = false;
  } else {
    return std::nullopt;
  }
  return k;
}

Point to_point(QPointF p) { return {static_cast<float>(p.x()), static_cast<float>(p.y())}; }

}  // namespace

std::vector<PlatformInput> QtInputTranslator::translate(const QEvent& event) {
  std::vector<PlatformInput> out;
  switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      const auto& e = static_cast<const QMouseEvent&>(event);
      const auto b = from_qt(e.button());
      // Leaving here keeps the click count and last_mouse_ as they were.
      if (!b) break;
      const Point p = to_point(e.position());
      last_mouse_ = p;
      // Presses of one button close in time and place count up; Qt's own double-click event is
      // just another press here.
      const auto* hints = QGuiApplication::styleHints();
      const unsigned long long interval = hints ? static_cast<unsigned long long>(hints->mouseDoubleClickInterval()) : 400;
      const float reach = hints ? static_cast<float>(hints->mouseDoubleClickDistance()) : 5;
      // Each press is measured against the one just before it, not the first of the run. With 400
      // ms and 5 px, presses at 1000 ms and 1200 ms, 2 px apart, count 1 and 2; one at 1700 ms
      // comes 500 ms later and starts again at 1. The time stamps are unsigned, so the check that
      // time has not gone back must come before the subtraction, which would wrap.
      const bool repeat = b == last_button_ && last_press_time_ && e.timestamp() >= *last_press_time_ &&
                          e.timestamp() - *last_press_time_ <= interval &&
                          std::abs(p.x - last_press_.x) <= reach && std::abs(p.y - last_press_.y) <= reach;
      click_count_ = repeat ? click_count_ + 1 : 1;
      last_press_time_ = e.timestamp();
      last_button_ = b;
      last_press_ = p;
      modifiers_ = from_qt(e.modifiers());
      out.emplace_back(MouseDownEvent{*b, p, modifiers_, click_count_, false});
      break;
    }
    case QEvent::MouseButtonRelease: {
      const auto& e = static_cast<const QMouseEvent&>(event);
      const auto b = from_qt(e.button());
      if (!b) break;
      const Point p = to_point(e.position());
      last_mouse_ = p;
      modifiers_ = from_qt(e.modifiers());
      // A release repeats the count of its press, so the up of a double click says 2. If another
      // button was pressed in between, it says 1.
      out.emplace_back(MouseUpEvent{*b, p, modifiers_, b == last_button_ ? click_count_ : 1});
      break;
    }
    case QEvent::MouseMove: {
      const auto& e = static_cast<const QMouseEvent&>(event);
      const Point p = to_point(e.position());
      last_mouse_ = p;
      // Only one held button is reported: left wins over right, and right over middle. Back and
      // forward are not reported as held.
      std::optional<MouseButton> held;
      if (e.buttons().testFlag(Qt::LeftButton)) held = MouseButton::Left;
      else if (e.buttons().testFlag(Qt::RightButton)) held = MouseButton::Right;
      else if (e.buttons().testFlag(Qt::MiddleButton)) held = MouseButton::Middle;
      modifiers_ = from_qt(e.modifiers());
      out.emplace_back(MouseMoveEvent{p, held, modifiers_});
      break;
    }
    case QEvent::Leave: {
      // The place lies outside the window on purpose, and last_mouse_ keeps the last real one. A
      // leave event brings no modifiers, so the remembered ones are sent.
      out.emplace_back(MouseExitEvent{{-1, -1}, modifiers_});
      break;
    }
    case QEvent::Wheel: {
      const auto& e = static_cast<const QWheelEvent&>(event);
      ScrollWheelEvent ev;
      ev.position = to_point(e.position());
      last_mouse_ = ev.position;
      ev.modifiers = from_qt(e.modifiers());
      // Exact pixel distances are preferred where the device gives them; otherwise the wheel's
      // angle is turned into lines. With 3 lines per notch, an angle of 120 gives 3 lines and a
      // fine step of 40 gives 1.
      if (!e.pixelDelta().isNull()) {
        ev.delta = {ScrollDelta::Unit::Pixels,
                    {static_cast<float>(e.pixelDelta().x()), static_cast<float>(e.pixelDelta().y())}};
      } else {
        // One notch is 120 eighths of a degree and moves the system's lines per notch.
        const float lines = static_cast<float>(QGuiApplication::styleHints()->wheelScrollLines());
        ev.delta = {ScrollDelta::Unit::Lines,
                    {static_cast<float>(e.angleDelta().x()) / 120.0f * lines,
                     static_cast<float>(e.angleDelta().y()) / 120.0f * lines}};
      }
      // Whatever is neither a begin nor an end counts as Moved, including plain wheels that report
      // no phase and momentum scrolling.
      ev.touch_phase = e.phase() == Qt::ScrollBegin ? TouchPhase::Started
                       : e.phase() == Qt::ScrollEnd ? TouchPhase::Ended
                                                     : TouchPhase::Moved;
      out.emplace_back(ev);
      break;
    }
    case QEvent::NativeGesture: {
      const auto& e = static_cast<const QNativeGestureEvent&>(event);
      if (e.gestureType() != Qt::ZoomNativeGesture) break;
      out.emplace_back(PinchEvent{to_point(e.position()), static_cast<float>(e.value()), modifiers_});
      break;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      const auto& e = static_cast<const QKeyEvent&>(event);
      const core::Modifiers mods = from_qt(e.modifiers());
      // The modifier change goes out ahead of the key, so a listener knows the new state when the
      // key arrives. It is sent even when the key itself gives no keystroke.
      if (mods != modifiers_) {
        modifiers_ = mods;
        out.emplace_back(ModifiersChangedEvent{mods});
      }
      auto k = keystroke_from(e);
      if (!k) break;
      if (event.type() == QEvent::KeyPress) out.emplace_back(KeyDownEvent{*k, e.isAutoRepeat(), false});
      else out.emplace_back(KeyUpEvent{*k});
      break;
    }
    case QEvent::Drop: {
      const auto& e = static_cast<const QDropEvent&>(event);
      const QMimeData* mime = e.mimeData();
      if (!mime || !mime->hasUrls()) break;
      FileDropEvent ev;
      ev.position = to_point(e.position());
      // Links that are not local files are skipped, and a drop with none left gives no input at
      // all.
      for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) ev.paths.push_back(url.toLocalFile().toStdString());
      if (!ev.paths.empty()) out.emplace_back(std::move(ev));
      break;
    }
    default: break;
  }
  return out;
}

ImeUpdate ime_update_from(const QInputMethodEvent& e) {
  ImeUpdate u;
  u.commit = e.commitString().toStdString();
  u.preedit = e.preeditString().toStdString();
  u.replace_from = e.replacementStart();
  // Clamped before the cast, as a negative length would turn into a huge unsigned one.
  u.replace_length = static_cast<std::size_t>(std::max(0, e.replacementLength()));
  // The caret counts UTF-16 units, as Qt does, while preedit is UTF-8: after "é" it is 1, though
  // the text takes two bytes. Without a cursor attribute the field keeps its default.
  for (const auto& a : e.attributes())
    if (a.type == QInputMethodEvent::Cursor) u.preedit_caret = static_cast<std::size_t>(std::max(0, a.start));
  return u;
}

QVariant answer_input_method_query(Qt::InputMethodQuery query, Window& w) {
  InputHandler* h = w.input_handler();
  App& app = w.app();
  // Has to come before the null check: with no focused text input the answer here is false, while
  // the other queries get an empty QVariant.
  if (query == Qt::ImEnabled) return h != nullptr;
  if (!h) return {};
  const auto sel = h->selected_text_range(w, app).value_or(Utf16Selection{});
  switch (query) {
    case Qt::ImCursorRectangle:
    case Qt::ImAnchorRectangle: {
      const std::size_t at = query == Qt::ImCursorRectangle ? sel.caret() : sel.anchor();
      // The empty range asks for the place of a caret; its width may be zero, so at least 1 px is
      // reported.
      if (auto b = h->bounds_for_range({at, at}, w, app))
        return QRectF(b->origin.x, b->origin.y, std::max(1.0f, b->size.width), b->size.height);
      return QRectF();
    }
    case Qt::ImSurroundingText:
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition: {
      // A window of text around the caret is enough for input methods that look back.
      constexpr std::size_t kAround = 512;
      // The text and both positions must be taken from the same window, so the three queries
      // compute it alike. A caret at 1000 gives from = 488 and position 512; at 300 the window
      // starts at 0 and the position is 300.
      const std::size_t from = sel.range.start > kAround ? sel.range.start - kAround : 0;
      std::optional<Utf16Range> adjusted;
      auto text = h->text_for_range({from, sel.range.end + kAround}, adjusted, w, app);
      // When the handler reports a different range than asked for, positions are counted from
      // where its text really starts.
      const std::size_t base = adjusted ? adjusted->start : from;
      if (query == Qt::ImSurroundingText) return QString::fromStdString(text.value_or(""));
      const std::size_t at = query == Qt::ImCursorPosition ? sel.caret() : sel.anchor();
      // A position before the window's start is given as 0, since the unsigned subtraction would
      // wrap.
      return static_cast<int>(at >= base ? at - base : 0);
    }
    case Qt::ImCurrentSelection: {
      std::optional<Utf16Range> adjusted;
      return QString::fromStdString(h->text_for_range(sel.range, adjusted, w, app).value_or(""));
    }
    case Qt::ImHints: return static_cast<int>(Qt::ImhNone);
    case Qt::ImInputItemClipRectangle: {
      const Size s = w.viewport_size();
      return QRectF(0, 0, s.width, s.height);
    }
    default: return {};
  }
}

}  // namespace ui::platform
