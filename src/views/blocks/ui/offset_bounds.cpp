/*
 * Moves a slice of recorded boxes by one offset. The scroll-handle overload passes its child
 * bounds and offset to the vector overload, so both share one bounds check, and `begin` at or past
 * `end` gives an empty list.
 */
#include "views/blocks/ui/framework_names.hpp"
#include "views/blocks/ui/offset_bounds.hpp"

#include "ui/window.hpp"

namespace views::ui {

std::vector<::ui::Bounds> collect_offset_bounds(const std::vector<::ui::Bounds>& recorded, std::size_t begin,
                                                std::size_t end, ::ui::Point offset) {
  std::vector<::ui::Bounds> out;
  for (std::size_t i = begin; i < end && i < recorded.size(); ++i) out.push_back(recorded[i].translated(offset));
  return out;
}

std::vector<::ui::Bounds> collect_offset_bounds(const ::ui::ScrollHandle& scroll, std::size_t begin, std::size_t end) {
  return collect_offset_bounds(scroll.state()->child_bounds, begin, end, scroll.offset());
}

}  // namespace views::ui
