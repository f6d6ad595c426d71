#pragma once

#include <optional>
#include <string>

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
};

}  // namespace views
