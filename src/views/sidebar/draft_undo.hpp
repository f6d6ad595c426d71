#pragma once

#include <string>

#include "ui/kit/root.hpp"
#include "ui/ui.hpp"

namespace views::sidebar {
class Sidebar;
}  // namespace views::sidebar

namespace views::ui {

// The "Undo" of the "Draft space closed" notification: the sidebar starts a draft space on the
// closed one's folder again, in the workspace it shows, and opens it. A sidebar gone by the click
// does nothing.
::ui::kit::NotificationAction render_undo_button(::ui::WeakView<sidebar::Sidebar> view, std::string path);

}  // namespace views::ui
