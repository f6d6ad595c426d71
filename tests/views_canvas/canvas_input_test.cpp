// The agent canvas in the harness: "Reset layout" only in the free arrangement, the middle button
// pans whatever the tool, a pinch zooms about the fingers, and the tool keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/test_folder.hpp"
#include "theme/theme.hpp"
#include "views/canvas/agent_canvas.hpp"
#include "views/canvas/detail/canvas_layout.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "views_canvas/canvas_cards.hpp"

namespace canvas_input_test {

namespace {

namespace sc = state::canvas;
using views::canvas::AgentCanvas;

using canvas_cards::card;

class CanvasInputTest : public ::testing::Test {
 protected:
  CanvasInputTest() {
    auto [w, v] = h.open<AgentCanvas>([&](auto& cx) { return AgentCanvas("space.s1", "api", prefs, cx); }, {1100, 700});
    window.emplace(std::move(w));
    view.emplace(v);
    view->update(h.app(), [&](AgentCanvas& c, auto& cx) {
      c.set_cards({card("space:s1", sc::kGroupCard, {card("tab:a", sc::kAgentCard), card("tab:b", sc::kAgentCard)})}, cx);
    });
    window->draw();
    window->draw();
  }
  const AgentCanvas& canvas() { return view->read(h.app()); }
  std::string file() {
    std::ifstream in(prefs);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  ui::Point centre(const std::string& id) {
    const auto b = window->bounds(id);
    EXPECT_TRUE(b) << id;
    return b ? ui::Point{b->left() + b->size.width / 2, b->top() + b->size.height / 2} : ui::Point{};
  }

  test_support::TestFolder folder{"vasdel-canvas-input"};
  std::filesystem::path prefs = folder / "canvas.json";
  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  std::optional<ui::View<AgentCanvas>> view;
};

TEST_F(CanvasInputTest, ResetLayoutOnlyInTheFreeArrangement) {
  ASSERT_TRUE(window->find("canvas-reset"));
  ASSERT_TRUE(window->click("canvas-reset"));
  window->draw();
  EXPECT_EQ(canvas().arrangement(), views::ui::CanvasLayoutKind::Grid) << "nothing to reset in the grid";

  // A card put down by hand turns the canvas free and keeps the places.
  view->update(h.app(), [&](AgentCanvas& c, auto& cx) { c.on_tool_option(views::ui::CanvasTool::Select, cx); });
  window->draw();
  const auto from = centre("canvas-card-tab:b");
  window->drag(from, {from.x + 150, from.y + 120});
  window->draw();
  ASSERT_EQ(canvas().arrangement(), views::ui::CanvasLayoutKind::Free);
  ASSERT_TRUE(canvas().positions().contains("simple"));
  EXPECT_NE(file().find("\"free\""), std::string::npos);

  ASSERT_TRUE(window->click("canvas-reset"));
  window->draw();
  EXPECT_EQ(canvas().arrangement(), views::ui::CanvasLayoutKind::Grid);
  EXPECT_FALSE(canvas().positions().contains("simple"));
  EXPECT_EQ(file().find("\"free\""), std::string::npos);
  EXPECT_EQ(file().find("tab:b"), std::string::npos) << "the places are forgotten in the file too";
}

// The floating bars sit 8 px above the canvas's bottom edge at any zoom; the arrangement and mode
// choices share their frame but stay centred in the header's line, not lifted by that offset.
TEST_F(CanvasInputTest, FloatingBarsSitAboveTheBottomAndHeaderChoicesInTheirLine) {
  for (int zoom : {100, 150}) {
    theme::set_ui_zoom_percent(h.app(), zoom);
    window->window().refresh();
    window->draw();
    const auto root = window->bounds("agent-canvas-space.s1");
    const auto tools = window->bounds("canvas-tools");
    const auto fit = window->bounds("canvas-fit");
    ASSERT_TRUE(root && tools && fit) << zoom;
    EXPECT_FLOAT_EQ(tools->bottom(), root->bottom() - 8) << zoom;
    EXPECT_FLOAT_EQ(fit->bottom(), root->bottom() - 8 - 1 - 2) << "inside its border and padding, zoom " << zoom;
    const auto line = window->bounds("canvas-controls");
    const auto layouts = window->bounds("canvas-layouts");
    const auto top = window->bounds("canvas-top");
    const auto modes = window->bounds("canvas-modes");
    ASSERT_TRUE(line && layouts && top && modes) << zoom;
    EXPECT_FLOAT_EQ(layouts->top() + layouts->size.height / 2, line->top() + line->size.height / 2) << zoom;
    EXPECT_GE(modes->top(), top->top()) << zoom;
    EXPECT_LE(modes->bottom(), top->bottom()) << zoom;
  }
}

// The bar's buttons keep their plain pixels at any zoom; a disabled one is faded and takes no
// hover, and still names itself.
TEST_F(CanvasInputTest, ToolButtonsKeepTheirSizeAndADisabledOneItsTooltip) {
  theme::set_ui_zoom_percent(h.app(), 150);
  window->window().refresh();
  window->draw();
  for (const char* id : {"canvas-reset", "canvas-fit"}) {
    const auto b = window->bounds(id);
    ASSERT_TRUE(b) << id;
    EXPECT_FLOAT_EQ(b->size.width, 28) << id;
    EXPECT_FLOAT_EQ(b->size.height, 28) << id;
  }
  ASSERT_EQ(canvas().arrangement(), views::ui::CanvasLayoutKind::Grid);
  const auto reset = window->find("canvas-reset");
  ASSERT_TRUE(reset && reset->style);
  EXPECT_EQ(reset->style->rare.or_default().opacity, 0.4f);
  EXPECT_FALSE(window->find("canvas-fit")->style->rare.or_default().opacity) << "the fit button is always on";
  window->mouse_move(centre("canvas-reset"));
  EXPECT_TRUE(h.run_until([&] {
    window->draw();
    return window->find_text("Reset layout").has_value();
  }));
  theme::set_ui_zoom_percent(h.app(), 100);
}

TEST_F(CanvasInputTest, FitBringsBackACardDraggedAboveAndLeftOfTheOthers) {
  view->update(h.app(), [&](AgentCanvas& c, auto& cx) { c.on_tool_option(views::ui::CanvasTool::Select, cx); });
  window->draw();
  // Far out past the top left corner, in three drags.
  for (int i = 0; i < 3; ++i) {
    const auto from = centre("canvas-card-tab:b");
    window->drag(from, {from.x - 500, from.y - 400});
    window->draw();
  }
  ASSERT_EQ(canvas().arrangement(), views::ui::CanvasLayoutKind::Free);
  ASSERT_TRUE(window->click("canvas-fit"));
  window->draw();
  for (const char* id : {"canvas-card-space:s1", "canvas-card-tab:a", "canvas-card-tab:b"}) {
    const auto b = window->bounds(id);
    ASSERT_TRUE(b) << id;
    EXPECT_GE(b->left(), 0) << id;
    EXPECT_GE(b->top(), 44) << id << " shows below the top bar";
    EXPECT_LE(b->left() + b->size.width, 1100) << id;
    EXPECT_LE(b->top() + b->size.height, 700) << id;
  }
}

TEST_F(CanvasInputTest, MiddleButtonPansAndPinchZooms) {
  const auto before = canvas().pan();
  const ui::Point at{600, 500};
  window->mouse_down(at, ui::MouseButton::Middle);
  for (int i = 1; i <= 6; ++i) window->mouse_move({at.x - 20.f * i, at.y - 10.f * i}, ui::MouseButton::Middle);
  window->mouse_up({at.x - 120, at.y - 60}, ui::MouseButton::Middle);
  window->draw();
  EXPECT_NEAR(canvas().pan().x, before.x - 120, 0.5f);
  EXPECT_NEAR(canvas().pan().y, before.y - 60, 0.5f);

  const float zoom = canvas().zoom();
  window->window().dispatch_input(ui::PinchEvent{at, 0.5f, {}});
  window->draw();
  EXPECT_NEAR(canvas().zoom(), std::min(zoom * std::exp(0.5f), AgentCanvas::kMaxZoom), 1e-3f);

  // The tool keys, once the canvas has the focus.
  window->click(ui::Point{300, 600});
  window->draw();
  EXPECT_TRUE(window->key("v"));
  EXPECT_TRUE(canvas().select_tool());
  EXPECT_TRUE(window->key("h"));
  EXPECT_FALSE(canvas().select_tool());
}

// A press that moves less than 3 pixels is a click; a real drag is measured in canvas units (the
// pointer's pixels over the zoom), turns the canvas free and keeps the places of the current mode;
// a drag whose button was let go outside the window ends at the next move without a button.
TEST_F(CanvasInputTest, ACardMovesOnlyPastThreePixelsAndLandsInCanvasUnits) {
  view->update(h.app(), [&](AgentCanvas& c, auto& cx) { c.on_tool_option(views::ui::CanvasTool::Select, cx); });
  window->draw();
  const auto placed = [&](const std::string& id) {
    for (const auto& p : canvas().compute_card_layout().cards)
      if (p.card.id == id) return sc::CanvasPoint{p.x, p.y};
    ADD_FAILURE() << id;
    return sc::CanvasPoint{};
  };
  const auto start = placed("tab:b");
  const auto from = centre("canvas-card-tab:b");
  window->mouse_down(from);
  window->mouse_move({from.x + 2, from.y}, ui::MouseButton::Left);
  window->mouse_up({from.x + 2, from.y});
  window->draw();
  EXPECT_EQ(canvas().arrangement(), views::ui::CanvasLayoutKind::Grid) << "2 pixels is a click";
  EXPECT_EQ(placed("tab:b"), start);

  view->update(h.app(), [&](AgentCanvas& c, auto& cx) { c.zoom_at(0.5f / c.zoom(), {0, 0}, cx); });
  window->draw();
  ASSERT_FLOAT_EQ(canvas().zoom(), 0.5f);
  const auto at = centre("canvas-card-tab:b");
  window->mouse_down(at);
  for (int i = 1; i <= 5; ++i) window->mouse_move({at.x + 20.f * i, at.y}, ui::MouseButton::Left);
  // Let go outside: the next move without a button puts the card down.
  window->mouse_move({at.x + 100, at.y});
  window->draw();
  ASSERT_EQ(canvas().arrangement(), views::ui::CanvasLayoutKind::Free);
  EXPECT_FLOAT_EQ(canvas().positions().at("simple").at("tab:b").x, start.x + 200) << "100 px at zoom 0.5";
  EXPECT_FLOAT_EQ(canvas().positions().at("simple").at("tab:b").y, start.y);
  EXPECT_NE(file().find("\"tab:b\""), std::string::npos) << "saved when put down";
}

// The tool keys act only while the canvas itself has the focus and no control, alt or platform
// key is held.
TEST_F(CanvasInputTest, ToolKeysOnlyWithTheCanvasFocusedAndNoModifier) {
  EXPECT_FALSE(window->key("v")) << "the canvas has no focus yet";
  EXPECT_FALSE(canvas().select_tool());
  window->click(ui::Point{300, 600});
  window->draw();
  EXPECT_FALSE(window->key("ctrl-v"));
  EXPECT_FALSE(canvas().select_tool());
  EXPECT_TRUE(window->key("v"));
  EXPECT_TRUE(canvas().select_tool());
  EXPECT_FALSE(window->key("alt-h"));
  EXPECT_TRUE(canvas().select_tool());
  EXPECT_TRUE(window->key("shift-h")) << "shift does not matter";
  EXPECT_FALSE(canvas().select_tool());
}

}  // namespace

}  // namespace canvas_input_test
