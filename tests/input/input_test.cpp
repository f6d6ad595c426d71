/*
 * Sends presses, drags, keys and file drops to a small view in headless windows and checks which
 * listeners ran and in what order. The listeners append short strings to one log in the view. The
 * tests either compare that whole log, so a missing or extra entry fails as surely as a swapped
 * one, or look for single entries in it, and they clear it between steps. The points they use are
 * tied to the fixed boxes the view lays out. The last test plays one sequence twice, as Qt events
 * and as injected input, into two windows whose logs must come out equal.
 */
#include <gtest/gtest.h>

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDropEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>

#include "ui/platform/headless.hpp"
#include "ui/platform/qt_input.hpp"
#include "ui/testing.hpp"
#include "ui/ui.hpp"

namespace {

using namespace ui;

// The drag payload. Its type ties the card's on_drag to the zone's on_drag_move and on_drop, and
// its id shows up in the log, so 7 there proves that the value travelled along.
struct Card {
  int id = 0;
};

// The view built as the drag's preview, labelled from the payload.
struct Ghost {
  std::string label;
  AnyElement render(Window&, Context<Ghost>&) { return div().id("ghost").size(px(30)).child(text(label)); }
};

// A board: nested listeners that log what they hear, a draggable card and a drop zone, an
// element that hears presses elsewhere, a resize handle, a focusable button.
struct Board {
  std::vector<std::string> log;
  // Makes the innermost bubble listener stop the press, so one layout serves both the stopped and
  // the unstopped case.
  bool inner_stops = false;
  // Counted outside the log, so building a preview does not disturb the expected event order.
  int previews_built = 0;
  // Tracked by the "button" element, which lets a test compare its id with the handle the window
  // finds by element id.
  FocusHandle button_focus;

  // A template because both move and release events are logged through it. The casts cut off
  // fractions, so 150.0 is logged as "150".
  template <typename E>
  static std::string at(const E& e) {
    return std::to_string(static_cast<int>(e.position.x)) + "," + std::to_string(static_cast<int>(e.position.y));
  }

