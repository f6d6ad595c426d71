#include "views/blocks/scroll_area.hpp"

#include <utility>

#include "ui/kit/controls.hpp"

namespace views::blocks {

ui::Div render_scroll_area(std::string id, const ui::ScrollHandle& scroll, ui::AnyElement content) {
  std::string bar_id = id + "-scrollbar";
  // A column, so that the content keeps its own height (stretched across a row it would take the
  // box's and have nothing to scroll).
  auto box = ui::div().id(std::move(id)).flex_1().min_h(ui::px(0)).flex_col().overflow_y_scroll().track_scroll(scroll).child(
      std::move(content));
  // Over the content's right edge rather than beside it: the content keeps its whole width.
  auto bar = ui::div().absolute().top(ui::px(0)).right(ui::px(0)).bottom(ui::px(0)).flex_row().child(
      ui::kit::Scrollbar(std::move(bar_id), ui::kit::ScrollSource::vertical(scroll)));
  return ui::div().relative().flex_1().min_h(ui::px(0)).flex_col().child(std::move(box)).child(std::move(bar));
}

}  // namespace views::blocks
