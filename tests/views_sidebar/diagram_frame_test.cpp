// A diagram's frame in a window: the inline frame takes the height its drawing needs at the
// width it was laid out at; expanded, the drawing fills the window under a header with the title
// and a close button, and Escape or the button brings it back inline.
#include <gtest/gtest.h>

#include "views/diagram/diagram_frame.hpp"
#include "views/diagram/frame_height.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder

namespace {

using views::DiagramCamera;
using views::DiagramFrame;

struct Painted {
  int inline_count = 0;
  int expanded_count = 0;
  ui::Bounds last;
};

class DiagramFrameView : public ::testing::Test {
 protected:
  void open(ui::Size natural, float window_width) {
    auto [w, v] = h.open<DiagramFrame>(
        [&, painted = painted](ui::Context<DiagramFrame>& cx) {
          return DiagramFrame("diagram-1", "Request flow", natural,
                              [painted](ui::Bounds b, const DiagramCamera* camera, ui::Window&, ui::App&) {
                                (camera ? painted->expanded_count : painted->inline_count)++;
                                painted->last = b;
                              },
                              cx);
        },
        {window_width, 700});
    window.emplace(w);
    view = v;
    // The first frame measures the width; a later one is drawn at the height for it.
    EXPECT_TRUE(h.run_until([&] {
      window->draw();
      const auto b = window->bounds("diagram-1");
      return painted->inline_count > 0 && b &&
             b->size.height == views::diagram::inline_frame_height(natural.width, natural.height, painted->last.size.width);
    }));
  }
  const DiagramFrame& frame() { return view.read(h.app()); }

  views_test::ViewHarness h;
  std::shared_ptr<Painted> painted = std::make_shared<Painted>();
  std::optional<ui::harness::TestWindow> window;
  ui::View<DiagramFrame> view;
};

TEST_F(DiagramFrameView, TheInlineFrameIsAsTallAsTheDrawingNeedsAtItsWidth) {
  struct Case {
    ui::Size natural;
    float width;
    float height;
  };
  const Case cases[] = {
      {{0, 0}, 632, 96},        // not known yet
      {{400, 300}, 632, 332},   // natural size
      {{1200, 900}, 632, 480},  // half size, clamped
      {{1000, 100}, 532, 96},   // half size, raised
  };
  for (const auto& c : cases) {
    open(c.natural, c.width);
    const auto b = window->bounds("diagram-1");
    ASSERT_TRUE(b);
    EXPECT_FLOAT_EQ(b->size.height, c.height) << c.natural.width << "x" << c.natural.height;
    EXPECT_FLOAT_EQ(frame().inline_height(), c.height);
    EXPECT_FALSE(window->find("diagram-1-overlay"));
    EXPECT_GT(painted->inline_count, 0);
  }
}

TEST_F(DiagramFrameView, ExpandedItFillsTheWindowAndEscapeOrCloseBringsItBack) {
  open({400, 300}, 632);
  view.update(h.app(), [&](DiagramFrame& f, ui::Context<DiagramFrame>& cx) { f.open_expanded_view(window->window(), cx); });
  window->draw();
  const auto overlay = window->bounds("diagram-1-overlay");
  ASSERT_TRUE(overlay);
  EXPECT_FLOAT_EQ(overlay->size.width, 632);
  EXPECT_FLOAT_EQ(overlay->size.height, 700);
  EXPECT_TRUE(window->find_text("Request flow"));
  const auto close = window->bounds("diagram-1-close");
  ASSERT_TRUE(close);
  EXPECT_FLOAT_EQ(close->size.width, 28);
  EXPECT_GT(painted->expanded_count, 0);
  // The drawing fills the layer below the 45 px header.
  EXPECT_FLOAT_EQ(painted->last.origin.y, 45);
  EXPECT_FLOAT_EQ(painted->last.size.height, 700 - 45);
  (void)window->save_png(VASDEL_BINARY_DIR "/views-diagram-frame-expanded.png");

  ASSERT_TRUE(window->key("escape"));
  window->draw();
  EXPECT_FALSE(frame().is_expanded());
  EXPECT_FALSE(window->find("diagram-1-overlay"));

  view.update(h.app(), [&](DiagramFrame& f, ui::Context<DiagramFrame>& cx) { f.open_expanded_view(window->window(), cx); });
  window->draw();
  ASSERT_TRUE(window->click("diagram-1-close"));
  window->draw();
  EXPECT_FALSE(frame().is_expanded());
  EXPECT_TRUE(window->find("diagram-1"));
}

}  // namespace
