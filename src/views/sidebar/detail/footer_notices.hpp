#pragma once

#include <string>
#include <vector>

#include "ui/ui.hpp"

// The footer's right-hand pieces: the update notice (when the host's status offers something)
// and the heavy queue indicator (when commands are queued), which opens the heavy queue dialog.
namespace views::sidebar {
class Sidebar;
std::vector<ui::AnyElement> render_footer_notices(Sidebar& s, ui::Context<Sidebar>& cx);
// The heavy queue indicator's tooltip: the queue's summary lines for this moment, joined with line
// breaks (empty without a queue). Made as the tooltip opens, not at each render.
std::string heavy_queue_tip(const Sidebar& s);
}  // namespace views::sidebar
