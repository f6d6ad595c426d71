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

// One entry per workspace, in the order given.
inline std::vector<WorkspaceWithIcon> collect_with_icons(std::span<const records::WorkspaceSummary> workspaces,
                                                         const Sidebar& sidebar) {
  std::vector<WorkspaceWithIcon> out;
  out.reserve(workspaces.size());
  for (const auto& w : workspaces) out.push_back({w.id, w.name, sidebar.find_workspace_icon_image(w.id)});
  return out;
}

}  // namespace views::sidebar
