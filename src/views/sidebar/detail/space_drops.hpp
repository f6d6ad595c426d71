#pragma once

// What the sidebar's drop targets share: the half of a row a drag is over, and that half as the
// side a reorder takes.
#include <cstdint>
#include <optional>

#include "views/sidebar/drag_payload.hpp"
#include "views/sidebar/sidebar.hpp"

namespace views::sidebar::space_drops {

std::optional<DropPosition> half_of(const ui::DragMoveEvent<SidebarDrag>& e);
std::uint8_t side_of(DropPosition p);

}  // namespace views::sidebar::space_drops
