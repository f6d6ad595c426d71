#pragma once

#include <memory>
#include <string>

#include "ui/ui.hpp"
#include "views/sidebar/drag_payload.hpp"

// The small preview that follows the pointer while a sidebar row is dragged: one line with the
// row's label.
namespace views::sidebar {

class Sidebar;

// It holds only the label of what is dragged, shared with the drag, and never changes.
class DragGhost {
 public:
  static constexpr std::string_view kTypeName = "DragGhost";
  explicit DragGhost(std::shared_ptr<const std::string> label) : label_(std::move(label)) {}
  ui::AnyElement render(ui::Window& window, ui::Context<DragGhost>& cx);

 private:
  std::shared_ptr<const std::string> label_;
};

// The preview of a sidebar drag: a new ghost with a copy of the payload.
ui::AnyView build_drag_ghost(const ui::WeakView<Sidebar>& sidebar, const SidebarDrag& item, ui::App& app);

}  // namespace views::sidebar
