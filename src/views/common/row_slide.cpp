/*
 * Wraps a moved list row in a timed slide animation, or passes the row through untouched when
 * there is no move.
 */
#include "views/blocks/ui/framework_names.hpp"
#include "views/common/row_slide.hpp"

#include <string>

#include "views/blocks/look.hpp"
#include "views/blocks/anim.hpp"

namespace views::ui {

ui::AnyElement apply_row_slide(ui::App& app, std::string_view row_id, ui::Div row, const state::row_motion::RowMove* move) {
  if (!move) return ui::AnyElement(std::move(row));
  // Row "a" at generation 3 gives "slide-a-3"; its next generation gives a different id.
  std::string id = "slide-";
  id += row_id;
  id += "-";
  id += std::to_string(move->generation);
  return ui::AnyElement(ui::with_animation<ui::Div>(
      std::move(row).relative(), std::move(id), ui::Animation{ui::kRowSlideTime, false, views::ui::ease_out_quint},
      anim::row_slide(ui::Look(app).z, move->offset)));
}

}  // namespace views::ui
