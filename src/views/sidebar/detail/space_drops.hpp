#pragma once

// What the spaces list's sections and its rows share of their drops: the half of a row a drag is
// over, that half as the side a reorder takes, and the move of a space or group dropped on a
// target of another workspace.
#include <cstdint>
#include <optional>
#include <string>

#include "views/sidebar/drag_payload.hpp"
#include "views/sidebar/sidebar.hpp"

namespace views::space_drops {

std::optional<DropPosition> half_of(const ui::DragMoveEvent<SidebarDragItem>& e);
std::uint8_t side_of(DropPosition p);
// True when it moved (the target's own drop then does nothing).
bool move_to_other_workspace(Sidebar& sb, const SidebarDragItem& item, const std::optional<std::string>& target,
                             ui::Window& w, ui::Context<Sidebar>& scx);

}  // namespace views::space_drops
