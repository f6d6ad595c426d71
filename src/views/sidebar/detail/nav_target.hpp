#pragma once

#include <optional>

#include "records/tabs.hpp"
#include "records/workspaces.hpp"
#include "views/page_location.hpp"

// What the sidebar's space, tab and pane rows open, drag and act on. Targets are owned copies;
// a pane always comes with its tab.
namespace views::sidebar {

NavTarget tab_row_target(const records::TabSummary& tab);
NavTarget pane_row_target(const records::TabSummary& tab, const records::PaneSummary& pane);

}  // namespace views::sidebar
