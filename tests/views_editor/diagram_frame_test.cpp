// A diagram's frame in a window: the inline frame takes the height its picture needs at the width
// it was drawn at; a press and release without a drag is a click, a drag of 4 px pans, a release
// outside the frame only ends the press; the same picture handed again changes nothing; expanded,
// the picture fills the window under a header with the title and a close button, and Escape or
// the button brings it back with the keyboard where it was.
#include <gtest/gtest.h>

#include "views/diagram/diagram_frame.hpp"
#include "views/diagram/frame_height.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder

namespace diagram_frame_test {

namespace {

using views::diagram_frame::DiagramFrame;
using views::diagram_frame::DiagramView;

std::shared_ptr<const std::string> svg_of(ui::Size size) {
  const std::string w = std::to_string(static_cast<int>(size.width)), h = std::to_string(static_cast<int>(size.height));
  return std::make_shared<const std::string>(R"(<svg xmlns="http://www.w3.org/2000/svg" width=")" + w + R"(" height=")" + h +
                                             R"("><rect width=")" + w + R"(" height=")" + h + R"(" fill="#4a90d9"/></svg>)");
}

// Counts the frame's clicks.
struct Clicks {
  explicit Clicks(const ui::View<DiagramFrame>& frame, ui::Context<Clicks>& cx)
      : subscription(cx.subscribe<views::diagram_frame::DiagramFrameEvent>(
            frame, [](Clicks& c, const ui::View<DiagramFrame>&, const views::diagram_frame::DiagramFrameEvent&, ui::Context<Clicks>&) {
              ++c.count;
            })) {}
  ui::AnyElement render(ui::Window&, ui::Context<Clicks>&) { return ui::AnyElement(ui::div()); }
  ui::Subscription subscription;
  int count = 0;
};

class DiagramFrameView : public ::testing::Test {
 protected:
  void open(ui::Size natural, float window_width) {
    auto [w, v] = h.open<DiagramFrame>([&](ui::Context<DiagramFrame>& cx) {
      DiagramFrame f("diagram-1", "Request flow", cx);
      f.set_diagram(svg_of(natural), natural.width, natural.height, cx);
      return f;
    }, {window_width, 700});
    window.emplace(w);
    view = v;
    // The first frame measures the width; a later one is drawn at the height for it.
    EXPECT_TRUE(h.run_until([&] {
      window->draw();
      const auto b = window->bounds("diagram-1-inline");
      return b && frame().inline_camera().viewport->size.width > 0 &&
             b->size.height == views::diagram_frame::inline_frame_height(natural.width, natural.height,
                                                                   frame().inline_camera().viewport->size.width);
    }));
  }
  const DiagramFrame& frame() { return view.read(h.app()); }

  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  ui::View<DiagramFrame> view;
};

TEST_F(DiagramFrameView, TheInlineFrameIsAsTallAsThePictureNeedsAtItsWidth) {
  struct Case {
    ui::Size natural;
    float width;
    float height;
  };
  const Case cases[] = {
      {{400, 300}, 632, 332},   // natural size
      {{1200, 900}, 632, 480},  // half size, clamped
      {{1000, 100}, 532, 96},   // half size, raised
  };
  for (const auto& c : cases) {
    open(c.natural, c.width);
    const auto b = window->bounds("diagram-1-inline");
    ASSERT_TRUE(b);
    EXPECT_FLOAT_EQ(b->size.height, c.height) << c.natural.width << "x" << c.natural.height;
    EXPECT_FLOAT_EQ(frame().inline_height(), c.height);
    EXPECT_FALSE(window->find("diagram-1-overlay"));
  }
  EXPECT_FLOAT_EQ(views::diagram_frame::inline_frame_height(0, 0, 632), 96) << "no picture yet";
}

TEST_F(DiagramFrameView, APressWithoutADragIsAClickAndFourPixelsStartADrag) {
  // Fitted at the least zoom, a picture this wide is still wider than the frame: it can be dragged.
  open({20000, 100}, 632);
  auto clicks = h.app().new_view<Clicks>([&](ui::Context<Clicks>& cx) { return Clicks(view, cx); });
  const auto b = *window->bounds("diagram-1-inline");
  const ui::Point at = b.center();
  window->mouse_down(at);
  window->mouse_move(at + ui::Point{3, 0}, ui::MouseButton::Left);
  window->mouse_up(at + ui::Point{3, 0});
  EXPECT_EQ(clicks.read(h.app()).count, 1) << "3 px is still a click";
  EXPECT_FALSE(frame().inline_camera().manual);

  const float offset_x = frame().inline_camera().offset.x;
  window->mouse_down(at);
  window->mouse_move(at + ui::Point{-4, 0}, ui::MouseButton::Left);
  window->mouse_up(at + ui::Point{-4, 0});
  EXPECT_EQ(clicks.read(h.app()).count, 1) << "a drag is no click";
  EXPECT_TRUE(frame().inline_camera().manual);
  EXPECT_FLOAT_EQ(frame().inline_camera().offset.x, offset_x - 4);

  // Released outside the frame, a press ends there: no click, and no drag left held for the
  // pointer's return.
  const ui::Point outside{b.center().x, b.bottom() + 40};
  for (const float moved : {0.0f, -8.0f}) {
    window->mouse_down(at);
    window->mouse_move(at + ui::Point{moved, 0}, ui::MouseButton::Left);
    window->mouse_up(outside);
    EXPECT_EQ(frame().inline_camera().drag_state, views::diagram_frame::DragState::None) << moved;
    EXPECT_EQ(clicks.read(h.app()).count, 1) << moved;
  }
}

TEST_F(DiagramFrameView, TheSamePictureAgainKeepsItsSize) {
  open({400, 300}, 632);
  const auto text = svg_of({400, 300});
  view.update(h.app(), [&](DiagramFrame& f, ui::Context<DiagramFrame>& cx) { f.set_diagram(text, 800, 600, cx); });
  EXPECT_EQ(frame().natural_size(), (ui::Size{400, 300})) << "the same text";
  const auto other = svg_of({800, 600});
  view.update(h.app(), [&](DiagramFrame& f, ui::Context<DiagramFrame>& cx) { f.set_diagram(other, 800, 600, cx); });
  EXPECT_EQ(frame().natural_size(), (ui::Size{800, 600}));
}

TEST_F(DiagramFrameView, ExpandedItFillsTheWindowAndEscapeOrCloseBringsItBack) {
  open({400, 300}, 632);
  ui::FocusHandle before;
  before.focus(window->window());
  view.update(h.app(), [&](DiagramFrame& f, ui::Context<DiagramFrame>& cx) { f.open_expanded_view(window->window(), cx); });
  window->draw();
  EXPECT_FALSE(before.is_focused(window->window())) << "the expanded view takes the keys";
  const auto overlay = window->bounds("diagram-1-overlay");
  ASSERT_TRUE(overlay);
  EXPECT_FLOAT_EQ(overlay->size.width, 632);
  EXPECT_FLOAT_EQ(overlay->size.height, 700);
  EXPECT_TRUE(window->find_text("Request flow"));
  const auto close = window->bounds("diagram-1-close");
  ASSERT_TRUE(close);
  EXPECT_FLOAT_EQ(close->size.width, 28);
  // The picture fills the layer below the 45 px header, with its own camera and toolbar.
  const auto canvas = window->bounds("diagram-1-full");
  ASSERT_TRUE(canvas);
  EXPECT_FLOAT_EQ(canvas->origin.y, 45);
  EXPECT_FLOAT_EQ(canvas->size.height, 700 - 45);
  EXPECT_TRUE(window->find("diagram-1-full-zoom-in"));
  EXPECT_FALSE(window->find("diagram-1-full-full"));
  ASSERT_TRUE(window->key("+"));
  ASSERT_TRUE(frame().expanded_camera());
  EXPECT_TRUE(frame().expanded_camera()->manual);
  EXPECT_FALSE(frame().inline_camera().manual) << "each view zooms on its own";
  (void)window->save_png(VASDEL_BINARY_DIR "/views-diagram-frame-expanded.png");

  ASSERT_TRUE(window->key("escape"));
  window->draw();
  EXPECT_FALSE(frame().is_expanded());
  EXPECT_FALSE(window->find("diagram-1-overlay"));
  EXPECT_TRUE(before.is_focused(window->window())) << "the keyboard goes back where it was";

  view.update(h.app(), [&](DiagramFrame& f, ui::Context<DiagramFrame>& cx) { f.open_expanded_view(window->window(), cx); });
  window->draw();
  EXPECT_FALSE(frame().expanded_camera()->manual) << "every opening starts fitted";
  ASSERT_TRUE(window->click("diagram-1-close"));
  window->draw();
  EXPECT_FALSE(frame().is_expanded());
  EXPECT_TRUE(window->find("diagram-1-inline"));
}

}  // namespace

}  // namespace diagram_frame_test
