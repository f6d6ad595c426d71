#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "api/client.hpp"
#include "core/error.hpp"
#include "records/tabs.hpp"
#include "records/workspaces.hpp"
#include "ui/ui.hpp"
#include "views/menu/entries.hpp"

// The tab's own section of a conversation's menu in the sidebar, the changes it starts, and the
// terminal tab a space's menu starts.
namespace views::sidebar {
class Sidebar;
}  // namespace views::sidebar

