#pragma once

#include <span>
#include <string>
#include <vector>

#include "records/workspaces.hpp"
#include "views/sidebar/detail/icon_images.hpp"
#include "views/sidebar/sidebar.hpp"

namespace views::sidebar {

// A workspace as the pickers outside the sidebar show it: its id, its name and the custom icon
// picture the sidebar fetched for it (none when it has none, or none came yet).
struct WorkspaceWithIcon {
  std::string id;
  std::string name;
  IconImage icon;
};

}  // namespace views::sidebar
