/*
 * Adapts the workbench's tab row to the shared drop-target calculation, which does the geometry.
 */
#include "views/workbench/detail/tab_row_drop.hpp"

namespace views::workbench {

ui::TabDrop locate_tab_drop(std::span<const ui::TabSlot> slots, float pointer_x, bool dragging,
                                std::size_t dragged_index, std::optional<ui::TabDropRange> allowed,
                                std::optional<float> end_threshold, std::span<const records::TabSummary> tabs,
                                std::string_view dragged_tab_id) {
  // A preview tab is not merged with, nor merged into another.
  std::vector<ui::DropTab> drop_tabs;
  drop_tabs.reserve(tabs.size());
  // Only the id and the preview mark are passed on, in row order, so that they line up with the
  // slots.
  for (const auto& tab : tabs) drop_tabs.push_back({tab.id, tab.preview});
  // The optional threshold is split into a flag and a number; the 0 only fills the place when the
  // flag is false.
  return ui::pane_tab_drop_target(slots, slots.size(), pointer_x, dragging, dragged_index, allowed,
                                      end_threshold.has_value(), end_threshold.value_or(0), {drop_tabs, dragged_tab_id});
}

}  // namespace views::workbench
