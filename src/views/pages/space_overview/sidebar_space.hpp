#pragma once

#include "ui/ui.hpp"

namespace views {
class Sidebar;
}

namespace views::pages::space_overview {

// When `page` is a space overview, hands it its space as the sidebar lists it (the current
// workspace's listing first, then the other workspaces') and gives true; else false.
bool push_sidebar_space(const ui::AnyView& page, const Sidebar& sidebar, ui::App& app);

}  // namespace views::pages::space_overview
