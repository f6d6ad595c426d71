#pragma once

#include "ui/ui.hpp"

namespace views {

namespace sidebar {
class Sidebar;
}  // namespace sidebar

// When `page` is the graph page, hands it the workspaces the sidebar shows (the current one, or
// every listed one in the all-workspaces scope) and gives true; else false.
bool push_graph_scope(const ui::AnyView& page, const sidebar::Sidebar& sidebar, ui::App& app);

}  // namespace views
