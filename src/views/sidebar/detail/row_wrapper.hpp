#pragma once

#include <optional>
#include <string>
#include <vector>

#include "records/tabs.hpp"
#include "ui/ui.hpp"
#include "views/blocks/tips.hpp"
#include "views/menu/entries.hpp"
#include "views/page_location.hpp"
#include "views/model/wording/wording.hpp"

// What every sidebar row with a target shares: it drags as what it opens, a middle-button press
// opens the target in a new tab, and its right-click menu offers "Open in new tab". A row without
// a target gets none of this; its own left click stays its builder's. Free-terminal rows have a menu of their own, and
// the sidebar's tab strip the menu that picks the list tabs it shows.
namespace views::sidebar {

class Sidebar;

// The row with the middle-button press added and, unless it drags already, a drag of its target
// as a page (unchanged without a target).
ui::Div attach_row_target_gestures(ui::Div row, std::optional<NavTarget> target, ui::Context<Sidebar>& cx);

// The row with its target's gestures and its right-click menu (the kit's, "context-menu-" + the
// row's id); without a target, the row as it is.
ui::AnyElement wrap_row_with_target(ui::Div row, std::optional<NavTarget> target, ui::Context<Sidebar>& cx);
// The same for a row that shows its own tooltip: the gestures go on the row, the menu around it.
ui::AnyElement wrap_row_with_target(ui::TipDiv row, std::optional<NavTarget> target, ui::Context<Sidebar>& cx);
// Only the right-click menu of a target, on a row already wrapped further whose id is `row_id`.
ui::AnyElement with_row_target_menu(std::string row_id, ui::AnyElement row, NavTarget target, ui::Context<Sidebar>& cx);

// A row's right-click menu when the row has no entries of its own: that entry and its separator.
std::vector<menu::MenuEntry> build_open_in_new_tab_menu(NavTarget target, ui::WeakView<Sidebar> sidebar);

// The right-click menu of a free terminal's row: open its folder's space (or make the folder a
// space), a separator, and "Close terminal". Empty once the sidebar is gone.
std::vector<menu::MenuEntry> build_free_terminal_menu(const records::FreeTerminal& terminal,
                                                      const ui::WeakView<Sidebar>& sidebar, ui::App& app);
// That menu on a free terminal's row, already wrapped further (a tooltip), whose id is `row_id`.
ui::AnyElement wrap_row_with_context_menu(std::string row_id, ui::AnyElement row, records::FreeTerminal terminal,
                                          ui::Context<Sidebar>& cx);

// The tab strip's menu: a "Tabs" heading, then one tickable entry per list tab. A shown tab is
// locked while fewer than three are shown, so at least two always stay.
std::vector<menu::MenuEntry> build_tabs_menu(ui::WeakView<Sidebar> sidebar, const wording::RequestWording& wording);

}  // namespace views::sidebar

// The menu's entry that opens a sidebar row's target in a new tab: the menus' own operation, made
// here, beside the sidebar whose event it emits.
namespace views::menu {

// "Open in new tab" and a separator first, then `rest` without another "Open in new tab": a menu
// never shows the entry twice. The entry opens the target through the sidebar, while it lives.
std::vector<MenuEntry> add_open_in_new_tab_entry(std::vector<MenuEntry> rest, NavTarget target,
                                                 ui::WeakView<sidebar::Sidebar> sidebar);

}  // namespace views::menu