  // Boxes as x and y ranges: inner 0-30, 0-30; outer 0-60, 0-60; card 100-140, 0-40; zone 200-250,
  // 0-50; picker 0-40, 100-140; handle 100-110, 100-110; button 200-220, 100-120. Apart from inner
  // within outer they do not overlap, and root fills the window behind them. Moving a box changes
  // which listeners the tests' points reach.
  AnyElement render(Window&, Context<Board>& cx) {
    // Makes a press listener that logs a fixed text. The inner lambda keeps its own copy of the
    // string because it runs after render has returned; cx is held by reference, as note itself is
    // called only during render.
    auto note = [&cx](std::string what) {
      return cx.listener([what](Board& b, const MouseDownEvent&, Window&, Context<Board>&) { b.log.push_back(what); });
    };
    return div()
        .id("root")
        .size_full()
        .capture_mouse_down(MouseButton::Left, note("root capture"))
        .on_mouse_down(MouseButton::Left, note("root bubble"))
        .on_drop<ExternalPaths>(cx.listener([](Board& b, const ExternalPaths& p, Window&, Context<Board>&) {
          // Logs the count and the first path, so the list must hold at least one path.
          b.log.push_back("files " + std::to_string(p.paths.size()) + " " + p.paths.front());
        }))
        .child(div()
                   .id("outer")
                   .absolute()
                   .left(px(0))
                   .top(px(0))
                   .size(px(60))
                   .capture_mouse_down(MouseButton::Left, note("outer capture"))
                   .on_mouse_down(MouseButton::Left, note("outer bubble"))
                   .child(div()
                              .id("inner")
                              .size(px(30))
                              .capture_mouse_down(MouseButton::Left, note("inner capture"))
                              .on_mouse_down(MouseButton::Left,
                                             cx.listener([](Board& b, const MouseDownEvent&, Window& w, Context<Board>&) {
                                               // Logged before the stop, so the entry appears
                                               // whether or not inner_stops is set.
                                               b.log.push_back("inner bubble");
                                               if (b.inner_stops) w.stop_propagation();
                                             }))))
        .child(div()
                   .id("card")
                   .absolute()
                   .left(px(100))
                   .top(px(0))
                   .size(px(40))
                   .on_drag<Card>(Card{7},
                                  [view = cx.weak_view()](const Card& c, Point, Window&, App& app) {
                                    (void)view.update(app, [](Board& b, Context<Board>&) { ++b.previews_built; });
                                    // The preview's label comes from the dragged value, here "card
                                    // 7".
                                    return AnyView(app.new_view<Ghost>([&](Context<Ghost>&) {
                                      return Ghost{"card " + std::to_string(c.id)};
                                    }));
                                  })
                   .on_click(cx.listener([](Board& b, const ClickEvent&, Window&, Context<Board>&) {
                     b.log.push_back("card click");
                   })))
        .child(div()
                   .id("zone")
                   .absolute()
                   .left(px(200))
                   .top(px(0))
                   .size(px(50))
                   .on_drag_move<Card>(cx.listener([](Board& b, const DragMoveEvent<Card>& e, Window&, Context<Board>&) {
                     // The bounds test keeps moves elsewhere out of the log: a drag at (150, 10)
                     // adds nothing, while one at (220, 20) adds "over 7".
                     if (e.bounds.contains(e.position)) b.log.push_back("over " + std::to_string(e.drag().id));
                   }))
                   .on_drop<Card>(cx.listener([](Board& b, const Card& c, Window&, Context<Board>&) {
                     b.log.push_back("dropped " + std::to_string(c.id));
                   })))
        .child(div()
                   .id("picker")
                   .absolute()
                   .left(px(0))
                   .top(px(100))
                   .size(px(40))
                   .on_mouse_down_out(MouseButton::Left, note("picker outside press"))
                   .on_mouse_up_out(MouseButton::Left,
                                    cx.listener([](Board& b, const MouseUpEvent&, Window&, Context<Board>&) {
                                      b.log.push_back("picker outside release");
                                    })))
        .child(div()
                   .id("handle")
                   .absolute()
                   .left(px(100))
                   .top(px(100))
                   .size(px(10))
                   .cursor(Cursor::ResizeLeftRight)
                   .on_mouse_move(cx.listener([](Board& b, const MouseMoveEvent& e, Window&, Context<Board>&) {
                     // Hovering leaves no entry; a move counts only while a button is held.
                     if (e.pressed_button) b.log.push_back("handle " + at(e));
                   })))
        .child(div()
                   .id("button")
                   .absolute()
                   .left(px(200))
                   .top(px(100))
                   .size(px(20))
                   .track_focus(button_focus)
                   .on_click(cx.listener([](Board& b, const ClickEvent& e, Window&, Context<Board>&) {
                     // A click from the keyboard has a position too, so the log shows both the
                     // source and the point.
                     b.log.push_back(std::string(e.keyboard ? "key" : "mouse") + " click " + at(e.up));
                   })));
  }
};

using Log = std::vector<std::string>;

// Checks the two passes of one press. The picker is not under the pointer, yet its outside
// listener runs once the captures are done and before the first bubble listener.
TEST(Input, CaptureRunsRootFirstThenBubbleTopmostFirstUntilStopped) {
  harness::TestApp t;
  auto [w, view] = t.open<Board>({300, 200}, [](Context<Board>&) { return Board{}; });
  // The cast gives direct access to the live view, so the test can set flags and clear the log
  // without going through an update.
  auto& board = const_cast<Board&>(t.app().read(view));

  w.click(Point{10, 10});
  EXPECT_EQ(board.log, (Log{"root capture", "outer capture", "inner capture", "picker outside press", "inner bubble",
                            "outer bubble", "root bubble", "picker outside release"}));
  board.log.clear();
  board.inner_stops = true;
  // Stopping removes only the outer and root bubble entries. The captures had already run, and the
  // release is a separate event, so the picker still hears it.
  w.click(Point{10, 10});
  EXPECT_EQ(board.log, (Log{"root capture", "outer capture", "inner capture", "picker outside press", "inner bubble",
                            "picker outside release"}));
  // Over the picker itself, the outside listeners stay quiet.
  board.log.clear();
  // This point is inside the picker's box. Root still logs, since it lies under the whole window.
  w.click(Point{10, 110});
  EXPECT_EQ(board.log, (Log{"root capture", "root bubble"}));
}

// Follows a drag from the press, over the distance that tells it from a click, to the drop, then a
// cancelled drag and a file drop.
TEST(Input, DragShowsAPreviewAndDropsOnTheTopmostTaker) {
  harness::TestApp t;
  auto [w, view] = t.open<Board>({300, 200}, [](Context<Board>&) { return Board{}; });
  auto& board = const_cast<Board&>(t.app().read(view));
  Window& win = w.window();

  // A press and release that barely moves is a click, not a drag.
  w.mouse_move({110, 10});
  w.mouse_down({110, 10});
  // One pixel each way is too little to start a drag, so the release still ends as a click.
  w.mouse_move({111, 11}, MouseButton::Left);
  EXPECT_FALSE(win.has_active_drag());
  w.mouse_up({111, 11});
  // The click comes last, after the listeners for the release itself.
  EXPECT_EQ(board.log, (Log{"root capture", "picker outside press", "root bubble", "picker outside release", "card click"}));

  board.log.clear();
  w.mouse_move({110, 10});
  w.mouse_down({110, 10});
  // Forty pixels from the press does start the drag.
  w.mouse_move({150, 10}, MouseButton::Left);
  ASSERT_TRUE(win.has_active_drag());
  ASSERT_NE(win.active_drag<Card>(), nullptr);
  EXPECT_EQ(win.active_drag<Card>()->id, 7);
  ASSERT_TRUE(win.drag_preview_bounds());
  // The preview keeps the press's offset inside the card: (10, 10).
  EXPECT_EQ(win.drag_preview_bounds()->origin, (Point{140, 0}));
  w.mouse_move({220, 20}, MouseButton::Left);
  // The pointer at (220, 20) less the press offset (10, 10) gives (210, 10).
  EXPECT_EQ(win.drag_preview_bounds()->origin, (Point{210, 10}));
  w.mouse_move({225, 25}, MouseButton::Left);
  EXPECT_EQ(board.previews_built, 1);  // built once, when the drag started
  w.mouse_up({225, 25});
  EXPECT_FALSE(win.has_active_drag());
  EXPECT_FALSE(win.drag_preview_bounds());
  // Two "over 7" entries come from (220, 20) and (225, 25); the move to (150, 10) was outside the
  // zone. There is no "card click", because a press that became a drag does not also click.
  EXPECT_EQ(board.log, (Log{"root capture", "picker outside press", "root bubble", "over 7", "over 7",
                            "picker outside release", "dropped 7"}));

  // Cancelled (Escape in the program): nothing is dropped.
  board.log.clear();
  // Ends between the card's right edge at 140 and the zone's left edge at 200, where nothing takes
  // a Card.
  w.drag({110, 10}, {150, 10});
  w.mouse_move({110, 10});
  w.mouse_down({110, 10});
  w.mouse_move({220, 20}, MouseButton::Left);
  // Cancelled while the pointer is over the zone, where the release below would otherwise drop the
  // card.
  win.cancel_drag();
  w.mouse_up({220, 20});
  // Counts one entry instead of comparing the log, which also holds entries from the presses and
  // moves.
  EXPECT_EQ(std::count(board.log.begin(), board.log.end(), "dropped 7"), 0);

  // Files from another program land on the topmost element that takes paths.
  board.log.clear();
  // (250, 150) is outside the children's boxes, so the root takes the files.
  w.drop_files({250, 150}, {"/tmp/a.png", "/tmp/b.png"});
  EXPECT_EQ(board.log, (Log{"files 2 /tmp/a.png"}));
}

// A press ties the pointer to the handle until the release, so a resize goes on after the pointer
// has left the small box.
TEST(Input, APressedElementKeepsThePointerAndItsCursor) {
  harness::TestApp t;
  auto [w, view] = t.open<Board>({300, 200}, [](Context<Board>&) { return Board{}; });
  auto& board = const_cast<Board&>(t.app().read(view));
  // The cast relies on the harness opening headless windows; this type lets the test read back the
  // cursor it was given.
  auto& pw = static_cast<platform::HeadlessWindow&>(w.window().platform_window());

  w.mouse_move({105, 105});
  EXPECT_EQ(pw.cursor(), Cursor::ResizeLeftRight);
  w.mouse_down({105, 105});
  // Drops the entries of the press itself, so only the moves are compared.
  board.log.clear();
  // Both points are beyond the handle, which ends at 110, yet its move listener and its cursor
  // stay in force.
  w.mouse_move({150, 105}, MouseButton::Left);
  w.mouse_move({180, 120}, MouseButton::Left);
  EXPECT_EQ(board.log, (Log{"handle 150,105", "handle 180,120"}));
  EXPECT_EQ(pw.cursor(), Cursor::ResizeLeftRight);
  w.mouse_up({180, 120});
  board.log.clear();
  // The move still reports the left button as held, so the handler's own check would let it
  // through. An empty log therefore shows that the release ended the hold on the pointer.
  w.mouse_move({190, 120}, MouseButton::Left);
  EXPECT_TRUE(board.log.empty());
  EXPECT_EQ(pw.cursor(), Cursor::Arrow);
}

TEST(Input, FocusHandleByElementIdAndKeyboardClicks) {
  harness::TestApp t;
  auto [w, view] = t.open<Board>({300, 200}, [](Context<Board>&) { return Board{}; });
  auto& board = const_cast<Board&>(t.app().read(view));
  Window& win = w.window();

  auto handle = win.focus_handle_for("button");
  ASSERT_TRUE(handle);
  EXPECT_EQ(handle->id(), board.button_focus.id());
  // A path of ids works like a single id, but it has to match whole segments: "oot/button" is a
  // tail of the text and is still refused.
  ASSERT_TRUE(win.focus_handle_for("root/button"));
  EXPECT_EQ(win.focus_handle_for("root/button")->id(), board.button_focus.id());
  EXPECT_FALSE(win.focus_handle_for("oot/button"));
  // The card has an id but tracks no focus handle, so there is nothing to return.
  EXPECT_FALSE(win.focus_handle_for("card"));

  handle->focus(win);
  w.draw();
  // The result says whether the key was handled. Plain enter and space click the focused button;
  // with shift, enter does not.
  EXPECT_TRUE(w.key("enter"));
  EXPECT_TRUE(w.key("space"));
  EXPECT_FALSE(w.key("shift-enter"));
  // (200, 120) is the bottom left corner of the button, which starts at (200, 100) and is 20 high.
  EXPECT_EQ(board.log, (Log{"key click 200,120", "key click 200,120"}));
}

// Real Qt events through the window's translator make exactly what injected input makes.
TEST(Input, InjectedInputMatchesRealEvents) {
  harness::TestApp t;
  // Two windows in one app, each with its own Board, keep the two logs apart.
  auto [real, real_view] = t.open<Board>({300, 200}, [](Context<Board>&) { return Board{}; });
  auto [injected, injected_view] = t.open<Board>({300, 200}, [](Context<Board>&) { return Board{}; });

  // One translator serves the whole sequence, because counting clicks needs the earlier presses.
  platform::QtInputTranslator translator;
  std::vector<PlatformInput> from_qt;
  // One Qt event can yield several inputs. Each is recorded for the index checks below, then
  // dispatched and drawn, so the next input meets an up-to-date window.
  auto feed = [&](const QEvent& e) {
    for (auto& input : translator.translate(e)) {
      from_qt.push_back(input);
      real.window().dispatch_input(input);
      t.draw_dirty_windows();
    }
  };
  // held is the button state after the event: Left for a press, none for a release. The timestamp
  // is set by hand, so the click count does not depend on how fast the test runs.
  auto mouse = [&](QEvent::Type type, QPointF p, Qt::MouseButton b, Qt::MouseButtons held, unsigned long long ts) {
    QMouseEvent e(type, p, p, p, b, held, Qt::NoModifier);
    e.setTimestamp(ts);
    feed(e);
  };
  // A double click on the card, a drag of it onto the zone, a wheel notch, ctrl-shift-p.
  mouse(QEvent::MouseMove, {110, 10}, Qt::NoButton, Qt::NoButton, 10);
  mouse(QEvent::MouseButtonPress, {110, 10}, Qt::LeftButton, Qt::LeftButton, 20);
  mouse(QEvent::MouseButtonRelease, {110, 10}, Qt::LeftButton, Qt::NoButton, 30);
  mouse(QEvent::MouseButtonPress, {110, 10}, Qt::LeftButton, Qt::LeftButton, 40);
  mouse(QEvent::MouseButtonRelease, {110, 10}, Qt::LeftButton, Qt::NoButton, 50);
  // The press at 40 follows the one at 20 closely and counts as a double click; this one comes
  // 4960 later and starts again at one.
  mouse(QEvent::MouseButtonPress, {110, 10}, Qt::LeftButton, Qt::LeftButton, 5000);
  // Moves through (140, 13), (170, 16) and (200, 19) to (230, 22), where the release drops the
  // card inside the zone.
  for (int i = 1; i <= 4; ++i)
    mouse(QEvent::MouseMove, {110.0 + 30 * i, 10.0 + 3 * i}, Qt::NoButton, Qt::LeftButton, 5000 + 16 * i);
  mouse(QEvent::MouseButtonRelease, {230, 22}, Qt::LeftButton, Qt::NoButton, 5100);
  // An angle delta of 120 is one notch of a common wheel. The pixel delta is left empty, so the
  // translation has to work from the angle.
  QWheelEvent wheel({50, 50}, {50, 50}, {}, {0, -120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  feed(wheel);
  // As the system sends it: the state before the press, which the event turns into the state after.
  QKeyEvent ctrl(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
  feed(ctrl);
  // Ctrl with P gives the control character 0x10 as the event's text, yet the keystroke must still
  // read as ctrl-shift-p.
  QKeyEvent p(QEvent::KeyPress, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier, QString("\x10"));
  feed(p);
  // The drop event only points at the mime data, so this object has to outlive the feed.
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile("/tmp/x.txt")});
  QDropEvent drop({250, 150}, Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
  feed(drop);

  // The second press counts two; the wheel moves whole lines; modifier changes come first.
  ASSERT_GE(from_qt.size(), 15u);
  // Indexes follow the order fed: 0 is the first move, 1 to 4 the double click, 5 the drag's
  // press, 6 to 9 its moves, 10 the release, 11 the wheel and 12 the first modifier change. An
  // event added earlier shifts them.
  EXPECT_EQ(std::get<MouseDownEvent>(from_qt[3]).click_count, 2);
  EXPECT_EQ(std::get<MouseDownEvent>(from_qt[5]).click_count, 1);
  const auto& w = std::get<ScrollWheelEvent>(from_qt[11]);
  EXPECT_EQ(w.delta.unit, ScrollDelta::Unit::Lines);
  EXPECT_LT(w.delta.delta.y, 0);
  EXPECT_TRUE(std::holds_alternative<ModifiersChangedEvent>(from_qt[12]));
  // Control pressed alone reads as "ctrl-control": the key is named control and its own modifier
  // already counts as down.
  std::vector<std::string> keys;
  for (const auto& input : from_qt)
    if (const auto* k = std::get_if<KeyDownEvent>(&input)) keys.push_back(k->keystroke.unparse());
  EXPECT_EQ(keys, (std::vector<std::string>{"ctrl-control", "ctrl-shift-p"}));

  // The same inputs injected as automation does.
  auto& iw = injected.window();
  iw.dispatch_input(MouseMoveEvent{{110, 10}, std::nullopt, {}});
  // Here the click count is passed in, as 1, 2 and 1 again, matching what the translator worked
  // out from the timestamps.
  injected.mouse_down({110, 10}, MouseButton::Left, 1);
  injected.mouse_up({110, 10}, MouseButton::Left, 1);
  injected.mouse_down({110, 10}, MouseButton::Left, 2);
  injected.mouse_up({110, 10}, MouseButton::Left, 2);
  injected.mouse_down({110, 10}, MouseButton::Left, 1);
  for (int i = 1; i <= 4; ++i) injected.mouse_move({110.0f + 30 * i, 10.0f + 3 * i}, MouseButton::Left);
  injected.mouse_up({230, 22}, MouseButton::Left, 1);
  // Reuses the translated delta, so the comparison holds whatever number of lines one notch is
  // worth.
  iw.dispatch_input(ScrollWheelEvent{{50, 50}, {ScrollDelta::Unit::Lines, {0, w.delta.delta.y}}, {}, TouchPhase::Moved});
  iw.dispatch_input(ModifiersChangedEvent{{.control = true}});
  injected.key("ctrl-control");
  // Shift gets its own change before the key, though the Qt sequence contains no separate Shift
  // press.
  iw.dispatch_input(ModifiersChangedEvent{{.control = true, .shift = true}});
  injected.key("ctrl-shift-p");
  injected.drop_files({250, 150}, {"/tmp/x.txt"});

  const auto& a = t.app().read(real_view).log;
  const auto& b = t.app().read(injected_view).log;
  EXPECT_EQ(a, b);
  // Equal logs alone could both be empty; these two entries prove that the card drop and the file
  // drop really happened.
  EXPECT_NE(std::find(a.begin(), a.end(), "dropped 7"), a.end());
  EXPECT_NE(std::find(a.begin(), a.end(), "files 1 /tmp/x.txt"), a.end());
}

}  // namespace
