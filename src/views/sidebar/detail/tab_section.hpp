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

// A pane row's menu in two sections: a heading with the tab's label, the tab's entries, a
// separator, a heading with `heading`, then `second`.
std::vector<menu::MenuEntry> join_menu_sections(const records::TabSummary& tab, std::vector<menu::MenuEntry> tab_entries,
                                                std::string heading, std::vector<menu::MenuEntry> second);
}  // namespace views::sidebar

