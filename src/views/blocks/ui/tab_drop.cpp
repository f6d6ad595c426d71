/*
 * Turns a pointer position over a strip of tabs into a landing place. The public functions reduce
 * slots to (left edge, width) pairs where needed and end in `insertion`, which answers Insert or
 * NoMove. The pane path first tries a drop onto the tab under the pointer and falls back to
 * `insertion` when that fails. Nothing is kept between calls.
 */
#include "views/blocks/ui/framework_names.hpp"
#include "views/blocks/ui/tab_drop.hpp"

#include <algorithm>
#include <vector>

namespace views::ui {

namespace {

TabDrop insertion(std::span<const std::pair<float, float>> slots, std::size_t count, float pointer_x,
                  bool from_this_strip, std::size_t dragged, std::optional<TabDropRange> range, bool end_zone,
                  float end_x) {
  std::size_t index = count;
  for (std::size_t i = 0; i < slots.size() && i < count; ++i) {
    // A pointer exactly on the middle still goes before the tab: with slots (0, 100) and (100,
    // 100), 50 gives 0, 60 gives 1 and 160 gives the count.
    if (pointer_x <= slots[i].first + 0.5f * slots[i].second) {
      index = i;
      break;
    }
  }
  if (end_zone && pointer_x >= end_x) index = count;
  // Clamping comes after the end zone, so the range binds that too, and before the no-move test,
  // which must see the final index.
  if (range) index = std::min(std::max(index, range->lowest), std::max(range->highest, range->lowest));
  // The index counts gaps with the dragged tab still in place: for tab 2, gaps 2 and 3 both leave
  // it where it stands.
  if (from_this_strip && (index == dragged || index == dragged + 1)) return {TabDropKind::NoMove, index};
  return {TabDropKind::Insert, index};
}

const DropTab* find_tab(const TabDragContext& context, std::string_view id) {
  const auto it = std::ranges::find(context.tabs, id, &DropTab::id);
  return it == context.tabs.end() ? nullptr : &*it;
}

}  // namespace

TabDrop tab_drop_index(std::span<const TabSlot> slots, std::size_t count, float pointer_x, bool from_this_strip,
                       std::size_t dragged, std::optional<TabDropRange> range, bool end_zone, float end_x) {
  std::vector<std::pair<float, float>> pairs;
  pairs.reserve(slots.size());
  for (const auto& s : slots) pairs.emplace_back(s.x, s.width);
  return insertion(pairs, count, pointer_x, from_this_strip, dragged, range, end_zone, end_x);
}

TabDrop resolve_tab_drop_target(std::span<const std::pair<float, float>> slots, std::size_t count, float pointer_x,
                                bool from_this_strip, std::size_t dragged, std::optional<TabDropRange> range,
                                bool end_zone, float end_x, const TabDragContext& context) {
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const auto [x, width] = slots[i];
    if (pointer_x < x || pointer_x >= x + width) continue;
    if (from_this_strip && i == dragged) break;
    const DropTab* dragged_tab = find_tab(context, context.dragged_id);
    // The tab list may be shorter than the slots; a slot without an entry only takes insertions.
    const DropTab* under = i < context.tabs.size() ? &context.tabs[i] : nullptr;
    if (dragged_tab && under && !dragged_tab->no_merge && !under->no_merge) {
      // For a slot at 100 of width 80, pointers from 120 to 160 land onto it.
      const float within = (pointer_x - x) / std::max(width, 1.0f);
      if (within >= 0.25f && within <= 0.75f) return {TabDropKind::Onto, i};
    }
    break;
  }
  return insertion(slots, count, pointer_x, from_this_strip, dragged, range, end_zone, end_x);
}

TabDrop pane_tab_drop_target(std::span<const TabSlot> slots, std::size_t count, float pointer_x, bool from_this_strip,
                             std::size_t dragged, std::optional<TabDropRange> range, bool end_zone, float end_x,
                             const TabDragContext& context) {
  std::vector<std::pair<float, float>> pairs;
  pairs.reserve(slots.size());
  for (const auto& s : slots) pairs.emplace_back(s.x, s.width);
  return resolve_tab_drop_target(pairs, count, pointer_x, from_this_strip, dragged, range, end_zone, end_x, context);
}

}  // namespace views::ui
