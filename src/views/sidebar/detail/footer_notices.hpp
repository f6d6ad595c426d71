#pragma once

#include <vector>

#include "ui/ui.hpp"

// The footer's right-hand pieces: the update notice (when the host's status offers something)
// and the heavy queue indicator (when commands are queued), which opens the heavy queue dialog.
namespace views::sidebar {
class Sidebar;
std::vector<ui::AnyElement> render_footer_notices(Sidebar& s, ui::Context<Sidebar>& cx);
}  // namespace views::sidebar
