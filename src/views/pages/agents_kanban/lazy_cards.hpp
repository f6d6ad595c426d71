#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "ui/ui.hpp"

// A column of the board builds only the cards near what its scroll area shows: a run of cards far
// out of sight stands in as one empty box of the height they had when last laid out. A drag over
// a column of hundreds of issues then costs the cards in sight.
namespace views::pages::agents_kanban {

struct LazyColumn {
  // Each card's height (its slot) when last laid out, by card id.
  std::unordered_map<std::string, float> heights;
  // The first card's top in the scrolled content (last frame); NaN until laid out.
  float first_top = std::numeric_limits<float>::quiet_NaN();
  // A render was asked for because a stand-in came near sight; cleared by the next pass.
  bool asked = false;
};

// One render's pass over a column's cards, in their order, `gap` apart.
class LazyCardPass {
 public:
  LazyCardPass(std::shared_ptr<LazyColumn> column, ui::ScrollHandle scroll, float gap, ui::EntityId view);

  // Whether the card must be built: its height or place is not known, or it lies within a
  // screenful of what is in sight. A card not built joins the run of stand-ins.
  bool build(const std::string& id);
  // The built card with a probe that keeps its height (and, for the first, where it starts).
  ui::AnyElement measured(const std::string& id, ui::Div slot);
  // The run of cards not built since the last call as one empty box of their height (none when
  // there is no run); call it before each built card and after the last.
  std::optional<ui::AnyElement> take_stand_in();

 private:
  ui::AnyElement probe(const std::string& id, bool stand_in, bool first);

  std::shared_ptr<LazyColumn> column_;
  ui::ScrollHandle scroll_;
  float gap_;
  ui::EntityId view_;
  bool at_first_ = true;
  bool is_first_ = false;
  std::size_t run_ = 0;
  float run_height_ = 0;
  bool run_first_ = false;
  bool placed_ = false;
  float y_ = 0;
  float view_top_ = 0, view_bottom_ = 0, margin_ = 0;
};

}  // namespace views::pages::agents_kanban
