#pragma once

#include <optional>

#include "records/tabs.hpp"
#include "records/workspaces.hpp"
#include "views/page_location.hpp"

// What the sidebar's space, tab and pane rows open, drag and act on. Targets are owned copies;
// a pane always comes with its tab.
namespace views::sidebar {

// None for a draft space; with a tab and a pane, that pane of that tab; else the space itself.
std::optional<NavTarget> row_nav_target(const records::SpaceSummary& space, const records::TabSummary* tab = nullptr,
                                          const records::PaneSummary* pane = nullptr);
NavTarget tab_row_target(const records::TabSummary& tab);
NavTarget pane_row_target(const records::TabSummary& tab, const records::PaneSummary& pane);

}  // namespace views::sidebar
