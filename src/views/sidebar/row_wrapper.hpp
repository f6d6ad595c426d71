#pragma once

#include <optional>
#include <string>

#include "ui/ui.hpp"
#include "views/page_location.hpp"

// What every sidebar row with a target shares: a middle-button press opens the target in a new tab.
// A row without a target gets none of this; its own left click stays its builder's.
namespace views {

class Sidebar;

namespace sidebar {

// The row with the middle-button press added (unchanged without a target).
ui::Div attach_row_target_gestures(ui::Div row, std::optional<NavTarget> target, ui::Context<Sidebar>& cx);

}  // namespace sidebar
}  // namespace views
