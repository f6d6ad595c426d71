#pragma once

#include <functional>
#include <string>
#include <vector>

#include "records/discovery.hpp"
#include "views/menu/hints/choice_entries.hpp"
#include "views/menu/entries.hpp"

// The right-click menu of a repository the host discovered under the workspace's folders.
namespace views::order::sidebar {

struct DiscoveredActions {
  hints::ChoicePick open;
  // `hidden`: the flag to send, the opposite of the repository's.
  std::function<void(std::string path, bool hidden, ui::Window&, ui::App&)> set_hidden;
};

// "Open", "Hide" (or "Show again" for a hidden one), a separator and "Copy path"; each entry keeps
// its own copy of the path.
std::vector<menu::MenuEntry> build_discovered_menu(const records::DiscoveredRepository& repository,
                                                   DiscoveredActions actions);

}  // namespace views::order::sidebar
