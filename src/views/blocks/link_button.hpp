#pragma once

#include <string>
#include <string_view>

#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

// The quiet link button: an icon and a label that brighten under the pointer, with no fill.
namespace views::ui {

// 24 × zoom high, 6 × zoom side padding, the 12 × zoom icon then the label in `fg-subtle`
// (`fg-muted` under the pointer); a click calls `on_click`.
ui::Div render_link_button(ui::App& app, std::string id, std::string_view icon, std::string label,
                           ui::Handler<ui::ClickEvent> on_click);

}  // namespace views::ui
