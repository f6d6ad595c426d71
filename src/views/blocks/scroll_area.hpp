#pragma once

#include <string>
#include <vector>

#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

namespace views::ui {

// A page's vertically scrolling body with the kit's scrollbar at its right edge: the outer box
// fills what its column leaves (its own height may shrink to nothing), the box `id` scrolls
// `content` and reports its position through `scroll`, which the bar reads and moves.
ui::Div render_scroll_area(std::string id, const ui::ScrollHandle& scroll, ui::AnyElement content);
// The same with the children laid straight into the scrolling box, where the handle scrolls to
// one of them by its place (`ScrollHandle::scroll_to_item`).
ui::Div render_scroll_area(std::string id, const ui::ScrollHandle& scroll, std::vector<ui::AnyElement> children);

// The kit's vertical scrollbar `bar_id` for `scroll`, placed over the right edge of the box it is
// put in (a box placed `relative`): the content under it keeps its whole width.
ui::Div render_overlay_scrollbar(std::string bar_id, const ui::ScrollHandle& scroll);

}  // namespace views::ui
