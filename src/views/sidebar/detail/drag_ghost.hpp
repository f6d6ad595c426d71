#pragma once

#include <memory>
#include <string>

#include "ui/ui.hpp"
#include "views/sidebar/drag_payload.hpp"

// The small preview that follows the pointer while a sidebar row is dragged: one line with the
// row's label.
namespace views::sidebar {

class Sidebar;

// It holds the sidebar that started the drag (weakly) and a copy of what is dragged (its label
// shared with the drag), and never changes.
class DragGhost {
 public:
  static constexpr std::string_view kTypeName = "DragGhost";
  DragGhost(ui::WeakView<Sidebar> sidebar, SidebarDrag item) : sidebar_(std::move(sidebar)), item_(std::move(item)) {}
  ui::AnyElement render(ui::Window& window, ui::Context<DragGhost>& cx);
  const SidebarDrag& item() const { return item_; }

 private:
  ui::WeakView<Sidebar> sidebar_;
  SidebarDrag item_;
};

// The preview of a sidebar drag: a new ghost with a copy of the payload.
ui::AnyView build_drag_ghost(const ui::WeakView<Sidebar>& sidebar, const SidebarDrag& item, ui::App& app);

}  // namespace views::sidebar
