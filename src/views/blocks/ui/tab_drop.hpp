#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "views/blocks/ui/framework_names.hpp"

// Where a tab dragged over a tab strip would land. The window's tab strip only inserts; a pane's
// tab bar can also drop the dragged tab onto the tab under the pointer. The strips keep their tab
// lists, drag state and what a drop does; these only work out the place.
namespace views::ui {

// The bounds of one tab of a strip as laid out, in window pixels; only the left edge and the width
// count.
struct TabSlot {
  float x = 0;
  float width = 0;
};

// Insert before the tab at `index` (the count of tabs for the end), drop onto the tab at `index`
// (pane tab bars only), or no move: the dragged tab would land where it already stands.
enum class TabDropKind : std::uint8_t { Insert = 0, Onto = 1, NoMove = 2 };
struct TabDrop {
  TabDropKind kind = TabDropKind::Insert;
  std::size_t index = 0;
  bool operator==(const TabDrop&) const = default;
};

// The indices a drop is kept within, the highest taken as at least the lowest.
struct TabDropRange {
  std::size_t lowest = 0;
  std::size_t highest = 0;
};

// The insertion index: the first slot whose middle is at or right of `pointer_x` (`count` when
// every slot is passed, or when `end_zone` is set and the pointer is at or right of `end_x`),
// clamped to `range`; no move when the drag started in this strip (`from_this_strip`) and the
// index is the dragged tab's own or the one after it.
TabDrop tab_drop_index(std::span<const TabSlot> slots, std::size_t count, float pointer_x, bool from_this_strip,
                       std::size_t dragged, std::optional<TabDropRange> range, bool end_zone, float end_x);

// A tab of a pane's tab bar as a drop sees it: its id and whether it may not be merged with.
struct DropTab {
  std::string_view id;
  bool no_merge = false;
};
// The strip's tabs in slot order and the dragged tab's id.
struct TabDragContext {
  std::span<const DropTab> tabs;
  std::string_view dragged_id;
};

// A pane tab bar's drop: onto the tab under the pointer when the pointer is within its middle half
// (0.25 to 0.75 of its width, the width taken as at least 1), the tab is not the dragged one's own
// slot, and both tabs are in the strip's list and may be merged; otherwise as `tab_drop_index`.
TabDrop resolve_tab_drop_target(std::span<const std::pair<float, float>> slots, std::size_t count, float pointer_x,
                                bool from_this_strip, std::size_t dragged, std::optional<TabDropRange> range,
                                bool end_zone, float end_x, const TabDragContext& context);
// The same from the laid-out slots.
TabDrop pane_tab_drop_target(std::span<const TabSlot> slots, std::size_t count, float pointer_x, bool from_this_strip,
                             std::size_t dragged, std::optional<TabDropRange> range, bool end_zone, float end_x,
                             const TabDragContext& context);

}  // namespace views::ui
