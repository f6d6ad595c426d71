#pragma once

#include <cstddef>
#include <vector>

#include "ui/geometry.hpp"
#include "views/blocks/ui/framework_names.hpp"

namespace ui {
class ScrollHandle;
}

namespace views::ui {

// The recorded boxes of [begin, end), each moved by `offset`; the range ends early at the first
// index past the recorded list.
std::vector<::ui::Bounds> collect_offset_bounds(const std::vector<::ui::Bounds>& recorded, std::size_t begin,
                                                std::size_t end, ::ui::Point offset);
// The same over a scrolled container's children, moved by its scroll offset.
std::vector<::ui::Bounds> collect_offset_bounds(const ::ui::ScrollHandle& scroll, std::size_t begin, std::size_t end);

}  // namespace views::ui
