#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

namespace views::ui {

// One line of an empty state's description: a plain box, so each line starts its own row and
// takes the description column's text style.
::ui::AnyElement render_description_line(std::string_view line);

}  // namespace views::ui

// The pill button every page draws its actions with, and the empty state a page shows when it
// has nothing to show.
namespace views::ui {

// Accent: `accent` fill, `on-accent` text, `accent-bright` under the pointer. Control: `control`
// fill, `fg-subtle` text, `control-active` and `fg` under the pointer; ControlBordered: the same
// with a 1-pixel `line` border. Selected: `control-active` fill, `fg` text, bordered. Ghost: no
// fill until the pointer is over it (`hover`, `fg`).
enum class ButtonStyle : std::uint8_t { Accent, Control, ControlBordered, Selected, Ghost };

// A 28 × zoom pill with the optional 14 × zoom icon before the label; the caller adds the click
// (and, for one that is unavailable, its dimming).
ui::Div render_button(ui::App& app, std::string id, std::optional<std::string_view> icon, std::string label,
                      ButtonStyle style);

// Centred: the icon in its ring, the title, one line per description and, when there are any,
// the actions in a wrapping row.
ui::Div render_empty_state(ui::App& app, std::string_view icon, std::string title,
                           const std::vector<std::string_view>& description, std::vector<ui::AnyElement> actions);
// The same with the description lines already built, each its own element in the column.
ui::Div render_empty_state_with_elements(ui::App& app, std::string_view icon, std::string title,
                                         ::ui::ElementList description, std::vector<ui::AnyElement> actions);

}  // namespace views::ui
