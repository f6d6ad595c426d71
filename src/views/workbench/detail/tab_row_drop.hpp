#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "records/tabs.hpp"
#include "views/blocks/ui/tab_drop.hpp"

namespace views::workbench {

// Where a tab dragged along the workbench's tab row lands: onto another tab (the two are combined)
// when the pointer is in that tab's middle half and neither tab is a preview, else the insertion
// place by the tabs' middles. `slots` are each tab's bounds in row order, `tabs` the row's tabs in
// the same order.
ui::TabDrop locate_tab_drop(std::span<const ui::TabSlot> slots, float pointer_x, bool dragging,
                                std::size_t dragged_index, std::optional<ui::TabDropRange> allowed,
                                std::optional<float> end_threshold, std::span<const records::TabSummary> tabs,
                                std::string_view dragged_tab_id);

}  // namespace views::workbench
