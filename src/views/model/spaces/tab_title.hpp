#pragma once

#include <optional>
#include <string>

#include "records/tabs.hpp"

// A tab's title as the user's tab naming shows it, wherever a tab is drawn (sidebar rows, canvas
// cards): its number (none when tabs are named by their agent) and its name.
namespace state {

struct TabTitle {
  std::optional<std::string> number;
  std::string name;
};

TabTitle tab_title(const records::TabSummary& tab);

}  // namespace state
