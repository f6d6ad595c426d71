#pragma once

#include <optional>
#include <string>

#include "records/tabs.hpp"

// The title parts of tabs and panes (`TabSummary::make_title_parts`, `PaneSummary::make_title_parts`)
// are drawn wherever a tab is (sidebar rows, the workbench's tab strip, the close question); the
// canvas's shell tabs name theirs the same way from their own fields.
namespace state {

struct TabTitle {
  std::optional<std::string> number;
  std::string name;
};

}  // namespace state
