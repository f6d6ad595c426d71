#pragma once

#include <string>
#include <vector>

#include "records/tabs.hpp"
#include "records/workspaces.hpp"
#include "ui/ui.hpp"
#include "views/menu/entries.hpp"

// The tab's own section of a conversation's menu in the sidebar, the changes it starts, and the
// terminal tab a space's menu starts.
namespace views {
class Sidebar;
}

namespace views::sidebar {

// The tab's label, "Keep open" for a preview tab or its two splits beside the pane, "Rename tab…",
// "Copy tab ID" and "Close tab".
std::vector<menu::MenuEntry> build_tab_section_entries(const records::TabSummary& tab, const records::PaneSummary& pane,
                                                       ui::WeakView<Sidebar> weak);
// The tab's rename prompt; a refusal becomes the notice "Tab name not saved".
void rename_tab_from_menu(const records::TabSummary& tab, ui::Window& window);
// A shell beside the pane; the tab then opens at the new pane. A failure shows an alert.
void split_pane_from_row(const records::TabSummary& tab, const records::PaneSummary& pane,
                         records::SplitDirection direction, ui::Window& window, ui::Context<Sidebar>& cx);

}  // namespace views::sidebar
