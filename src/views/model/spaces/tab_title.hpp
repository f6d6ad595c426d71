#pragma once

#include <optional>
#include <string>

#include "records/tabs.hpp"

// A tab's title as the user's tab naming shows it, wherever a tab is drawn (sidebar rows, the
// workbench's tab strip, the close question): its label, and before it its number only while tabs
// are named both ways and the label comes from the agent (or from a name, on a tab that runs one
// tool alone). A label by number already is the number, and under numbered naming the host's
// label is what the tab is called.
namespace state {

struct TabTitle {
  std::optional<std::string> number;
  std::string name;
};

TabTitle tab_title(const records::TabSummary& tab);

}  // namespace state
