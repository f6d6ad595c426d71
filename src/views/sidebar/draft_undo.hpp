#pragma once

#include <string>

#include "ui/kit/root.hpp"
#include "ui/ui.hpp"

namespace views::sidebar {
class Sidebar;
}  // namespace views::sidebar

namespace views::sidebar {

// The "Undo" of the "Draft space closed" notification: the sidebar starts a draft space on the
// closed one's folder again, in the workspace it shows, and opens it. A sidebar gone by the click
// does nothing.
ui::kit::NotificationAction undo_closed_draft_action(ui::WeakView<Sidebar> sidebar, std::string path);

}  // namespace views::sidebar
