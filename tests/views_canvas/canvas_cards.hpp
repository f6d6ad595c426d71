#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "views/canvas/detail/canvas_layout.hpp"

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

}  // namespace canvas_cards
