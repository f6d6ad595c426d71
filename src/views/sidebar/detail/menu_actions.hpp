#pragma once

#include <utility>

#include "ui/ui.hpp"
#include "views/menu/entries.hpp"
#include "views/sidebar/sidebar.hpp"

namespace views::sidebar {

// A menu entry's action: runs `f` (sidebar, window, context) on the sidebar while it is still
// there; once the sidebar is gone the entry does nothing.
template <typename F>
auto on_sidebar(ui::WeakView<Sidebar> weak, F f) {
  return [weak = std::move(weak), f = std::move(f)](ui::Window& w, ui::App& app) {
    (void)weak.update(app, [&](Sidebar& s, ui::Context<Sidebar>& cx) { f(s, w, cx); });
  };
}

}  // namespace views::sidebar

namespace views::ui {

// The entry with a click that starts a new conversation from the sidebar, as its "New
// conversation" rows do (in the space the sidebar picks for new tabs); nothing once it is gone.
menu::MenuEntry attach_sidebar_menu_handler(menu::MenuEntry entry, ::ui::WeakView<views::sidebar::Sidebar> sidebar);
// The entry with a click that runs the sidebar's create action: a conversation started the way
// its start mode says; nothing once the sidebar is gone.
menu::MenuEntry attach_create_menu_handler(menu::MenuEntry entry, ::ui::WeakView<views::sidebar::Sidebar> sidebar);

}  // namespace views::ui
