#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "records/saved_page.hpp"
#include "ui/ui.hpp"
#include "views/menu/entries.hpp"
#include "views/page_location.hpp"

// What every element that stands for a page of the window does: it drags as that page (the drop
// target decides what a drop means), a middle click opens it, and its right-click menu offers
// "Open in new tab".
namespace views::menu {

using PageOpenAction = std::shared_ptr<std::function<void(ui::Window&, ui::App&)>>;

// The value a page link carries while it is dragged.
struct PageDrag {
  records::SavedPage page;
  std::string title;
};

// What follows the pointer while a page is dragged: its title in a chip.
ui::AnyView build_page_ghost(std::string title, ui::App& app);

// What an "Open in new tab" entry runs when clicked; held by the entry, released with its menu.
using OpenInNewTabTarget = PageOpenAction;
// "Open in new tab" (icon "open") running `target`, a separator, then `entries` in order, with
// the separators tidied: none first, none twice in a row, none last (so without entries the menu
// is that entry alone).
std::vector<MenuEntry> prepend_open_in_new_tab(OpenInNewTabTarget target, std::vector<MenuEntry> entries);
// The "Open in new tab" entry alone (icon "open"), running `target` when chosen.
MenuEntry open_in_new_tab_entry(OpenInNewTabTarget target);

// The entries without those labelled exactly "Open in new tab" (separators kept), in order.
std::vector<MenuEntry> remove_open_in_new_tab_entries(std::vector<MenuEntry> entries);

// The right-click entries of a page link: "Open in new tab" when it can be opened, else none.
std::vector<MenuEntry> build_page_link_menu(const PageOpenAction& open);

// Wraps `child` in an element with `id`; the kit names its right-click menu "context-menu-" + id.
ui::AnyElement add_page_link_actions(std::string id, ui::AnyElement child, PageOpenAction open,
                                     std::optional<PageDrag> drag);

}  // namespace views::menu

// A page link: an element that stands for a page of the window (a row of the home page, of the
// context panel, of an issue's sub-issues).
namespace views::page_link {

// Each window's page-link opener is its root view: it opens a page in a new app tab of the
// current workspace. A link asks the opener of the window it is used in.
using Opener = std::function<void(records::SavedPage page, ui::Window& window, ui::App& app)>;
// Makes `opener` the window's opener in place of any earlier one.
void register_page_opener(ui::Window& window, Opener opener);
// A copy of the opener registered for `window`; none when it has none.
std::optional<Opener> page_opener_for_window(ui::App& app, ui::WindowHandle window);
// Hands a copy of `page` to the window's opener; nothing when the window has none.
void open_page_via_handler(const records::SavedPage& page, ui::Window& window, ui::App& app);

// With a page: `element` drags as that page (titled `title`), a middle click opens the page in a
// new app tab and a right click offers "Open in new tab"; `id` names the link and its menu.
// Without a page the element comes back as it is.
ui::AnyElement make_page_link(std::string id, ui::AnyElement element, std::optional<records::SavedPage> page,
                              std::string title);
using LinkAction = std::function<void(ui::Window&, ui::App&)>;
// The click of a link that has two ways to go: a primary or secondary click with ctrl held takes
// `open` when there is one; any other click takes `action`, when there is one.
void dispatch_link_click(const LinkAction& open, const LinkAction& action, const ui::ClickEvent& event,
                         ui::Window& window, ui::App& app);
// The same, and a click of its own: a ctrl-click on a link with a page opens the page in a new
// app tab; any other click runs `action`, when there is one.
ui::AnyElement make_page_link_with_action(std::string id, ui::AnyElement element,
                                          std::optional<records::SavedPage> page, std::string title,
                                          std::function<void(ui::Window&, ui::App&)> action);

// A breadcrumb of a page header as a link: with a page or an action it is clickable (a click runs
// the action, or without one opens the page in a new app tab), and with a page it is that page's
// link as well (dragged as it, titled `title`; a middle click and its right-click menu open it).
// Without either the element comes back as it is.
ui::AnyElement make_crumb_link(ui::AnyElement element, std::optional<PageLocation> location, std::string title,
                               std::function<void(ui::Window&, ui::App&)> action);

}  // namespace views::page_link
