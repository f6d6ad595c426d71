#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "ui/ui.hpp"

// What a dragged sidebar row carries, and the small preview that follows the pointer while it is
// dragged: one line with the row's label.
namespace views {

class Sidebar;

namespace sidebar_drag {
struct Space {
  std::string space;
};
struct SpaceTab {
  std::string space;
  std::string tab;
};
struct Group {
  std::string group;
};
struct CreateIn {
  std::uint64_t workspace_index = 0;
  std::uint64_t position = 0;
};
struct Document {
  std::string id;
  std::string workspace;
  bool folder = false;
};
struct Conversation {
  std::string id;
};
struct TabOrPane {
  std::string tab;
  std::string pane;
};
struct Workspace {
  std::string workspace;
};
// A worktree (a space under its repository's space), moved only among its siblings.
struct Worktree {
  std::string space;
};
}  // namespace sidebar_drag

struct SidebarDragItem {
  std::variant<sidebar_drag::Space, sidebar_drag::SpaceTab, sidebar_drag::Group, sidebar_drag::CreateIn,
               sidebar_drag::Document, sidebar_drag::Conversation, sidebar_drag::TabOrPane, sidebar_drag::Workspace,
               sidebar_drag::Worktree>
      item;
  std::shared_ptr<const std::string> label;
};

class DragGhost {
 public:
  static constexpr std::string_view kTypeName = "DragGhost";
  DragGhost(ui::WeakView<Sidebar> sidebar, SidebarDragItem item) : sidebar_(std::move(sidebar)), item_(std::move(item)) {}
  ui::AnyElement render(ui::Window& window, ui::Context<DragGhost>& cx);
  const SidebarDragItem& item() const { return item_; }

 private:
  ui::WeakView<Sidebar> sidebar_;
  SidebarDragItem item_;
};

namespace sidebar {
// The preview of a sidebar drag: a new ghost with a copy of the payload.
ui::AnyView build_drag_ghost(const ui::WeakView<Sidebar>& sidebar, const SidebarDragItem& item, ui::App& app);
}  // namespace sidebar

}  // namespace views
