#pragma once

#include <string>
#include <string_view>

#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

// Controls that show only while the row or group they belong to is under the pointer.
namespace views::ui {

// Looks an element takes while any element of the hover group `group` is under the pointer; each
// replaces the group hover the element had. Fully opaque (the caller gives it opacity 0 in its own
// style):
ui::Div reveal_on_group_hover(ui::Div element, std::string group);
ui::Div reveal_on_group_hover_by_text(ui::Div element, std::string_view group);
// Visible (the caller makes it invisible, keeping its room):
ui::Div show_on_group_hover(ui::Div element, std::string group);
ui::Div show_on_group_hover_by_text(ui::Div element, std::string_view group);
// A right padding of `width` px (zoomed): a row gives up room at its right end for the controls
// that show meanwhile.
ui::Div pad_on_group_hover(ui::App& app, ui::Div element, std::string group, float width);

}  // namespace views::ui
