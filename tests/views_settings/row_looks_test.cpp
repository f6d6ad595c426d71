// What settings rows draw alike: the tick box and the status word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "ui/testing.hpp"
#include "views/blocks/assets.hpp"
#include "views/pages/settings/row_cards.hpp"

namespace {

// A view that draws whatever build returns, so a test can put one small piece in a window.
// items_start keeps that piece from being stretched across the window, which would spoil the width
// checks.
struct Probe {
  std::function<ui::AnyElement(ui::App&)> build;
  ui::AnyElement render(ui::Window&, ui::Context<Probe>& cx) {
    return ui::div().size_full().flex_col().items_start().p(ui::px(10)).child(build(cx.app()));
  }
};

// Picks quads by their top-left corner alone and keeps the scene's order. A quad that starts
// inside the area and runs out of it is included; one that starts outside and reaches in is not.
std::vector<ui::draw::Quad> quads_in(const ui::harness::TestWindow& w, ui::Bounds area) {
  std::vector<ui::draw::Quad> out;
  for (const auto& op : w.window().scene().ops())
    if (auto* q = std::get_if<ui::draw::Quad>(&op); q && area.contains(q->bounds.origin)) out.push_back(*q);
  return out;
}

TEST(SmallPieces, TheTickBoxFollowsTheZoomAndShowsItsState) {
  for (int zoom : {50, 100, 150}) {
    SCOPED_TRACE(zoom);
    // A new app for each zoom, so nothing set in one round carries over to the next.
    ui::harness::TestApp t;
    views::ui::install_assets(t.app());
    theme::set_ui_zoom_percent(t.app(), zoom);
    auto [w, v] = t.open<Probe>({300, 200}, [](ui::Context<Probe>&) {
      return Probe{[](ui::App& app) {
        return ui::AnyElement(ui::div()
            .flex_row()
            .gap(ui::px(20))
            .child(ui::div().id("on").child(views::ui::render_checkbox(app, true)))
            .child(ui::div().id("off").child(views::ui::render_checkbox(app, false))));
      }};
    });
    // At 50 % this is 0.5, so the box is 8 wide with corners of 2; at 150 % it is 24 wide with
    // corners of 6.
    const float z = static_cast<float>(zoom) / 100.0f;
    const auto c = theme::get_or_build_current(t.app());
    for (const char* id : {"on", "off"}) {
      SCOPED_TRACE(id);
      const auto box = w.bounds(id);
      ASSERT_TRUE(box);
      EXPECT_FLOAT_EQ(box->size.width, 16 * z);
      const auto quads = quads_in(w, *box);
      ASSERT_FALSE(quads.empty());
      // The box is taken to be the first quad drawn in its area, so a quad drawn there before it
      // would be measured instead.
      const auto& q = quads.front();
      EXPECT_FLOAT_EQ(q.radii.top_left, 4 * z);
      EXPECT_FLOAT_EQ(q.border_widths.top, 1.0f);  // a 1-pixel frame at every zoom
      const bool on = std::string(id) == "on";
      EXPECT_EQ(q.border_color, theme::to_ui(on ? c->accent() : c->line()));
      // The ticked box is filled and the empty one shows what lies behind it; both keep a frame.
      EXPECT_EQ(q.background.is_transparent(), !on);
    }
    // Only the ticked box holds the tick, 12 at 100 % in the window's colour.
    std::vector<ui::draw::Svg> ticks;
    for (const auto& op : w.window().scene().ops())
      if (auto* s = std::get_if<ui::draw::Svg>(&op)) ticks.push_back(*s);
    // Any other count ends the test, since ticks[0] is read next.
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_FLOAT_EQ(ticks[0].bounds.size.width, 12 * z);
    EXPECT_EQ(ticks[0].tint, theme::to_ui(c->app()));
    EXPECT_TRUE(w.bounds("on")->contains(ticks[0].bounds.origin));
  }
}

TEST(SmallPieces, TheStatusWordIsDoneOrWarningAndSitsAtTheRight) {
  ui::harness::TestApp t;
  auto [w, v] = t.open<Probe>({300, 200}, [](ui::Context<Probe>&) {
    return Probe{[](ui::App& app) {
      return ui::AnyElement(ui::div()
          .flex_col()
          .child(views::ui::render_status_label(app, "Imported", true).id("ok"))
          .child(views::ui::render_status_label(app, "Failed", false).id("failed")));
    }};
  });
  const auto c = theme::get_or_build_current(t.app());
  for (const auto& [id, word, ok] : {std::tuple{"ok", "Imported", true}, std::tuple{"failed", "Failed", false}}) {
    SCOPED_TRACE(id);
    const auto row = w.bounds(id);
    ASSERT_TRUE(row);
    // Both words are expected in a row of the same width, so the width does not follow the text.
    EXPECT_FLOAT_EQ(row->size.width, 84);
    const auto text = w.find_text(word);
    ASSERT_TRUE(text);
    // Packed against the right end: the word ends at the row's end, the dot before it.
    EXPECT_NEAR(text->bounds.right(), row->right(), 0.5f);
    const auto dots = quads_in(w, *row);
    // A single quad means that the dot is all the label draws as a box: a background or frame on
    // the row would be counted too.
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_FLOAT_EQ(dots[0].bounds.size.width, 6);
    // The gap between dot and word. Text widths can be fractions of a pixel, hence the tolerance.
    EXPECT_NEAR(text->bounds.left() - dots[0].bounds.right(), 6, 0.5f);
    EXPECT_EQ(dots[0].background.color, theme::to_ui(ok ? c->done() : c->warning()));
  }
}

}  // namespace
