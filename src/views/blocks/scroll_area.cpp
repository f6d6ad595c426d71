#include "views/blocks/scroll_area.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include <utility>

#include "ui/kit/controls.hpp"

namespace views::ui {

namespace {
ui::Div with_bar(std::string bar_id, const ui::ScrollHandle& scroll, ui::Div box) {
  return ui::div().relative().flex_1().min_h(ui::px(0)).flex_col().child(std::move(box)).child(
      render_overlay_scrollbar(std::move(bar_id), scroll));
}
// A column, so that the content keeps its own height (stretched across a row it would take the
// box's and have nothing to scroll).
ui::Div scrolling_box(std::string id, const ui::ScrollHandle& scroll) {
  return ui::div().id(std::move(id)).flex_1().min_h(ui::px(0)).flex_col().overflow_y_scroll().track_scroll(scroll);
}
}  // namespace

ui::Div render_scroll_area(std::string id, const ui::ScrollHandle& scroll, ui::AnyElement content) {
  std::string bar_id = id + "-scrollbar";
  return with_bar(std::move(bar_id), scroll, scrolling_box(std::move(id), scroll).child(std::move(content)));
}

ui::Div render_scroll_area(std::string id, const ui::ScrollHandle& scroll, std::vector<ui::AnyElement> children) {
  std::string bar_id = id + "-scrollbar";
  return with_bar(std::move(bar_id), scroll, scrolling_box(std::move(id), scroll).children(std::move(children)));
}

ui::Div render_overlay_scrollbar(std::string bar_id, const ui::ScrollHandle& scroll) {
  // Over the content's right edge rather than beside it: the content keeps its whole width.
  return ui::div().absolute().top(ui::px(0)).right(ui::px(0)).bottom(ui::px(0)).flex_row().child(
      ui::kit::Scrollbar(std::move(bar_id), ui::kit::ScrollSource::vertical(scroll)));
}

}  // namespace views::ui
