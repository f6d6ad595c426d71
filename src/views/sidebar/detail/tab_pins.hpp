#pragma once

#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "records/session.hpp"
#include "records/workspaces.hpp"

// The tabs a folded container keeps in sight: the tab shown when it was folded, and the tabs the
// user pinned to it, kept with the folds so that they come back after a restart.
namespace views::sidebar {

using TabPins = std::map<std::string, std::vector<records::Pin>>;
// A workspace shown and its listing. The pins follow them in `Sidebar::refresh_tab_pins`.
using PinScopeEntry = std::pair<std::string, const records::SpaceListing*>;

}  // namespace views::sidebar
