#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ui.hpp"

// The one-line row of the sidebar's tree-like sections (pull requests and their details, running
// processes, containers and builds, the trees of spaces): an icon, the label, a badge, a detail
// at the right, trailing elements, and up to four buttons that show while the pointer is over it.
namespace views::sidebar {

class Sidebar;

// What a row's button does, run inside an update of the sidebar that drew it.
using TreeRowHandler = std::function<void(Sidebar&, ui::Window&, ui::Context<Sidebar>&)>;

struct TreeRowAction {
  std::string label;      // the button's tooltip
  std::string_view icon;  // an icon of the asset set
  std::shared_ptr<const TreeRowHandler> on_click;
  bool danger = false;    // the icon in the danger colour
};

struct TreeRow {
  std::string id;  // the row's element id, unchanged; its hover group is "tree-row." + id
  std::string label;
  ui::AnyElement icon;
  ui::AnyElement badge;
  std::optional<std::string> detail;
  std::optional<std::string> tooltip;
  std::vector<ui::AnyElement> trailing;
  std::vector<TreeRowAction> actions;  // only the first four are shown
  bool selected = false;
  bool dim = false;
  // The detail is what tells the row from its neighbours (a running row's space beside a command
  // that many rows share): it comes right after the label and takes the room it needs up to half
  // of theirs, the label the rest, so that both stay readable under the pointer.
  bool detail_first = false;

  // The row with its trailing elements replaced.
  TreeRow set_trailing(std::vector<ui::AnyElement> elements) &&;
};

// Room the action buttons take at the row's right end, with their strip's inset: 24 per button
// and 4 (0 without buttons), so that nothing of the row lies under the strip.
float tree_row_action_reserve(std::size_t actions);

// The hover group of a row.
std::string tree_row_group(std::string_view id);

// The row and its buttons are drawn by `Sidebar::render_tree_row` and
// `Sidebar::render_tree_row_action` (sidebar.hpp).

}  // namespace views::sidebar
