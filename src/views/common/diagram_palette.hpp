#pragma once

#include "json/value.hpp"
#include "ui/ui.hpp"

namespace views::common {

// The theme the host draws an editor's diagrams in: the current colours by role, as hex texts,
// and the fonts.
json::Value diagram_palette(ui::App& app);

}  // namespace views::common
