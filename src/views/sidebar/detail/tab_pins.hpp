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
// A workspace shown and its listing.
using PinScopeEntry = std::pair<std::string, const records::SpaceListing*>;

// The pins after this render: only folded containers keep pins; a pin goes when its tab left a
// space the container still holds; the tab shown joins the pins of every folded container that
// holds it; a container that cannot be found (unknown key, listing not loaded) keeps its pins.
TabPins refresh_tab_pins(const TabPins& stored, const std::set<std::string>& collapsed,
                         std::span<const PinScopeEntry> entries, const std::optional<records::Pin>& selected);

}  // namespace views::sidebar
