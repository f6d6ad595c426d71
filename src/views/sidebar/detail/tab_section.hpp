#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "api/client.hpp"
#include "core/error.hpp"
#include "records/tabs.hpp"
#include "records/workspaces.hpp"
#include "ui/ui.hpp"
#include "views/menu/entries.hpp"

// The tab's own section of a conversation's menu in the sidebar, the changes it starts, and the
// terminal tab a space's menu starts.
namespace views::sidebar {
class Sidebar;
}  // namespace views::sidebar

namespace views::sidebar {

// The tab's rename prompt; a refusal becomes the notice "Tab name not saved".
void rename_tab_from_menu(const records::TabSummary& tab, ui::Window& window);
// What "Split right" and "Split down" of the pane's row run: the split, while the sidebar lives.
std::function<void(std::uint8_t, ui::Window&, ui::App&)> pane_row_split_callback(ui::WeakView<Sidebar> weak,
                                                                                 records::TabSummary tab,
                                                                                 records::PaneSummary pane);

}  // namespace views::sidebar

namespace views::sidebar::tabs {

// The host's part of a split from a tab or pane row: POST "/api/tabs/{tab}/panes" with a plain
// terminal beside the pane; the answer is the tab as it is now.
core::Result<records::TabSummary> split_task(const api::client::Client& api, const std::string& tab_id,
                                             const std::string& pane_id, records::SplitDirection direction);

}  // namespace views::sidebar::tabs
