#pragma once

#include <string_view>

#include "records/enums_common.hpp"

// How tab and pane labels name a tab (by agent, by number, or both), process-wide: the app
// settings set it from the host's preferences; labels read it each time they are built.
namespace state {

records::TabNaming tab_naming();
void set_tab_naming(records::TabNaming naming);
// The host's "tabNaming" text: "both" and "number" name themselves, anything else is by agent.
records::TabNaming tab_naming_from_text(std::string_view text);

}  // namespace state
