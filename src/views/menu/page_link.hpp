#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "records/saved_page.hpp"
#include "ui/ui.hpp"
#include "views/menu/entries.hpp"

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

// The right-click entries of a page link: "Open in new tab" when it can be opened, else none.
std::vector<MenuEntry> build_page_link_menu(const PageOpenAction& open);

// Wraps `child` in an element with `id`; the kit names its right-click menu "context-menu-" + id.
ui::AnyElement add_page_link_actions(std::string id, ui::AnyElement child, PageOpenAction open,
                                     std::optional<PageDrag> drag);

}  // namespace views::menu
