#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "records/agents.hpp"
#include "records/tabs.hpp"
#include "ui/ui.hpp"

// The chip of one tab as the tab strip draws it, for places that show what a tab looks like
// without a workbench behind it.
namespace views::pages::app_settings {

// The tool's icon at 14 (the "terminal" icon without a tool) with the status dot at 9 when a status
// is given, then the label by the naming: the number alone for Number, the number (faint) and the
// name for Both, the name for Agent; without a name, the number. 28 high, corners 6, text 12 at
// weight 500; the selected chip on `control-active` in `fg`, the others in `fg-subtle`.
ui::Div make_sample_tab(ui::App& app, std::optional<std::string_view> tool, std::optional<records::AgentActivity> status,
                        std::uint32_t number, std::optional<std::string> name, records::TabNaming naming, bool selected);

}  // namespace views::pages::app_settings
