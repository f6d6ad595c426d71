#pragma once

#include <utility>

#include "ui/ui.hpp"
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
