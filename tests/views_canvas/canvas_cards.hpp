#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "ui/testing.hpp"
#include "views/canvas/detail/canvas_layout.hpp"
#include "views/canvas/agent_canvas.hpp"

// A card of the space "s1" named by its id, with the cards below it: the trees the canvas tests
// lay out, drag and click.
namespace canvas_cards {

inline state::canvas::CanvasCard card(std::string id, std::uint8_t kind,
                                      std::vector<state::canvas::CanvasCard> children = {}) {
  state::canvas::CanvasCard c;
  c.id = std::move(id);
  c.kind = kind;
  c.name = c.id;
  c.space_id = "s1";
  c.children = std::move(children);
  return c;
}

// With nothing emitted yet: a double click on the agent's tab card "tab:t1" opens its space "s1"
// at that tab and its conversation "c1"; one on the card `group` (a space's or a group's) opens
// that card's page. `events` gathers what the canvas emits.
inline void expect_double_clicks_open(ui::harness::TestWindow& window,
                                      const std::vector<views::canvas::CanvasEvent>& events,
                                      const std::string& group) {
  window.double_click(window.bounds("canvas-card-tab:t1")->center());
  ASSERT_EQ(events.size(), 1u);
  const auto* open = std::get_if<views::canvas::CanvasEvent::Open>(&events[0].form);
  ASSERT_TRUE(open);
  EXPECT_EQ(open->space_id, "s1");
  EXPECT_EQ(open->tab_id, "t1");
  EXPECT_EQ(open->conversation_id, "c1");
  window.double_click(window.bounds("canvas-card-" + group)->center());
  ASSERT_EQ(events.size(), 2u);
  const auto* group_open = std::get_if<views::canvas::CanvasEvent::Open>(&events[1].form);
  ASSERT_TRUE(group_open);
  EXPECT_FALSE(group_open->tab_id);
  EXPECT_FALSE(group_open->conversation_id);
}

}  // namespace canvas_cards
