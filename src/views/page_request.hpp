#pragma once

#include <optional>
#include <utility>
#include <vector>
#include <string>

#include "records/workspaces.hpp"
#include "views/page_location.hpp"

namespace views {

// What the root view asks a page for: its location and, for a space, the tab, pane or
// conversation to show first.
struct PageRequest {
  PageLocation location;
  std::optional<std::string> tab = {};
  std::optional<std::string> pane = {};
  std::optional<std::string> conversation = {};
  bool new_tab = false;
  // For a space: its record as the sidebar lists it, tabs included, so that its workbench shows
  // the tabs the user sees in the sidebar before its own list of them comes.
  std::optional<records::SpaceSummary> space = {};
  // For a space: the spaces that enclose it, as (id, name), outermost first.
  std::vector<std::pair<std::string, std::string>> ancestors = {};
};

}  // namespace views
