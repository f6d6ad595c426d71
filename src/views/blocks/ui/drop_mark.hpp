#pragma once

#include <cstdint>

#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

// Where a dragged tab would land, shown on the tab under the pointer: the window's tab strip and
// the panes' tab bars mark their tabs with these.
namespace views::ui {

// The line that shows where a dragged tab would land: placed absolutely, spanning its target's
// height short of 4 × zoom at top and bottom, 2 × zoom wide, fully rounded, in the accent colour.
ui::Div make_drop_indicator(ui::App& app);
// How a drop target is marked: the line 3 × zoom outside its left edge (before it) or its right
// edge (after it), as tabs stand side by side, or the target tinted with the accent at 18 % and its text in `fg` (a drop into
// it); any other mode leaves it as it is.
enum class DropMark : std::uint8_t { Before = 0, After = 1, Inside = 2 };
ui::Div mark_drop_target(ui::App& app, ui::Div target, DropMark mode);

}  // namespace views::ui
